// Moving floors and ceilings through the effector runner: the opening
// ceiling's timeline, the transport elevator pair and its riders, the
// step-wise movers and what they carry, pistons, the delayed drop, the waving
// floor and its tilt, the falling ceiling; and the runner's walk itself.
#include "actors/tests/effector_fixture.h"

namespace {

TEST_F(EffectorTest, OpeningCeilingOpensInStepsAndGoes)
{
    room(0, 1024, 8192, -8192);
    build();
    sectors[0].ceiling_flags = SURF_SKY;
    int16_t e = effector(0, 500, 500, 8000, 13);
    sprites[e].vel_y = 4;                       // step (4 << 5) | 1 = 129
    EXPECT_EQ(sectors[0].ceiling_z, 8000);
    EXPECT_EQ(sectors[0].ceiling_flags & SURF_SKY, 0);
    ticks(3);
    EXPECT_EQ(sectors[0].ceiling_z, 8000);      // not armed yet
    sector_start_blast_effectors(0);
    EXPECT_EQ(actors[e].t[2], 1);
    ticks(1);
    EXPECT_EQ(sectors[0].ceiling_z, 8000 - 129);
    EXPECT_EQ(sectors[0].floor_z, 8000 + 129);
    EXPECT_EQ(sectors[0].ceiling_flags & SURF_SKY, SURF_SKY);   // the sky is back
    ticks(1);
    EXPECT_EQ(sectors[0].floor_z, 8192);        // within a step: straight to the map height
    EXPECT_EQ(status_list(STAT_EFFECT).size(), 0u);
    ticks(1);                                   // t[2] reaches 4: seven pieces
    EXPECT_EQ(status_list(STAT_EFFECT).size(), 7u);
    ticks(1);
    EXPECT_EQ(status_list(STAT_EFFECT).size(), 7u);
    ticks(200);
    EXPECT_EQ(sectors[0].ceiling_z, -8192);     // 16192 / 129 gives 126 ticks
    EXPECT_EQ(sectors[0].ceiling_flags & SURF_SKY, SURF_SKY);   // flipped only once
    ticks(51);
    EXPECT_EQ(sprites[e].status, STAT_EFFECTOR);
    ticks(1);                                   // its 256th armed tick
    EXPECT_EQ(sprites[e].status, ENG_FREE_LIST);
}

TEST_F(EffectorTest, ElevatorHandsItsRidersToItsPartnerOnce)
{
    // the car of floor 2 (room 0) goes down; room 1's floor below its ceiling is
    // where it meets floor 1's car (room 2)
    room(0, 1024, 0, -16384);
    room(1024, 2048, -15360, -30000);
    room(2048, 3072, 32768, 16384);
    build();
    sectors[0].hitag = 2;
    sectors[2].hitag = 1;
    int16_t top = effector(0, 500, 500, 0, 17, 4);
    int16_t bottom = effector(2, 2500, 500, 32768, 17, 4);
    sprites[top].vel_y = sprites[bottom].vel_y = 64;    // 256 a tick
    EXPECT_EQ(actors[top].t[4], -15360);
    place_player(0, 600, 500, 0);
    int16_t crate = add_sprite(0, 400, 600, -100, 900, STAT_STATIC);
    int16_t body = players[0].sprite;
    // no floor above and at rest: nothing answers
    EXPECT_EQ(sector_start_transport_elevator(top, -1), 1);
    EXPECT_EQ(actors[top].t[0], 0);
    EXPECT_EQ(sector_start_transport_elevator(top, 1), 0);
    EXPECT_EQ(actors[bottom].t[0], 1);
    EXPECT_EQ(actors[bottom].t[1], 1);
    ticks(1);
    EXPECT_EQ(sectors[0].floor_z, 256);
    EXPECT_EQ(players[0].z, -10240 + 256);
    EXPECT_EQ(players[0].prev_z, -10240);
    EXPECT_EQ(sprites[crate].z, -100 + 256);
    EXPECT_EQ(actors[crate].prev_z, -100);
    EXPECT_EQ(actors[crate].floor_z, 256);
    ticks(2);
    EXPECT_EQ(sprites[body].sector, 0);
    ticks(1);                                   // the ceiling is level with -15360
    EXPECT_EQ(sprites[body].sector, 2);
    EXPECT_EQ(players[0].sector, 2);
    EXPECT_EQ(players[0].x, 600 + 2000);
    EXPECT_EQ(players[0].prev_x, players[0].x);
    EXPECT_EQ(players[0].bob_x, players[0].x);
    // the same height above the partner's floor (which moved 4 steps too)
    EXPECT_EQ(players[0].z, 32768 + 1024 - 10240);
    EXPECT_EQ(players[0].prev_z, players[0].z);
    EXPECT_EQ(players[0].floor_z, sectors[2].floor_z);
    EXPECT_EQ(sprites[crate].sector, 2);
    EXPECT_EQ(sprites[crate].x, 2400);
    EXPECT_EQ(sprites[crate].z, 32768 + 1024 - 100);
    EXPECT_EQ(actors[crate].prev_z, sprites[crate].z);
    EXPECT_EQ(actors[top].t[1], 0);
    ticks(3);                                   // once a run
    EXPECT_EQ(players[0].sector, 2);
    EXPECT_EQ(players[0].x, 2600);
    // called back up, the group stops when the car is home again
    EXPECT_EQ(sector_start_transport_elevator(top, -1), 0);
    int k = 0;
    while (actors[top].t[0] != 0 && k++ < 100)
        ticks(1);
    EXPECT_EQ(k, 7);
    // floor 1's car, walked first, came home and stopped the whole group:
    // this car stays the step it had not taken yet
    EXPECT_EQ(sectors[2].floor_z, 32768);
    EXPECT_EQ(actors[bottom].t[0], 0);
    EXPECT_EQ(sectors[0].floor_z, 256);
}

TEST_F(EffectorTest, StepwiseMoverRunsItsTicksAndCarries)
{
    room(0, 1024, 8192, -16384);
    build();
    sectors[0].aux = 100;
    int16_t e = effector(0, 500, 500, -4000, 18, 2);        // floor up toward -4000, 8 ticks a run
    EXPECT_EQ(sprites[e].hitag, 8);
    place_player(0, 600, 500, 0);
    players[0].standing_on_floor = 1;
    int16_t crate = add_sprite(0, 400, 600, 8192, 900, STAT_STATIC);
    int16_t ball = add_sprite(0, 400, 700, 8192, 901, STAT_STATIC);
    sprites[ball].vel_z = 30;
    actors[e].t[0] = 1;
    ticks(12);
    EXPECT_EQ(sectors[0].floor_z, 8192 - 8 * 100);
    EXPECT_EQ(actors[e].t[0], 0);
    EXPECT_EQ(sprites[crate].z, 8192 - 800);
    EXPECT_EQ(actors[crate].prev_z, sprites[crate].z);
    EXPECT_EQ(actors[crate].floor_z, 8192 - 800);
    EXPECT_EQ(sprites[ball].z, 8192);           // falling things are left alone
    EXPECT_EQ(players[0].z, 8192 - 10240 - 800);
    // the run that reaches the effector's height ends it
    for (int run = 0; run < 20 && sprites[e].status == STAT_EFFECTOR; run++) {
        actors[e].t[0] = 1;
        ticks(8);
    }
    EXPECT_EQ(sectors[0].floor_z, -4000);
    EXPECT_EQ(sprites[e].status, ENG_FREE_LIST);
}

TEST_F(EffectorTest, FloorAndCeilingBetweenTwoHeights)
{
    struct Case {
        int16_t type;
        int32_t out_goal, out_stop, back_stop;  // the field after going out and after coming back
    };
    // floor 8192 in the map, effector at 1000: type 31 starts at 1000 and goes out to 8192 in
    // steps of 300; type 32's ceiling starts at 1000 too and goes out to -8192
    const Case cases[] = {
        {31, 8192, 1000 + 300 * 23, 1000},      // stops within 300 of 8192 without snapping
        {32, -8192, 1000 - 300 * 29, 1000},     // stops within 600, snapped only toward z
    };
    for (const Case &c : cases) {
        world = WorldBuilder{};
        room(0, 1024, 8192, -8192);
        build();
        int16_t e = effector(0, 500, 500, 1000, c.type, 5);
        sprites[e].vel_y = 300;
        int16_t crate = add_sprite(0, 400, 600, 1000, 900, STAT_STATIC);
        int32_t &field = c.type == 31 ? sectors[0].floor_z : sectors[0].ceiling_z;
        EXPECT_EQ(field, 1000);
        actors[e].t[0] = 1;
        ticks(60);
        EXPECT_EQ(actors[e].t[0], 0) << c.type;
        EXPECT_EQ(actors[e].t[2], 1);
        EXPECT_EQ(field, c.out_stop) << c.type;
        if (c.type == 31) {
            EXPECT_EQ(sprites[crate].z, c.out_stop);   // carried
            EXPECT_EQ(actors[e].t[3], 5);              // then a pause of hitag ticks
        }
        actors[e].t[0] = 1;
        ticks(5);
        if (c.type == 31) {
            EXPECT_EQ(field, c.out_stop);
        }
        ticks(60);
        EXPECT_EQ(field, c.back_stop) << c.type;
        EXPECT_EQ(actors[e].t[2], 0);
    }
}

TEST_F(EffectorTest, PistonsAndDelayedMoves)
{
    room(0, 1024, 8192, -8192);
    room(1024, 2048, 8192, -8192);
    room(2048, 3072, 8192, -8192);
    build();
    // the piston between the map ceiling and its floor, 16 x vel_y a tick
    int16_t piston = effector(0, 500, 500, -8192 + 100, 25);
    sprites[piston].vel_y = 50;
    ticks(1);
    EXPECT_EQ(sectors[0].ceiling_z, -8192);     // up to the map ceiling, not past it
    ticks(20);
    EXPECT_EQ(sectors[0].ceiling_z, -8192 + 20 * 800);
    ticks(1);
    EXPECT_EQ(sectors[0].ceiling_z, 8192);      // down to the floor, not past it
    ticks(1);
    EXPECT_EQ(sectors[0].ceiling_z, 8192 - 800);
    // the delayed floor waits aux ticks, then moves 16 x vel_y toward the effector
    sectors[1].aux = 3;
    int16_t drop = effector(1, 1500, 500, 4000, 21);
    sprites[drop].vel_y = 10;
    actors[drop].t[0] = 1;
    ticks(3);
    EXPECT_EQ(sectors[1].floor_z, 8192);
    EXPECT_EQ(sectors[1].aux, 0);
    ticks(1);
    EXPECT_EQ(sectors[1].floor_z, 8192 - 160);
    ticks(18);
    EXPECT_EQ(sectors[1].floor_z, 8192 - 19 * 160);   // 1152 to go
    EXPECT_EQ(sprites[drop].status, STAT_EFFECTOR);
    ticks(1);                                   // within 1024: lands and goes
    EXPECT_EQ(sectors[1].floor_z, 4000);
    EXPECT_EQ(sprites[drop].status, ENG_FREE_LIST);
    // the reactor piston stops for good at the top once its core is gone
    int16_t core = add_sprite(2, 2500, 500, 0, 1088, STAT_STATIC);
    int16_t reactor = effector(2, 2500, 500, 0, 16);
    ticks(1);
    EXPECT_EQ(sectors[2].ceiling_z, -8192 - 512);
    ticks(1);
    EXPECT_EQ(sectors[2].ceiling_z, -8192 - 512 + 1024);
    EXPECT_EQ(actors[reactor].t[2], 64);
    eng_free_sprite(core);
    int k = 0;
    int32_t before = 0, walls_before = 0;
    while (sprites[reactor].status == STAT_EFFECTOR && k++ < 100) {
        before = sectors[2].ceiling_z;
        walls_before = walls[sectors[2].first_wall].x;
        ticks(1);
    }
    EXPECT_EQ(sprites[reactor].status, ENG_FREE_LIST);
    // the tick it went in left its sector as it was
    EXPECT_LT(before, -8192);
    EXPECT_EQ(sectors[2].ceiling_z, before);
    EXPECT_EQ(walls[sectors[2].first_wall].x, walls_before);
}

TEST_F(EffectorTest, WavingFloorsAndTheTiltOfFourWalledOnes)
{
    // 3, 4 and 5 walls, each with a neighbour lower down across its third wall
    world.add({{{0, 0}, {1024, 0}, {0, 1024}}}, 0, -16384);
    world.add({box(2048, 0, 3072, 1024)}, 0, -16384);
    world.add({{{4096, 0}, {5120, 0}, {5120, 1024}, {4608, 1536}, {4096, 1024}}}, 0, -16384);
    build();
    std::vector<int16_t> waves;
    for (int16_t s = 0; s < 3; s++) {
        sectors[s].aux = 1000;
        waves.push_back(effector(s, walls[sectors[s].first_wall].x + 100, 100, 2000, 29));
    }
    // a neighbour across the 4-walled sector's third wall
    int16_t third = int16_t(sectors[1].first_wall + 2);
    world.add({box(2048, 1024, 3072, 2048)}, 6000, -16384);
    walls[third].other_sector = 3;
    sectors[3] = sectors[1];
    sectors[3].floor_z = 6000;
    num_sectors = 4;
    conveyor_push_x = 7;
    ticks(3);
    EXPECT_EQ(conveyor_push_x, 0);
    for (int16_t s = 0; s < 3; s++) {
        EXPECT_EQ(sprites[waves[s]].hitag, 192);
        EXPECT_EQ(sectors[s].floor_z, 2000 + ((1000 * eng_sin(192)) >> 12)) << s;
        EXPECT_EQ((sectors[s].floor_flags & SURF_SLOPED) != 0, s == 1) << s;
    }
    EXPECT_NEAR(eng_floor_z_at(1, walls[third].x, walls[third].y), 6000, 4);
}

TEST_F(EffectorTest, FallingCeilingDragsTheFloorAndRisesBack)
{
    room(0, 1024, 4000, -16384);
    build();
    int16_t e = effector(0, 500, 500, -2000, 35);
    sprites[e].vel_y = 500;
    EXPECT_EQ(sectors[0].ceiling_z, -2000);
    auto rocks = [] {
        int n = 0;
        for (const SpriteRecord &s : sprites)
            n += s.status < ENG_FREE_LIST && s.tile == 2329;
        return n;
    };
    ticks(1);
    EXPECT_EQ(sectors[0].ceiling_z, -1500);
    EXPECT_EQ(rocks(), 0);
    ticks(1);                                   // below the effector: eight rocks a tick
    EXPECT_EQ(rocks(), 8);
    EXPECT_EQ(sectors[0].ceiling_z, -1000);
    ticks(11);
    EXPECT_EQ(sectors[0].ceiling_z, 4500);
    EXPECT_EQ(sectors[0].floor_z, 4500);        // pushed down with it
    ticks(4);
    EXPECT_EQ(sectors[0].ceiling_z, 6500);      // past z + 8192: back up at 4 x vel_y
    EXPECT_EQ(actors[e].t[0], 1);
    ticks(4);
    EXPECT_EQ(sectors[0].ceiling_z, -1500);
    ticks(1);
    EXPECT_EQ(sectors[0].ceiling_z, -2000);     // home, where it hung
    EXPECT_EQ(actors[e].t[0], 0);
    ticks(1);
    EXPECT_EQ(sectors[0].ceiling_z, -1500);
}

TEST_F(EffectorTest, AnEffectorThatGoesDoesNotStopTheWalk)
{
    room(0, 1024, 8192, -8192);
    room(1024, 2048, 8192, -8192);
    build();
    int16_t wave = effector(1, 1500, 500, 0, 29);
    // spawned later, so walked first: a delayed floor one step from its goal
    int16_t drop = effector(0, 500, 500, 8000, 21);
    sprites[drop].vel_y = 1;
    actors[drop].t[0] = 1;
    sectors[0].aux = 0;
    EXPECT_EQ(status_list(STAT_EFFECTOR).front(), drop);
    ticks(1);
    EXPECT_EQ(sprites[drop].status, ENG_FREE_LIST);
    EXPECT_EQ(sprites[wave].hitag, 64);
    EXPECT_EQ(status_list(STAT_EFFECTOR), std::vector<int16_t>{wave});
}

TEST_F(EffectorTest, BlastSpriteIsFoundInItsSector)
{
    room(0, 1024, 8192, -8192);
    room(1024, 2048, 8192, -8192);
    build();
    add_sprite(0, 500, 500, 0, 1890, STAT_STATIC);
    add_sprite(1, 1500, 500, 0, 1891, STAT_EFFECT);
    EXPECT_EQ(sector_find_blast_sprite(1), -1);
    int16_t b = add_sprite(1, 1500, 500, 0, 1890, STAT_EFFECT);
    EXPECT_EQ(sector_find_blast_sprite(1), b);
    EXPECT_EQ(sector_find_blast_sprite(0), -1);
}

} // namespace
