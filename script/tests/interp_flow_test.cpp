// Control flow, action timing, entry and exit of one actor's run.
#include "interp_fixture.h"

#include <cstdlib>
#include <vector>

namespace {

// The tests count on ifrnd passing for any draw at 255 and failing for any at -1, which gives a
// condition with a fixed result.
constexpr const char *ALWAYS = "ifrnd 255";
constexpr const char *NEVER = "ifrnd -1";

TEST_F(InterpTest, DanglingElseRunsAsCompiled)
{
    // The failed outer test also lands in the else branch, so the else serves both conditions.
    // With C's binding the first two rows would gain 0 instead of 10.
    struct Row {
        const char *outer, *inner;
        int16_t gain;
    } rows[] = {{NEVER, ALWAYS, 10}, {NEVER, NEVER, 10}, {ALWAYS, NEVER, 10}, {ALWAYS, ALWAYS, 1}};
    for (const Row &r : rows) {
        SetUp();
        compile(std::string(r.outer) + " " + r.inner + " addstrength 1 else addstrength 10");
        int16_t i = make_actor();
        run(i);
        EXPECT_EQ(sprites[i].strength, 10 + r.gain) << r.outer << " " << r.inner;
    }
}

TEST_F(InterpTest, BreakInsideAStateEndsOnlyThatState)
{
    // The break skips the 100 and returns to the caller, which goes on after the call: 10 + 1 + 10
    // = 21.
    compile("state s1 addstrength 10", "state s1 addstrength 1 break addstrength 100 ends");
    int16_t i = make_actor();
    run(i);
    EXPECT_EQ(sprites[i].strength, 21);
}

TEST_F(InterpTest, BreakAsThenStatementEndsTheRunButTheActorStillSleepsDown)
{
    // Outside a state, break ends the block and the actor's code alike, so neither 100 is added.
    // The work after the script still happens: sleep_ticks falls from 5 to 4.
    compile("{ ifrnd 255 break addstrength 100 } addstrength 100");
    int16_t i = make_actor();
    actors[i].sleep_ticks = 5;
    run(i);
    EXPECT_EQ(sprites[i].strength, 10);
    EXPECT_EQ(actors[i].sleep_ticks, 4);
    EXPECT_EQ(actors[i].t[0], 1);   // the move after the script counts t0
}

TEST_F(InterpTest, KillitInsideAStateInsideABlockFreesTheActorAndClearsTheStomp)
{
    // A sleeptime 9 waits at each level the kill has to unwind: in the state, after the call and
    // after the block. sleep_ticks staying 3 shows that none of them ran and that the countdown
    // was skipped too.
    compile("{ ifrnd 255 state k sleeptime 9 } sleeptime 9", "state k { killit } sleeptime 9 ends");
    int16_t i = make_actor();
    actors[i].sleep_ticks = 3;
    players[0].stomp_target = i;
    run(i);
    EXPECT_TRUE(freed(i));
    EXPECT_EQ(actors[i].sleep_ticks, 3);
    EXPECT_EQ(actors[i].t[0], 0);   // not moved
    EXPECT_EQ(players[0].stomp_target, -1);
}

TEST_F(InterpTest, AnActorOutsideTheWorldIsFreedBeforeItsCodeAndCountsAsAKill)
{
    for (int16_t tile : {ENEMY_TILE, TEST_TILE}) {
        SetUp();
        // Had the script run, the kill count would be 5 or more. The expected 1 or 0 comes from
        // the removal itself, which counts the enemy tile and not the plain one.
        compile("addkills 5", "", tile);
        int16_t i = make_actor(tile);
        sprites[i].sector = -1;
        run(i);
        EXPECT_TRUE(freed(i));
        EXPECT_EQ(players[0].enemies_killed, tile == ENEMY_TILE ? 1 : 0);
    }
}

TEST_F(InterpTest, ATileWithoutScriptIsLeftAlone)
{
    compile("addstrength 1");
    int16_t i = make_actor(TEST_TILE + 1);
    // Sector -1 gets a scripted actor freed, so surviving here shows that the missing script is
    // noticed before the sector is checked.
    sprites[i].sector = -1;
    run(i);
    EXPECT_FALSE(freed(i));
}

TEST_F(InterpTest, SleepCountdownByListAndTile)
{
    // A count above 1 drops by one, as 4 to 3. A count of 1 moves the sprite to the dormant list
    // and stays 1, and 0 means no countdown. The other rows are exceptions: tile 2567 on the
    // standable list, an enemy of size 61 and the projectile list keep both count and list.
    struct Row {
        int16_t tile, status;
        uint8_t size_x;
        int16_t sleep;
        int16_t want_sleep, want_status;
    } rows[] = {
        {2566, STAT_STANDABLE, 32, 1, 1, STAT_DORMANT},
        {2566, STAT_STANDABLE, 32, 4, 3, STAT_STANDABLE},
        {2567, STAT_STANDABLE, 32, 1, 1, STAT_STANDABLE},
        {ENEMY_TILE, STAT_ACTIVE, 32, 5, 4, STAT_ACTIVE},
        {ENEMY_TILE, STAT_ACTIVE, 61, 5, 5, STAT_ACTIVE},
        {ENEMY_TILE, STAT_ACTIVE, 32, 1, 1, STAT_DORMANT},
        {ENEMY_TILE, STAT_ACTIVE, 32, 0, 0, STAT_ACTIVE},
        {TEST_TILE, STAT_PROJECTILE, 32, 5, 5, STAT_PROJECTILE},
    };
    for (const Row &r : rows) {
        SetUp();
        compile("nullop", "", r.tile);
        int16_t i = make_actor(r.tile, r.status);
        sprites[i].size_x = r.size_x;
        actors[i].sleep_ticks = r.sleep;
        run(i);
        EXPECT_EQ(actors[i].sleep_ticks, r.want_sleep) << r.tile << " list " << r.status;
        EXPECT_EQ(sprites[i].status, r.want_status) << r.tile << " list " << r.status;
    }
}

TEST_F(InterpTest, RespawnSettingsHoldTheSleepCountdown)
{
    compile("nullop", "", ENEMY_TILE);
    int16_t i = make_actor(ENEMY_TILE);
    // An enemy with no strength left is held awake while monsters respawn, so its count stays at
    // 5.
    sprites[i].strength = 0;
    actors[i].sleep_ticks = 5;
    respawn_monsters = 1;
    run(i);
    EXPECT_EQ(actors[i].sleep_ticks, 5);

    SetUp();
    compile("nullop");
    i = make_actor();
    // For a plain tile the hold depends on the sprite being invisible while items respawn.
    sprites[i].cstat = CSTAT_INVISIBLE;
    actors[i].sleep_ticks = 5;
    respawn_items = 1;
    run(i);
    EXPECT_EQ(actors[i].sleep_ticks, 5);
    // Clearing the setting on the same actor lets the count move again, so it was the setting that
    // held it.
    respawn_items = 0;
    run(i);
    EXPECT_EQ(actors[i].sleep_ticks, 4);
}

TEST_F(InterpTest, AStopFromAddammoKeepsTheActorAndRunsAgainNextTick)
{
    // Ammo 1 is already at its cap of 50, so addammo ends the run there. Each tick adds 1 before
    // the stop and the 100 is not reached: 10 + 2 = 12. Sleep and t[0] still advance on both
    // ticks.
    compile("addstrength 1 addammo 1 10 addstrength 100");
    max_ammo_table[1] = 50;
    players[0].ammo[1] = 50;
    int16_t i = make_actor();
    actors[i].sleep_ticks = 5;
    run(i, 4096, 2);
    EXPECT_FALSE(freed(i));
    EXPECT_EQ(sprites[i].strength, 12);
    EXPECT_EQ(actors[i].sleep_ticks, 3);
    EXPECT_EQ(actors[i].t[0], 2);
}

TEST_F(InterpTest, ActionTiming)
{
    // t[2] counts the steps taken and keeps growing, while t[3] is the frame offset and returns to
    // 0 when it reaches frames times increment: 4 * 1 gives 1, 2, 3, 0. With a delay of 8 a step
    // falls on every third run, and with increment 0 the steps are counted but the offset stays
    // put.
    struct Row {
        int32_t frames, increment, delay;
        std::vector<int32_t> t2, t3;
    } rows[] = {
        {4, 1, 0, {1, 2, 3, 4, 5}, {1, 2, 3, 0, 1}},
        {4, 1, 8, {0, 0, 1, 1, 1, 2}, {0, 0, 1, 1, 1, 2}},
        {4, -1, 0, {1, 2, 3, 4, 5}, {-1, -2, -3, 0, -1}},
        {4, 0, 0, {1, 2, 3}, {0, 0, 0}},
    };
    for (const Row &r : rows) {
        SetUp();
        compile("nullop", "action A 0 " + std::to_string(r.frames) + " 1 " +
                              std::to_string(r.increment) + " " + std::to_string(r.delay));
        int16_t i = make_actor();
        // t[4] holds the position of the action record in the code. It is set by hand because an
        // action statement in the script would reset t[2] and t[3] on each run.
        actors[i].t[4] = script_label_values[script_find_label("A")];
        for (size_t k = 0; k < r.t2.size(); k++) {
            run(i);
            EXPECT_EQ(actors[i].t[2], r.t2[k]) << "delay " << r.delay << " tick " << k;
            EXPECT_EQ(actors[i].t[3], r.t3[k]) << "increment " << r.increment << " tick " << k;
        }
    }
}

TEST_F(InterpTest, NoActionLeavesTheClockAlone)
{
    compile("nullop");
    int16_t i = make_actor();
    // lotag is the clock that measures an action's delay. A value other than 0 shows that it is
    // neither advanced nor cleared.
    sprites[i].lotag = 7;
    run(i, 4096, 3);
    EXPECT_EQ(sprites[i].lotag, 7);
}

TEST_F(InterpTest, ActionResetsTheFrameWords)
{
    compile("ifrnd 255 action A", "action A 0 4 1 1 0");
    int16_t i = make_actor();
    // Both words start away from 0 so that the reset can be seen.
    actors[i].t[2] = actors[i].t[3] = 3;
    run(i);
    int32_t a = script_label_values[script_find_label("A")];
    EXPECT_EQ(actors[i].t[4], a);
    EXPECT_EQ(actors[i].t[2], 0);
    EXPECT_EQ(actors[i].t[3], 0);
    run(i);
    EXPECT_EQ(actors[i].t[2], 0);   // the step of this tick, then the action again
}

// Code that cannot come from the compiler: words written by hand after an
// actor whose body is a single state call into them.
class InterpBadCodeTest : public InterpTest {
protected:
    int16_t i = -1;
    int32_t start = 0;
    // SetUp is virtual, so a test that calls it again inside a loop gets this version, with fresh
    // code, a new actor and a new start.
    void SetUp() override
    {
        InterpTest::SetUp();
        // put overwrites these words without checking the length, so the body has to be at least
        // as long as the lists the tests write.
        compile("addstrength 1 nullop nullop nullop");
        i = make_actor();
        // The table gives the position of the header; the first command follows it.
        start = actor_script_table[TEST_TILE] + SCRIPT_HEADER_WORDS;
    }
    void put(std::initializer_list<int32_t> words)
    {
        int32_t at = start;
        for (int32_t w : words)
            script_code[at++] = w;
    }
};

TEST_F(InterpBadCodeTest, WordsWithoutRunTimeRuleRemoveTheActor)
{
    for (int32_t op : {int32_t(OP_DEFINE), int32_t(OP_GAMESTARTUP), int32_t(OP_MUSIC), 0, 1, 500, -3}) {
        SetUp();
        // The first addstrength runs and makes 11, and the word after it ends the run. Strength
        // can still be read because freeing leaves the record's contents in place.
        put({OP_ADDSTRENGTH, 1, op, OP_ADDSTRENGTH});
        run(i);
        EXPECT_TRUE(freed(i)) << op;
        EXPECT_EQ(sprites[i].strength, 11) << op;
        EXPECT_EQ(script_fault_counts[SCRIPT_FAULT_OPCODE], 1u) << op;
    }
}

TEST_F(InterpBadCodeTest, AStateCallingItselfStopsAtTheDepthCap)
{
    // The call's target is its own first word, so it nests without end until the cap. A depth
    // fault keeps the actor, unlike an unknown command, which frees it.
    put({OP_STATE, start, OP_ENDA});
    run(i);
    EXPECT_FALSE(freed(i));
    EXPECT_EQ(script_fault_counts[SCRIPT_FAULT_DEPTH], 1u);
}

TEST_F(InterpBadCodeTest, ReferencesOutsideTheCodeStopTheRun)
{
    // Word 0 holds the position just past the last code word, so end is the first target outside.
    // Position 0 is refused as well, since no command lies there.
    int32_t end = script_code[0];
    struct Row {
        std::vector<int32_t> words;
    } rows[] = {
        {{OP_STATE, 0, OP_ENDA}},
        {{OP_STATE, end, OP_ENDA}},
        {{OP_STATE, -5, OP_ENDA}},
        {{OP_IFRND, -1, 900000, OP_ENDA}},    // false: jump outside
        {{OP_ELSE, SCRIPT_CODE_WORDS + 3}},
    };
    for (const Row &r : rows) {
        SetUp();
        int32_t at = start;
        for (int32_t w : r.words)
            script_code[at++] = w;
        run(i);
        EXPECT_FALSE(freed(i));
        EXPECT_EQ(script_fault_counts[SCRIPT_FAULT_REFERENCE], 1u) << r.words[0];
    }
}

TEST_F(InterpBadCodeTest, CodeRunningOffTheEndStops)
{
    // the last word of the code is an operand-taking command
    script_code[script_code[0] - 1] = OP_STRENGTH;
    // The call lands on the last word, so the operand would come from script_code[0], one past the
    // code. Strength staying 10 shows that nothing read from there is stored.
    put({OP_STATE, script_code[0] - 1});
    run(i);
    EXPECT_FALSE(freed(i));
    EXPECT_EQ(sprites[i].strength, 10);
    EXPECT_EQ(script_fault_counts[SCRIPT_FAULT_REFERENCE], 1u);
}

TEST_F(InterpBadCodeTest, AnAiThatIsNoRecordReadsAsZeros)
{
    // With no declarations ahead of the actor its header fills words 1 to 4, so 5 is the ai
    // command itself. The position lies inside the code, so its words are taken as they are.
    put({OP_AI, 5, OP_ENDA});
    actors[i].t[4] = actors[i].t[1] = 77;
    run(i);
    EXPECT_EQ(actors[i].t[5], 5);
    EXPECT_EQ(actors[i].t[4], script_code[5]);   // code words, read as a record

    SetUp();
    // This position is in the array but past the end of the code, so action and move become 0 and
    // one fault is counted. Both fields start nonzero to make that visible.
    put({OP_AI, SCRIPT_CODE_WORDS - 1, OP_ENDA});
    actors[i].t[4] = start + 1;
    actors[i].t[1] = 77;
    run(i);
    EXPECT_EQ(actors[i].t[4], 0);
    EXPECT_EQ(actors[i].t[1], 0);
    EXPECT_EQ(script_fault_counts[SCRIPT_FAULT_REFERENCE], 1u);
}

TEST_F(InterpTest, AngleDifference)
{
    // A full turn is 2048, so 0 to 2047 is one step back. Inputs outside the range wrap first: -1
    // to 1 gives 2. A half turn may come out with either sign: 0 to 1024 gives 1024, but 100 to
    // 1124 gives -1024.
    struct Row {
        int32_t a, b, want;
    } rows[] = {{0, 2047, -1}, {2047, 0, 1}, {1024, 2047, 1023}, {0, 1024, 1024},
                {1024, 0, -1024}, {100, 1124, -1024}, {-1, 1, 2}, {5000, 5000, 0}};
    for (const Row &r : rows)
        EXPECT_EQ(game_angle_diff(r.a, r.b), r.want) << r.a << ", " << r.b;
}

// The same world run twice from the same seed ends in the same state.
TEST_F(InterpTest, AFixedSeedRunRepeatsExactly)
{
    const std::string before =
        "action AWALK 0 4 5 1 12\naction ASTAND 0 1\nmove MWALK 80 0\n"
        "ai AIWALK AWALK MWALK 8\n"
        "state wander ifrnd 16 ai AIWALK else ifrnd 8 action ASTAND ends\n";
    const std::string body =
        "state wander ifcount 30 { resetcount ifrnd 128 debris 2400 1 } "
        "ifpdistl 3000 { ifcansee sizeto 40 40 } else fall "
        "ifactioncount 8 { resetactioncount addstrength -1 } "
        "ifstrength 0 killit";
    auto run_world = [&](std::vector<uint64_t> *hashes) {
        // Puts the seed back to 1234 and rebuilds the world, so both runs start alike.
        SetUp();
        compile(body, before);
        for (int k = 0; k < 6; k++) {
            int16_t i = make_actor();
            // The six actors stand at x 1000 to 7000, all inside the first room, with strengths 40
            // to 45 so that they do not act in step.
            sprites[i].x = 1000 + k * 1200;
            sprites[i].strength = 40 + k;
        }
        for (int tick = 0; tick < 300; tick++) {
            actor_walk_list(STAT_ACTIVE, [](int16_t i) {
                const SpriteRecord &s = sprites[i];
                // The distance is the sum of both axes: the first actor starts at 24 + 3072 =
                // 3096, just outside the script's 3000.
                int32_t d = std::abs(s.x - players[0].x) + std::abs(s.y - players[0].y);
                script_run_actor(i, 0, d);
            });
            // One hash per tick lets a mismatch show the first tick at which the runs part.
            hashes->push_back(game_state_hash());
        }
    };
    std::vector<uint64_t> first, second;
    run_world(&first);
    run_world(&second);
    EXPECT_EQ(first, second);
    // Guards against a world that stands still or a hash that ignores it, where equal runs would
    // prove nothing.
    EXPECT_NE(first.front(), first.back());
}

} // namespace
