/*
 * Checks how one pass of the frame loop turns the clocks, the game-mode byte and the launcher's
 * choice into a drawing fraction or a run of steps. The level, bonus and title steps are held, so
 * the tests read from the trace which of them were asked for and no level is played. The state is
 * global, so a test that opens the help page or changes the launcher's choice puts it back itself.
 */
#include "shell_fixture.h"

namespace {

class FrameLoopTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        held_steps = {"level_begin_game", "level_load_and_start", "game_bonus_screens", "game_title_sequence"};
    }
};

TEST_F(FrameLoopTest, SmoothingFractionFollowsTheClockPastTheLastSample)
{
    players[0].game_mode = MODE_IN_GAME;
    // A whole tick is four clock counts and 65536: two counts past the sample give 2 * 65536 / 4 =
    // 32768. Outside 0 to 4 counts the result is clamped, also at 1 << 18 counts, where the scaled
    // value no longer fits 32 bits.
    const std::pair<int32_t, int32_t> cases[] = {{2, 32768}, {-1, 0}, {6, 65536}, {0, 0}, {1, 16384},
                                                     {1 << 18, 65536}, {-(1 << 18), 0}};
    sample_clock = 100;
    for (auto [ahead, fraction] : cases) {
        game_clock.store(100 + ahead);
        EXPECT_EQ(game_smoothing_fraction(), fraction) << ahead;
    }
}

TEST_F(FrameLoopTest, AMenuHoldingASinglePlayerGameShowsTheLastTickWhole)
{
    players[0].game_mode = MODE_IN_GAME | MODE_MENU;
    sample_clock = 100;
    // One count past the sample would give 16384 in a running game.
    game_clock.store(101);
    EXPECT_EQ(game_smoothing_fraction(), 65536);
    help_page = 1;
    players[0].game_mode = MODE_IN_GAME;
    EXPECT_EQ(game_smoothing_fraction(), 65536);
    demo_state = 2;                     // playback is never held
    EXPECT_EQ(game_smoothing_fraction(), 16384);
    help_page = 0;
}

TEST_F(FrameLoopTest, AFinishedLastLevelOpensTheMainMenu)
{
    players[0].game_mode = MODE_LEVEL_FINISHED;
    episode_ended = 1;
    input_sampling_on = 1;
    // The bonus screens still run once, but episode_ended sends the pass to the menu instead of
    // loading another level.
    EXPECT_EQ(game_frame(), FRAME_OUTER);
    EXPECT_EQ(players[0].game_mode, MODE_MENU);
    EXPECT_EQ(episode_ended, 0);
    EXPECT_EQ(input_sampling_on, 0);
    std::vector<std::string> steps = traced_steps();
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "game_bonus_screens"), 1);
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "level_load_and_start"), 0);
}

TEST_F(FrameLoopTest, LevelEndAndRestartEnterTheLevelByTheModeByte)
{
    struct Case {
        uint8_t mode;
        bool bonus;
    };
    for (Case c : {Case{MODE_LEVEL_FINISHED, true}, Case{MODE_RESTART_LEVEL, false}}) {
        trace_log.clear();
        players[0].game_mode = c.mode;
        EXPECT_EQ(game_frame(), FRAME_NEXT);
        std::vector<std::string> steps = traced_steps();
        EXPECT_EQ(std::count(steps.begin(), steps.end(), "game_bonus_screens"), c.bonus ? 1 : 0);
        ASSERT_FALSE(trace_log.empty());
        EXPECT_EQ(trace_log.back(), (TraceEntry{"level_load_and_start", c.mode}));
    }
}

TEST_F(FrameLoopTest, WarpStartsTheChosenLevelWithoutTheTitle)
{
    LauncherChoice saved = launcher_choice;
    launcher_choice.warp = 1;
    launcher_choice.episode = 2;
    launcher_choice.level = 5;
    pending_difficulty = 2;
    EXPECT_EQ(game_outer_pass(), 1);
    launcher_choice = saved;
    // The whole log is compared, so a title sequence would show up as an extra entry.
    EXPECT_EQ(trace_log, (std::vector<TraceEntry>{{"level_begin_game", 205}, {"level_load_and_start", 4}}));
    EXPECT_EQ(start_mode, 0);
}

TEST_F(FrameLoopTest, TheLeaveBitEndsTheGame)
{
    players[0].game_mode = MODE_LEAVE;
    EXPECT_EXIT(game_frame(), ::testing::ExitedWithCode(0), "");
}

} // namespace
