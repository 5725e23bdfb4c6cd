/*
 * Checks the functions that sort sprites and tiles into classes: enemies, usable items and the
 * fixed set. One live sprite is given one tile after another, and the answers are compared with
 * written-out lists that include the neighbours just outside each range. Enemies are asked for by
 * sprite and by tile, and the two must agree. Bad sprite and tile numbers must give 0 and not read
 * outside the tables.
 */
#include "actors/actors.h"
#include "script/script.h"
#include <gtest/gtest.h>

namespace {

class TileClassTest : public ::testing::Test {
protected:
    int16_t s = -1;
    void SetUp() override
    {
        eng_init_sprite_lists();
        // Clears the kind table, so an entry set by one test cannot turn a tile into an enemy in
        // the next.
        script_reset_tables();
        s = eng_alloc_sprite(0, STAT_ACTIVE);
    }
    int32_t enemy(int32_t tile)
    {
        sprites[s].tile = int16_t(tile);
        return actor_is_enemy(s);
    }
};

TEST_F(TileClassTest, Enemies)
{
    const int builtin[] = {675, 1267, 1550, 1680, 1681, 1682, 1715, 1725, 1741, 1742, 1744, 1820, 1880,
                           1920, 1921, 1960, 2000, 2001, 2045, 2120, 2150, 2160, 2165, 2360, 2370, 2371,
                           2372, 2373, 2374, 2375, 2376, 2377, 2420, 2630, 2710, 2760, 4740};
    for (int t : builtin) {
        EXPECT_EQ(enemy(t), 1) << t;
        EXPECT_EQ(actor_tile_is_enemy(t), 1) << t;
    }
    // Tiles 1821 and 4741 spawn through the enemy family, yet do not count as enemies here; the
    // two lists are separate.
    for (int t : {0, 674, 676, 1821, 2002, 4741, 9215, -1, 9216, 32767})
        EXPECT_EQ(enemy(t), 0) << t;
    // A script can add to the built-in list: 4741 gave 0 just above and gives 1 once its kind is
    // set.
    actor_kind_table[4741] = 1;
    EXPECT_EQ(enemy(4741), 1);
    EXPECT_EQ(actor_tile_is_enemy(4741), 1);
    EXPECT_EQ(actor_tile_is_enemy(-4741), 0);
    EXPECT_EQ(actor_is_enemy(-1), 0);
    EXPECT_EQ(actor_is_enemy(ENG_MAX_SPRITES), 0);
}

TEST_F(TileClassTest, ItemsAndTheFixedSet)
{
    struct Row {
        int16_t tile;
        int32_t usable, fixed;
    } rows[] = {{53, 1, 0}, {54, 0, 0}, {55, 1, 0}, {56, 1, 0}, {57, 1, 0}, {59, 1, 0}, {61, 1, 0},
                {1348, 1, 0}, {130, 0, 1}, {131, 0, 0}, {132, 0, 1}, {141, 0, 1}, {142, 0, 0},
                {146, 0, 1}, {149, 0, 1}, {150, 0, 0}, {161, 0, 0}, {162, 0, 1}, {170, 0, 1},
                {171, 0, 0}, {712, 0, 1}, {713, 0, 1}, {859, 0, 0}, {860, 0, 1}, {865, 0, 1},
                {866, 0, 0}, {1111, 0, 1}, {1112, 0, 1}, {1122, 0, 1}, {1123, 0, 1}, {1142, 0, 1},
                {1143, 0, 1}, {1155, 0, 1}, {1156, 0, 1}, {-5, 0, 0}};
    for (const Row &r : rows) {
        sprites[s].tile = r.tile;
        EXPECT_EQ(actor_is_usable_item(s), r.usable) << r.tile;
        EXPECT_EQ(actor_tile_in_fixed_set(s), r.fixed) << r.tile;
    }
}

TEST_F(TileClassTest, WakeSoundsOfAnyTileAreSafe)
{
    // Nothing is compared; the test passes if no tile or sprite number makes the call crash.
    for (int t : {1680, 1821, 2630, 2710, 2760, 4740, 4741, 3000, -1}) {
        sprites[s].tile = int16_t(t);
        sprites[s].strength = 10;
        sprites[s].pal = 1;
        actor_type_sound(s);
    }
    actor_type_sound(-1);
    actor_type_sound(ENG_MAX_SPRITES);
}

} // namespace
