// Light cyclers: the shade of each entry follows the wave between its limits,
// written only while the entry is on; the phase runs either way.
#include "level/tests/sector_fixture.h"

namespace {

class LightCycleTest : public SectorTest {
protected:
    void SetUp() override
    {
        SectorTest::SetUp();
        room(0, 1024, 0, -16384);
        room(1024, 2048, 0, -16384);
        build();
        // wall 0 keeps its own shade; wall 1 lends the shade across to room 1
        walls[0].hitag = 1;
        walls[1].flags = WALL_SWAP_LOWER;
        for (int w = 0; w < num_walls; w++)
            walls[w].shade = 7;
        sectors[0].ceiling_shade = sectors[0].floor_shade = 7;
        light_cyclers.count = 1;
    }
    LightCycler &entry() { return light_cyclers.entry[0]; }
};

TEST_F(LightCycleTest, ShadeFollowsTheWaveBetweenItsLimits)
{
    struct Case {
        int16_t high, low, phase, aux, on;
        int16_t phase_after;
        int8_t shade;                   // 7: left as it was
    };
    const Case cases[] = {
        {20, 0, 1536, 0, 1, 1536, 4},           // steady: 20 - 16
        {20, 10, 1536, 0, 1, 1536, 10},         // held up at the low shade
        {20, 0, 512, 300, 1, 812, 20},          // the upper half of the wave is cut off
        {20, 0, 1792, 300, 1, 2092, 8},         // 20 + (-11585 >> 10): the shift rounds down
        {5, 12, 0, 0, 1, 0, 12},                // low above high: low under it
        {5, 12, 512, 0, 1, 512, 5},             // and high over it
        {20, 0, 1536, 300, 0, 1836, 7},         // off: the phase runs, the shades stay
        {20, 0, 32700, 200, 1, -32636, 16},     // 1980 of a turn; the phase wraps at 16 bits
    };
    for (const Case &c : cases) {
        SetUp();
        entry() = LightCycler{0, c.phase, c.low, c.high, 3, c.on};
        sectors[0].aux = c.aux;
        sector_tick_shade_cycles();
        EXPECT_EQ(entry().phase, c.phase_after) << c.phase;
        EXPECT_EQ(sectors[0].ceiling_shade, c.shade) << c.phase;
        EXPECT_EQ(sectors[0].floor_shade, c.shade) << c.phase;
        EXPECT_EQ(walls[1].shade, c.shade);
        EXPECT_EQ(walls[2].shade, c.shade);
        EXPECT_EQ(walls[walls[1].other_wall].shade, c.shade);   // across the lending wall
        EXPECT_EQ(walls[0].shade, 7);
        EXPECT_EQ(walls[sectors[1].first_wall].shade, 7);       // room 1's own walls stay
    }
}

TEST_F(LightCycleTest, SwitchedBackOnItResumesTheWaveWhereItHasGotTo)
{
    entry() = LightCycler{0, 0, -20, 10, 3, 0};
    sectors[0].aux = 128;
    for (int k = 0; k < 10; k++)
        sector_tick_shade_cycles();
    EXPECT_EQ(sectors[0].floor_shade, 7);
    entry().on = 1;
    sector_tick_shade_cycles();
    // phase 1280 after ten runs: 10 + (sine 1280 >> 10)
    EXPECT_EQ(sectors[0].floor_shade, 10 + (eng_sin(1280) >> 10));
    EXPECT_EQ(entry().phase, 1408);
}

} // namespace
