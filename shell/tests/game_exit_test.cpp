#include "shell_fixture.h"
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

class GameExitTest : public ShellTest {
protected:
    std::filesystem::path dir, old;
    void SetUp() override
    {
        ShellTest::SetUp();
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        dir = std::filesystem::temp_directory_path() / ("quorin_exit_" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        old = std::filesystem::current_path();
        std::filesystem::current_path(dir);
        std::ofstream("vask3d.tmp") << "thumbnail";
        banner_players = 0;
    }
    void TearDown() override
    {
        std::filesystem::current_path(old);
        std::filesystem::remove_all(dir);
        ShellTest::TearDown();
    }
};

TEST_F(GameExitTest, NormalQuitEndsWithCodeZero)
{
    EXPECT_EXIT(game_leave(" "), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(game_leave(""), ::testing::ExitedWithCode(0), "");
}

TEST_F(GameExitTest, AFatalMessageEndsWithCodeOne)
{
    EXPECT_EXIT(game_leave("\nMap foo not found!"), ::testing::ExitedWithCode(1), "");
    EXPECT_EXIT(game_leave("Quick Exit."), ::testing::ExitedWithCode(1), "");
}

TEST_F(GameExitTest, PrintsTheMessageAfterLeavingTheVideoModeAndRemovesTheThumbnail)
{
    // The child reports what it saw on stderr, which the death test matches.
    auto child = [] {
        shell_trace_hook = [](const char *step, int) {
            if (std::string(step) == "setvmode")
                std::fprintf(stderr, "[setvmode at %ld]", std::ftell(stdout));
        };
        std::FILE *out = std::freopen("out.txt", "w", stdout);
        (void)out;
        std::atexit([] {
            std::fflush(stdout);
            std::ifstream in("out.txt");
            std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            std::string tail = std::string(22, '\n') + "\n\nMap foo not found!";
            bool ends = text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
            std::fprintf(stderr, "[ends %d][tmp %d]", ends ? 1 : 0,
                         std::filesystem::exists("vask3d.tmp") ? 1 : 0);
        });
        game_leave("\nMap foo not found!");
    };
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(1), "\\[setvmode at 0\\]\\[ends 1\\]\\[tmp 0\\]");
}

TEST_F(GameExitTest, QuickExitSkipsTheMultiplayerEndScreens)
{
    auto child = [](int quick) {
        quick_exit_done = uint8_t(quick);
        banner_players = 3;
        video_width = 320;
        video_height = 200;
        game_type = 0;
        shell_trace_hook = [](const char *step, int) {
            if (std::string(step) == "game_bonus_screens_multiplayer")
                std::fprintf(stderr, "[bonus]");
        };
        game_leave(" ");
    };
    EXPECT_EXIT(child(1), ::testing::ExitedWithCode(0), "^$");
    EXPECT_EXIT(child(0), ::testing::ExitedWithCode(0), "\\[bonus\\]");
}

} // namespace
