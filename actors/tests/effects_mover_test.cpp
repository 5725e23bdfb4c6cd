// The effects mover on small rooms: pieces fall, rest and go; short effects
// end after their ticks; the same seed gives the same world.
#include "level/tests/level_fixture.h"

#include <functional>

namespace {

// Lets the effects mover, actor_tick_misc, loose on single pieces in four rooms that share no
// wall: a plain one, one for a blood pool, one with sector lotag 2 and one with floor flag 0x2.
// SetUp marks the last two on the map builder before installing it, and make() then adds pieces to
// the STAT_EFFECT list. Most tests tick until the piece's slot is back on the free list and check
// how long that took or what it turned into on the way.
class EffectsTest : public LevelTest {
protected:
    // Must stay above the room indices: members initialise in declaration order, and each box()
    // call adds to this builder.
    MapBuilder m;
    int16_t room = m.box(0, 0, 8192, 8192, 0, -32768);
    int16_t pool_room = m.box(16384, 0, 24576, 8192, 0, -32768);
    int16_t water = m.box(32768, 0, 40960, 8192, 0, -32768);
    int16_t slope = m.box(49152, 0, 57344, 8192, 0, -32768);

    void SetUp() override
    {
        LevelTest::SetUp();
        // Marked on the builder, so the tags come back when SeededRunRepeatsExactly installs the
        // map again.
        m.sec(water).lotag = 2;
        m.sec(slope).floor_flags = 0x2;
        m.install();
        gravity = 176;
        // The previous position moves as well, since effects test a player's contact against it.
        players[0].prev_x = players[0].x = -100000;   // far from every effect
        players[0].prev_y = players[0].y = -100000;
    }

    int16_t make(int16_t sector, int32_t x, int32_t y, int32_t z, int16_t tile, int16_t vel_x = 0,
                 int16_t vel_z = 0)
    {
        int16_t i = actor_create(sector, x, y, z, tile, 0, 32, 32, 0, vel_x, vel_z, -1, STAT_EFFECT);
        actor_get_floor_ceiling(i);
        return i;
    }

    // The index outlives the sprite, so ask before another sprite can take the slot.
    static bool gone(int16_t i) { return sprites[i].status == ENG_FREE_LIST; }

    // ticks until the sprite is freed, or limit + 1 when it stays
    int run_until_gone(int16_t i, int limit, const std::function<void()> &each = {})
    {
        for (int n = 1; n <= limit; n++) {
            actor_tick_misc();
            if (gone(i))
                return n;
            // Called only after ticks the sprite survived, so the callback may read its fields.
            if (each)
                each();
        }
        return limit + 1;
    }
};

TEST_F(EffectsTest, CasingFallsToTheFloorAndGoesWhenItStops)
{
    int16_t c = make(room, 4096, 4096, -8192, 2533, 24, 0);
    int32_t lowest = sprites[c].z;
    // z grows downward, so the lowest point is the largest z.
    int n = run_until_gone(c, 100, [&] { lowest = std::max(lowest, sprites[c].z); });
    EXPECT_EQ(n, 25);   // one speed step a tick, freed at rest
    EXPECT_GT(lowest, -8192);
    EXPECT_LE(lowest, 6144);   // effects move unclipped; far below the floor it would go at once
}

TEST_F(EffectsTest, GibFallsBecomesASplatAndGoes)
{
    int16_t g = make(room, 4096, 4096, -16384, 1520, 8, 0);
    bool splat = false;
    // The flag is needed because the checks inside would pass unseen if the gib never changed
    // tile. The splat must lie 512 above the floor at 0, without forward speed.
    int n = run_until_gone(g, 400, [&] {
        if (sprites[g].tile == 2286) {
            splat = true;
            EXPECT_EQ(sprites[g].z, -512);
            EXPECT_EQ(sprites[g].vel_x, 0);
        }
    });
    EXPECT_TRUE(splat);
    EXPECT_LT(n, 300);
}

TEST_F(EffectsTest, GibAndPoolOnASlopedFloorAreDeleted)
{
    int16_t g = make(slope, 52000, 4096, -600, 1536);
    int16_t p = make(slope, 53000, 4096, -256, 1226);
    actor_tick_misc();
    EXPECT_TRUE(gone(p));
    // The gib starts 600 up and may need some ticks to land; a result of 21 would mean it stayed.
    EXPECT_LE(run_until_gone(g, 20), 20);
}

TEST_F(EffectsTest, GlassBouncesThreeTimesAndGoes)
{
    int16_t s = make(room, 4096, 4096, -4096, 1031, 10, 0);
    int bounces = 0;
    int n = run_until_gone(s, 400, [&] {
        // The count is taken only while the shard is moving up again, so a landing without a
        // rebound adds nothing.
        if (sprites[s].vel_z < 0 && actors[s].t[0] > bounces)
            bounces = actors[s].t[0];
    });
    EXPECT_EQ(bounces, 3);
    EXPECT_LE(n, 400);
}

TEST_F(EffectsTest, ScrapFallsAndIsFreedOnTheFloor)
{
    // Starts with upward speed, so gravity has to turn it round before it can land.
    int16_t s = make(room, 4096, 4096, -20000, 2395, 30, -512);
    EXPECT_LT(run_until_gone(s, 200), 200);
}

TEST_F(EffectsTest, MoneyLandingBesideAPoolTurnsRedAndIsQueued)
{
    make(pool_room, 20000, 4096, -256, 1226);
    int16_t far_money = make(room, 4096, 4096, -3000, 1233);
    int16_t money = make(pool_room, 20000, 4096, -8, 1233, 0, 64);
    // Runs until both notes have landed; the far one drops from 3000 up and takes longer.
    for (int n = 0; n < 400 && (sprites[money].tile == 1233 || sprites[far_money].tile == 1233); n++)
        actor_tick_misc();
    ASSERT_EQ(sprites[money].tile, 1234) ;
    EXPECT_EQ(sprites[money].pal, 2);
    EXPECT_EQ(sprites[far_money].tile, 1234);
    EXPECT_EQ(sprites[far_money].pal, 0);
    bool queued = false;
    for (int k = 0; k < SPENT_QUEUE_SIZE; k++)
        queued |= spent_queue[k] == money;
    EXPECT_TRUE(queued);
}

TEST_F(EffectsTest, ShortEffectsEndAfterTheirTicks)
{
    int16_t dry = make(room, 4096, 4096, 0, 1380);
    int16_t wet = make(water, 36000, 4096, 0, 1380);
    int16_t trail = make(room, 4000, 4000, 0, 4095);
    sprites[trail].parent_sprite = dry;
    actors[trail].t[0] = 3;
    int16_t bolt = make(room, 4100, 4100, 0, 1625);
    int16_t segment = make(room, 4200, 4200, 0, 1647);
    actor_tick_misc();
    EXPECT_TRUE(gone(dry));
    EXPECT_TRUE(gone(segment));
    EXPECT_FALSE(gone(bolt));
    // The first parent was freed by the tick above, so the trail is handed one that still lives.
    sprites[trail].parent_sprite = wet;
    actor_tick_misc();
    EXPECT_TRUE(gone(bolt));
    EXPECT_EQ(run_until_gone(trail, 10), 3);   // five ticks in all
    // Two single ticks and the trail's three have already aged this one by five, leaving ten of
    // its fifteen.
    EXPECT_EQ(run_until_gone(wet, 20), 15 - 5);
}

TEST_F(EffectsTest, FlickerWithAnyLotagIsFullyLitOrDark)
{
    for (int16_t lotag : {-1, 0, 7}) {
        int16_t f = make(room, 4096, 4096, 0, 925);
        sprites[f].lotag = lotag;
        tick_random = 1234;
        actor_tick_misc();
        EXPECT_TRUE(sprites[f].shade == 127 || sprites[f].shade == -127) << lotag;
    }
}

TEST_F(EffectsTest, SeededRunRepeatsExactly)
{
    auto run = [&] {
        m.install();
        // Counters left by the first run would otherwise leak into the second and change its hash.
        std::memset(actors, 0, sizeof(actors));
        actor_reset_spent_queue();
        random_seed = 99;
        for (int k = 0; k < 12; k++) {
            int32_t r = eng_rand();
            int16_t tiles[] = {2533, 1520, 1031, 2395, 1233, 1226, 2250};
            // Odd k lands in the plain room at x 1000 to 5095, even k in the water at 33000 to
            // 37095. With seven tiles for twelve pieces, k = 7 repeats the tile of k = 0 in the
            // other room, so the first five tiles are tried in both.
            make(k & 1 ? room : water, (k & 1 ? 1000 : 33000) + (r & 4095), 2000, -6000,
                 tiles[k % 7], int16_t(r & 31), int16_t(-(r & 511)));
        }
        for (int n = 0; n < 120; n++)
            actor_tick_misc();
        return game_state_hash();
    };
    uint64_t first = run();
    EXPECT_EQ(first, run());
}

}  // namespace
