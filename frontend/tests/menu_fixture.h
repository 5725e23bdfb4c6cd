#pragma once
// The menus over the recording renderer, with a scripted key table: each
// frame presses some keys (held until released), runs one menu frame and
// keeps what was drawn, the sounds and the game's steps.
#include "screen/tests/view_fixture.h"

#include "frontend/frontend.h"
#include "sound/sound.h"

#include <string>
#include <utility>
#include <vector>

inline std::vector<std::pair<std::string, int>> menu_steps;

struct MenuTest : ViewTest {
    void SetUp() override
    {
        ViewTest::SetUp();
        eng_screen_width = 320;
        eng_screen_height = 200;
        for (int t = 2929; t <= 3022; t++)
            tile_size_x[t] = 8;         // the menu font
        for (int c = 33; c <= 126; c++)
            tile_size_x[c + 2789] = 7;  // the big font
        tile_size_x[TILE_MENU_CURSOR_PLACE] = 16;
        release_all();
        kb_clear_typed_chars();
        menu_steps.clear();
        shell_trace_hook = [](const char *step, int arg) {
            menu_steps.push_back({step, arg});
            return false;               // nothing leaves, starts or plays for real
        };
        players[0].game_mode = MODE_MENU;
        menu_number = 0;
        menu_cursor_row = 0;
        menu_row_main = menu_row_ingame = menu_row_saveload = 0;
        menu_slider_mode = 0;
        quit_requested = 0;
        quit_deadline = 0;
        demo_state = pending_demo_state = 0;
        packet_interval = 1;
        player_chain_head = 0;
        player_chain_next[0] = -1;
        user_map_name[0] = '\0';
        user_map_count = 0;
        input_sampling_on = 0;
        sample_clock = 0;
    }
    void TearDown() override
    {
        shell_trace_hook = nullptr;
        release_all();
        kb_clear_typed_chars();
        ViewTest::TearDown();
    }

    static void release_all()
    {
        for (auto &k : KeyboardState)
            k.store(0);
        key_latch.store(0);
    }
    static void press(int32_t key) { KeyboardState[key].store(1); }
    static void release(int32_t key)
    {
        KeyboardState[key].store(0);
        if (key_latch.load() == key)
            key_latch.store(0);         // as the poll does once the key is up
    }
    // one frame with these keys tapped: down for the frame, up after it
    static void frame(std::initializer_list<int32_t> keys = {})
    {
        for (int32_t k : keys)
            press(k);
        scene_calls.clear();
        menu_run();
        for (int32_t k : keys)
            release(k);
    }
    static void type(const char *text)
    {
        for (const char *c = text; *c; c++)
            kb_queue_typed_char(uint8_t(*c));
    }

    static std::vector<int> sounds()
    {
        std::vector<int> out;
        for (auto &s : menu_steps)
            if (s.first == "sound_play")
                out.push_back(s.second);
        return out;
    }
    static int step_arg(const std::string &step)
    {
        for (auto &s : menu_steps)
            if (s.first == step)
                return s.second;
        return -1;
    }
    // the draws of one picture: (x, y) in whole units
    static std::vector<std::pair<int32_t, int32_t>> draws_of(int32_t tile)
    {
        std::vector<std::pair<int32_t, int32_t>> out;
        for (const SceneCall &c : scene_calls_of("draw_screen_tile"))
            if (c.args[4] == tile)
                out.push_back({c.args[0] >> 16, c.args[1] >> 16});
        return out;
    }
    // the palette of the first draw of a menu-font letter at (x, y) baseline
    static int palette_at(int32_t x, int32_t y)
    {
        for (const SceneCall &c : scene_calls_of("draw_screen_tile"))
            if ((c.args[0] >> 16) == x && (c.args[1] >> 16) == y - 12)
                return c.args[6];
        return -1;
    }
};
