// Doors, sliding walls and conveyors through the effector runner: the
// auto-closer's count, the swinging door meeting players and enemies, the
// sliding door's run, sliding wall pairs, the conveyor and the moving step.
#include "actors/tests/effector_fixture.h"

namespace {

TEST_F(EffectorTest, AutoCloserWorksItsDoorAfterItsWait)
{
    room(0, 1024, 0, -8192);                    // an open ceiling door
    room(1024, 2048, 0, -16384);
    build();
    sectors[0].lotag = 20;
    int16_t e = effector(0, 500, 500, 0, 10, 100);
    ticks(101);
    EXPECT_EQ(actors[e].t[0], 101);
    EXPECT_EQ(moving_values.moving_count, 0);
    ticks(1);                                   // the 102nd tick
    EXPECT_EQ(moving_values.moving_count, 1);
    EXPECT_EQ(actors[e].t[0], 0);
    // a closing door (its open bit clear) whose ceiling still moves is not worked again
    sectors[0].lotag = 20;
    ticks(150);
    EXPECT_EQ(actors[e].t[0], 101);
    EXPECT_EQ(moving_values.moving_count, 1);
    // a player in the doorway holds the count
    moving_values.moving_count = 0;
    actors[e].t[0] = 40;
    place_player(0, 500, 600, 0);
    ticks(10);
    EXPECT_EQ(actors[e].t[0], 40);
    // a shut door is not watched
    sectors[0].ceiling_z = 0;
    ticks(1);
    EXPECT_EQ(actors[e].t[0], 0);
}

class SwingTest : public EffectorTest {
protected:
    int16_t door = -1;
    void SetUp() override
    {
        EffectorTest::SetUp();
        room(0, 1024, 0, -16384);
        room(1024, 2048, 0, -16384);
        build();
        sectors[1].aux = 200;                   // a swing of 25 x 2 a tick
        door = effector(1, 1024, 500, 0, 11, 0, 512);
        EXPECT_EQ(actors[door].t[3], -2);
        actors[door].t[4] = 1;                  // used
    }
};

TEST_F(SwingTest, SwingsUntilItRestsOnAWholeStep)
{
    ticks(10);
    EXPECT_EQ(actors[door].t[4], 1 - 500);
    ticks(1);                                   // 1 - 550 passes -511
    EXPECT_EQ(actors[door].t[4], 0);
    EXPECT_EQ(actors[door].t[2], -768);         // -550 with its low 8 bits cleared
    ticks(3);
    EXPECT_EQ(actors[door].t[2], -768);
}

TEST_F(SwingTest, APlayerInTheWayPushesItBackAndAnEnemyMakesItWait)
{
    ticks(2);
    place_player(0, 1100, 500, 0);              // against the door's first wall
    ticks(1);
    EXPECT_EQ(actors[door].t[2], -100 + 50);
    EXPECT_EQ(actors[door].t[4], 1 - 100 + 50);
    EXPECT_EQ(actors[door].t[5], 8);
    ticks(8);
    EXPECT_EQ(actors[door].t[2], -50);
    eng_free_sprite(players[0].sprite);
    actor_kind_table[3600] = 1;
    int16_t enemy = add_sprite(1, 1100, 500, 0, 3600, STAT_ACTIVE);
    sprites[enemy].strength = 20;
    ticks(5);
    EXPECT_EQ(actors[door].t[2], -50);
    EXPECT_EQ(actors[door].t[5], 0);
    sprites[enemy].strength = 0;                // a dead one is no obstacle
    ticks(1);
    EXPECT_EQ(actors[door].t[2], -100);
}

TEST_F(EffectorTest, SlidingDoorRunsItsLengthAndSoundsOnTheStoppingTick)
{
    room(0, 1024, 0, -16384);
    room(1024, 2048, 0, -16384);
    build();
    sectors[0].aux = 80;                        // 80 >> 3 = 10 ticks of 16
    int16_t emitter = add_emitter(0);
    int16_t e = effector(0, 500, 500, 0, 15);
    actors[e].t[4] = 1;
    ticks(10);
    EXPECT_EQ(sprites[e].x, 500 + 160);
    EXPECT_EQ(walls[0].x, 160);
    EXPECT_EQ(actors[emitter].t[0], 0);
    ticks(1);
    EXPECT_EQ(actors[e].t[4], 0);
    EXPECT_EQ(actors[emitter].t[0], 1);
    EXPECT_EQ(sprites[e].x, 500 + 160);
    // closing: the angle turned about by the use
    sprites[e].angle = 1024;
    actors[e].t[4] = 2;
    ticks(11);
    EXPECT_EQ(actors[e].t[4], 0);
    EXPECT_EQ(walls[0].x, 0);
    EXPECT_EQ(actors[emitter].t[0], 0);
}

TEST_F(EffectorTest, SlidingWallsMoveTheirTwoPointsAndWhatStandsThere)
{
    room(0, 1024, 0, -16384);
    room(1024, 2048, 0, -16384);
    build();
    sectors[0].aux = 1024;
    // nearest points: (1024, 0) then (1024, 1024)
    int16_t e = effector(0, 1000, 300, 0, 20);
    EXPECT_EQ(actors[e].t[1], 1);
    EXPECT_EQ(actors[e].t[2], 2);
    int16_t crate = add_sprite(0, 500, 500, 0, 900, STAT_STATIC);
    int16_t falling = add_sprite(0, 600, 500, -500, 901, STAT_STATIC);
    sprites[falling].vel_z = 40;
    place_player(0, 300, 300, 0);
    players[0].standing_on_floor = 1;
    actors[e].t[0] = 1;
    ticks(127);
    EXPECT_EQ(walls[1].x, 1024 + 127 * 8);
    EXPECT_EQ(walls[2].x, 1024 + 127 * 8);
    EXPECT_EQ(walls[sectors[1].first_wall].x, 1024 + 127 * 8);   // the other side's copy
    EXPECT_EQ(sprites[crate].x, 500 + 1016);
    EXPECT_EQ(sprites[falling].x, 600);
    EXPECT_EQ(players[0].x, 300 + 1016);
    EXPECT_EQ(players[0].prev_x, players[0].x);
    EXPECT_EQ(sectors[0].floor_pan_x, uint8_t(-127));
    EXPECT_EQ(actors[e].t[0], 1);
    ticks(1);                                   // 1024 >> 6 reached: undone and stopped
    EXPECT_EQ(actors[e].t[0], 0);
    EXPECT_EQ(walls[1].x, 1024 + 1016);
    EXPECT_EQ(sprites[e].x, 1000 + 1016);
    actors[e].t[0] = 2;
    ticks(200);
    EXPECT_EQ(walls[1].x, 1024);                // all the way back: the count was not undone
    EXPECT_EQ(actors[e].t[3], 0);
}

TEST_F(EffectorTest, ConveyorCarriesRemovesAndPushes)
{
    room(0, 1024, 8192, -16384);
    build();
    int16_t e = effector(0, 500, 500, 8192, 24);
    sprites[e].vel_y = 1024;                    // belt offsets 1024 >> 4 = 64 a tick along x
    struct Case {
        int16_t tile, status;
        int32_t z;
        int32_t moved;                          // -1: removed
    };
    const Case cases[] = {
        {2296, STAT_EFFECT, 8192, -1},          // a casing
        {900, STAT_STATIC, 8192 - 100, 16},     // near the floor: a quarter of the offset
        {900, STAT_STATIC, 8192 - 5000, 0},     // too high
        {634, STAT_STATIC, 8192, 0},            // fixed
        {900, STAT_PROJECTILE, 8192, 0},
        {2566, STAT_STANDABLE, 8192, 0},
    };
    std::vector<int16_t> things;
    for (const Case &c : cases) {
        int16_t j = add_sprite(0, 300, 300, c.z, c.tile, c.status);
        sprites[j].size_x = 32;
        actors[j].floor_z = 8192;
        things.push_back(j);
    }
    place_player(0, 700, 700, 0);
    players[0].standing_on_floor = 1;
    players[0].floor_z = 8192;
    players[0].z = 8192 - 10240 + 500;
    conveyor_push_x = 99;
    ticks(1);
    for (size_t k = 0; k < things.size(); k++) {
        const Case &c = cases[k];
        if (c.moved < 0) {
            EXPECT_EQ(sprites[things[k]].size_x, 0) << k;
        } else {
            EXPECT_EQ(sprites[things[k]].x, 300 + c.moved) << k;
            EXPECT_EQ(sprites[things[k]].y, 300) << k;
        }
    }
    EXPECT_EQ(actors[things[1]].prev_x, 300);
    EXPECT_EQ(conveyor_push_x, 8 * 64);
    EXPECT_EQ(conveyor_push_y, 0);
    EXPECT_EQ(sectors[0].floor_pan_x, 1024 >> 7);
    // switched off
    actors[e].t[4] = 1;
    ticks(1);
    EXPECT_EQ(conveyor_push_x, 0);
    EXPECT_EQ(sprites[things[1]].x, 316);
}

TEST_F(EffectorTest, MovingStepLiftsItsRidersAndDropsBackEveryEighthTick)
{
    room(0, 1024, 8192, -16384);
    build();
    sectors[0].floor_shade = 4;
    int16_t e = add_sprite(0, 500, 500, 8192, 1, STAT_STATIC);
    sprites[e].lotag = 26;
    sprites[e].shade = 4;                       // like the floor: the step rises
    actor_setup_effector(e);
    EXPECT_EQ(sprites[e].vel_z, -256);
    int16_t crate = add_sprite(0, 300, 300, 8192, 900, STAT_STATIC);
    place_player(0, 700, 700, 0);
    players[0].standing_on_floor = 1;
    const int32_t player_z = players[0].z;
    ticks(7);
    EXPECT_EQ(sectors[0].floor_z, 8192 - 7 * 256);
    EXPECT_EQ(sprites[crate].z, 8192 - 7 * 256);
    EXPECT_EQ(sprites[crate].x, 300 + 7 * 32);
    EXPECT_EQ(players[0].z, player_z - 7 * 256);
    EXPECT_EQ(conveyor_push_x, 32 << 5);
    EXPECT_EQ(sprites[e].x, 500 + 7 * 32);
    ticks(1);
    EXPECT_EQ(sectors[0].floor_z, 8192);
    EXPECT_EQ(sprites[e].x, 500 + 32);          // back to its start, then one step on
    EXPECT_EQ(sprites[e].shade, 0);
}

} // namespace
