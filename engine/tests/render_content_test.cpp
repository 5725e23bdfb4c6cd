// The bundled levels through the renderer, as the game and engview draw them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/eng_render.h"
#include "engine/engine.h"
#include "engine/tests/render_fixture.h"

namespace {

int32_t hook_calls;
void count_hook() { hook_calls++; }

constexpr int32_t MIRROR = 560;

// the view as the game draws it: the nearest mirror first when one showed
void draw_view(int32_t x, int32_t y, int32_t z, int32_t angle, int32_t sector)
{
    drawn_tiles[MIRROR >> 3] = 0;
    eng_render_world(x, y, z, angle, 100, sector);
    int32_t best = -1, best_d = 0;
    for (int32_t w = 0; w < num_walls; w++)
        if (walls[w].over_tile == MIRROR && (walls[w].flags & WALL_ONE_WAY) && walls[w].other_sector >= 0) {
            int32_t d = std::abs(walls[w].x - x) + std::abs(walls[w].y - y);
            if (best < 0 || d < best_d) {
                best = w;
                best_d = d;
            }
        }
    if (best >= 0 && (drawn_tiles[MIRROR >> 3] & (1 << (MIRROR & 7)))) {
        int32_t mx, my;
        int16_t ma;
        eng_mirror_begin(x, y, z, angle, 100, best, walls[best].other_sector, &mx, &my, &ma);
        eng_render_world(mx, my, z, ma, 100, walls[best].other_sector + ENG_MIRROR_SECTOR_FLAG);
        eng_render_masked();
        eng_mirror_finish();
        eng_render_world(x, y, z, angle, 100, sector);
    }
    eng_render_masked();
}

TEST(RenderContentTest, BundledLevelsDrawFromTheirStarts)
{
    const char *dir = std::getenv("QUORIN_CONTENT_DIR");
    if (!dir || !std::filesystem::exists(std::string(dir) + "/vask3d.grp"))
        GTEST_SKIP() << "no built content";
    std::string old = std::filesystem::current_path().string();
    ASSERT_EQ(chdir(dir), 0);
    eng_cache_init(64 << 20);
    eng_group_open("vask3d.grp");
    eng_init();
    ASSERT_EQ(eng_load_art("tiles000.art"), 0);
    RenderScreen screen(320, 200);
    eng_shade_levels = 1;
    eng_load_palette("palette.dat");
    eng_visibility = 512;
    eng_frame_hook = count_hook;
    for (const char *map : {"E1L1.MAP", "E1L2.MAP"}) {
        int32_t x, y, z;
        int16_t angle, sector;
        ASSERT_EQ(eng_load_map(map, &x, &y, &z, &angle, &sector), 0) << map;
        for (int32_t turn = 0; turn < 2048; turn += 512) {
            screen.clear(255);
            hook_calls = 0;
            draw_view(x, y, z, angle + turn, sector);
            EXPECT_GT(hook_calls, 1);
            // every pixel of the window is painted by something
            int32_t unpainted = 0;
            for (uint8_t p : screen.pixels)
                unpainted += p == 255;
            EXPECT_LT(unpainted, 320 * 200 / 100) << map << " turn " << turn;
        }
    }
    eng_frame_hook = nullptr;
    eng_group_close_all();
    ASSERT_EQ(chdir(old.c_str()), 0);
}

}  // namespace
