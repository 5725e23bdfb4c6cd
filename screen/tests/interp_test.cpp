// Render interpolation: the drawn values between ticks and their restore.
#include "screen/screen.h"

#include <gtest/gtest.h>

namespace {

struct InterpTest : ::testing::Test {
    int32_t values[INTERP_MAX + 1] = {};
    void SetUp() override { interp_clear(); }
    void TearDown() override { interp_clear(); }
};

TEST_F(InterpTest, DrawsBetweenTheTicksAndRestoresExactly)
{
    struct Case {
        int32_t old_value, current, fraction, drawn;
    } cases[] = {
        {0, 100, 0, 0},           {0, 100, 65536, 100}, {0, 100, 32768, 50},
        {0, -101, 32768, -51},    // arithmetic shift rounds down
        {0, 1 << 20, 65535, 1048560},   // the product needs 64 bits
        {7, 7, 40000, 7},
    };
    for (const Case &c : cases) {
        interp_clear();
        values[0] = c.old_value;
        interp_add(&values[0]);
        interp_save_old();
        values[0] = c.current;
        interp_apply(c.fraction);
        EXPECT_EQ(values[0], c.drawn) << c.old_value << " -> " << c.current << " at " << c.fraction;
        interp_restore();
        EXPECT_EQ(values[0], c.current);
    }
}

TEST_F(InterpTest, EqualDifferencesShareTheProductButNotTheOldValue)
{
    // neighbouring wall points of one moving sector: same step, other places
    values[0] = 0;
    values[1] = 1000;
    values[2] = 5000;
    for (int i = 0; i < 3; i++)
        interp_add(&values[i]);
    values[0] += 64;
    values[1] += 64;
    values[2] -= 64;
    interp_apply(16384);
    EXPECT_EQ(values[0], 16);
    EXPECT_EQ(values[1], 1016);
    EXPECT_EQ(values[2], 4984);
    interp_restore();
    EXPECT_EQ(values[0], 64);
    EXPECT_EQ(values[1], 1064);
    EXPECT_EQ(values[2], 4936);
}

TEST_F(InterpTest, RegistrationKeepsOneEntryPerValueAndAFixedCapacity)
{
    interp_add(&values[0]);
    interp_add(&values[0]);
    EXPECT_EQ(interp_list.count, 1);
    for (int i = 1; i <= INTERP_MAX; i++)
        interp_add(&values[i]);
    EXPECT_EQ(interp_list.count, INTERP_MAX);
    EXPECT_EQ(interp_list.address[INTERP_MAX - 1], &values[INTERP_MAX - 1]);
    for (int i = 0; i < interp_list.count; i++)
        EXPECT_NE(interp_list.address[i], &values[INTERP_MAX]);
}

TEST_F(InterpTest, RemovingFromTheMiddleMovesTheLastEntryIn)
{
    for (int i = 0; i < 4; i++) {
        values[i] = 10 * i;
        interp_add(&values[i]);
    }
    values[3] = 99;
    interp_apply(0);          // entry 3: old 30, backup 99
    interp_remove(&values[1]);
    ASSERT_EQ(interp_list.count, 3);
    EXPECT_EQ(interp_list.address[1], &values[3]);
    EXPECT_EQ(interp_list.old_value[1], 30);
    EXPECT_EQ(interp_list.backup[1], 99);
    interp_restore();
    EXPECT_EQ(values[3], 99);
    interp_remove(&values[1]);   // no longer registered
    EXPECT_EQ(interp_list.count, 3);
    // the search goes down to the lower bound and not past it
    interp_list.lower_bound = 1;
    interp_remove(&values[0]);   // below the bound: kept
    EXPECT_EQ(interp_list.count, 3);
    interp_remove(&values[3]);   // right at it: removed, the last moves in
    ASSERT_EQ(interp_list.count, 2);
    EXPECT_EQ(interp_list.address[0], &values[0]);
    EXPECT_EQ(interp_list.address[1], &values[2]);
    interp_list.lower_bound = 0;
    interp_remove(&values[0]);   // the first slot, once the bound allows it
    ASSERT_EQ(interp_list.count, 1);
    EXPECT_EQ(interp_list.address[0], &values[2]);
}

TEST_F(InterpTest, BackupsTakenAtLevelEntryRestoreTheCurrentValues)
{
    values[0] = 5;
    interp_add(&values[0]);
    interp_take_backups();
    values[0] = 6;            // drawn state left behind by a broken frame
    interp_restore();
    EXPECT_EQ(values[0], 5);
}

TEST(ViewInterpolation, AnglesTurnTheShortWay)
{
    EXPECT_EQ(scene_interpolate_angle(2040, 8, 32768) & 2047, 0);
    EXPECT_EQ(scene_interpolate_angle(8, 2040, 32768) & 2047, 0);
    EXPECT_EQ(scene_interpolate_angle(0, 1000, 65536), 1000);
    EXPECT_EQ(scene_interpolate_angle(100, 1000, 0), 100);
    EXPECT_EQ(scene_interpolate(0, 1024, 32768), 512);
}

}  // namespace
