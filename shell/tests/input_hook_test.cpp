/*
 * Checks how net_frame_hook samples the local input and queues it as ticks, and how menus and
 * level starts handle its clocks. A tick is due once game_clock is four counts past sample_clock,
 * and queuing it moves sample_clock on by four, so the tests set the clock, call the hook and
 * compare input_queue_end. Switched-off sampling or too long a lead over the slowest player keeps
 * a due tick from being queued.
 */
#include "shell_fixture.h"

using InputHookTest = ShellTest;

TEST_F(InputHookTest, QueuesAtMostOneTickPerCallOnceTheClockHasReachedIt)
{
    game_clock.store(3);
    net_frame_hook();
    EXPECT_EQ(input_queue_end[0], 0);

    game_clock.store(4);
    net_frame_hook();
    EXPECT_EQ(input_queue_end[0], 1);
    // The clock has not moved since the last tick was queued, so further calls add nothing.
    net_frame_hook();
    net_frame_hook();
    EXPECT_EQ(input_queue_end[0], 1);
    EXPECT_EQ(sample_clock, 4);

    // a long frame: the backlog is sampled one tick per call, never in a burst
    game_clock.store(100);
    // Clock 100 stands for 25 ticks. One is queued already, which leaves 24 calls with a tick to
    // add.
    for (int call = 1; call <= 24; call++) {
        net_frame_hook();
        EXPECT_EQ(input_queue_end[0], 1 + call);
    }
    EXPECT_EQ(sample_clock, 100);
    net_frame_hook();
    EXPECT_EQ(input_queue_end[0], 25);
}

TEST_F(InputHookTest, SamplingOffQueuesNothing)
{
    input_sampling_on = 0;
    game_clock.store(40);
    net_frame_hook();
    EXPECT_EQ(input_queue_end[0], 0);
    EXPECT_EQ(sample_clock, 0);
}

TEST_F(InputHookTest, PacketIntervalTwoAveragesPairsAndRepeatsOddTicks)
{
    packet_interval = 2;
    // Ticks are sent in pairs. The first move is averaged with nothing, (10 + 0) / 2 = 5, and
    // fills slots 0 and 1; then (20 + 30) / 2 = 25 fills slots 2 and 3. The 40 would only count in
    // the next pair.
    const int16_t moves[] = {10, 20, 30, 40};
    const uint32_t bits[] = {INPUT_JUMP, INPUT_FIRE, INPUT_CROUCH, 0};
    int tick = 0;
    trace_extra = [&](const char *step, int) {
        if (std::string(step) == "local_input") {
            local_input.move_x = moves[tick];
            local_input.bits = bits[tick];
            tick++;
        }
    };
    for (int t = 0; t < 4; t++) {
        game_clock.store(4 * (t + 1));
        net_frame_hook();
    }
    ASSERT_EQ(input_queue_end[0], 4);
    EXPECT_EQ(tick_input_queue[0][0].move_x, 5);
    EXPECT_EQ(tick_input_queue[1][0].move_x, 5);
    EXPECT_EQ(tick_input_queue[2][0].move_x, 25);
    EXPECT_EQ(tick_input_queue[3][0].move_x, 25);
    EXPECT_EQ(tick_input_queue[0][0].bits, INPUT_JUMP);
    EXPECT_EQ(tick_input_queue[1][0].bits, INPUT_JUMP);
    // Buttons of a pair are joined with OR, not averaged, so a press in either tick is kept.
    EXPECT_EQ(tick_input_queue[2][0].bits, INPUT_FIRE | INPUT_CROUCH);
}

TEST_F(InputHookTest, ClosingAMenuResumesWithoutCatchUpTicks)
{
    game_clock.store(8);
    net_frame_hook();
    net_frame_hook();
    ASSERT_EQ(input_queue_end[0], 2);

    input_hold_for_menu(1);
    EXPECT_EQ(input_sampling_on, 0);
    EXPECT_EQ(game_clock.load(), sample_clock);
    game_clock.fetch_add(200);          // two seconds in the menu
    net_frame_hook();
    EXPECT_EQ(input_queue_end[0], 2);

    input_hold_for_menu(0);
    EXPECT_EQ(input_sampling_on, 1);
    // Closing the menu pulls the clock back to the last sample. Otherwise the 200 counts spent in
    // the menu would be due as 50 ticks.
    EXPECT_EQ(game_clock.load(), sample_clock);
    for (int i = 0; i < 10; i++)
        net_frame_hook();
    EXPECT_EQ(input_queue_end[0], 2);
    for (int step = 1; step <= 3; step++) {
        game_clock.fetch_add(4);
        net_frame_hook();
        // The second call shows that four counts give one tick and no more.
        net_frame_hook();
        EXPECT_EQ(input_queue_end[0], 2 + step);
    }
}

TEST_F(InputHookTest, MenusDoNotHoldDemoPlaybackOrMultiplayer)
{
    game_clock.store(40);
    demo_state = 2;
    input_hold_for_menu(1);
    EXPECT_EQ(input_sampling_on, 1);
    EXPECT_EQ(game_clock.load(), 40);
    demo_state = 0;
    // With two machines in the game, the others would go on while this one waits.
    set_chain(2, 2);
    input_hold_for_menu(1);
    EXPECT_EQ(input_sampling_on, 1);
}

TEST_F(InputHookTest, NeverRunsMoreThan200TicksAheadOfTheSlowestPlayer)
{
    set_chain(2, 2);
    input_queue_end[0] = 200;
    input_queue_end[1] = 0;
    sample_clock = 800;
    game_clock.store(804);
    // A lead of exactly 200 still allows one more tick. At 201 the hook waits, until the other
    // queue moves up by one and the lead is 200 again.
    net_frame_hook();
    EXPECT_EQ(input_queue_end[0], 201);
    game_clock.store(808);
    net_frame_hook();
    EXPECT_EQ(input_queue_end[0], 201);
    input_queue_end[1] = 1;
    game_clock.store(812);
    net_frame_hook();
    EXPECT_EQ(input_queue_end[0], 202);
}

TEST_F(InputHookTest, FakeMultiplayerAdvancesTheOtherQueuesWithBotsOnlyWhenAsked)
{
    // Three players on one machine: the hook has to advance the other two queues itself, since
    // nobody else fills them.
    set_chain(3, 1);
    game_clock.store(4);
    net_frame_hook();
    EXPECT_EQ(input_queue_end[0], 1);
    EXPECT_EQ(input_queue_end[1], 1);
    EXPECT_EQ(input_queue_end[2], 1);
    for (const TraceEntry &e : trace_log)
        EXPECT_NE(e.step, "bot_build_input");

    player_ai = 1;
    trace_log.clear();
    game_clock.store(8);
    net_frame_hook();
    std::vector<TraceEntry> bots;
    for (const TraceEntry &e : trace_log)
        if (e.step == "bot_build_input")
            bots.push_back(e);
    // Player 0 is the local player and gets no bot input.
    EXPECT_EQ(bots, (std::vector<TraceEntry>{{"bot_build_input", 1}, {"bot_build_input", 2}}));
    EXPECT_EQ(input_queue_end[2], 2);
}

TEST_F(InputHookTest, LevelResetRestartsEveryClockWithSamplingOn)
{
    game_clock.store(77);
    sample_clock = 76;
    tick_clock = 40;
    input_sampling_on = 0;
    level_reset_clocks();
    EXPECT_EQ(game_clock.load(), 0);
    EXPECT_EQ(sample_clock, 0);
    EXPECT_EQ(tick_clock, 0);
    EXPECT_EQ(input_sampling_on, 1);
}

namespace {

TEST_F(InputHookTest, TheQuickExitKeysLeaveTheGame)
{
    KeyboardState[29] = 1;
    KeyboardState[56] = 1;
    net_frame_hook();                   // one of the three is not down: nothing
    EXPECT_EQ(quick_exit_done, 0);
    KeyboardState[95] = 1;
    key_latch = 0;
    // The exit takes place in the death-test child, so in this process the keys are still down and
    // have to be released below for the tests that follow.
    EXPECT_EXIT(net_frame_hook(), ::testing::ExitedWithCode(1), "");
    KeyboardState[29] = KeyboardState[56] = KeyboardState[95] = 0;
    key_latch = 0;
}

} // namespace
