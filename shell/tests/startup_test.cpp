// The game's start-up on the bundled content, headless, then a warp into the
// first level with the clock driven by the test instead of the timer.
#include "shell_fixture.h"
#include "script/script.h"
#include <SDL.h>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace {

bool before(const std::vector<std::string> &steps, const std::string &a, const std::string &b)
{
    auto ia = std::find(steps.begin(), steps.end(), a);
    auto ib = std::find(steps.begin(), steps.end(), b);
    return ia != steps.end() && ib != steps.end() && ia < ib;
}

size_t position(const std::string &text, const std::string &line)
{
    return text.find(line);
}

// One test: the start-up runs once per process.
TEST(StartupTest, StartsOnTheBundledContentAndRunsTicks)
{
    const char *env = std::getenv("QUORIN_CONTENT_DIR");
    std::filesystem::path content = env ? env : "";
    if (!std::filesystem::exists(content / "vask3d.grp"))
        GTEST_SKIP() << "no built content";
    ASSERT_EQ(chdir(content.c_str()), 0);
    SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER);

    trace_log.clear();
    shell_trace_hook = record_trace;
    launcher_choice = LauncherChoice{1, 0, 0, 320, 200};

    ::testing::internal::CaptureStdout();
    game_main_prepare(0, nullptr);
    std::string console = ::testing::internal::GetCapturedStdout();

    const std::vector<std::string> order = {
        "setvmode", "eng_group_open", "KB_Startup", "script_compile_startup",
        "cfg_apply_builtin_defaults", "eng_init", "sdl_install_ticker", "eng_load_art",
        "save_read_slot_names", "eng_net_init", "music_init_device", "sound_init_device",
        "music_load_timbre_bank", "net_send_player_info", "rts_open_file",
        "eng_enter_video_mode", "level_read_lookup_file", "eng_apply_brightness",
    };
    std::vector<std::string> steps = traced_steps();
    for (size_t i = 1; i < order.size(); i++)
        EXPECT_TRUE(before(steps, order[i - 1], order[i])) << order[i - 1] << " before " << order[i];

    const std::vector<std::string> lines = {
        "Vask Horle 3D v1.4 - Veyric Edition", "KB_Startup: Initialized keyboard.",
        "Loading art header.", "Checking music inits.", "Checking sound inits.",
        "Loading palette/lookups.",
    };
    for (size_t i = 0; i < lines.size(); i++) {
        ASSERT_NE(position(console, lines[i]), std::string::npos) << lines[i];
        if (i > 0) {
            EXPECT_LT(position(console, lines[i - 1]), position(console, lines[i])) << lines[i];
        }
    }
    EXPECT_EQ(eng_screen_width, 320);
    EXPECT_EQ(eng_screen_height, 200);
    EXPECT_EQ(connection_count, 1);
    EXPECT_EQ(net_mode, 1);
    EXPECT_EQ(eng_frame_hook, &net_frame_hook);

    ASSERT_EQ(game_outer_pass(), 1);
    EXPECT_TRUE(players[my_player].game_mode & MODE_IN_GAME);
    EXPECT_GT(num_sectors, 0);          // the warp entered the first level's map
    // From here the test is the clock.
    sdl_remove_ticker();

    trace_log.clear();
    game_clock.store(0);
    const int frames = 40;
    for (int f = 0; f < frames; f++) {
        game_clock.fetch_add(4);
        ASSERT_EQ(game_frame(), FRAME_NEXT);
    }
    // each frame's flip samples one tick, the next frame runs it
    EXPECT_EQ(input_queue_end[my_player], frames);
    EXPECT_GE(ticks_executed, frames - 1);
    EXPECT_LE(ticks_executed, input_queue_end[my_player]);
    EXPECT_EQ(tick_clock, 4 * ticks_executed);

    // every tick ran its movers in the fixed order
    steps = traced_steps();
    std::vector<std::string> sleepers_to_emitters;
    for (const std::string &s : steps)
        if (s == "actor_tick_sleepers" || s == "actor_tick_active" || s == "actor_tick_sound_emitters")
            sleepers_to_emitters.push_back(s);
    ASSERT_EQ(sleepers_to_emitters.size(), size_t(3 * ticks_executed));
    for (size_t i = 0; i < sleepers_to_emitters.size(); i += 3) {
        EXPECT_EQ(sleepers_to_emitters[i], "actor_tick_sleepers");
        EXPECT_EQ(sleepers_to_emitters[i + 2], "actor_tick_sound_emitters");
    }

    // paused ticks still run but move nothing and draw no random number
    paused = 1;
    uint32_t seed = random_seed;
    int32_t executed = ticks_executed;
    trace_log.clear();
    for (int f = 0; f < 10; f++) {
        game_clock.fetch_add(4);
        game_frame();
    }
    EXPECT_GT(ticks_executed, executed);
    EXPECT_EQ(random_seed, seed);
    steps = traced_steps();
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "actor_tick_active"), 0);
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "player_handle_action_bits"), ticks_executed - executed);
    paused = 0;

    // a menu holds the single-player game: no ticks, the last tick drawn whole
    players[my_player].game_mode |= MODE_MENU;
    input_hold_for_menu(1);
    trace_log.clear();
    executed = ticks_executed;
    for (int f = 0; f < 10; f++) {
        game_clock.fetch_add(4);
        game_frame();
    }
    EXPECT_EQ(ticks_executed, executed);
    steps = traced_steps();
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "game_run_queued_ticks"), 0);
    for (const TraceEntry &e : trace_log)
        if (e.step == "scene_render_player") {
            EXPECT_EQ(e.arg, 65536);
        }
    players[my_player].game_mode &= uint8_t(~MODE_MENU);
    input_hold_for_menu(0);

    // the title sequence, with the clock moving a little every frame
    trace_log.clear();
    held_steps = {"anim_play_file", "music_play_midi"};
    attract_demo_played = 0;
    trace_extra = [](const char *step, int) {
        std::string s = step;
        if (s == "title_frame" || s == "title_wait")
            game_clock.fetch_add(5);
    };
    game_title_sequence();
    trace_extra = nullptr;
    std::vector<int> sounds;
    std::vector<int> fades;
    int frames_seen = 0;
    for (const TraceEntry &e : trace_log) {
        if (e.step == "sound_play")
            sounds.push_back(e.arg);
        if (e.step == "title_fade")
            fades.push_back(e.arg);
        if (e.step == "title_frame")
            frames_seen++;
    }
    EXPECT_EQ(sounds, (std::vector<int>{14, 14, 244, 14, 213}));
    // each picture comes up from black in steps of 7 and stops at 7; the
    // sequence ends fully lit
    const std::vector<int> up = {63, 56, 49, 42, 35, 28, 21, 14, 7};
    const std::vector<int> down = {0, 7, 14, 21, 28, 35, 42, 49, 56, 63};
    std::vector<int> expect = {63, 63};             // the black start, after the film
    expect.insert(expect.end(), down.begin(), down.end());
    expect.push_back(63);
    expect.insert(expect.end(), up.begin(), up.end());
    expect.insert(expect.end(), down.begin(), down.end());
    expect.insert(expect.end(), up.begin(), up.end());
    expect.push_back(0);
    EXPECT_EQ(fades, expect);
    EXPECT_GT(frames_seen, 100);
    steps = traced_steps();
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "anim_play_file"), 1);

    trace_log.clear();
    attract_demo_played = 1;
    trace_extra = [](const char *, int) { game_clock.fetch_add(50); };
    game_title_sequence();
    trace_extra = nullptr;
    steps = traced_steps();
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "anim_play_file"), 0);
    held_steps.clear();
    shell_trace_hook = nullptr;
}

} // namespace
