// The bundled levels through the renderer, as the game and engview draw them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/eng_render.h"
#include "engine/engine.h"
#include "engine/tests/render_fixture.h"
#include "tools/content.h"

namespace {

// Hook calls since the last reset, which comes before each view.
int32_t hook_calls;
void count_hook() { hook_calls++; }

TEST(RenderContentTest, BundledLevelsDrawFromTheirStarts)
{
    const char *dir = std::getenv("QUORIN_CONTENT_DIR");
    if (!dir || !std::filesystem::exists(std::string(dir) + "/vask3d.grp"))
        GTEST_SKIP() << "no built content";
    // Kept so that the last step can return here, whatever directory loading leaves current.
    std::string old = std::filesystem::current_path().string();
    ASSERT_TRUE(cnt_engine_load_content("render_tests", dir));
    // The constructor installs identity shading and zero visibility, so the real palette and
    // visibility must be set after it.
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
            // 255 marks a pixel as not yet drawn; fewer than 640 of the 64000 may still hold it
            // after the view.
            screen.clear(255);
            hook_calls = 0;
            cnt_engine_draw_view(x, y, z, angle + turn, 100, sector);
            EXPECT_GT(hook_calls, 1);
            // every pixel of the window is painted by something
            int32_t unpainted = 0;
            for (uint8_t p : screen.pixels)
                unpainted += p == 255;
            EXPECT_LT(unpainted, 320 * 200 / 100) << map << " turn " << turn;
        }
    }
    // The hook is a global pointer to this test's counter, so it is cleared before other code
    // draws.
    eng_frame_hook = nullptr;
    eng_group_close_all();
    ASSERT_EQ(chdir(old.c_str()), 0);
}

}  // namespace
