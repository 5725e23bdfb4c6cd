// Rotating and travelling sectors through the effector runner: the turning
// room and its pivot, the rotating door, the train leader's station stop and
// car spacing, the shuttle's run between its ends, and the low-sector crush.
#include "actors/effector_local.h"
#include "actors/tests/effector_fixture.h"

namespace {

class TravelTest : public EffectorTest {
protected:
    int16_t pivot = -1;

    // a 2048 square turning about its centre; the pivot turns it the way its angle says
    int16_t turning_room(int16_t sector_lotag = 0)
    {
        world.add({box(0, 0, 2048, 2048)}, 0, -32768);
        build();
        sectors[0].lotag = sector_lotag;
        pivot = effector(0, 1024, 1024, 0, 1, 3);
        return effector(0, 1500, 1300, 0, 0, 3, 512);
    }
};

TEST_F(TravelTest, TurningRoomMakesAQuarterTurnIn16Ticks)
{
    int16_t e = turning_room();
    const std::vector<Point> start = points(0);
    ticks(16);
    EXPECT_EQ(actors[e].t[2], 512);
    EXPECT_EQ(sprites[pivot].parent_sprite, pivot);
    // a quarter turn about (1024, 1024): (x, y) goes to (2048 - y, x)
    const std::vector<Point> now = points(0);
    for (size_t k = 0; k < start.size(); k++) {
        EXPECT_NEAR(now[k].x, 2048 - start[k].y, 2) << k;
        EXPECT_NEAR(now[k].y, start[k].x, 2) << k;
    }
}

TEST_F(TravelTest, TurningRoomCarriesWhatStandsOnItsFloor)
{
    int16_t e = turning_room();
    sectors[0].floor_flags = 0x40;
    place_player(0, 1524, 1024, 0);
    players[0].standing_on_floor = 1;
    players[0].bob_x = 1524;
    players[0].bob_y = 1024;
    int16_t crate = add_sprite(0, 1024, 524, 0, 900, STAT_STATIC);
    ticks(16);
    // riders turn a step at a time, each step rounding by up to a unit
    EXPECT_NEAR(players[0].x, 1024, 16);
    EXPECT_NEAR(players[0].y, 1524, 16);
    EXPECT_EQ(players[0].angle, 512);
    EXPECT_EQ(players[0].bob_x, players[0].x);
    EXPECT_EQ(players[0].bob_y, players[0].y);
    EXPECT_NEAR(sprites[crate].x, 1524, 16);
    EXPECT_NEAR(sprites[crate].y, 1024, 16);
    EXPECT_EQ(sprites[crate].angle, 512);
    // the living player's body is left to its player
    EXPECT_EQ(sprites[players[0].sprite].x, 1524);
    (void)e;
}

TEST_F(TravelTest, PivotStateHoldsOrRemovesItsRooms)
{
    int16_t e = turning_room();
    const std::vector<Point> start = points(0);
    actors[pivot].t[0] = 0;
    ticks(5);
    EXPECT_EQ(actors[e].t[2], 0);
    for (size_t k = 0; k < start.size(); k++)
        EXPECT_EQ(points(0)[k].x, start[k].x);
    actors[pivot].t[0] = 2;
    ticks(1);
    EXPECT_EQ(sprites[e].status, ENG_FREE_LIST);
    EXPECT_EQ(status_list(STAT_EFFECTOR), std::vector<int16_t>{pivot});
}

TEST_F(TravelTest, RotatingDoorSwingsAndSoundsOnceAtEachEnd)
{
    int16_t e = turning_room(30);
    int16_t emitter = add_emitter(0);
    EXPECT_EQ(sectors[0].hitag, e);
    sprites[e].z = -1024;                       // the floor rises to it while open
    sprites[e].strength = 1;
    int flips = 0;
    int32_t state = actors[emitter].t[0];
    for (int k = 0; k < 70; k++) {
        ticks(1);
        if (actors[emitter].t[0] != state) {
            flips++;
            state = actors[emitter].t[0];
            EXPECT_EQ(k, 63);                   // on the 64th tick
        }
    }
    EXPECT_EQ(flips, 1);
    EXPECT_EQ(actors[e].temp_word, 256);
    EXPECT_EQ(actors[e].t[2], -8 * 64);        // q = 256 >> 3 >> 2, turned the other way
    EXPECT_EQ(sectors[0].floor_z, -1024);
    // closing, reversed half-way
    sprites[e].strength = 3;
    ticks(20);
    EXPECT_EQ(actors[e].t[2], -8 * 44);
    sprites[e].strength = 1;
    ticks(1);
    EXPECT_EQ(actors[e].t[2], -8 * 45);
    EXPECT_EQ(flips, 1);
    EXPECT_EQ(actors[emitter].t[0], 1);
}

class TrainTest : public EffectorTest {
protected:
    // a long track (sector 0) holding locator 0 far ahead, with the leader's
    // room (1) and a car's room (2) on its north side
    int16_t leader = -1;
    void SetUp() override
    {
        EffectorTest::SetUp();
        world.add({{{0, 0}, {60000, 0}, {60000, 1024}, {2048, 1024}, {1024, 1024}, {1000, 1024}, {0, 1024}}},
                  0, -32768);
        world.add({box(1024, 1024, 2048, 2048)}, 0, -32768);
        world.add({box(0, 1024, 1000, 2048)}, 0, -32768);
        build();
        locator(0, 59000, 500, 0);
        leader = effector(1, 1500, 1500, 0, 6, 0);
        players[0].sprite = -1;
    }
};

TEST_F(TrainTest, StationStopBrakesStandsAndPullsAway)
{
    ticks(1);
    EXPECT_EQ(sprites[leader].vel_x, 256);
    actors[leader].t[4] = 256;                  // a station was reached
    for (int k = 1; k <= 170; k++) {
        ticks(1);
        int32_t expect = k <= 32 ? 256 - 8 * k : k <= 128 ? 0 : k <= 160 ? 8 * (k - 128) : 256;
        ASSERT_EQ(sprites[leader].vel_x, expect) << k;
    }
    EXPECT_EQ(actors[leader].t[4], 0);
}

TEST_F(TrainTest, ACarThatFallsBehindSlowsItsLeader)
{
    int16_t car = effector(2, 500, 1500, 0, 14, 0);
    EXPECT_EQ(sprites[car].strength, 1);       // it trails behind
    ticks(1);
    EXPECT_EQ(sprites[leader].vel_x, 256);
    EXPECT_EQ(sprites[car].vel_x, 256);
    EXPECT_GT(actors[car].t[5], 900);
    // the trailing car is held back: the leader waits for it
    sprites[car].x -= 300;
    ticks(1);
    EXPECT_EQ(sprites[leader].vel_x, 255);
    // a car that runs ahead and falls behind makes the leader catch up
    sprites[car].strength = 0;
    sprites[car].x -= 300;
    ticks(1);
    EXPECT_EQ(sprites[leader].vel_x, 257);
}

TEST_F(TrainTest, TheTrainCarriesItsRidersAndTheirStartSpots)
{
    place_player(1, 1400, 1600, 0);
    players[0].bob_x = 1400;
    start_spots.count = 1;
    start_spots.spot[0] = StartSpot{1300, 1700, 0, 0, 1};
    int16_t crate = add_sprite(1, 1600, 1400, 0, 900, STAT_STATIC);
    int16_t marker = locator(1, 1700, 1300, 9);     // locators stay where they are
    const int32_t x0 = sprites[leader].x;
    ticks(3);
    const int32_t run = sprites[leader].x - x0;
    EXPECT_GT(run, 700);
    // riders also turn with the train as it steers for its locator, a little here
    EXPECT_NEAR(players[0].x, 1400 + run, 8);
    EXPECT_EQ(players[0].bob_x - 1400, run);    // the bob only travels
    EXPECT_EQ(players[0].prev_x, 1400);         // one connection: the view smooths the ride
    EXPECT_EQ(start_spots.spot[0].x, 1300 + run);
    EXPECT_NEAR(sprites[crate].x, 1600 + run, 8);
    EXPECT_EQ(sprites[marker].x, 1700);
    // the living body is left to its player's own move
    EXPECT_EQ(sprites[players[0].sprite].x, 1400);
}

TEST_F(TrainTest, ALocatorThatIsNotThereEndsTheGame)
{
    EXPECT_LEAVES(
        {
            effector(2, 500, 1500, 0, 14, 7);
            ticks(1);
        },
        1, "Could not find any locators for SE# 6 and 14 with a hitag of 7.");
}

TEST_F(EffectorTest, ShuttleRunsToItsOtherEndAndTurnsAbout)
{
    room(0, 1024, 0, -32768);
    room(1024, 30000, 0, -32768);
    build();
    locator(1, 1500, 500, 0);
    locator(1, 12000, 500, 1);
    light_cyclers.count = 2;
    light_cyclers.entry[0] = LightCycler{-1, 0, 0, 0, 20, 0};
    light_cyclers.entry[1] = LightCycler{-1, 0, 0, 0, 21, 0};
    int16_t e = effector(0, 500, 500, 0, 30, 20);
    place_player(0, 600, 400, 0);
    int16_t crate = add_sprite(0, 700, 500, 0, 900, STAT_STATIC);
    start_spots.count = 2;
    start_spots.spot[0] = StartSpot{650, 450, 0, 0, 0};     // player 0 starts aboard
    start_spots.spot[1] = StartSpot{3000, 450, 0, 0, 1};
    actors[e].t[4] = 1;                         // called
    ticks(2);
    EXPECT_EQ(light_cyclers.entry[0].on, 1);    // end 0 left
    EXPECT_EQ(light_cyclers.entry[1].on, 0);
    EXPECT_EQ(sprites[e].vel_x, 16);
    int k = 0;
    while (actors[e].t[4] != 0 && k++ < 400)
        ticks(1);
    EXPECT_EQ(light_cyclers.entry[0].on, 1);
    EXPECT_EQ(light_cyclers.entry[1].on, 1);    // end 1 reached
    EXPECT_EQ(sprites[e].angle, 1024);
    EXPECT_EQ(sprites[e].vel_x, 0);
    EXPECT_EQ(sprites[e].parent_sprite, -1);
    const int32_t run = sprites[e].x - 500;
    EXPECT_GT(run, 10000);
    EXPECT_EQ(players[0].x, 600 + run);
    EXPECT_EQ(sprites[crate].x, 700 + run);
    EXPECT_EQ(actors[crate].prev_x, sprites[crate].x);
    EXPECT_EQ(walls[sectors[0].first_wall].x, run);
    EXPECT_EQ(start_spots.spot[0].x, 650 + run);
    EXPECT_EQ(start_spots.spot[1].x, 3000);     // another player's spot stays
}

TEST_F(EffectorTest, LowSectorCrushKillsOnlyWhoItHasPassedOver)
{
    struct Case {
        const char *what;
        int32_t x;                  // where the player stands
        int16_t recorded;           // the sector the player is registered in
        uint8_t cheat;
        int32_t ceiling;
        bool killed;
    };
    // the car is room 0 (0..1024); room 1 beside it; outside both is nowhere
    const Case cases[] = {
        {"nowhere", -5000, 1, 0, -16384, true},
        {"under the car, registered beside it", 500, 1, 0, -16384, true},
        {"in the car", 500, 0, 0, -16384, false},
        {"beside it", 1500, 1, 0, -16384, false},
        {"cheat", -5000, 1, 1, -16384, false},
        {"high car", -5000, 1, 0, -27648, false},
    };
    for (const Case &c : cases) {
        world = WorldBuilder{};
        room(0, 1024, 0, c.ceiling);
        room(1024, 2048, 0, c.ceiling);
        build();
        int16_t e = add_sprite(0, 300, 300, 0, 1, STAT_EFFECTOR);
        sprites[e].lotag = 30;
        place_player(c.recorded, 1500, 500, 0);
        players[0].x = c.x;
        players[0].sector = c.recorded;
        cheat_pass_walls = c.cheat;
        effector_crush_low(e);
        EXPECT_EQ(players[0].x == 300, c.killed) << c.what;
        EXPECT_EQ(sprites[players[0].sprite].strength <= 0, c.killed) << c.what;
    }
}

} // namespace

namespace {

TEST_F(EffectorTest, FlyingSectorHuntsTheLocatorNearestThePlayerAndSinksWhenHit)
{
    room(0, 1024, 0, -32768);
    room(1024, 40000, 0, -32768);
    build();
    locator(1, 3000, 500, 1);
    locator(1, 20000, 500, 0);
    locator(1, 30000, 500, 3);                  // after a missing number: never looked at
    int16_t e = effector(0, 500, 500, -2000, 5);
    EXPECT_EQ(actors[e].t[0], 1);
    place_player(1, 39000, 500, 0);
    const int32_t track_ceiling = sectors[1].ceiling_z;
    ticks(1);
    ASSERT_GE(sprites[e].parent_sprite, 0);
    EXPECT_EQ(sprites[sprites[e].parent_sprite].x, 20000);
    EXPECT_EQ(sprites[e].vel_z, 16);
    EXPECT_EQ(sprites[e].vel_x, 256);
    EXPECT_EQ(sprites[e].x, 500 + 256);
    EXPECT_EQ(sprites[e].z, -2000 + 16);
    EXPECT_EQ(sectors[0].ceiling_z, -32768 + 16);
    EXPECT_EQ(sectors[1].ceiling_z, track_ceiling + 16);
    // hits: the fifth sends it down, however hard they were
    const int16_t locator_flown_to = sprites[e].parent_sprite;
    for (int k = 1; k <= 5; k++) {
        actors[e].hit_damage = 30;
        actors[e].hit_tile = 1625;
        actors[e].hit_owner = players[0].sprite;
        ticks(1);
        EXPECT_EQ(actors[e].t[3], k);
        EXPECT_EQ(sprites[e].vel_z, k < 5 ? 16 : 16 + 1024) << k;
        EXPECT_EQ(sprites[e].parent_sprite, locator_flown_to);
        EXPECT_EQ(sprites[e].strength, 1);
    }
}

} // namespace
