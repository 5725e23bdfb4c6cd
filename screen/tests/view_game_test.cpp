// The running game draws the bundled first level from the player's eyes, and
// the cursor keys walk the player through it.
// With QUORIN_VIEW_DUMP set the last frame is written there as a PPM picture.
#include "screen/screen.h"

#include "buildsource/sdl_driver.h"
#include "level/level.h"
#include "shell/shell.h"
#include "tests/bundled_game.h"
#include "screen/tests/shown_frame.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <vector>
#include <algorithm>
#include <unistd.h>

namespace {

// the frame as it is shown: the input hook runs at the start of each page
// flip, before the flip lays the permanent pictures over the next frame

uint8_t pixel(int32_t x, int32_t y) { return shown[size_t(y) * eng_screen_width + x]; }

// distinct colours in rows y1..y2 of the 3-D window
size_t colours_in(int32_t y1, int32_t y2)
{
    std::set<uint8_t> seen;
    for (int32_t y = y1; y <= y2; y++)
        for (int32_t x = eng_window_x1; x <= eng_window_x2; x++)
            seen.insert(pixel(x, y));
    return seen.size();
}

TEST(ViewGameTest, FirstLevelIsDrawnFromThePlayersEyes)
{
    std::string dump_path;
    if (!shown_enter_content(dump_path))
        GTEST_SKIP() << "no built content";
    ASSERT_TRUE(test_start_first_level(true));

    eng_frame_hook = capture_then_sample;
    game_clock.store(0);
    int32_t drawn_before = eng_frames_shown;
    for (int f = 0; f < 8; f++) {
        game_clock.fetch_add(4);
        ASSERT_EQ(game_frame(), FRAME_NEXT);
    }
    EXPECT_GT(eng_frames_shown, drawn_before);
    ASSERT_NE(eng_frame_ptr, nullptr);
    // the default screen size leaves the status bar's rows below the window
    EXPECT_EQ(eng_window_y2, 165);
    const PlayerState &p = players[my_player];
    ASSERT_GE(p.sector, 0);
    EXPECT_EQ(eng_visibility, p.visibility);

    // walls, floor and ceiling: the upper and lower halves of the view differ
    int32_t mid = (eng_window_y1 + eng_window_y2) / 2;
    EXPECT_GE(colours_in(eng_window_y1, eng_window_y2), 4u);
    EXPECT_GE(colours_in(eng_window_y1, eng_window_y1 + 10), 1u);
    bool halves_differ = false;
    for (int32_t x = eng_window_x1; x <= eng_window_x2 && !halves_differ; x++)
        halves_differ = pixel(x, eng_window_y1 + 2) != pixel(x, eng_window_y2 - 2);
    EXPECT_TRUE(halves_differ) << "row " << mid;
    if (!dump_path.empty())
        write_ppm(dump_path.c_str());

    // the cursor-up key walks the player forward, and the view follows
    static uint8_t keys[SDLK_LAST];
    keys[SDLK_UP] = 1;
    const uint8_t *(*real_keys)() = kb_key_source;
    kb_key_source = [] { return static_cast<const uint8_t *>(keys); };
    int32_t x0 = p.x, y0 = p.y;
    int16_t angle = p.angle;
    std::vector<uint8_t> before = shown;
    for (int f = 0; f < 25; f++) {
        kb_poll_key_state(0, nullptr);
        game_clock.fetch_add(4);
        ASSERT_EQ(game_frame(), FRAME_NEXT);
    }
    keys[SDLK_UP] = 0;
    kb_poll_key_state(0, nullptr);
    int64_t along = int64_t(p.x - x0) * eng_cos(angle) + int64_t(p.y - y0) * eng_sin(angle);
    EXPECT_GT(along, 0) << "moved " << p.x - x0 << ", " << p.y - y0;
    EXPECT_NE(shown, before);
    kb_key_source = real_keys;
    eng_frame_hook = net_frame_hook;
}

}  // namespace
