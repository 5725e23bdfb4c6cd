// The running game draws the player's weapon over the bundled first level once
// the opening gesture is over. With QUORIN_VIEW_DUMP set that frame is written
// there as a PPM picture.
#include "screen/screen.h"

#include "buildsource/sdl_driver.h"
#include "engine/eng_render.h"
#include "level/level.h"
#include "shell/shell.h"
#include "tests/bundled_game.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>
#include <unistd.h>

namespace {

std::vector<uint8_t> shown;
std::vector<int32_t> tiles_drawn;      // this frame's screen pictures

void capture_then_sample()
{
    shown.resize(size_t(eng_screen_width) * eng_screen_height);
    for (int32_t y = 0; y < eng_screen_height; y++)
        std::copy_n(eng_frame_ptr + eng_row_offsets[y], eng_screen_width,
                    shown.data() + size_t(y) * eng_screen_width);
    net_frame_hook();
}

void write_ppm(const char *path)
{
    FILE *f = std::fopen(path, "wb");
    ASSERT_NE(f, nullptr) << path;
    std::fprintf(f, "P6\n%d %d\n255\n", eng_screen_width, eng_screen_height);
    for (uint8_t v : shown) {
        const uint8_t *c = &eng_palette_sent[v * 4];
        uint8_t rgb[3] = {uint8_t(c[2] * 255 / 63), uint8_t(c[1] * 255 / 63),
                          uint8_t(c[0] * 255 / 63)};
        std::fwrite(rgb, 1, 3, f);
    }
    std::fclose(f);
}

TEST(WeaponOverlayGameTest, PistolIsDrawnOnceTheOpeningGestureEnds)
{
    const char *env = std::getenv("QUORIN_CONTENT_DIR");
    std::filesystem::path content = env ? env : "";
    if (!std::filesystem::exists(content / "vask3d.grp"))
        GTEST_SKIP() << "no built content";
    const char *dump = std::getenv("QUORIN_VIEW_DUMP");
    std::string dump_path = dump ? std::filesystem::absolute(dump).string() : "";
    ASSERT_EQ(chdir(content.c_str()), 0);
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
    for (int f = 0; f < 100 && (p.idle_phase != 0 || p.weapon_switch != 0 || std::abs(p.head_turn) > 16 || f < 8); f++) {
        tiles_drawn.clear();
        game_clock.fetch_add(4);
        ASSERT_EQ(game_frame(), FRAME_NEXT);
    }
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
