// Standing pictures in the masked pass: hidden by the wall that ends a
// column exactly where the world pass drew it nearer, and painting exactly
// the texels that are not see-through.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/eng_render.h"
#include "engine/engine.h"
#include "engine/tests/render_fixture.h"

namespace {

constexpr uint8_t FLOOR = 5, SKY = 6, FAR_WALL = 21, PILLAR = 40, FIGURE = 60;
constexpr int32_t EYE_X = 512, EYE_Y = 2048, EYE_Z = -8192;

struct RenderSpriteTest : ::testing::Test {
    void TearDown() override
    {
        clear_tiles();
        sky_bits = 0;
    }
};

// a 4096-unit square room open to the sky above and below (nothing drawn
// there hides a picture) with a square pillar 256 wide whose near face lies
// 1536 units ahead of the eye
void pillar_room()
{
    RenderWorld w;
    w.add({rbox(0, 0, 4096, 4096), hole(2048, 1920, 2304, 2176)}, 0, -16384);
    w.build();
    set_tile(30, 8, 8, FAR_WALL);
    set_tile(40, 8, 8, PILLAR);
    for (int16_t i = 0; i < num_walls; i++)
        walls[i].tile = i < 4 ? 30 : 40;
    set_tile(2, 8, 8, FLOOR);
    set_tile(3, 8, 8, SKY);
    sectors[0].ceiling_flags |= SURF_SKY;
    sectors[0].floor_flags |= SURF_SKY;
    sky_bits = 0;
}

// the masked pass's list holds these standing pictures, all at (x, 2048)
void figures_at(std::vector<int32_t> xs, int16_t size_x, int16_t size_y)
{
    visible_sprite_count = 0;
    for (int32_t x : xs) {
        SpriteRecord &s = visible_sprites[visible_sprite_count++];
        s = SpriteRecord{};
        s.x = x;
        s.y = EYE_Y;
        s.tile = 60;
        s.size_x = size_x;
        s.size_y = size_y;
    }
}

std::vector<uint8_t> world_only(RenderScreen &screen)
{
    screen.clear(0);
    eng_render_world(EYE_X, EYE_Y, EYE_Z, 0, 100, 0);
    visible_sprite_count = 0;
    eng_render_masked();
    return screen.pixels;
}

TEST_F(RenderSpriteTest, PictureBehindAPillarShowsOnlyWhereNothingNearerWasDrawn)
{
    pillar_room();
    set_tile(60, 16, 64, FIGURE);
    RenderScreen screen(80, 50);
    std::vector<uint8_t> world = world_only(screen);
    // the pillar's columns, and its top row in them
    int32_t left = -1, right = -1;
    for (int32_t x = 0; x < 80; x++)
        if (world[25 * 80 + x] == PILLAR) {
            left = left < 0 ? x : left;
            right = x;
        }
    ASSERT_GT(left, 30);
    ASSERT_LT(right, 50);
    // wider than the pillar, reaching past its top and bottom into the sky
    eng_render_world(EYE_X, EYE_Y, EYE_Z, 0, 100, 0);
    figures_at({3000}, 200, 200);
    visible_sprites[0].z = 12000;
    eng_render_masked();
    int32_t figure_pixels = 0;
    for (int32_t y = 0; y < 50; y++)
        for (int32_t x = 0; x < 80; x++) {
            uint8_t was = world[y * 80 + x], now = screen.at(x, y);
            figure_pixels += now == FIGURE;
            if (was == PILLAR)
                EXPECT_EQ(now, PILLAR) << x << "," << y;
            else
                EXPECT_TRUE(now == was || now == FIGURE) << x << "," << y;
        }
    EXPECT_GT(figure_pixels, 150);
    // just past each edge of the pillar the figure shows on the horizon; in
    // the pillar's edge columns only above and below it, against the sky
    EXPECT_EQ(screen.at(left - 1, 25), FIGURE);
    EXPECT_EQ(screen.at(right + 1, 25), FIGURE);
    for (int32_t x : {left, right}) {
        int32_t top = 0, bottom = 49;
        while (world[top * 80 + x] != PILLAR)
            top++;
        while (world[bottom * 80 + x] != PILLAR)
            bottom--;
        EXPECT_EQ(screen.at(x, top - 1), FIGURE) << x;
        EXPECT_EQ(screen.at(x, top), PILLAR) << x;
        EXPECT_EQ(screen.at(x, bottom), PILLAR) << x;
        EXPECT_EQ(screen.at(x, bottom + 1), FIGURE) << x;
    }
}

TEST_F(RenderSpriteTest, PictureAtThePillarsDepthIsHiddenAndOneUnitNearerShows)
{
    pillar_room();
    set_tile(60, 16, 64, FIGURE);
    RenderScreen screen(80, 50);
    struct Case {
        int32_t x;
        bool shows;
    };
    // the pillar's face is at x = 2048: equal depth hides, as does farther
    for (const Case c : {Case{2047, true}, Case{2048, false}, Case{2049, false}, Case{2200, false}}) {
        eng_render_world(EYE_X, EYE_Y, EYE_Z, 0, 100, 0);
        figures_at({c.x}, 200, 40);
        eng_render_masked();
        EXPECT_EQ(screen.at(40, 25), c.shows ? FIGURE : PILLAR) << c.x;
        EXPECT_EQ(screen.at(40, 30), c.shows ? FIGURE : PILLAR) << c.x;
    }
    // two pictures at one depth: the later one in the list is drawn last
    set_tile_pattern(61, 16, 64, [](int32_t, int32_t) -> uint8_t { return 61; });
    eng_render_world(EYE_X, EYE_Y, EYE_Z, 0, 100, 0);
    figures_at({1800, 1800}, 200, 40);
    visible_sprites[1].tile = 61;
    eng_render_masked();
    EXPECT_EQ(screen.at(40, 25), 61);
}

// texel (u, v) of the picture in its own colour; some of them see-through
constexpr int32_t TW = 6, TH = 24;
bool see_through(int32_t u, int32_t v)
{
    switch (u) {
    case 0:
        return true;                      // a column with nothing to paint
    case 1:
        return v < 5 || v >= 20;          // clear above and below
    case 2:
        return v != 11;                   // one texel
    case 3:
        return v == 0 || v == TH - 1;     // clear only at the ends
    case 4:
        return v >= 8 && v < 16;          // a hole inside
    default:
        return false;
    }
}
uint8_t texel_colour(int32_t u, int32_t v) { return uint8_t(64 + u * TH + v); }

TEST_F(RenderSpriteTest, PicturesPaintExactlyTheirTexelsThatAreNotSeeThrough)
{
    pillar_room();
    RenderScreen screen(120, 75);
    set_tile_pattern(60, TW, TH, [](int32_t u, int32_t v) { return texel_colour(u, v); });
    std::vector<uint8_t> opaque(tile_pixels[60], tile_pixels[60] + TW * TH), holed = opaque;
    for (int32_t u = 0; u < TW; u++)
        for (int32_t v = 0; v < TH; v++)
            if (see_through(u, v))
                holed[u * TH + v] = 255;
    struct Case {
        const char *what;
        int32_t x, z;
        int16_t size_x, size_y, cstat, angle;
    };
    const Case cases[] = {
        {"near, larger than its texels", 1200, 0, 300, 90, 0, 0},
        {"far, smaller than its texels", 2000, 0, 80, 72, 0, 0},
        {"flipped both ways", 1400, -1000, 250, 70, CSTAT_XFLIP | CSTAT_YFLIP, 0},
        {"centred, cut by the window's top", 900, -20000, 200, 150, CSTAT_CENTRED, 0},
        {"standing on a wall line, facing the eye", 1300, 0, 300, 90, CSTAT_WALL_ALIGNED, 1024},
        {"on a wall line, turned and flipped", 1300, -500, 300, 90,
         CSTAT_WALL_ALIGNED | CSTAT_YFLIP, 1024 + 200},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto draw = [&](const std::vector<uint8_t> &pixels) {
            std::copy(pixels.begin(), pixels.end(), tile_pixels[60]);
            screen.clear(0);
            eng_render_world(EYE_X, EYE_Y, EYE_Z, 0, 100, 0);
            figures_at({c.x}, c.size_x, c.size_y);
            visible_sprites[0].z = c.z;
            visible_sprites[0].cstat = c.cstat;
            visible_sprites[0].angle = c.angle;
            eng_render_masked();
            return screen.pixels;
        };
        std::vector<uint8_t> world = world_only(screen);
        std::vector<uint8_t> full = draw(opaque), cut = draw(holed);
        int32_t painted = 0, cleared = 0;
        for (size_t i = 0; i < full.size(); i++) {
            uint8_t p = full[i], want = p;
            if (p >= 64 && p < 64 + TW * TH) {
                bool clear = see_through((p - 64) / TH, (p - 64) % TH);
                want = clear ? world[i] : p;
                (clear ? cleared : painted)++;
            }
            ASSERT_EQ(cut[i], want) << "pixel " << i % 120 << "," << i / 120;
        }
        EXPECT_GT(painted, 10);
        EXPECT_GT(cleared, 10);
    }
}

TEST_F(RenderSpriteTest, UnevenStartClipsCutAPictureWithoutMovingIt)
{
    pillar_room();
    RenderScreen screen(120, 75);
    set_tile_pattern(60, TW, TH, [](int32_t u, int32_t v) { return texel_colour(u, v); });
    // 48 rows for 24 texels from row 21.5: every texel row falls on whole
    // rows; the clips start it on rows above and below the last column's
    auto clip = [](int32_t x) { return 22 + (x * 7) % 30; };
    auto draw = [&] {
        screen.clear(0);
        eng_render_world(EYE_X, EYE_Y, EYE_Z, 0, 100, 0);
        figures_at({EYE_X + 768}, 400, 128);
        eng_render_masked();
        return screen.pixels;
    };
    std::vector<uint8_t> whole = draw();
    for (int32_t x = 0; x < 120; x++)
        eng_clip_top[x] = int16_t(clip(x));
    std::vector<uint8_t> cut = draw();
    for (int32_t x = 0; x < 120; x++)
        eng_clip_top[x] = 0;
    int32_t shown = 0;
    for (int32_t y = 0; y < 75; y++)
        for (int32_t x = 0; x < 120; x++) {
            uint8_t want = y < clip(x) ? 0 : whole[y * 120 + x];
            shown += want >= 64;
            ASSERT_EQ(cut[y * 120 + x], want) << x << "," << y;
        }
    EXPECT_GT(shown, 200);
}

}  // namespace
