/*
 * Checks what leaving the game does to the process: its exit code, the text it prints, the
 * thumbnail file and the end screens. Each call that ends the program runs in a death-test child;
 * where more than the exit code matters, the child reports on stderr and the parent matches that
 * text. Every test works in a scratch folder that SetUp makes current and TearDown removes, so
 * files written by name land there.
 */
#include "shell_fixture.h"
#include "tests/scratch_dir.h"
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
        // This style starts the test binary again for the child and runs the test anew up to the
        // tested call, so SetUp runs in the child too.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        dir = test_make_scratch_dir("quorin_exit_");
        ASSERT_FALSE(dir.empty());
        old = std::filesystem::current_path();
        std::filesystem::current_path(dir);
        std::ofstream("vask3d.tmp") << "thumbnail";
        banner_players = 0;
    }
    void TearDown() override
    {
        // Step out first, since the current folder is about to be deleted.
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
            // ftell also counts text still in the buffer, so 0 shows that nothing had been printed
            // when this step began.
            if (std::string(step) == "setvmode")
                std::fprintf(stderr, "[setvmode at %ld]", std::ftell(stdout));
            return true;
        };
        // A file gives stdout a position for ftell and lets the exit handler read the text back.
        std::FILE *out = std::freopen("out.txt", "w", stdout);
        (void)out;
        std::atexit([] {
            // Exit handlers run before the streams are flushed at exit, so the text must be pushed
            // out before the file is read.
            std::fflush(stdout);
            std::ifstream in("out.txt");
            std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            // 24 line feeds in a row, the last of them the message's own first character. Only the
            // tail is compared, so other output may come before it.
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
        game_type = 0;
        shell_trace_hook = [](const char *step, int arg) {
            if (std::string(step) != "game_bonus_screens")
                return true;
            std::fprintf(stderr, "[bonus %d]", arg);
            // Returning false keeps the step from running; its report is all the test needs.
            return false;
        };
        game_leave(" ");
    };
    // The pattern matches an empty stderr only, so a single bonus step would fail it.
    EXPECT_EXIT(child(1), ::testing::ExitedWithCode(0), "^$");
    EXPECT_EXIT(child(0), ::testing::ExitedWithCode(0), "\\[bonus 1\\]");
}

} // namespace

namespace {

// A group archive holding one entry, in the engine's archive format.
void write_archive(const char *path, const char *name, const std::string &data)
{
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; i++)
            out.put(char((v >> (8 * i)) & 0xFF));
    };
    uint32_t name_length = uint32_t(std::strlen(name));
    out.write("QGRP", 4);
    u32(1);
    u32(1);
    out.put(char(name_length));
    out.write(name, name_length);
    // Offset of the data: 12 bytes of header, the length byte, the name, then 8 bytes for this
    // offset and the size. For VASK3D.BIN that is 12 + 1 + 10 + 8 = 31.
    u32(12 + 1 + name_length + 8);
    u32(uint32_t(data.size()));
    out.write(data.data(), std::streamsize(data.size()));
}

TEST_F(GameExitTest, ShowsTheEndScreenAsText)
{
    std::string screen;
    // 80 by 25 cells of two bytes, the character and then its attribute, make 4000 bytes.
    for (int i = 0; i < 80 * 25; i++) {
        char c = ' ';
        if (i / 80 == 3 && i % 80 >= 10 && i % 80 < 15)
            c = "THANX"[i % 80 - 10];
        if (i / 80 == 0)
            c = char(0xCD);
        screen += c;
        screen += char(0x1F);
    }
    write_archive("end.grp", "VASK3D.BIN", screen);
    auto child = [] {
        eng_group_open("end.grp");
        std::freopen("out.txt", "w", stdout);
        std::atexit([] {
            std::ifstream in("out.txt");
            std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            // Row 0 comes out as dashes, the blank rows 1 and 2 as bare line ends, and row 3 keeps
            // its ten leading spaces but loses the trailing ones. The attribute bytes are not
            // printed.
            std::string expected = std::string(80, '-') + "\n\n\n          THANX\n";
            std::fprintf(stderr, "[screen %d]", text.rfind(expected, 0) == 0 ? 1 : 0);
        });
        game_leave("\nBye");
    };
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(1), "\\[screen 1\\]");
}

} // namespace
