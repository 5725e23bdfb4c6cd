// The running game draws the player's weapon over the bundled first level once
// the opening gesture is over. With QUORIN_VIEW_DUMP set that frame is written
// there as a PPM picture.
#include "screen/screen.h"

#include "buildsource/sdl_driver.h"
#include "engine/eng_render.h"
#include "level/level.h"
#include "shell/shell.h"
#include "tests/bundled_game.h"
#include "screen/tests/shown_frame.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>
#include <unistd.h>

namespace {

// Starts the bundled first level, runs real frames until the weapon has settled and checks that
// the last of them drew a pistol picture. The engine's draw_screen_tile entry is swapped for a
// wrapper that notes each tile number here and still draws, so the check and the optional dump see
// the same frame.
std::vector<int32_t> tiles_drawn;      // this frame's screen pictures

TEST(WeaponOverlayGameTest, PistolIsDrawnOnceTheOpeningGestureEnds)
{
    std::string dump_path;
    if (!shown_enter_content(dump_path))
        GTEST_SKIP() << "no built content";
    ASSERT_TRUE(test_start_first_level(true));

    eng_frame_hook = capture_then_sample;
    scene_engine.draw_screen_tile = [](int32_t x, int32_t y, int32_t zoom, int32_t angle,
                                       int32_t tile, int32_t shade, int32_t pal, int32_t flags,
                                       int32_t cx1, int32_t cy1, int32_t cx2, int32_t cy2) {
        tiles_drawn.push_back(tile);
        eng_draw_screen_tile(x, y, zoom, angle, tile, shade, pal, flags, cx1, cy1, cx2, cy2);
    };
    const PlayerState &p = players[my_player];
    game_clock.store(0);
    // At least 8 frames run, even if the state already looks settled, and at most 100; the
    // expectations after the loop tell a timeout from a settled weapon.
    for (int f = 0; f < 100 && (p.idle_phase != 0 || p.weapon_switch != 0 || std::abs(p.head_turn) > 16 || f < 8); f++) {
        // Emptied per frame, so only the last frame's pictures remain to be checked.
        tiles_drawn.clear();
        game_clock.fetch_add(4);
        ASSERT_EQ(game_frame(), FRAME_NEXT);
    }
    // Put back before the checks, since a failing ASSERT_EQ returns from the test at once.
    scene_engine = scene_engine_real;
    eng_frame_hook = net_frame_hook;
    EXPECT_EQ(p.idle_phase, 0);
    EXPECT_EQ(p.weapon_switch, 0);
    EXPECT_LE(std::abs(p.head_turn), 16);
    ASSERT_EQ(p.weapon, 1);
    auto pistol = [](int32_t t) { return t >= 2524 && t <= 2532; };
    EXPECT_NE(std::find_if(tiles_drawn.begin(), tiles_drawn.end(), pistol), tiles_drawn.end())
        << "weapon_anim " << p.weapon_anim << ", " << tiles_drawn.size() << " pictures";
    if (!dump_path.empty())
        write_ppm(dump_path.c_str());
}

}  // namespace
