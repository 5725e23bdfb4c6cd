// The list walk and the active-actor mover: its frame, the script path and
// the small kinds.
#include <algorithm>
#include <vector>

#include "actors/tests/move_fixture.h"
#include "level/level.h"

namespace {

// Runs the status-list walk and the tick of the active actors in a one-room world, then reads the
// sprites back. Each test calls rooms(1) first; that rebuilds the world and resets globals such as
// player count and cheat state, so values a test needs are set after it. The walk test hands
// actor_walk_list a lambda over the sprites of three(), the scrap test calls actor_spawn_scrap
// directly, and the rest place actors and count calls of actor_tick_active. Heights grow downward
// from the floor at 0.
class MoveActiveTest : public MoveTest {
protected:
    // a list of three, in walking order
    std::vector<int16_t> three(int16_t status)
    {
        // A new sprite becomes the head of its list, so the last one made is walked first; making
        // them in reverse puts index 0 at the head.
        int16_t c = actor(PROP, 1000, 1000, status);
        int16_t b = actor(PROP, 2000, 1000, status);
        int16_t a = actor(PROP, 3000, 1000, status);
        EXPECT_EQ(status_links.head[status], a);
        return {a, b, c};
    }
};

TEST_F(MoveActiveTest, TheWalkSurvivesWhatAVisitDoes)
{
    rooms(1);
    struct Case {
        const char *what;
        // what the visit of the first sprite does; returns a sprite not to be visited
        int16_t (*act)(const std::vector<int16_t> &);
        std::vector<int> visited;        // indices into the three
    };
    const Case cases[] = {
        {"the first frees itself", [](const std::vector<int16_t> &l) -> int16_t {
             eng_free_sprite(l[0]);
             return -1;
         }, {0, 1, 2}},
        {"a sprite spawned into the list waits for the next pass", [](const std::vector<int16_t> &) {
             return eng_alloc_sprite(0, STAT_ACTIVE);
         }, {0, 1, 2}},
        {"the first frees its successor", [](const std::vector<int16_t> &l) -> int16_t {
             eng_free_sprite(l[1]);
             return -1;
         }, {0, 2}},
        {"the first frees itself and its successor", [](const std::vector<int16_t> &l) -> int16_t {
             eng_free_sprite(l[1]);
             eng_free_sprite(l[0]);
             return -1;
         }, {0, 2}},
        {"the successor is moved to another list", [](const std::vector<int16_t> &l) -> int16_t {
             eng_relink_sprite_status(l[1], STAT_DORMANT);
             return -1;
         }, {0, 2}},
        {"the successor is freed and its slot spawned into another list", [](const std::vector<int16_t> &l) {
             // The freed slot may be handed out again at once, so the successor's old number can
             // name a live sprite that now belongs to another list and must not be visited.
             eng_free_sprite(l[1]);
             return eng_alloc_sprite(0, STAT_EFFECT);
         }, {0, 2}},
        {"every other sprite is freed", [](const std::vector<int16_t> &l) -> int16_t {
             eng_free_sprite(l[1]);
             eng_free_sprite(l[2]);
             return -1;
         }, {0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Sprites left over from the case before would be walked as well and spoil the exact
        // comparison, so the world is rebuilt.
        rooms(1);
        std::vector<int16_t> list = three(STAT_ACTIVE);
        std::vector<int16_t> seen;
        int16_t extra = -1;
        actor_walk_list(STAT_ACTIVE, [&](int16_t i) {
            seen.push_back(i);
            if (i == list[0])
                extra = c.act(list);
        });
        std::vector<int16_t> want;
        for (int k : c.visited)
            want.push_back(list[k]);
        EXPECT_EQ(seen, want);
        // A reused slot has the same number as list[1]; want already leaves that index out, so
        // only a different number needs its own count.
        if (extra >= 0 && extra != list[1]) {
            EXPECT_EQ(std::count(seen.begin(), seen.end(), extra), 0);
        }
    }
}

TEST_F(MoveActiveTest, TheFrameFreesSpentSpritesAndSavesThePosition)
{
    rooms(1);
    int16_t spent = actor(4359, 1000, 1000);     // a special kind, freed all the same
    sprites[spent].size_x = 0;
    int16_t lost = actor(PROP, 2000, 1000);
    sprites[lost].sector = 1024;
    int16_t scurrier = actor(1267, 4000, 4000);
    sprites[scurrier].vel_x = 100;
    sprites[scurrier].angle = 0;
    actor_tick_active();
    EXPECT_EQ(sprites[spent].status, ENG_FREE_LIST);
    EXPECT_EQ(sprites[lost].status, ENG_FREE_LIST);
    // prev_x keeps the position from before this tick's move, so it still reads 4000 although x
    // has gone forward along angle 0.
    EXPECT_EQ(actors[scurrier].prev_x, 4000);
    EXPECT_EQ(actors[scurrier].prev_y, 4000);
    EXPECT_EQ(actors[scurrier].prev_z, 0);
    EXPECT_GT(sprites[scurrier].x, 4000);
}

TEST_F(MoveActiveTest, TheMonsterCheatHidesEnemiesOnly)
{
    rooms(1);
    int16_t enemy = actor(ENEMY, 1000, 1000);
    int16_t prop = actor(PROP, 2000, 1000);
    sprites[enemy].cstat = sprites[prop].cstat = CSTAT_BLOCK;
    monster_cheat_state = 1;
    actor_tick_active();
    EXPECT_EQ(sprites[enemy].cstat, CSTAT_INVISIBLE);
    EXPECT_EQ(sprites[prop].cstat, CSTAT_BLOCK);
    monster_cheat_state = 2;
    actor_tick_active();
    // State 2 gives the enemy a fixed pair of flags instead of restoring its old value: it had
    // only CSTAT_BLOCK before it was hidden.
    EXPECT_EQ(sprites[enemy].cstat, CSTAT_BLOCK | CSTAT_HITSCAN);
    // in a game of several players the cheat does nothing
    players_in_game = 2;
    monster_cheat_state = 1;
    actor_tick_active();
    EXPECT_EQ(sprites[enemy].cstat, CSTAT_BLOCK | CSTAT_HITSCAN);
}

TEST_F(MoveActiveTest, TheRespawnCountdownStepsItsPicture)
{
    rooms(1);
    item_respawn_time = 768;
    int16_t i = actor(3190, 1000, 1000);
    sprites[i].z = -256;
    for (int tick = 1; tick <= 769; tick++) {
        actor_tick_active();
        if (tick == 769) {
            EXPECT_EQ(sprites[i].status, ENG_FREE_LIST);
            break;
        }
        // With a respawn time of 768 the picture changes on the half-way tick, 384, and just after
        // three quarters: tick 576 still shows 3200, tick 577 shows 3210. The sprite goes one tick
        // past the full time, at 769.
        int want = tick < 384 ? 3190 : tick < 576 ? 3200 : tick == 576 ? 3200 : 3210;
        ASSERT_EQ(sprites[i].tile, want) << "tick " << tick;
        ASSERT_EQ(sprites[i].z, -256);
    }
}

TEST_F(MoveActiveTest, ScrapPiecesDrawInAFixedOrder)
{
    rooms(1);
    int16_t i = actor(PROP, 4000, 4000);
    sprites[i].z = -8000;
    random_seed = 4242;
    int32_t r[7];
    for (int32_t &v : r)
        v = eng_rand();
    // The seed is put back so that the spawn makes the same seven draws as recorded in r; the
    // checks below then pin which draw feeds which field.
    random_seed = 4242;
    actor_spawn_scrap(i);
    int16_t k = status_links.head[STAT_EFFECT];
    ASSERT_GE(k, 0);
    const SpriteRecord &s = sprites[k];
    // The mask keeps 0 to 2047, so the speed lies between -512 and -2559, which is upward.
    EXPECT_EQ(s.vel_z, -512 - (r[0] & 2047));
    EXPECT_EQ(s.vel_x, (r[1] & 63) + 64);
    EXPECT_EQ(s.angle, r[2] & 2047);
    EXPECT_EQ(s.tile, 2390 + (r[3] & 15));
    EXPECT_EQ(s.z, -8000 - 2048 - (r[4] & 8191));
    EXPECT_EQ(s.y, 4000 - 128 + (r[5] & 255));
    EXPECT_EQ(s.x, 4000 - 128 + (r[6] & 255));
    EXPECT_EQ(s.shade, -8);
    EXPECT_EQ(s.parent_sprite, i);
}

TEST_F(MoveActiveTest, SmallKindsOfTheActiveList)
{
    rooms(1);
    // a shot-down target stands up again after 61 ticks
    int16_t target = actor(4359, 1000, 1000);
    sprites[target].cstat = 0xA0;
    for (int tick = 0; tick < 61; tick++)
        actor_tick_active();
    EXPECT_EQ(sprites[target].cstat, 0x191);
    EXPECT_EQ(sprites[target].strength, 1);

    // a height column spans its room
    int16_t column = actor(2300, 3000, 3000);
    actor_tick_active();
    EXPECT_EQ(sprites[column].size_y, 64);
    EXPECT_EQ(sprites[column].size_x, 8);
    EXPECT_EQ(sprites[column].z, 0);

    // a sweeping camera swings one way, back twice as far, and returns (the
    // count is raised before it is compared, so the first swing is one step short)
    int16_t camera = actor(621, 5000, 5000);
    sprites[camera].hitag = 80;
    sprites[camera].angle = 1000;
    int32_t lowest = 1000, highest = 1000;
    for (int tick = 0; tick < 40; tick++) {
        actor_tick_active();
        lowest = std::min<int32_t>(lowest, sprites[camera].angle);
        highest = std::max<int32_t>(highest, sprites[camera].angle);
    }
    // The swing is hitag, 80, in steps of 8. The first one stops at 72, and the way back covers
    // 160: 1072 - 160 = 912, which is 1000 - 88. Nine ticks and twenty more fit into the 40.
    EXPECT_EQ(highest, 1000 + 72);
    EXPECT_EQ(lowest, 1000 - 88);

    // a kicked ball rolls half its speed a tick and slows to a stop
    int16_t ball = actor(901, 2000, 6000);
    sprites[ball].vel_x = 40;
    sprites[ball].angle = 0;
    for (int tick = 0; tick < 60; tick++)
        actor_tick_active();
    EXPECT_EQ(sprites[ball].vel_x, 0);
    // The speed drops by 1 a tick and is halved in whole numbers: 40 gives 20, 39 and 38 give 19
    // each, and so on, so the sum is 20 + 2 * 190 = 400.
    EXPECT_EQ(sprites[ball].x, 2000 + 400);   // 20 + 19 + 19 + ... + 0
    // a stopper in its way takes it out
    actor(903, 2000, 7000, STAT_STATIC);
    int16_t ball2 = actor(902, 2000, 7030);
    sprites[ball2].vel_x = 10;
    actor_tick_active();
    EXPECT_EQ(sprites[ball2].status, ENG_FREE_LIST);
}

TEST_F(MoveActiveTest, ABurstShellThrowsItsChildrenOnce)
{
    rooms(1);
    int16_t shell = actor(2590, 4000, 4000);
    sprites[shell].z = -8000;
    actor_tick_active();
    std::vector<int16_t> children;
    for (int16_t j = 0; j < ENG_MAX_SPRITES; j++)
        if (j != shell && sprites[j].status != ENG_FREE_LIST && sprites[j].tile == 2590)
            children.push_back(j);
    // Sixteen headings, 128 apart on a circle of 2048, at eight elevations make 128 children.
    ASSERT_EQ(children.size(), 128u);
    int rising = 0;
    for (int16_t j : children) {
        EXPECT_EQ(sprites[j].parent_sprite, shell);
        EXPECT_EQ(sprites[j].cstat, 0x181);
        EXPECT_EQ(sprites[j].angle % 128, 0);
        rising += sprites[j].vel_z < 0;
    }
    EXPECT_EQ(rising, 3 * 16);              // elevations 1152, 1280 and 1408 point up
    actor_tick_active();
    int count = 0;
    for (int16_t j = 0; j < ENG_MAX_SPRITES; j++)
        count += sprites[j].status != ENG_FREE_LIST && sprites[j].tile == 2590;
    // The 128 children and the shell itself: the children share its tile, yet neither they nor the
    // shell throw a second set on the next tick.
    EXPECT_EQ(count, 129);
}

} // namespace
