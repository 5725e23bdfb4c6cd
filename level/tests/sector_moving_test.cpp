// The moving-value list: entries reach their goal exactly, end a tick later
// with the stop sound, and carry what stands on a moving floor.
#include "level/tests/sector_fixture.h"

namespace {

bool registered(const int32_t *field)
{
    for (int32_t i = 0; i < interp_list.count; i++)
        if (interp_list.address[i] == field)
            return true;
    return false;
}

TEST_F(SectorTest, AValueReachesItsGoalExactlyAndEndsTheTickAfter)
{
    int16_t a = room(0, 1024, 0, -16384);
    build();
    int16_t e = add_emitter(a);
    SectorRecord &s = sectors[a];
    ASSERT_EQ(sector_start_moving_value(a, &s.ceiling_z, -1000, 100), 0);
    EXPECT_TRUE(registered(&s.ceiling_z));
    // rising toward a smaller z: 400 a tick, the last step clamped to the goal
    for (int32_t want : {-16384 + 400 * 1, -16384 + 400 * 2}) {
        sector_run_moving_values();
        EXPECT_EQ(s.ceiling_z, want);
    }
    ASSERT_EQ(sector_start_moving_value(a, &s.ceiling_z, -1000, 100), 0);   // retarget: same slot
    EXPECT_EQ(moving_values.moving_count, 1);
    EXPECT_EQ(moving_values.moving_speed[0], 100);
    int ticks = 0;
    while (s.ceiling_z != -1000 && ticks++ < 100)
        sector_run_moving_values();
    EXPECT_EQ(s.ceiling_z, -1000);
    EXPECT_EQ(moving_values.moving_count, 1);
    EXPECT_EQ(actors[e].t[0], 0);
    sector_run_moving_values();
    EXPECT_EQ(moving_values.moving_count, 0);
    EXPECT_FALSE(registered(&s.ceiling_z));
    EXPECT_EQ(actors[e].t[0], 1);               // the stop sound went through the emitter
}

TEST_F(SectorTest, SpeedAndGoalEdgeCases)
{
    int16_t a = room(0, 1024, 0, -16384);
    build();
    SectorRecord &s = sectors[a];
    // goal equal to the value: ends on the next tick
    sector_start_moving_value(a, &s.floor_z, 0, 50);
    sector_run_moving_values();
    EXPECT_EQ(moving_values.moving_count, 0);
    // speed 0 with the goal below the value's number (upward): stuck until retargeted
    sector_start_moving_value(a, &s.floor_z, -4096, 0);
    for (int i = 0; i < 5; i++)
        sector_run_moving_values();
    EXPECT_EQ(s.floor_z, 0);
    EXPECT_EQ(moving_values.moving_count, 1);
    // speed 0 with the goal at or above the number: there at once
    sector_start_moving_value(a, &s.floor_z, 4096, 0);
    sector_run_moving_values();
    EXPECT_EQ(s.floor_z, 4096);
}

TEST_F(SectorTest, AFullListRefusesEvenAFieldAlreadyMoving)
{
    WorldBuilder &w = world;
    for (int i = 0; i < 32; i++)
        w.add({box(i * 1024, 0, i * 1024 + 1024, 1024)}, 0, -16384);
    build();
    for (int i = 0; i < 63; i++)
        ASSERT_EQ(sector_start_moving_value(int16_t(i / 2), i & 1 ? &sectors[i / 2].floor_z
                                                                 : &sectors[i / 2].ceiling_z,
                                            -100, 10),
                  i);
    EXPECT_EQ(sector_start_moving_value(0, &sectors[0].ceiling_z, -200, 10), -1);
    EXPECT_EQ(sector_start_moving_value(31, &sectors[31].ceiling_z, -200, 10), -1);
    EXPECT_EQ(moving_values.moving_goal[0], -100);
}

TEST_F(SectorTest, TwoEntriesEndingInOneTickBothEndOnce)
{
    int16_t a = room(0, 1024, 0, -16384);
    int16_t b = room(1024, 2048, 0, -16384);
    int16_t c = room(2048, 3072, 0, -16384);
    build();
    sector_start_moving_value(a, &sectors[a].floor_z, 0, 10);
    sector_start_moving_value(b, &sectors[b].floor_z, 4000, 10);
    sector_start_moving_value(c, &sectors[c].floor_z, 0, 10);
    sector_run_moving_values();
    // the last entry moved into the freed slot 0 after its own end: both gone,
    // and b stepped exactly once
    EXPECT_EQ(moving_values.moving_count, 1);
    EXPECT_EQ(moving_values.moving_value[0], &sectors[b].floor_z);
    EXPECT_EQ(sectors[b].floor_z, 40);
}

TEST_F(SectorTest, ElevatorsAndSplitDoorsSoundOnceOrNever)
{
    int16_t a = room(0, 1024, 0, -16384);
    build();
    int16_t e = add_emitter(a);
    struct Case {
        int16_t lotag;
        int32_t state_after;        // emitter state after both entries end (2 triggers: back to 0)
    } cases[] = {{18, 1}, {19, 1}, {18 | 0x100, 0}, {22, 0}, {int16_t(22 | 0x8000), 0}};
    for (const Case &c : cases) {
        sectors[a].lotag = c.lotag;
        actors[e].t[0] = 0;
        sector_start_moving_value(a, &sectors[a].floor_z, sectors[a].floor_z, 10);
        sector_start_moving_value(a, &sectors[a].ceiling_z, sectors[a].ceiling_z, 10);
        sector_run_moving_values();
        EXPECT_EQ(moving_values.moving_count, 0);
        EXPECT_EQ(actors[e].t[0], c.state_after) << c.lotag;
    }
}

TEST_F(SectorTest, AMovingFloorCarriesPlayersNearItAndEverySprite)
{
    int16_t a = room(0, 1024, 0, -32768);
    build();
    place_player(a, 512, 512, 0);
    PlayerState &p = players[0];
    p.z = -16383;                       // just under 16384 above the floor: carried
    p.vel_z = 300;
    // the local prediction rides along: height, vertical speed and the last tick's history
    ticks_executed = 7;
    predict_z = -16000;
    predict_vel_z = 500;
    predict_history_z[6] = 1;
    int16_t high = add_sprite(a, 100, 100, -30000, 40, 1);
    int16_t effector = add_sprite(a, 200, 200, 0, 1, 3);
    sector_start_moving_value(a, &sectors[a].floor_z, -1000, 100);
    sector_run_moving_values();
    EXPECT_EQ(sectors[a].floor_z, -400);
    EXPECT_EQ(p.z, -16383 - 400);
    EXPECT_EQ(p.vel_z, 0);
    EXPECT_EQ(predict_z, -16000 - 400);
    EXPECT_EQ(predict_vel_z, 0);
    EXPECT_EQ(predict_history_z[6], p.z);
    EXPECT_EQ(sprites[high].z, -30400);
    EXPECT_EQ(actors[high].prev_z, -30000);
    EXPECT_EQ(actors[high].floor_z, -400);
    EXPECT_EQ(sprites[effector].z, 0);
    // the clamped last step still carries by the full step
    sector_run_moving_values();
    sector_run_moving_values();
    EXPECT_EQ(sectors[a].floor_z, -1000);
    EXPECT_EQ(sprites[high].z, -31200);
    // a player jumping 16384 or more above the floor stays
    p.z = sectors[a].floor_z - 16384;
    sector_start_moving_value(a, &sectors[a].floor_z, -2000, 100);
    sector_run_moving_values();
    EXPECT_EQ(p.z, -1000 - 16384);
}

}  // namespace
