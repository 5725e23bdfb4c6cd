// The running game on the bundled first level shows the status bar, keeps it
// through frames that change nothing, repaints only a changed number, and
// draws the compact bar over the view at the smaller screen size; messages and
// quotes show centred.
// With QUORIN_VIEW_DUMP set the frame with the full bar is written there.
#include "screen/screen.h"

#include "buildsource/sdl_driver.h"
#include "launcher/launcher.h"
#include "level/level.h"
#include "player/player.h"
#include "script/script.h"
#include "shell/shell.h"
#include "tests/bundled_game.h"
#include "screen/tests/shown_frame.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <unistd.h>
#include <vector>

namespace {


uint8_t pixel(int32_t x, int32_t y) { return shown[size_t(y) * eng_screen_width + x]; }

void run_frames(int n)
{
    for (int f = 0; f < n; f++) {
        game_clock.fetch_add(4);
        ASSERT_EQ(game_frame(), FRAME_NEXT);
    }
}

// pixels that differ between two frames inside rows y1..y2, as a bounding box
std::vector<int32_t> changed_box(const std::vector<uint8_t> &a, const std::vector<uint8_t> &b,
                                 int32_t y1, int32_t y2)
{
    int32_t x1 = INT32_MAX, x2 = -1, ry1 = INT32_MAX, ry2 = -1;
    for (int32_t y = y1; y <= y2; y++)
        for (int32_t x = 0; x < eng_screen_width; x++)
            if (a[size_t(y) * eng_screen_width + x] != b[size_t(y) * eng_screen_width + x]) {
                x1 = std::min(x1, x);
                x2 = std::max(x2, x);
                ry1 = std::min(ry1, y);
                ry2 = std::max(ry2, y);
            }
    return x2 < 0 ? std::vector<int32_t>{} : std::vector<int32_t>{x1, ry1, x2, ry2};
}

TEST(StatusBarGameTest, TheFirstLevelShowsTheBar)
{
    std::string dump_path;
    if (!shown_enter_content(dump_path))
        GTEST_SKIP() << "no built content";
    ASSERT_TRUE(test_start_first_level(true));
    eng_frame_hook = capture_then_sample;
    game_clock.store(0);
    // the level opens with a look round and the idle gesture: let them settle
    run_frames(30);
    ASSERT_EQ(config.screen_size, 8);
    ASSERT_EQ(eng_window_y2, 165);
    if (!dump_path.empty())
        write_ppm(dump_path.c_str());

    // the bar's rows hold the background and its numbers
    std::set<uint8_t> colours;
    for (int32_t y = 166; y < 200; y++)
        for (int32_t x = 0; x < 320; x++)
            colours.insert(pixel(x, y));
    EXPECT_GE(colours.size(), 4u);

    // frames that change nothing leave the bar as it stands
    std::vector<uint8_t> steady = shown;
    run_frames(3);
    EXPECT_TRUE(changed_box(steady, shown, 166, 199).empty());

    // more ammunition for the weapon in hand: its line and the current
    // ammunition number change, nothing else of the bar
    PlayerState &p = players[my_player];
    ASSERT_EQ(p.weapon, 1);
    int16_t ammo_before = p.ammo[1];
    p.ammo[1] = int16_t(p.ammo[1] == 7 ? 93 : 7);
    run_frames(1);
    std::vector<int32_t> box = changed_box(steady, shown, 166, 199);
    ASSERT_EQ(box.size(), 4u);
    EXPECT_GE(box[0], 96);
    EXPECT_LE(box[2], 219);
    for (int32_t y = 166; y < 200; y++)
        for (int32_t x = 110; x < 196; x++)
            ASSERT_EQ(pixel(x, y), steady[size_t(y) * 320 + x]) << x << ", " << y;
    // the repaired line leaves nothing of the old figure behind: it looks
    // as a full redraw of the bar would
    std::vector<uint8_t> repaired = shown;
    status_bar_redraw = 1;
    run_frames(1);
    EXPECT_TRUE(changed_box(repaired, shown, 166, 199).empty());
    p.ammo[1] = ammo_before;
    run_frames(1);
    EXPECT_TRUE(changed_box(steady, shown, 166, 199).empty());

    // a message above the bar and a quote at the top, both centred
    std::vector<uint8_t> before = shown;
    hud_push_message("HELLO THERE");
    int16_t quote = 0;
    while (quote < SCRIPT_QUOTES - 1 && std::strlen(quote_table[quote]) < 4)
        quote++;
    ASSERT_GE(std::strlen(quote_table[quote]), 4u) << "the script defines quotes";
    ASSERT_EQ(config.messages, 1);
    player_show_quote(quote, &p);
    run_frames(1);
    std::vector<int32_t> message = changed_box(before, shown, 140, 165);
    ASSERT_EQ(message.size(), 4u);
    EXPECT_LE(std::abs(message[0] + message[2] - 320), 4);
    std::vector<int32_t> top = changed_box(before, shown, 0, 20);
    ASSERT_EQ(top.size(), 4u);
    EXPECT_LE(std::abs(top[0] + top[2] - 320), 8);

    // the compact bar is drawn over the full-height view
    config.screen_size = 4;
    game_set_screen_window();
    run_frames(2);
    EXPECT_EQ(eng_window_y2, 199);
    std::vector<uint8_t> compact = shown;
    run_frames(1);
    EXPECT_EQ(compact, shown);
    bool bar_gone = false;   // the full bar's background is no longer kept
    for (int32_t x = 230; x < 320 && !bar_gone; x++)
        bar_gone = pixel(x, 170) != steady[size_t(170) * 320 + x];
    EXPECT_TRUE(bar_gone);
    eng_frame_hook = net_frame_hook;
}

}  // namespace
