/*
 * Checks the queue of spent sprites, the test for sprites that can go, and the list walker. The
 * tests work on the engine's global arrays, so the fixture resets the sprite lists before each one
 * and saves the queue capacity, which would otherwise leak into the next test. A capacity takes
 * effect together with a queue reset, so each test sets both before it queues a sprite.
 */
#include "actors/actors.h"
#include "script/script.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <vector>

namespace {

class ActorRecordsTest : public ::testing::Test {
protected:
    int16_t saved_capacity = 0;
    void SetUp() override
    {
        eng_init_sprite_lists();
        saved_capacity = spent_queue_capacity;
    }
    void TearDown() override { spent_queue_capacity = saved_capacity; }

    int16_t make(int16_t status, uint8_t size = 32)
    {
        int16_t s = eng_alloc_sprite(0, status);
        EXPECT_GE(s, 0);
        sprites[s].size_x = sprites[s].size_y = size;
        return s;
    }
};

TEST_F(ActorRecordsTest, SpentQueueRemovesTheOldestWhenFull)
{
    spent_queue_capacity = 2;
    actor_reset_spent_queue();
    int16_t a = make(STAT_EFFECT), b = make(STAT_EFFECT), c = make(STAT_EFFECT);
    actor_queue_spent(a);
    actor_queue_spent(b);
    EXPECT_EQ(sprites[a].size_x, 32);
    // With a capacity of 2, a and b fill entries 0 and 1. Then c wraps round to entry 0, pushes a
    // out and leaves the next index at 1.
    actor_queue_spent(c);
    EXPECT_EQ(sprites[a].size_x, 0);
    EXPECT_EQ(sprites[b].size_x, 32);
    EXPECT_EQ(sprites[c].size_x, 32);
    EXPECT_EQ(spent_queue_next, 1);
}

TEST_F(ActorRecordsTest, SpentQueueWithoutRoomRemovesAtOnce)
{
    spent_queue_capacity = 0;
    actor_reset_spent_queue();
    int16_t a = make(STAT_EFFECT);
    actor_queue_spent(a);
    EXPECT_EQ(sprites[a].size_x, 0);
    EXPECT_EQ(sprites[a].size_y, 0);
}

TEST_F(ActorRecordsTest, LevelResetEmptiesTheUsedEntries)
{
    spent_queue_capacity = 3;
    // Entry 3 lies past the capacity of 3, so its 9 must survive the reset.
    spent_queue[0] = spent_queue[1] = spent_queue[2] = spent_queue[3] = 9;
    spent_queue_next = 2;
    actor_reset_spent_queue();
    EXPECT_EQ(spent_queue[0], -1);
    EXPECT_EQ(spent_queue[2], -1);
    EXPECT_EQ(spent_queue[3], 9);
    EXPECT_EQ(spent_queue_next, 0);
}

TEST_F(ActorRecordsTest, RemovalTestsDependOnTheList)
{
    struct Case {
        int16_t status;
        uint8_t size_x;
        int16_t sector;
        bool spent;
    };
    // Active sprites go at width 0 or with a sector outside 0 to 1023, effects at width 0 or a
    // negative sector, projectiles and standables at a negative sector alone.
    const Case cases[] = {
        {STAT_ACTIVE, 0, 0, true},       {STAT_ACTIVE, 8, -1, true},     {STAT_ACTIVE, 8, 1024, true},
        {STAT_ACTIVE, 8, 3, false},      {STAT_EFFECT, 0, 0, true},      {STAT_EFFECT, 8, -1, true},
        {STAT_EFFECT, 8, 2000, false},   {STAT_PROJECTILE, 0, 0, false}, {STAT_PROJECTILE, 8, -1, true},
        {STAT_STANDABLE, 8, -2, true},   {STAT_STANDABLE, 0, 0, false},  {STAT_STATIC, 0, 0, false},
        {STAT_DORMANT, 0, -1, false},    {STAT_FALLER, 0, -1, false},
    };
    // The sprite stays on the static list; the status under test is passed as an argument.
    int16_t s = make(STAT_STATIC);
    for (const Case &c : cases) {
        sprites[s].size_x = c.size_x;
        sprites[s].sector = c.sector;
        EXPECT_EQ(actor_is_spent(s, c.status), c.spent) << c.status << " " << int(c.size_x) << " " << c.sector;
    }
    sprites[s].sector = 0;
}

TEST_F(ActorRecordsTest, AListWalkSurvivesFreeingOrMovingTheVisitedSprite)
{
    std::vector<int16_t> made;
    for (int i = 0; i < 6; i++)
        made.push_back(make(STAT_ACTIVE));
    std::vector<int16_t> visited;
    int handled = 0;
    actor_walk_list(STAT_ACTIVE, [&](int16_t s) {
        visited.push_back(s);
        // Six visits free two sprites, move two and add two.
        switch (handled++ % 3) {
        case 0: eng_free_sprite(s); break;
        case 1: eng_relink_sprite_status(s, STAT_DORMANT); break;
        default: make(STAT_ACTIVE); break;   // a newcomer is not visited in this pass
        }
    });
    ASSERT_EQ(visited.size(), 6u);
    std::sort(visited.begin(), visited.end());
    std::sort(made.begin(), made.end());
    EXPECT_EQ(visited, made);
}

} // namespace
