/*
 * Runs the music calls and the MCI command strings in a fresh temporary directory and compares
 * what comes back with two logs. The command hook fills one log with the strings sent, and a
 * recording backend fills the other with what reached the player, so a test can tell a command
 * that was merely sent from one that had an effect. The fixture installs both before each test and
 * takes them out afterwards. The last two tests drop the recording backend and use PATH to decide
 * which player program can be found.
 */
#include <gtest/gtest.h>
#include "launcher/launcher.h"
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

std::vector<std::string> commands;
std::vector<std::string> player_log;

void record_command(const char *c) { commands.push_back(c); }
// The 0 counts as success: with this backend a PLAY on an open device answers MCI_OK.
int32_t record_play(const char *file)
{
    player_log.push_back(std::string("play ") + file);
    return 0;
}
void record_stop() { player_log.push_back("stop"); }
const MciBackend recorder = {record_play, record_stop};

// A file that cannot be opened also reads as an empty string, so a test that cares about the
// difference has to check for the file as well.
std::string read_file(const char *name)
{
    std::ifstream f(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

class Music : public ::testing::Test {
protected:
    // mkdtemp writes the real name over the six X characters, so this must be a writable array;
    // gtest builds a new fixture for each test, which brings the pattern back.
    char dir[64] = "/tmp/quorin_music_XXXXXX";
    char old_dir[4096];
    void SetUp() override
    {
        ASSERT_NE(getcwd(old_dir, sizeof old_dir), nullptr);
        ASSERT_NE(mkdtemp(dir), nullptr);
        // The music code uses relative names such as VH3DMUS.MID, so the working directory decides
        // where its files land.
        ASSERT_EQ(chdir(dir), 0);
        mci_set_backend(&recorder);
        mci_command_hook = record_command;
        // Brings the device to the closed state whatever ran before. The logs are cleared after
        // it, so nothing it records counts in the test.
        mci_send_string("CLOSE MUSIC");
        commands.clear();
        player_log.clear();
    }
    void TearDown() override
    {
        mci_send_string("CLOSE MUSIC");
        mci_command_hook = nullptr;
        mci_set_backend(nullptr);
        // The directory must be left before it is removed, or getcwd in the next SetUp would have
        // no directory to name.
        ASSERT_EQ(chdir(old_dir), 0);
        std::string cmd = std::string("rm -rf ") + dir;
        (void)!std::system(cmd.c_str());
    }
};

TEST_F(Music, MissingSongLeavesAnEmptyFileAndSendsNothing)
{
    EXPECT_EQ(music_play_midi("nosuch.mid", 0), 0);
    EXPECT_EQ(read_file("VH3DMUS.MID"), "");
    // The target file is created even though the song is missing; the empty read above would not
    // prove that by itself.
    EXPECT_EQ(access("VH3DMUS.MID", F_OK), 0);
    EXPECT_TRUE(commands.empty());
    EXPECT_TRUE(player_log.empty());
}

TEST_F(Music, SongIsCopiedAndPlayed)
{
    // The length is given because the data holds zero bytes, and without it the string would end
    // after "MThd". It is 14 bytes of header plus 12 bytes of track, whose only event is end of
    // track.
    std::string song("MThd\0\0\0\6\0\0\0\1\0\x60MTrk\0\0\0\4\0\xff\x2f\0", 26);
    {
        std::ofstream f("title.mid", std::ios::binary);
        f << song;
    }
    EXPECT_EQ(music_play_midi("title.mid", 0), 1);
    EXPECT_EQ(read_file("VH3DMUS.MID"), song);
    EXPECT_EQ(commands, (std::vector<std::string>{"OPEN VH3DMUS.MID TYPE SEQUENCER ALIAS MUSIC",
                                                  "PLAY MUSIC FROM 0"}));
    EXPECT_EQ(player_log, (std::vector<std::string>{"play VH3DMUS.MID"}));
    EXPECT_EQ(mci_state(), 2);

    // Only the command log is cleared, so the player log checked below still begins with the play
    // entry.
    commands.clear();
    EXPECT_EQ(music_stop_midi(), 1);
    EXPECT_EQ(commands, (std::vector<std::string>{"STOP MUSIC", "CLOSE MUSIC"}));
    EXPECT_EQ(player_log, (std::vector<std::string>{"play VH3DMUS.MID", "stop"}));
    EXPECT_EQ(mci_state(), 0);
}

TEST_F(Music, EmptySongIsWrittenAndPlayed)
{
    { std::ofstream f("empty.mid", std::ios::binary); }
    { std::ofstream f("VH3DMUS.MID", std::ios::binary); f << "old song"; }
    // An existing but empty song returns 1 where a missing one returns 0, and the old target
    // contents must be gone.
    EXPECT_EQ(music_play_midi("empty.mid", 0), 1);
    EXPECT_EQ(read_file("VH3DMUS.MID"), "");
    EXPECT_EQ(commands, (std::vector<std::string>{"OPEN VH3DMUS.MID TYPE SEQUENCER ALIAS MUSIC",
                                                  "PLAY MUSIC FROM 0"}));
}

TEST_F(Music, StopWithNothingPlaying)
{
    EXPECT_EQ(music_stop_midi(), 1);
    EXPECT_EQ(commands, (std::vector<std::string>{"STOP MUSIC", "CLOSE MUSIC"}));
    EXPECT_TRUE(player_log.empty());
}

TEST_F(Music, CommandStringsAnswerAsTheSequencerWould)
{
    { std::ofstream f("a.mid"); f << "x"; }
    // The steps share one device, so their order matters: each starts in the state the one before
    // it left. States run 0 closed, 1 open, 2 playing, and a failed command leaves the state as it
    // was.
    const struct { const char *command; int32_t result; int32_t state; } steps[] = {
        {"", MCIERR_MISSING_COMMAND_STRING, 0},
        {"   ", MCIERR_MISSING_COMMAND_STRING, 0},
        {"SEEK MUSIC TO START", MCIERR_UNRECOGNIZED_COMMAND, 0},
        {"PLAY MUSIC FROM 0", MCIERR_INVALID_DEVICE_NAME, 0},
        {"PLAY", MCIERR_MISSING_PARAMETER, 0},
        {"OPEN", MCIERR_MISSING_PARAMETER, 0},
        {"OPEN gone.mid TYPE SEQUENCER ALIAS MUSIC", MCIERR_FILE_NOT_FOUND, 0},
        {"OPEN a.mid TYPE WAVEAUDIO ALIAS MUSIC", MCIERR_INVALID_DEVICE_NAME, 0},
        {"OPEN a.mid TYPE SEQUENCER ALIAS", MCIERR_MISSING_PARAMETER, 0},
        {"OPEN a.mid SHAREABLE X", MCIERR_UNRECOGNIZED_KEYWORD, 0},
        {"open a.mid type sequencer alias music", MCI_OK, 1},
        {"OPEN a.mid TYPE SEQUENCER ALIAS MUSIC", MCIERR_DUPLICATE_ALIAS, 1},   // ignored
        {"PLAY OTHER FROM 0", MCIERR_INVALID_DEVICE_NAME, 1},
        {"PLAY MUSIC FROM zero", MCIERR_BAD_INTEGER, 1},
        {"PLAY MUSIC FROM 5", MCIERR_UNSUPPORTED_FUNCTION, 1},
        {"PLAY MUSIC FROM 0 NOW", MCIERR_UNRECOGNIZED_KEYWORD, 1},
        {"Play Music From 0", MCI_OK, 2},
        {"PLAY MUSIC", MCI_OK, 2},
        {"STOP MUSIC", MCI_OK, 1},
        {"STOP MUSIC", MCI_OK, 1},
        {"CLOSE MUSIC", MCI_OK, 0},
        {"CLOSE MUSIC", MCIERR_INVALID_DEVICE_NAME, 0},
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(s.command);
        EXPECT_EQ(mci_send_string(s.command), s.result);
        EXPECT_EQ(mci_state(), s.state);
    }
    // played twice (the second restarting), stopped once for the restart and once for STOP
    EXPECT_EQ(player_log, (std::vector<std::string>{"play a.mid", "stop", "play a.mid", "stop"}));
}

TEST_F(Music, PlayerProgramIsSilentWhenMissing)
{
    mci_set_backend(nullptr);
    { std::ofstream f("a.mid"); f << "x"; }
    const char *old = std::getenv("PATH");
    // Copied at once, because setenv may invalidate the pointer that getenv returned.
    std::string saved = old ? old : "";
    setenv("PATH", dir, 1);   // no player here
    EXPECT_EQ(mci_send_string("OPEN a.mid TYPE SEQUENCER ALIAS MUSIC"), MCI_OK);
    // PLAY still answers MCI_OK when no player can be found, so missing music is not reported as
    // an error.
    EXPECT_EQ(mci_send_string("PLAY MUSIC FROM 0"), MCI_OK);
    EXPECT_EQ(mci_send_string("CLOSE MUSIC"), MCI_OK);
    setenv("PATH", saved.c_str(), 1);
}

TEST_F(Music, PlayerProgramIsStartedAndStopped)
{
    // a stand-in player that runs until it is killed
    mci_set_backend(nullptr);
    { std::ofstream f("a.mid"); f << "x"; }
    {
        std::ofstream f("timidity");
        // exec keeps the process id, so killing the player ends the sleep too. The path to sleep
        // is absolute because PATH will hold only the test directory.
        f << "#!/bin/sh\necho \"$1\" > started\nexec /bin/sleep 30\n";
    }
    ASSERT_EQ(chmod("timidity", 0755), 0);
    const char *old = std::getenv("PATH");
    std::string saved = old ? old : "";
    setenv("PATH", dir, 1);
    EXPECT_EQ(mci_send_string("OPEN a.mid TYPE SEQUENCER ALIAS MUSIC"), MCI_OK);
    EXPECT_EQ(mci_send_string("PLAY MUSIC FROM 0"), MCI_OK);
    // The player starts in its own time, so this waits for its file for at most 200 times 10 ms,
    // about two seconds.
    for (int i = 0; i < 200 && access("started", F_OK) != 0; i++)
        usleep(10000);
    EXPECT_EQ(read_file("started"), "a.mid\n");
    EXPECT_EQ(mci_send_string("CLOSE MUSIC"), MCI_OK);   // kills and reaps it
    setenv("PATH", saved.c_str(), 1);
}

}   // namespace
