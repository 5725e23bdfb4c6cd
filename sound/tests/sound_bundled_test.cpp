// The warp into the first bundled level starts that level's song through the
// MIDI layer, and a restart with music off starts none.
#include "level/level.h"
#include "launcher/launcher.h"
#include "player/player.h"
#include "script/script.h"
#include "shell/shell.h"
#include "tests/bundled_game.h"
#include <SDL.h>
#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::vector<std::string> played;
int32_t record_play(const char *file)
{
    played.push_back(file);
    return 0;
}
void record_stop() {}
const MciBackend recorder = {record_play, record_stop};

TEST(SoundBundledTest, EachLevelEntryStartsTheLevelsSong)
{
    std::filesystem::path dir = test_content_dir();
    if (!std::filesystem::exists(dir / "vask3d.grp"))
        GTEST_SKIP() << "no built content";
    // every game test writes the song it starts into the folder it runs in,
    // so this one reads its copy back in a folder of its own
    char scratch[] = "/tmp/quorin_song_XXXXXX";
    ASSERT_NE(mkdtemp(scratch), nullptr);
    for (const auto &entry : std::filesystem::directory_iterator(dir)) {
        std::string name = entry.path().filename().string();
        if (name == "vask3d.grp")
            std::filesystem::create_symlink(entry.path(), std::filesystem::path(scratch) / name);
        else if (name != "VH3DMUS.MID" && entry.is_regular_file())
            std::filesystem::copy_file(entry.path(), std::filesystem::path(scratch) / name);
    }
    ASSERT_EQ(chdir(scratch), 0);
    mci_set_backend(&recorder);
    ASSERT_TRUE(test_start_first_level());

    ASSERT_NE(level_music_names[0][0], '\0');
    ASSERT_FALSE(played.empty());
    EXPECT_EQ(played.back(), "VH3DMUS.MID");
    std::vector<uint8_t> song, copied;
    ASSERT_TRUE(eng_file_read_whole(level_music_names[0], &song));
    ASSERT_TRUE(eng_file_read_whole("VH3DMUS.MID", &copied));
    EXPECT_EQ(copied, song);
    EXPECT_EQ(mci_state(), 2);

    played.clear();
    config.music_toggle = 0;
    players[0].game_mode = MODE_RESTART_LEVEL;
    level_load_and_start(players[0].game_mode);
    EXPECT_TRUE(played.empty());
    EXPECT_EQ(mci_state(), 0);
    mci_set_backend(nullptr);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    std::filesystem::remove_all(scratch);
}

}  // namespace
