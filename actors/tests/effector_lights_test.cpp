// Light, quake and burst effects through the effector runner: the
// earthquake's timeline, flickering lights, shade steps, the light switch,
// the blast that starts its group, lightning, wall picture runs and flames.
#include "actors/tests/effector_fixture.h"

namespace {

// Two effectors share the walk: the quake, timed tick by tick through its whole life, and a waving
// floor behind it, whose steady count shows whether the walk goes on after the quake is freed.
TEST_F(EffectorTest, EarthquakeWaitsShakesThreeTimesAndGoesWithoutStoppingTheWalk)
{
    room(0, 1024, 0, -16384);
    room(1024, 2048, 0, -16384);
    build();
    sectors[0].floor_slope = 40;
    int16_t wave = effector(1, 1500, 500, 0, 29);
    int16_t quake = effector(0, 500, 500, 0, 2, 10);     // walked first
    // Set-up moves the floor's slope into t[5] and levels the floor, so the slope has to be given
    // before effector() runs.
    EXPECT_EQ(actors[quake].t[5], 40);
    EXPECT_EQ(sectors[0].floor_slope, 0);
    actors[quake].t[4] = 1;                             // armed
    std::vector<int> shakes;
    int gone = -1;
    for (int tick = 1; tick <= 120; tick++) {
        // Cleared before each tick, so that 48 afterwards means this very tick started a shake.
        earthquake_ticks = 0;
        ticks(1);
        if (earthquake_ticks == 48)
            shakes.push_back(tick);
        if (gone < 0 && sprites[quake].status == ENG_FREE_LIST) {
            gone = tick;
            // The wave gains 64 a tick, so at tick 105 it must read 6720; a walk cut short by the
            // freed quake would leave it at 6656.
            EXPECT_EQ(sprites[wave].hitag, int16_t(64 * tick));   // still walked that tick
        }
        if (tick == 12) {
            EXPECT_EQ(sectors[0].floor_slope, 40);  // eased back: 16, 32, then within 8
        }
    }
    EXPECT_EQ(shakes, (std::vector<int>{16, 48, 80}));
    EXPECT_EQ(gone, 105);                       // 10 ticks armed, 95 shaking
    EXPECT_EQ(status_list(STAT_EFFECTOR), std::vector<int16_t>{wave});
}

// Each case fixes the tick's random number, which is divided by hitag + 1; the low five bits of
// the quotient decide, 0 and 3 flickering and 6 not. A flicker shows the effector's shade plus
// random & 15, so 70 gives 20 + 6 = 26; otherwise the room shows its map shade of 3.
TEST_F(EffectorTest, FlickeringLightFollowsTheTickRandom)
{
    struct Case {
        int16_t random, hitag;
        int32_t steady_word;                    // t[2]
        bool flicker;
    };
    const Case cases[] = {
        {64, 0, 0, true},       // 64 & 31 = 0
        {70, 0, 0, false},      // 6
        {70, 1, 0, true},       // 70 / 2 = 35, & 31 = 3
        {64, 0, 1, false},      // held steady
        {64, -1, 0, true},      // a divisor of 0 is taken as 1
    };
    for (const Case &c : cases) {
        world = WorldBuilder{};
        room(0, 1024, 0, -16384);
        room(1024, 2048, 0, -16384);
        build();
        sectors[0].floor_shade = 3;
        sectors[0].ceiling_pal = 2;
        sectors[0].floor_pal = 5;
        // A wall with hitag 1 keeps its own shade, while the swap flag on wall 1 passes the new
        // shade on to the wall behind it.
        walls[0].hitag = 1;
        walls[0].shade = 9;
        walls[1].flags = WALL_SWAP_LOWER;
        // Built by hand because the shade must be on the sprite before set-up copies it to the
        // floor.
        int16_t e = add_sprite(0, 500, 500, 0, 1, STAT_STATIC);
        sprites[e].lotag = 3;
        sprites[e].hitag = c.hitag;
        sprites[e].shade = 20;
        sprites[e].pal = 1;
        actor_setup_effector(e);
        EXPECT_EQ(actors[e].t[3], 3);
        EXPECT_EQ(sectors[0].floor_shade, 20);
        actors[e].t[2] = c.steady_word;
        actors[e].t[4] = 1;
        tick_random = c.random;
        ticks(1);
        int32_t shade = c.flicker ? 20 + (c.random & 15) : 3;
        EXPECT_EQ(sectors[0].floor_shade, shade) << c.random << " " << c.hitag;
        EXPECT_EQ(sectors[0].ceiling_shade, shade);
        EXPECT_EQ(sectors[0].ceiling_pal, c.flicker ? 2 : 1);
        EXPECT_EQ(sectors[0].floor_pal, c.flicker ? 5 : 1);
        EXPECT_EQ(walls[1].shade, shade);
        EXPECT_EQ(walls[walls[1].other_wall].shade, shade);
        EXPECT_EQ(walls[0].shade, 9);
    }
}

// Both effectors carry hitag 4 and form one group: a step changes both rooms, each held between
// its own effector's shade and the shade the map gave it.
TEST_F(EffectorTest, ShadeStepsFollowTheMovingCeilingWithinEachEffectorsLimits)
{
    room(0, 1024, 0, -16384);
    room(1024, 2048, 0, -16384);
    build();
    sectors[0].floor_shade = 10;
    sectors[1].floor_shade = 5;
    int16_t a = effector(0, 500, 500, 0, 8, 4);
    int16_t b = effector(1, 1500, 500, 0, 8, 4);
    sprites[a].shade = 0;
    sprites[b].shade = 2;
    ticks(3);
    EXPECT_EQ(sectors[0].floor_shade, 10);      // nothing moves: nothing steps
    // The goal is 16384 away, so the ceiling is still moving through all five ticks that follow.
    sector_start_moving_value(0, &sectors[0].ceiling_z, -32768, 4);
    ticks(1);
    // each of the two runs the whole group: two steps darker, held at the map's shade
    EXPECT_EQ(sectors[0].floor_shade, 10);
    EXPECT_EQ(sectors[1].floor_shade, 5);
    // moving the other way: lighter; only a's ceiling moves, so only a steps the group
    sectors[0].lotag = SECTOR_OPEN;
    ticks(2);
    EXPECT_EQ(sectors[0].floor_shade, 8);
    EXPECT_EQ(sectors[1].floor_shade, 3);
    ticks(2);
    EXPECT_EQ(sectors[0].floor_shade, 6);
    // Four steps down from 5 would give 1.
    EXPECT_EQ(sectors[1].floor_shade, 2);       // b's own lowest shade
    (void)a;
}

// t[0] is the state: 1 fades in, 2 rests lit, 3 asks for the jump back and 0 is off. The fade
// takes 2 off a tick and ends once the floor is no longer above the effector's 5: 20 - 14 = 6 goes
// on, 20 - 16 = 4 stops.
TEST_F(EffectorTest, LightSwitchFadesInAndJumpsBack)
{
    room(0, 1024, 0, -16384);
    build();
    sectors[0].floor_shade = 20;
    sectors[0].ceiling_shade = 24;
    int16_t e = effector(0, 500, 500, 0, 12);
    sprites[e].shade = 5;
    sprites[e].pal = 3;
    actors[e].t[0] = 1;
    ticks(7);
    EXPECT_EQ(sectors[0].floor_shade, 6);
    EXPECT_EQ(actors[e].t[0], 1);
    ticks(1);
    EXPECT_EQ(sectors[0].floor_shade, 4);
    // The floor alone ends the fade: the ceiling, at 24 - 16, stops while still above 5.
    EXPECT_EQ(sectors[0].ceiling_shade, 8);
    EXPECT_EQ(sectors[0].floor_pal, 3);
    EXPECT_EQ(actors[e].t[0], 2);
    ticks(2);
    EXPECT_EQ(sectors[0].floor_shade, 4);
    actors[e].t[0] = 3;
    ticks(1);
    EXPECT_EQ(sectors[0].floor_shade, 20);
    EXPECT_EQ(sectors[0].ceiling_shade, 24);
    EXPECT_EQ(sectors[0].floor_pal, 0);
    EXPECT_EQ(actors[e].t[0], 0);
}

TEST_F(EffectorTest, BlastStartsItsGroupDropsTheFieldsAndTheCeiling)
{
    room(0, 1024, 0, -16384);
    room(1024, 2048, 0, -16384);
    build();
    sectors[0].aux = 4096;
    walls[1].over_tile = 230;                   // a force field between the rooms
    walls[1].flags = int16_t(0x151);
    walls[walls[1].other_wall].over_tile = 230;
    walls[walls[1].other_wall].flags = int16_t(0x151);
    int16_t pivot = effector(1, 1500, 500, 0, 1, 6);
    int16_t blast = effector(0, 500, 500, 0, 19, 6);
    ticks(1);
    EXPECT_EQ(actors[pivot].t[0], 0);           // it waits for the blast
    ticks(2);
    EXPECT_EQ(actors[blast].t[0], 0);
    // The trigger is tile 1890 on the effect list in the blast's own room; the group starts that
    // same tick, the fields and ceiling one tick later.
    add_sprite(0, 600, 600, 0, 1890, STAT_EFFECT);
    ticks(1);
    EXPECT_EQ(actors[blast].t[0], 1);
    EXPECT_EQ(actors[pivot].t[0], 1);
    EXPECT_EQ(sprites[pivot].parent_sprite, blast);
    EXPECT_EQ(walls[1].over_tile, 230);
    ticks(1);
    EXPECT_EQ(walls[1].over_tile, 0);
    // 0x151 is 256 + 64 + 16 + 1 and shares no bit with 174, so the flags end at 0.
    EXPECT_EQ(walls[1].flags, 0x151 & 174);
    EXPECT_EQ(walls[walls[1].other_wall].over_tile, 0);
    EXPECT_EQ(sectors[0].ceiling_z, -16384 + 4096);
    // aux is the drop per tick: 16384 / 4096 makes four ticks to the floor, and the effector goes
    // on the tick after landing.
    ticks(3);
    EXPECT_EQ(sectors[0].ceiling_z, 0);
    EXPECT_EQ(sprites[blast].status, STAT_EFFECTOR);
    ticks(1);
    EXPECT_EQ(sprites[blast].status, ENG_FREE_LIST);
}

TEST_F(EffectorTest, LightningWaitsThenRunsACycleOfRandomLength)
{
    room(0, 20000, 0, -32768);
    build();
    level_visibility = 512;
    int16_t e = effector(0, 500, 500, -20000, 28, 2);
    int16_t bolt = add_sprite(0, 5000, 500, 0, 4890, STAT_STATIC);
    sprites[bolt].hitag = 2;
    place_player(0, 20000 - 1000, 500, 0);      // too far
    EXPECT_EQ(actors[e].t[5], 65);
    // Longer than the wait of 65, to show that the wait alone starts nothing while the player is
    // out of reach.
    ticks(70);
    EXPECT_EQ(actors[e].t[0], 0);
    // Reach is measured from prev_x, so changing that alone brings the player from 18500 to 2500
    // units away.
    players[0].prev_x = 3000;                   // in reach
    random_seed = 1234;
    // The length, 64 to 575, is drawn here first and the seed put back, so the effector must draw
    // the same number.
    uint32_t seed = random_seed;
    int32_t expect_length = (eng_rand() & 511) + 64;
    random_seed = seed;
    ticks(1);
    EXPECT_EQ(actors[e].t[0], 1);
    EXPECT_EQ(actors[e].t[1], expect_length);
    const int32_t length = actors[e].t[1];
    ticks(length >> 2);
    EXPECT_TRUE(sprites[bolt].cstat & CSTAT_INVISIBLE);
    // With the quarter already run this makes exactly length ticks; the cycle ends on the next
    // one.
    ticks(length - (length >> 2));
    EXPECT_EQ(actors[e].t[0], 1);
    // Zeroed so that the 512 read below can only have been restored by the cycle's end.
    players[0].visibility = 0;
    ticks(1);
    EXPECT_EQ(actors[e].t[0], 0);
    EXPECT_EQ(players[0].visibility, 512);
}

TEST_F(EffectorTest, WallPictureRunsAndFlameBursts)
{
    room(0, 1024, 0, -16384);
    room(1024, 2048, 0, 0);                     // closed: flames start at the floor
    build();
    int16_t run = add_sprite(0, 500, 500, 0, 1, STAT_EFFECTOR);
    sprites[run].lotag = 128;
    // t[1] is the length of the run and t[2] the wall it works on. Five ticks count up to t[1];
    // the sixth still advances the picture, to 503 + 6, then strips the flags and frees the
    // effector.
    actors[run].t[1] = 5;
    actors[run].t[2] = 1;
    walls[1].over_tile = 503;
    walls[1].flags = WALL_ONE_WAY | WALL_BLOCK;
    ticks(5);
    EXPECT_EQ(walls[1].over_tile, 508);
    EXPECT_EQ(walls[1].flags, WALL_MASKED | WALL_BLOCK);
    EXPECT_EQ(walls[walls[1].other_wall].over_tile, 5);
    ticks(1);
    EXPECT_EQ(walls[1].over_tile, 509);
    EXPECT_EQ(walls[1].flags, (WALL_MASKED | WALL_BLOCK) & 174);
    EXPECT_EQ(sprites[run].status, ENG_FREE_LIST);

    int16_t burst = add_sprite(1, 1500, 500, 0, 1, STAT_EFFECTOR);
    sprites[burst].lotag = 131;
    ticks(41);
    EXPECT_EQ(sprites[burst].status, STAT_EFFECTOR);
    int flames = 0;
    // Every slot is searched, skipping freed ones, which may still hold an old tile.
    for (int16_t j = 0; j < ENG_MAX_SPRITES; j++)
        if (sprites[j].status < ENG_FREE_LIST && sprites[j].tile == 1890) {
            flames++;
            EXPECT_GE(sprites[j].size_x, 2);
            EXPECT_LE(sprites[j].size_x, 5);
            EXPECT_EQ(sprites[j].size_y, sprites[j].size_x);
        }
    EXPECT_GT(flames, 0);
    ticks(1);
    EXPECT_EQ(sprites[burst].status, ENG_FREE_LIST);
}

} // namespace
