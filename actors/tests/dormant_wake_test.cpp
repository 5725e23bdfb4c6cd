// Sleepers on small maps: counting by distance, the wake test through walls
// and from jittered points, and the list each kind wakes into.
#include "actors/tests/move_fixture.h"
#include "level/level.h"

namespace {

constexpr int16_t STANDABLE_PROP = 1062;     // wakes into the standables

class DormantTest : public MoveTest {
protected:
    void place_player_at(int32_t x, int32_t y, int32_t z = -9728)
    {
        place_player(x, y);
        PlayerState &p = players[0];
        p.prev_x = x;
        p.prev_y = y;
        p.z = p.prev_z = z;
        p.sector = sprites[body].sector;
    }

    int16_t sleeper(int16_t tile, int32_t x, int32_t y, int16_t sector = 0)
    {
        int16_t i = actor(tile, x, y, STAT_DORMANT, sector);
        eng_place_sprite(i, x, y, 0);
        return i;
    }

    // ticks until i leaves the dormant list, or limit when it never does
    int ticks_to_wake(int16_t i, int limit)
    {
        for (int t = 1; t <= limit; t++) {
            actor_tick_sleepers();
            if (sprites[i].status != STAT_DORMANT)
                return t;
        }
        return limit;
    }
};

TEST_F(DormantTest, EnemyInSightWakesIntoTheActiveListWithTheSectorShade)
{
    rooms(1);
    sectors[0].floor_shade = 12;
    place_player_at(1000, 4096);
    int16_t i = sleeper(ENEMY, 3000, 4096);       // 2000 away: a test every seventh tick
    int t = ticks_to_wake(i, 200);
    EXPECT_LT(t, 200);
    EXPECT_EQ(sprites[i].status, STAT_ACTIVE);
    EXPECT_EQ(actors[i].sleep_ticks, 0);
    EXPECT_EQ(sprites[i].shade, 12);
}

TEST_F(DormantTest, TheTestRunsOnceTheCountReachesTheDistanceOver256AndDrawsPerKind)
{
    struct Case {
        int16_t tile;
        uint32_t draws;
    } cases[] = {{ENEMY, 6}, {PROP, 2}};
    for (const Case &c : cases) {
        rooms(2);
        place_player_at(1000, 4096);
        // the second room is a closed one: walls apart, no portal
        for (int16_t w = 0; w < num_walls; w++)
            walls[w].other_wall = walls[w].other_sector = -1;
        int16_t i = sleeper(c.tile, 11048, 4096, 1);
        int32_t distance = 0;
        game_find_nearest_player(i, &distance);
        int32_t every = distance >> 8;
        ASSERT_GT(every, 2);
        for (int t = 1; t < every; t++) {
            uint32_t seed = random_seed;
            actor_tick_sleepers();
            ASSERT_EQ(random_seed, seed) << "no test before the count is reached, tick " << t;
            ASSERT_EQ(actors[i].sleep_ticks, t);
        }
        uint32_t expected = random_seed;
        for (uint32_t k = 0; k < c.draws; k++)
            eng_rand();
        std::swap(expected, random_seed);
        actor_tick_sleepers();
        EXPECT_EQ(random_seed, expected) << "tile " << c.tile;
        EXPECT_EQ(actors[i].sleep_ticks, 0) << "a failed test starts the count again";
        EXPECT_EQ(sprites[i].status, STAT_DORMANT);
        // and it keeps failing behind the wall
        EXPECT_EQ(ticks_to_wake(i, 500), 500);
    }
}

TEST_F(DormantTest, NoWakeOrCountOutOfRangeOrWithThePlayerDead)
{
    WorldBuilder world;
    world.add({box(0, 0, 40000, 8192)}, 0, -32768);
    build(world);
    place_player_at(1000, 4096);
    int16_t far = sleeper(ENEMY, 33000, 4096);
    actors[far].sleep_ticks = 5;
    EXPECT_EQ(ticks_to_wake(far, 300), 300);
    EXPECT_EQ(actors[far].sleep_ticks, 5);

    int16_t near = sleeper(ENEMY, 1500, 4096);
    sprites[body].strength = 0;
    uint32_t seed = random_seed;
    EXPECT_EQ(ticks_to_wake(near, 300), 300);
    EXPECT_EQ(actors[near].sleep_ticks, 0);
    EXPECT_EQ(random_seed, seed);
    sprites[body].strength = 1;
    EXPECT_LT(ticks_to_wake(near, 300), 300);
}

TEST_F(DormantTest, PropsWakeByTileIntoStandablesOrTheActiveList)
{
    rooms(1);
    sectors[0].floor_shade = 9;
    sectors[0].ceiling_shade = -4;
    sectors[0].ceiling_flags = SURF_SKY;
    place_player_at(1000, 4096);
    int16_t standable = sleeper(STANDABLE_PROP, 1600, 4096);
    int16_t other = sleeper(PROP, 1600, 4600);
    sprites[standable].shade = sprites[other].shade = 30;
    ticks_to_wake(standable, 100);
    ticks_to_wake(other, 100);
    EXPECT_EQ(sprites[standable].status, STAT_STANDABLE);
    EXPECT_EQ(sprites[standable].shade, -4) << "the sky's shade under an open ceiling";
    EXPECT_EQ(sprites[other].status, STAT_ACTIVE);
    EXPECT_EQ(sprites[other].shade, 30) << "only enemies and standables take the sector's shade";
}

// In a corner most jittered points fall outside the room: such a tick keeps
// the count and the shade; the others test (and fail, the player being shut
// away) and take the shade.
TEST_F(DormantTest, EnemyInACornerSkipsTheTickWhenItsJitteredPointLeavesTheWorld)
{
    rooms(2);
    for (int16_t w = 0; w < num_walls; w++)
        walls[w].other_wall = walls[w].other_sector = -1;
    sectors[1].floor_shade = 7;
    place_player_at(1000, 4096);
    int16_t i = sleeper(ENEMY, 16383, 8191, 1);
    actors[i].sleep_ticks = 100;
    int skipped = 0, tested = 0;
    for (int t = 0; t < 60; t++) {
        int16_t before = actors[i].sleep_ticks;
        sprites[i].shade = 0;
        actor_tick_sleepers();
        if (actors[i].sleep_ticks == before + 1) {
            skipped++;
            EXPECT_EQ(sprites[i].shade, 0);
        } else {
            tested++;
            EXPECT_EQ(actors[i].sleep_ticks, 0);
            EXPECT_EQ(sprites[i].shade, 7);
            actors[i].sleep_ticks = 100;
        }
        ASSERT_EQ(sprites[i].status, STAT_DORMANT);
    }
    EXPECT_GT(skipped, 0);
    EXPECT_GT(tested, 0);
}

} // namespace
