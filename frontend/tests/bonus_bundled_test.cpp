// The bundled game's films and end screens, with the test as the clock and
// the key: every film the game names plays to its end, finishing the first
// level shows its statistics and goes on to the second, and ending the
// episode there shows the first volume's ending and opens the main menu.
// With QUORIN_BONUS_DUMP set to a folder the screens are written there as
// PPM pictures.
#include "frontend/frontend.h"

#include "buildsource/sdl_driver.h"
#include "level/level.h"
#include "shell/shell.h"
#include "tests/bundled_game.h"
#include "screen/tests/shown_frame.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <unistd.h>

namespace {

int32_t clock_step = 10;
std::function<int32_t()> key_rule;
std::function<void()> on_flip;
std::vector<std::pair<std::string, int32_t>> steps;

bool drive(const char *step, int arg)
{
    std::string s(step);
    steps.push_back({s, arg});
    if (s == "anim_wait") {
        game_clock.store(arg);
    } else if (s == "eng_page_flip" || s == "bonus_wait" || s == "bonus_poll") {
        if (s == "eng_page_flip" && on_flip)
            on_flip();
        game_clock.fetch_add(clock_step);
    }
    return true;
}

void capture()
{
    shown.resize(size_t(eng_screen_width) * eng_screen_height);
    for (int32_t y = 0; y < eng_screen_height; y++)
        std::copy_n(eng_frame_ptr + eng_row_offsets[y], eng_screen_width,
                    shown.data() + size_t(y) * eng_screen_width);
}

std::set<uint8_t> colours_in(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    std::set<uint8_t> seen;
    for (int32_t y = y1; y <= y2; y++)
        for (int32_t x = x1; x <= x2; x++)
            seen.insert(shown[size_t(y) * eng_screen_width + x]);
    return seen;
}

std::vector<int32_t> sounds_played()
{
    std::vector<int32_t> out;
    for (auto &[s, a] : steps)
        if (s == "sound_play")
            out.push_back(a);
    return out;
}

TEST(BonusBundled, FilmsStatisticsAndTheEpisodesEnd)
{
    const char *env = std::getenv("QUORIN_CONTENT_DIR");
    std::filesystem::path content = env ? env : "";
    if (!std::filesystem::exists(content / "vask3d.grp"))
        GTEST_SKIP() << "no built content";
    const char *dump = std::getenv("QUORIN_BONUS_DUMP");
    std::string dump_dir = dump ? std::filesystem::absolute(dump).string() : "";
    ASSERT_EQ(chdir(content.c_str()), 0);
    ASSERT_TRUE(test_start_first_level(true));
    shell_trace_hook = drive;
    frontend_key_pressed = [] { return key_rule ? key_rule() : 0; };

    // every film the game names is there and plays each of its pictures
    const struct { const char *name; uint8_t type; } films[] = {
        {"logo.anm", 5}, {"cineov2.anm", 1}, {"cineov3.anm", 2}, {"TESLOGO.ANM", 3},
        {"VASKTEAM.ANM", 4}, {"vol41a.anm", 6}, {"vol42a.anm", 7}, {"vol43a.anm", 9},
        {"vol4e1.anm", 8}, {"vol4e2.anm", 10}, {"vol4e3.anm", 11},
    };
    for (const auto &f : films) {
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(eng_file_read_whole(f.name, &bytes)) << f.name;
        ASSERT_GE(bytes.size(), 12u) << f.name;
        int32_t records = int32_t(eng_get_u32(&bytes[8]));
        int32_t before = eng_frames_shown;
        ::testing::internal::CaptureStdout();
        eng_frame_hook = capture;       // the frame as each flip shows it
        anim_play_file(f.name, f.type);
        eng_frame_hook = net_frame_hook;
        std::string said = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(eng_frames_shown - before, records - 1) << f.name;
        EXPECT_EQ(said, "") << f.name;
        if (std::string(f.name) == "logo.anm") {
            if (!dump_dir.empty())
                write_ppm((dump_dir + "/logo.ppm").c_str());
            EXPECT_GE(colours_in(0, 0, 319, 199).size(), 4u);   // the logo over its ground
        }
    }

    // the first level is finished: its statistics, then the second level
    PlayerState &p = players[my_player];
    p.game_mode = MODE_LEVEL_FINISHED;
    p.enemies_total = 9;
    p.enemies_killed = 4;
    p.level_ticks = 26 * 75;
    player_next_level_after_exit();
    steps.clear();
    clock_step = 10;
    bool seen_all = false;
    on_flip = [&] {
        if (game_clock.load() == 800 && !seen_all) {
            capture();
            seen_all = true;
            if (!dump_dir.empty())
                write_ppm((dump_dir + "/statistics.ppm").c_str());
        }
    };
    // Return at 700 shows everything, another at 1000 closes the screen
    key_rule = [] {
        int32_t t = game_clock.load();
        return int32_t(t == 700 || t == 1000);
    };
    ASSERT_EQ(game_frame(), FRAME_NEXT);
    ASSERT_TRUE(seen_all);
    // the background and the texts over it
    EXPECT_GE(colours_in(0, 60, 140, 145).size(), 3u);
    EXPECT_GE(colours_in(199, 31, 298, 90).size(), 3u);   // the mascot
    std::vector<int32_t> sounds = sounds_played();
    std::vector<int32_t> tally;
    for (int32_t s : sounds)
        if (s != 249)                   // the music cue, when music is on
            tally.push_back(s);
    tally.resize(std::min<size_t>(tally.size(), 4));
    EXPECT_EQ(tally, (std::vector<int32_t>{14, 244, 14, 14}));
    EXPECT_EQ(level_entered_mark, 2);
    EXPECT_TRUE(players[my_player].game_mode & MODE_IN_GAME);

    // the script ends the episode on the second level
    p.game_mode = MODE_LEVEL_FINISHED;
    episode_ended = 1;
    player_next_level_after_exit();
    steps.clear();
    clock_step = 1;
    seen_all = false;
    bool ending_seen = false;
    on_flip = [&] {
        int32_t t = game_clock.load();
        if (t == 700 && !ending_seen) {
            capture();
            ending_seen = true;
            if (!dump_dir.empty())
                write_ppm((dump_dir + "/ending.ppm").c_str());
        }
    };
    key_rule = [] { return int32_t(game_clock.load() >= 900); };
    ASSERT_EQ(game_frame(), FRAME_OUTER);
    EXPECT_TRUE(ending_seen);
    EXPECT_EQ(players[my_player].game_mode, MODE_MENU);
    EXPECT_EQ(episode_ended, 0);
    sounds = sounds_played();
    for (int32_t s : {230, 109, 69, 56})
        EXPECT_NE(std::find(sounds.begin(), sounds.end(), s), sounds.end()) << s;

    shell_trace_hook = nullptr;
    frontend_key_pressed = kb_test_any_key;
}

}  // namespace
