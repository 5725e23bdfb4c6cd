/*
 * Checks the program from its entry point by running it in child processes and comparing exit
 * codes and printed text. The children keep std::exit, changed hooks and environment settings away
 * from the test process. Most cases go through run_entry, which replaces SDL start-up and the game
 * by fakes that print their calls, so the captured text also proves the order of the steps.
 */
#include <gtest/gtest.h>
#include "launcher/launcher.h"
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

uint32_t sdl_init_flags_seen;

// Returns 0, which is SDL_Init's success value, so the entry goes on to the game.
int fake_sdl_init(uint32_t flags)
{
    sdl_init_flags_seen = flags;
    std::printf("[SDL_Init 0x%X]\n", flags);
    return 0;
}

int fake_game_main(int argc, char **argv)
{
    std::printf("[game_main %d %s]\n", argc, argv ? "list" : "null");
    // The code 7 tells an exit from the game apart from the launcher's own 0 and 1.
    std::exit(7);
}

// runs the entry in a child with stdout in a file; gives the exit code and the text
int run_entry(const char *script, std::string *out)
{
    char path[] = "/tmp/quorin_entry_XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0)
        return -1;
    // Text still buffered here would be copied into the child and appear in the captured file.
    std::fflush(stdout);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fd, 1);
        setenv("QUORIN_LAUNCHER_SCRIPT", script, 1);
        // Set after the fork, so the hooks of the test process stay as they were.
        launcher_sdl_init = fake_sdl_init;
        launcher_game_main = fake_game_main;
        // An argument is passed on purpose: the game must still be called with 0 and null.
        char arg0[] = "quorin", arg1[] = "/l3";
        char *argv[] = {arg0, arg1, nullptr};
        std::exit(launcher_entry(2, argv));
    }
    int status = 0;
    waitpid(pid, &status, 0);
    out->clear();
    char buf[512];
    // The child's stdout shares this descriptor's offset, which stands at the end after its
    // writes.
    lseek(fd, 0, SEEK_SET);
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0)
        out->append(buf, size_t(n));
    close(fd);
    unlink(path);
    // A child killed by a signal gives -1, which no expected exit code equals.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Entry, QuitEndsAtOnceWithNothingPrinted)
{
    std::string out;
    EXPECT_EQ(run_entry("quit", &out), 0);
    EXPECT_EQ(out, "");
}

TEST(Entry, LaunchPrintsTheStartLinesThenCallsTheGameWithNoArguments)
{
    std::string out;
    EXPECT_EQ(run_entry("warp launch", &out), 7);
    EXPECT_EQ(out, std::string("CConsole: Console started.\n"
                               "Starting Quorin v0.52b - ") +
                       QUORIN_HOMEPAGE +
                       "\n"
                       "Initializing SDL...\n"
                       "[SDL_Init 0xFFFF]\n"
                       "[game_main 0 null]\n");
}

TEST(Entry, BrokenLauncherScriptFails)
{
    std::string out;
    EXPECT_EQ(run_entry("launch-now", &out), 1);
    EXPECT_EQ(out, "");
}

// the real program, as a user would start it
TEST(Entry, ProgramQuitsCleanlyFromTheScript)
{
    // Needs the built program in the current directory.
    FILE *p = popen("QUORIN_LAUNCHER_SCRIPT=quit ./quorin", "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[256];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    int status = pclose(p);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(out, "");
}

TEST(Console, UnbufferedWithoutTitleWhenNotATerminal)
{
    std::string out;
    char path[] = "/tmp/quorin_console_XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    std::fflush(stdout);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fd, 1);
        CConsole();
        std::printf("x");
        _exit(0);   // no flush at exit: only an unbuffered stream has written it
    }
    int status;
    waitpid(pid, &status, 0);
    char buf[256];
    // pread reads from offset 0 whatever the shared offset is, so no rewind is needed.
    ssize_t n = pread(fd, buf, sizeof buf, 0);
    close(fd);
    unlink(path);
    EXPECT_EQ(std::string(buf, n > 0 ? size_t(n) : 0), "CConsole: Console started.\nx");
}

// Without a display the window front end refuses at once instead of letting
// SDL fall back to a driver that draws into the terminal or nowhere.
TEST(LauncherWindow, RefusesWithoutADisplay)
{
    // The body runs in a child, so the cleared variables do not reach later tests. The pattern is
    // matched against its stderr.
    EXPECT_EXIT(
        {
            unsetenv("SDL_VIDEODRIVER");
            unsetenv("DISPLAY");
            std::exit(launcher_run_window() == -1 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "no display \\(DISPLAY is not set\\)");
    EXPECT_EXIT(
        {
            setenv("SDL_VIDEODRIVER", "dummy", 1);
            std::exit(launcher_run_window() == -1 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "no display \\(video driver dummy\\)");
}

}   // namespace
