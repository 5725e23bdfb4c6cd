// Effects that run scripts: an impact plays its frames and goes, smoke rises
// and goes, and pieces near a player act on them.
#include "script/tests/interp_fixture.h"

namespace {

// Ticks effects that need the script interpreter or a player with a body. The first two tests
// compile a small script, spawn its actor from the body and let the script's own killit end it.
// The others place a sprite straight on the effect list, set the player's previous position or the
// sprite's counters to bring about one reaction, and read the outcome after a known number of
// ticks.
class ScriptedEffectsTest : public InterpTest {
protected:
    int ticks_until_gone(int16_t i, int limit)
    {
        for (int n = 1; n <= limit; n++) {
            actor_tick_misc();
            if (freed(i))
                return n;
        }
        return limit + 1;
    }
};

TEST_F(ScriptedEffectsTest, ImpactPlaysItsFramesAndGoes)
{
    std::string out = compile_text("action AIMPACT 0 4 1 1 1\n"
                                   "actor 1261 0 AIMPACT\n  ifactioncount 4 killit\nenda\r\n");
    ASSERT_EQ(script_error_count, 0) << out;
    int16_t i = actor_spawn(body, 1261);
    ASSERT_EQ(sprites[i].status, STAT_EFFECT);
    int frames_seen = 0;
    // Stops at the free, because the slot's frame counter means nothing once the sprite is gone.
    for (int n = 0; n < 30 && !freed(i); n++) {
        actor_tick_misc();
        if (!freed(i))
            frames_seen = std::max<int>(frames_seen, actors[i].t[2]);
    }
    EXPECT_TRUE(freed(i));
    EXPECT_GE(frames_seen, 1);
}

TEST_F(ScriptedEffectsTest, SmokeRisesAndGoes)
{
    std::string out = compile_text("action ASMOKE 0 4 1 1 1\nmove MRISE 0 -64\n"   // 4: the move sets the vertical speed
                                   "actor 2329 0 ASMOKE MRISE 4\n  ifactioncount 8 killit\nenda\r\n");
    ASSERT_EQ(script_error_count, 0) << out;
    sprites[body].z = -4096;
    int16_t i = actor_spawn(body, 2329);
    ASSERT_EQ(sprites[i].status, STAT_EFFECT);
    // Set again after the spawn, so the final comparison starts from a known height whatever the
    // spawn chose.
    sprites[i].z = -4096;
    int32_t highest = sprites[i].z;
    for (int n = 0; n < 40 && !freed(i); n++) {
        actor_tick_misc();
        // Up is negative z, so the highest point is the minimum.
        if (!freed(i))
            highest = std::min(highest, sprites[i].z);
    }
    EXPECT_TRUE(freed(i));
    EXPECT_LT(highest, -4096);
}

TEST_F(ScriptedEffectsTest, PlayerInAPoolLeavesFootprintsOnce)
{
    int16_t pool = make_actor(1226, STAT_EFFECT);
    sprites[pool].x = sprites[pool].y = 1024;
    sprites[pool].pal = 6;
    // Contact is judged from the previous position, so that is what puts the player in the pool.
    players[0].prev_x = players[0].prev_y = 1024;
    players[0].prev_z = -9728;
    actor_tick_misc();
    EXPECT_EQ(players[0].footprint_count, 3);
    EXPECT_EQ(players[0].footprint_pal, 6);
    // Cleared while the player still stands there: a second contact would fill it again.
    players[0].footprint_count = 0;
    actor_tick_misc();
    EXPECT_EQ(players[0].footprint_count, 0);   // only on the first tick of contact
    EXPECT_GT(sprites[pool].size_x, 0);
}

TEST_F(ScriptedEffectsTest, TongueTipHurtsANearPlayerAndLastsTwoPasses)
{
    int16_t tip = make_actor(1860, STAT_EFFECT);
    sprites[tip].x = sprites[tip].y = 1024;
    sprites[tip].z = -7168 - 100;
    players[0].prev_x = players[0].prev_y = 1024;
    players[0].prev_z = -9728;
    actor_tick_misc();
    // The body starts at 100, so one pass of the tip costs 4.
    EXPECT_EQ(sprites[body].strength, 96);
    EXPECT_EQ(players[0].flash_level, 32);
    EXPECT_FALSE(freed(tip));
    actor_tick_misc();
    EXPECT_TRUE(freed(tip));
}

TEST_F(ScriptedEffectsTest, LevelEndButtonStepsAndEndsTheLevel)
{
    int16_t button = make_actor(142, STAT_EFFECT);
    sprites[button].parent_sprite = body;
    // A player body's vel_y holds its player's index, which leads the button to players[0].
    sprites[body].vel_y = 0;
    actors[button].t[0] = 1;
    for (int n = 0; n < 15; n++)
        actor_tick_misc();
    EXPECT_EQ(sprites[button].tile, 144);
    EXPECT_EQ(players[0].level_end_ticks, 1);
    // Moved on by hand, to bring the button to its last step without waiting.
    players[0].level_end_ticks = 26;
    actor_tick_misc();
    EXPECT_EQ(sprites[button].tile, 145);
}

TEST_F(ScriptedEffectsTest, SinkingSpriteStopsAfterItsCount)
{
    int16_t s = make_actor(2296, STAT_EFFECT);
    // More ticks than the count of 182, so the last 18 must leave it unchanged.
    for (int n = 0; n < 200; n++)
        actor_tick_misc();
    EXPECT_EQ(actors[s].t[0], 182);
    // Grows one unit for every nine counts: 182 / 9 is 20, giving 52.
    EXPECT_EQ(sprites[s].size_y, 32 + 182 / 9);
    EXPECT_GE(sprites[s].z, 182 * 16);
}

}  // namespace
