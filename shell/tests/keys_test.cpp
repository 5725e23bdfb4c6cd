// The in-game function keys, driven through the key table and the key
// function words as the keyboard poll fills them.
#include "shell_fixture.h"
#include <SDL.h>
#include "engine/eng_render.h"
#include "script/script.h"
#include <filesystem>
#include <fstream>

// Runs game_handle_key_commands one frame at a time and checks what the keys changed in the
// settings, map, menus, help and music. press() marks a raw key down, hold() sets a key function's
// bit, and frame() clears the last quote and trace_log, handles the keys once and returns the
// quote shown. Calls to the steps named in held_steps are then looked up with traced(). Ignored
// keys, open menus and functions switched off until release carry over between frames, so tests
// reset them before the next press.
extern int32_t menu_number;
extern int16_t text_entry_length;

namespace {

class KeysTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        for (auto &k : KeyboardState)
            k.store(0);
        key_latch.store(0);
        for (int i = 0; i < 2; i++) {
            GameButtons[i].store(0);
            // Masks a function that has been used until its key is seen up; left set, it would
            // swallow the same function in the next test.
            kb_held_off[i].store(0);
        }
        config.messages = 1;
        config.screen_size = 8;
        config.screen_gamma = 0;
        config.run_mode = 0;
        config.crosshairs = 0;
        map_mode = map_mode_before = 0;
        map_scroll_mode = 0;
        help_page = 0;
        last_save_slot = -1;
        fx_device = music_device = 0;
        PlayerState &p = players[0];
        p.game_mode = MODE_IN_GAME;
        p.camera_sprite = -1;
        p.sprite = 0;
        p.map_zoom = 768;
        // Strength above 0 makes the player count as alive, which the save keys require.
        sprites[0].strength = 100;
        held_steps = {"sound_play", "menu_set", "scene_render_player", "eng_apply_brightness",
                      "music_start_song", "screencapture"};
    }
    void press(int32_t scan)
    {
        KeyboardState[scan].store(1);
        key_latch.store(0);             // as the poll does once the last key is up
    }
    // Adds to the functions already held; a test that wants to end a hold clears the word itself.
    void hold(int32_t function) { GameButtons[function >> 5].fetch_or(1u << (function & 31)); }
    // the quote shown to player 0 by one frame's keys, -1 none
    int frame()
    {
        // Wiped so that a quote left from an earlier frame is not taken for this one's. A test
        // that needs a quote already showing has to call the handler directly.
        players[0].quote_ticks = 0;
        players[0].quote = -1;
        trace_log.clear();
        game_handle_key_commands();
        return players[0].quote_ticks > 0 ? players[0].quote : -1;
    }
    // Gives the argument of the step's first call in the traced frame; -1 means it did not run.
    int traced(const char *step)
    {
        for (const TraceEntry &e : trace_log)
            if (e.step == step)
                return e.arg;
        return -1;
    }
};

// screen_size counts the other way round: enlarging takes 4 off and shrinking adds 4, between 0
// and 64. At a limit, with Alt down or with the map up, the size stays and no sound plays.
TEST_F(KeysTest, ScreenSizeKeysStepByFourWithASoundWithinTheirLimits)
{
    struct Case {
        int32_t size, function;
        bool alt;
        int8_t map;
        int32_t after;
        bool sound;
    } cases[] = {
        {0, KEY_ENLARGE_SCREEN, false, 0, 0, false},
        {8, KEY_ENLARGE_SCREEN, false, 0, 4, true},
        {8, KEY_SHRINK_SCREEN, false, 0, 12, true},
        {60, KEY_SHRINK_SCREEN, false, 0, 64, true},
        {64, KEY_SHRINK_SCREEN, false, 0, 64, false},
        {8, KEY_SHRINK_SCREEN, true, 0, 8, false},
        {8, KEY_ENLARGE_SCREEN, false, 1, 8, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.size * 100 + c.function);
        config.screen_size = c.size;
        map_mode = c.map;
        KeyboardState[KB_LEFT_ALT].store(c.alt);
        GameButtons[1].store(0);
        // The case before may have used this same function, which would then still be masked.
        kb_held_off[1].store(0);
        hold(c.function);
        frame();
        EXPECT_EQ(config.screen_size, c.after);
        EXPECT_EQ(traced("sound_play"), c.sound ? 158 : -1);
        // used once: off until its key is seen up, unless the map zoom reads it
        EXPECT_EQ(kb_button(c.function), c.alt || c.map);
    }
}

TEST_F(KeysTest, TheMapZoomFollowsTheClockWhileTheKeyIsHeld)
{
    map_mode = 1;
    game_clock.store(110);
    map_zoom_clock = 100;
    hold(KEY_ENLARGE_SCREEN);
    frame();
    // The step is elapsed clock * zoom >> 6: 10 units at 768 add 120, giving 888.
    EXPECT_EQ(players[0].map_zoom, 768 + (10 * 768 >> 6));
    EXPECT_EQ(map_zoom_clock, 110);
    // below 256 the step is taken on 256; the zoom stays within 48-2048
    players[0].map_zoom = 100;
    GameButtons[1].store(0);
    hold(KEY_SHRINK_SCREEN);
    // 20 units since the last zoom: 20 * 256 >> 6 = 80 would take 100 down to 20, so the lower
    // limit of 48 applies.
    game_clock.store(130);
    frame();
    EXPECT_EQ(players[0].map_zoom, 48);
    players[0].map_zoom = 2000;
    GameButtons[1].store(0);
    hold(KEY_ENLARGE_SCREEN);
    // 10 * 2000 >> 6 = 312 would reach 2312, so the upper limit of 2048 applies.
    game_clock.store(140);
    frame();
    EXPECT_EQ(players[0].map_zoom, 2048);
}

// Gamma moves in steps of 4 from 0 to 28 and wraps at both ends. eng_apply_brightness gets the
// level, gamma >> 2, so 20 is level 5. The quote numbers are not one run: levels 0, 1 and 4 show
// 29, 30 and 33, levels 5 and 7 show 96 and 98.
TEST_F(KeysTest, BrightnessStepsThroughEightLevelsBothWays)
{
    struct Case {
        int32_t gamma;
        bool shift;
        int32_t after, quote;
    } cases[] = {
        {0, false, 4, 30}, {16, false, 20, 96}, {24, false, 28, 98},
        {28, false, 0, 29}, {0, true, 28, 98},  {20, true, 16, 33},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.gamma);
        config.screen_gamma = c.gamma;
        KeyboardState[KB_RIGHT_SHIFT].store(c.shift);
        press(KB_F11);
        EXPECT_EQ(frame(), c.quote);
        EXPECT_EQ(config.screen_gamma, c.after);
        EXPECT_EQ(traced("eng_apply_brightness"), c.after >> 2);
        EXPECT_EQ(KeyboardState[KB_F11].load(), 0);
    }
}

TEST_F(KeysTest, TheMapKeyCyclesAndBringsBackTheModeEscapeHid)
{
    std::vector<int> modes;
    for (int i = 0; i < 3; i++) {
        GameButtons[1].store(0);
        hold(KEY_MAP);
        frame();
        modes.push_back(map_mode);
    }
    EXPECT_EQ(modes, (std::vector<int>{1, 2, 0}));

    map_mode = 2;
    map_mode_before = 2;
    map_scroll_mode = 1;
    press(KB_ESCAPE);
    frame();
    EXPECT_EQ(map_mode, 0);
    EXPECT_EQ(map_mode_before, 2);
    EXPECT_EQ(map_scroll_mode, 0);
    // With a mode remembered, the key restores it instead of stepping from 0 to 1, and then
    // forgets it.
    hold(KEY_MAP);
    frame();
    EXPECT_EQ(map_mode, 2);
    EXPECT_EQ(map_mode_before, 0);

    // through a camera, or with no map, Escape stays for the overlay
    players[0].camera_sprite = 5;
    key_latch.store(0);
    press(KB_ESCAPE);
    frame();
    EXPECT_EQ(map_mode, 2);
    EXPECT_EQ(KeyboardState[KB_ESCAPE].load(), 1);
}

TEST_F(KeysTest, SaveKeysTakeAThumbnailOrRefuseADeadPlayer)
{
    std::filesystem::path old = std::filesystem::current_path();
    char name[] = "/tmp/quorin-keys-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    // vask3d.tmp is written to the current folder, so the test moves into an empty one of its own.
    std::filesystem::current_path(name);
    static uint8_t picture[THUMB_TILE_BYTES];
    for (int i = 0; i < THUMB_TILE_BYTES; i++)
        picture[i] = uint8_t(i * 7);
    // tile_pixels is shared; the old pointer goes back at the end so later tests do not see this
    // picture.
    uint8_t *before = tile_pixels[ENG_THUMB_TILE];
    tile_pixels[ENG_THUMB_TILE] = picture;

    // A dead player gets quote 118 and neither a menu nor a thumbnail file.
    sprites[0].strength = 0;
    press(KB_F1 + 1);
    EXPECT_EQ(frame(), 118);
    EXPECT_EQ(traced("menu_set"), -1);
    EXPECT_FALSE(std::filesystem::exists("vask3d.tmp"));

    sprites[0].strength = 30;
    // Starts at 1, so the 0 expected below must come from the handler.
    display_player = 1;
    press(KB_F1 + 1);
    frame();
    EXPECT_EQ(traced("menu_set"), 350);
    EXPECT_EQ(traced("scene_render_player"), VIEW_FULL);
    EXPECT_EQ(save_thumbnail_request, 0);
    EXPECT_TRUE(players[0].game_mode & MODE_MENU);
    EXPECT_EQ(input_sampling_on, 0);
    EXPECT_EQ(display_player, 0);
    std::ifstream in("vask3d.tmp", std::ios::binary);
    std::vector<uint8_t> written((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(written, std::vector<uint8_t>(picture, picture + THUMB_TILE_BYTES));

    // F6 before any save is F2; after one it edits the last slot's name
    players[0].game_mode = MODE_IN_GAME;
    press(KB_F1 + 5);
    frame();
    EXPECT_EQ(traced("menu_set"), 350);
    players[0].game_mode = MODE_IN_GAME;
    last_save_slot = 3;
    // Five letters in slot 3: the name editor must open on row 3 with text_entry_length 5.
    std::snprintf(save_slot_names[3], sizeof(save_slot_names[3]), "DOCKS");
    press(KB_F1 + 5);
    frame();
    EXPECT_EQ(menu_number, 363);
    EXPECT_EQ(menu_cursor_row, 3);
    EXPECT_EQ(text_entry_length, 5);
    EXPECT_TRUE(players[0].game_mode & MODE_MENU);

    // quick load: the last slot's prompt, or the notice before any save
    players[0].game_mode = MODE_IN_GAME;
    press(KB_F1 + 8);
    frame();
    EXPECT_EQ(traced("menu_set"), 15001);
    players[0].game_mode = MODE_IN_GAME;
    last_save_slot = -1;
    press(KB_F1 + 8);
    frame();
    EXPECT_EQ(traced("menu_set"), 25000);

    tile_pixels[ENG_THUMB_TILE] = before;
    std::filesystem::current_path(old);
    std::filesystem::remove_all(name);
}

// The rows share state and run in order: the second chase view and message presses undo the first.
// A row whose scan is -1 holds its key function instead.
TEST_F(KeysTest, ToggleKeysShowWhatTheyTurned)
{
    struct Case {
        const char *what;
        int32_t scan, function;         // one of the two
        int quote;
        std::function<bool()> done;
    } cases[] = {
        {"chase view", KB_F1 + 6, -1, 110,
         [] { return players[0].third_person == 1 && chase_distance == 0; }},
        {"chase view off", KB_F1 + 6, -1, 109, [] { return players[0].third_person == 0; }},
        {"messages off", KB_F1 + 7, -1, 24, [] { return config.messages == 0; }},
        {"messages on", KB_F1 + 7, -1, 23, [] { return config.messages == 1; }},
        {"crosshair", -1, KEY_TOGGLE_CROSSHAIR, 20, [] { return config.crosshairs == 1; }},
        {"run mode", -1, KEY_AUTORUN, 86, [] { return config.run_mode == 1; }},
        {"screen capture", KB_F12, -1, 103, [] { return true; }},
        {"song name", KB_F5, -1, 26,
         [] { return std::strstr(quote_table[26], ".  USE SHIFT-F5 TO CHANGE.") != nullptr; }},
    };
    // A non-zero start lets the first row show that switching the chase view on resets the
    // distance.
    chase_distance = 1000;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.scan >= 0)
            press(c.scan);
        else
            hold(c.function);
        EXPECT_EQ(frame(), c.quote);
        EXPECT_TRUE(c.done());
        GameButtons[0].store(0);
        GameButtons[1].store(0);
    }
    // a menu, the chat line or a cheat word being typed leaves only the
    // screen capture and the screen size
    for (int gate = 0; gate < 3; gate++) {
        SCOPED_TRACE(gate);
        // Gate 0 is a menu, 1 the chat line and 2 a cheat word under way. F7 and F12 are both
        // down; quote 103 with third_person still 0 shows that only the capture got through.
        players[0].game_mode = gate == 0 ? MODE_IN_GAME | MODE_MENU : gate == 1 ? MODE_IN_GAME | MODE_TYPING_CHAT : MODE_IN_GAME;
        players[0].cheat_entry = gate == 2 ? 1 : 0;
        config.screen_size = 8;
        press(KB_F1 + 6);
        press(KB_F12);
        kb_held_off[1].store(0);
        hold(KEY_SHRINK_SCREEN);
        EXPECT_EQ(frame(), 103);
        EXPECT_EQ(players[0].third_person, 0);
        EXPECT_EQ(config.screen_size, 12);
        // The ignored F7 is still marked down and would act in the next frame that accepts it.
        kb_clear_key(KB_F1 + 6);
    }
}

// Shift-F5 changes the song only while quote 26 is showing; otherwise it sends a taunt. Either way
// the frame's key handling stops there, so F11 stays pressed and gamma stays 0.
TEST_F(KeysTest, ShiftF5ChangesTheSongOnlyUnderItsNoticeAndEndsTheFrame)
{
    std::snprintf(level_music_names[3], sizeof(level_music_names[3]), "DOCKS.MID");
    music_song_index = 2;
    KeyboardState[KB_LEFT_SHIFT].store(1);
    // without the notice showing: taunt 5, and nothing after it this frame
    std::memset(message_ticks, 0, sizeof(message_ticks));
    press(KB_F5);
    press(KB_F11);
    frame();
    EXPECT_EQ(music_song_index, 2);
    EXPECT_GT(message_ticks[0], 0);
    EXPECT_EQ(KeyboardState[KB_F11].load(), 1);
    EXPECT_EQ(KeyboardState[KB_F5].load(), 0);

    players[0].quote = 26;
    players[0].quote_ticks = 50;
    press(KB_F5);
    // frame() would wipe quote 26, so the trace is cleared here and the handler called directly.
    trace_log.clear();
    game_handle_key_commands();
    EXPECT_EQ(music_song_index, 3);
    EXPECT_STREQ(quote_table[26], "PLAYING DOCKS.MID");
    EXPECT_EQ(traced("music_start_song"), 3);
    EXPECT_EQ(config.screen_gamma, 0);

    // the highest function key pressed counts, every one is cleared
    music_song_index = 43;
    // The notice must be showing again for the song to change. Song 43 is the last, so the next is
    // 0. F5 outranks F2, yet F2 is cleared too.
    players[0].quote_ticks = 50;
    press(KB_F1 + 1);
    press(KB_F5);
    game_handle_key_commands();
    EXPECT_EQ(music_song_index, 0);
    EXPECT_EQ(KeyboardState[KB_F1 + 1].load(), 0);
}

// An open page sets the clock back to sample_clock, 300 to 280, and stops input sampling, so no
// game time passes while reading. Page 1 leads to 2, and leaving page 2 closes help and turns
// sampling on again.
TEST_F(KeysTest, HelpPagesStepAndHoldTheClockInSinglePlayer)
{
    game_clock.store(300);
    sample_clock = 280;
    press(KB_F1);
    frame();
    EXPECT_EQ(help_page, 1);
    EXPECT_EQ(input_sampling_on, 0);
    EXPECT_EQ(game_clock.load(), 280);
    press(KB_SPACE);                    // any of the paging keys while a page shows
    frame();
    EXPECT_EQ(help_page, 2);
    press(KB_RETURN);
    frame();
    EXPECT_EQ(help_page, 0);
    EXPECT_EQ(input_sampling_on, 1);
    press(KB_SPACE);                    // without a page it is not a help key
    frame();
    EXPECT_EQ(help_page, 0);
}

TEST_F(KeysTest, AOnePressKeyFunctionActsOnceWhileItsKeyIsHeld)
{
    hold(KEY_TOGGLE_CROSSHAIR);
    frame();
    // the poll sees the key still down: the function stays off
    static uint8_t keys[SDLK_LAST];
    const uint8_t *(*real)() = kb_key_source;
    kb_key_source = [] { return static_cast<const uint8_t *>(keys); };
    std::memset(keys, 0, sizeof(keys));
    keys[SDLK_CAPSLOCK] = 1;            // AutoRun, held as a lock key is
    kb_poll_key_state(10, nullptr);
    // Two frames on one press: a second toggle would put run_mode back to 0.
    frame();
    frame();
    EXPECT_EQ(config.run_mode, 1);
    kb_poll_key_state(10, nullptr);
    frame();
    EXPECT_EQ(config.run_mode, 1);
    keys[SDLK_CAPSLOCK] = 0;            // up: free again
    kb_poll_key_state(10, nullptr);
    keys[SDLK_CAPSLOCK] = 1;
    kb_poll_key_state(10, nullptr);
    frame();
    EXPECT_EQ(config.run_mode, 0);
    EXPECT_EQ(config.crosshairs, 1);
    // Later tests would otherwise poll this array in place of the real keyboard.
    kb_key_source = real;
}

} // namespace
