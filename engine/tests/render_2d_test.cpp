// Screen pictures, the permanent layer, text and lines.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/eng_render.h"
#include "engine/engine.h"
#include "engine/tests/render_fixture.h"

namespace {

struct Render2dTest : ::testing::Test {
    void TearDown() override { clear_tiles(); }
};

// texel (u, v) of the pattern picture: distinct for every texel of an 8 x 4 picture
uint8_t pattern(int32_t u, int32_t v) { return uint8_t(1 + u + 8 * v); }

// the bounds of the non-zero pixels
struct Box {
    int32_t x1 = 1 << 30, y1 = 1 << 30, x2 = -1, y2 = -1;
};
Box painted(const RenderScreen &s)
{
    Box b;
    for (int32_t y = 0; y < s.height; y++)
        for (int32_t x = 0; x < s.width; x++)
            if (s.at(x, y)) {
                b.x1 = std::min(b.x1, x);
                b.y1 = std::min(b.y1, y);
                b.x2 = std::max(b.x2, x);
                b.y2 = std::max(b.y2, y);
            }
    return b;
}

constexpr int32_t ONE = 65536;

TEST_F(Render2dTest, OriginTopLeftOrCentreWithOffsets)
{
    RenderScreen screen(32, 32);
    set_tile_pattern(10, 8, 4, pattern);
    struct Case {
        int32_t flags, offset_x, offset_y;
        Box want;
    } cases[] = {
        {TILE_TOP_LEFT, 0, 0, {10, 10, 17, 13}},
        {0, 0, 0, {6, 8, 13, 11}},
        {0, 2, -1, {4, 9, 11, 12}},   // the anchor moves by the picture's offsets
    };
    for (const Case &c : cases) {
        screen.clear(0);
        tile_anim[10] = (c.offset_x & 0xFF) << 8 | (c.offset_y & 0xFF) << 16;
        eng_draw_screen_tile(10 * ONE, 10 * ONE, ONE, 0, 10, 0, 0, c.flags, 0, 0, 31, 31);
        Box b = painted(screen);
        EXPECT_EQ(b.x1, c.want.x1) << c.flags;
        EXPECT_EQ(b.y1, c.want.y1);
        EXPECT_EQ(b.x2, c.want.x2);
        EXPECT_EQ(b.y2, c.want.y2);
        EXPECT_EQ(screen.at(b.x1, b.y1), pattern(0, 0));
        EXPECT_EQ(screen.at(b.x2, b.y2), pattern(7, 3));
    }
}

TEST_F(Render2dTest, TurnsClockwiseAndFlipsBeforeTurning)
{
    RenderScreen screen(32, 32);
    set_tile_pattern(10, 8, 4, pattern);
    // angle 512 with the y flip is a transpose: screen (v, u) shows texel (u, v)
    eng_draw_screen_tile(0, 0, ONE, 512, 10, 0, 0, TILE_TOP_LEFT | TILE_YFLIP, 0, 0, 31, 31);
    for (int32_t u = 0; u < 8; u++)
        for (int32_t v = 0; v < 4; v++)
            ASSERT_EQ(screen.at(v, u), pattern(u, v));
    EXPECT_EQ(painted(screen).x2, 3);
    // angle 512 alone turns clockwise: the picture's top row runs down the right edge
    screen.clear(0);
    eng_draw_screen_tile(20 * ONE, 0, ONE, 512, 10, 0, 0, TILE_TOP_LEFT, 0, 0, 31, 31);
    EXPECT_EQ(screen.at(19, 0), pattern(0, 0));
    EXPECT_EQ(screen.at(16, 7), pattern(7, 3));
    // angle 1024 with the flip mirrors left to right
    screen.clear(0);
    eng_draw_screen_tile(16 * ONE, 16 * ONE, ONE, 1024, 10, 0, 0, TILE_YFLIP, 0, 0, 31, 31);
    RenderScreen plain_copy = screen;
    screen.clear(0);
    eng_draw_screen_tile(16 * ONE, 16 * ONE, ONE, 0, 10, 0, 0, 0, 0, 0, 31, 31);
    for (int32_t y = 14; y < 18; y++)
        for (int32_t x = 12; x < 20; x++)
            ASSERT_EQ(plain_copy.at(x, y), screen.at(31 - x, y)) << x << "," << y;
}

TEST_F(Render2dTest, FrameEdgesCloseTheRectangle)
{
    // the window frame: 4-pixel edges 64 long, corners 4 x 4, as the border draws them
    RenderScreen screen(200, 200);
    set_tile(3250, 4, 64, 7);
    set_tile(3251, 4, 4, 9);
    int32_t fx1 = 20, fy1 = 20, fx2 = 20 + 64 * 2 + 7, fy2 = 20 + 64 + 7;
    int32_t f = TILE_NO_WINDOW_CLIP | TILE_TOP_LEFT | TILE_OPAQUE;
    for (int32_t y = fy1 + 4; y < fy2 - 4; y += 64) {
        eng_draw_screen_tile(fx1 * ONE, y * ONE, ONE, 0, 3250, 0, 0, f, fx1, fy1, fx2, fy2);
        eng_draw_screen_tile((fx2 + 1) * ONE, (y + 64) * ONE, ONE, 1024, 3250, 0, 0, f, fx1, fy1, fx2, fy2);
    }
    for (int32_t x = fx1 + 4; x < fx2 - 4; x += 64) {
        eng_draw_screen_tile((x + 64) * ONE, fy1 * ONE, ONE, 512, 3250, 0, 0, f, fx1, fy1, fx2, fy2);
        eng_draw_screen_tile(x * ONE, (fy2 + 1) * ONE, ONE, 1536, 3250, 0, 0, f, fx1, fy1, fx2, fy2);
    }
    eng_draw_screen_tile(fx1 * ONE, fy1 * ONE, ONE, 0, 3251, 0, 0, f, fx1, fy1, fx2, fy2);
    eng_draw_screen_tile((fx2 + 1) * ONE, fy1 * ONE, ONE, 512, 3251, 0, 0, f, fx1, fy1, fx2, fy2);
    eng_draw_screen_tile((fx2 + 1) * ONE, (fy2 + 1) * ONE, ONE, 1024, 3251, 0, 0, f, fx1, fy1, fx2, fy2);
    eng_draw_screen_tile(fx1 * ONE, (fy2 + 1) * ONE, ONE, 1536, 3251, 0, 0, f, fx1, fy1, fx2, fy2);
    for (int32_t y = 0; y < 200; y++)
        for (int32_t x = 0; x < 200; x++) {
            bool inside = x >= fx1 && x <= fx2 && y >= fy1 && y <= fy2;
            bool band = inside && (x < fx1 + 4 || x > fx2 - 4 || y < fy1 + 4 || y > fy2 - 4);
            ASSERT_EQ(screen.at(x, y) != 0, band) << x << "," << y;
        }
}

TEST_F(Render2dTest, ScalingClipsOpacityAndZoom)
{
    RenderScreen screen(640, 400);
    set_tile(10, 10, 10, 33);
    // 320x200 units on a 640x400 screen: position and size double
    eng_draw_screen_tile(5 * ONE, 5 * ONE, ONE, 0, 10, 0, 0, TILE_320X200 | TILE_TOP_LEFT, 0, 0, 639, 399);
    Box b = painted(screen);
    EXPECT_EQ(b.x1, 10);
    EXPECT_EQ(b.y1, 10);
    EXPECT_EQ(b.x2, 29);
    EXPECT_EQ(b.y2, 29);
    // the window's column clips apply unless told not to
    screen.clear(0);
    eng_clip_top[12] = 1;
    eng_clip_bottom[12] = 0;
    eng_draw_screen_tile(10 * ONE, 10 * ONE, ONE, 0, 10, 0, 0, TILE_TOP_LEFT, 0, 0, 639, 399);
    EXPECT_EQ(screen.at(12, 12), 0);
    EXPECT_EQ(screen.at(13, 12), 33);
    eng_draw_screen_tile(10 * ONE, 10 * ONE, ONE, 0, 10, 0, 0, TILE_TOP_LEFT | TILE_NO_WINDOW_CLIP, 0, 0,
                         639, 399);
    EXPECT_EQ(screen.at(12, 12), 33);
    // the clip box, zoom and colour 255
    screen.clear(0);
    eng_draw_screen_tile(10 * ONE, 10 * ONE, ONE * 2, 0, 10, 0, 0, TILE_TOP_LEFT | TILE_NO_WINDOW_CLIP, 15,
                         15, 20, 20);
    EXPECT_EQ(painted(screen).x1, 15);
    EXPECT_EQ(painted(screen).x2, 20);
    screen.clear(0);
    eng_draw_screen_tile(10 * ONE, 10 * ONE, ONE * 2, 0, 10, 0, 0, TILE_TOP_LEFT, 0, 0, 639, 399);
    EXPECT_EQ(painted(screen).x2, 29);
    for (int32_t zoom : {0, -ONE}) {
        screen.clear(0);
        eng_draw_screen_tile(10 * ONE, 10 * ONE, zoom, 0, 10, 0, 0, 0, 0, 0, 639, 399);
        EXPECT_EQ(painted(screen).x2, -1);
    }
    set_tile(11, 4, 4, 255);
    screen.clear(0);
    eng_draw_screen_tile(10 * ONE, 10 * ONE, ONE, 0, 11, 0, 0, TILE_TOP_LEFT, 0, 0, 639, 399);
    EXPECT_EQ(screen.at(11, 11), 0);
    eng_draw_screen_tile(10 * ONE, 10 * ONE, ONE, 0, 11, 0, 0, TILE_TOP_LEFT | TILE_OPAQUE, 0, 0, 639, 399);
    EXPECT_EQ(screen.at(11, 11), 255);
    // translucency: the blend table, and its mirror with the second flag
    screen.clear(90);
    eng_draw_screen_tile(10 * ONE, 10 * ONE, ONE, 0, 10, 0, 0, TILE_TOP_LEFT | TILE_TRANSLUCENT, 0, 0, 639, 399);
    EXPECT_EQ(screen.at(11, 11), (33 + 2 * 90) / 3);
    eng_draw_screen_tile(20 * ONE, 10 * ONE, ONE, 0, 10, 0, 0,
                         TILE_TOP_LEFT | TILE_TRANSLUCENT | TILE_TRANSLUCENT2, 0, 0, 639, 399);
    EXPECT_EQ(screen.at(21, 11), (90 + 2 * 33) / 3);
    // pictures far off the screen or with no pixels draw nothing and stay in bounds
    eng_draw_screen_tile(-30000 * ONE, 5 * ONE, ONE * 100, 300, 10, 0, 0, 0, -50, -50, 5000, 5000);
    eng_draw_screen_tile(5 * ONE, 5 * ONE, ONE, 0, 12, 0, 0, 0, 0, 0, 639, 399);
    eng_draw_screen_tile(5 * ONE, 5 * ONE, ONE, 0, ENG_VIEW_TILE, 0, 0, 0, 0, 0, 639, 399);
}

TEST_F(Render2dTest, PermanentPictureSurvivesFlipsUntilCleared)
{
    RenderScreen screen(64, 64);
    set_tile(10, 4, 4, 44);
    eng_draw_screen_tile(8 * ONE, 8 * ONE, ONE, 0, 10, 0, 0, TILE_TOP_LEFT | TILE_PERMANENT, 0, 0, 63, 63);
    int32_t shown = eng_frames_shown;
    for (int32_t i = 0; i < 2; i++) {
        screen.clear(0);
        eng_page_flip();
        EXPECT_EQ(screen.at(9, 9), 44);
        EXPECT_EQ(screen.at(20, 20), 0);
    }
    EXPECT_EQ(eng_frames_shown, shown + 2);
    eng_clear_permanent_tiles();
    screen.clear(0);
    eng_page_flip();
    EXPECT_EQ(screen.at(9, 9), 0);
}

TEST_F(Render2dTest, WindowFillTextAndLinesStayInBounds)
{
    RenderScreen screen(64, 48);
    eng_set_window(8, 4, 55, 43);
    EXPECT_EQ(eng_clip_top[8], 4);
    EXPECT_EQ(eng_clip_bottom[55], 43);
    eng_fill_window(3);
    EXPECT_EQ(painted(screen).x1, 8);
    EXPECT_EQ(painted(screen).y2, 43);
    eng_clear_all_pages(0);
    EXPECT_EQ(painted(screen).x2, -1);
    // text: foreground bits, background only when not negative, clipped to the screen
    eng_font_8x8['A' * 8] = 0x81;
    eng_font_4x6['A' * 6] = 0x90;
    eng_print_text(0, 0, 7, -1, "A", 0);
    EXPECT_EQ(screen.at(0, 0), 7);
    EXPECT_EQ(screen.at(7, 0), 7);
    EXPECT_EQ(screen.at(1, 0), 0);
    eng_print_text(0, 10, 7, 2, "A", 1);
    EXPECT_EQ(screen.at(0, 10), 7);
    EXPECT_EQ(screen.at(1, 10), 2);
    EXPECT_EQ(screen.at(3, 10), 7);
    eng_print_text(60, 45, 7, 2, "AAAA", 0);
    eng_print_text(-20, -3, 7, 2, "AAAA", 1);
    // lines: 12 fractional bits, clipped to the 3-D window
    eng_clear_all_pages(0);
    eng_draw_line_screen(0, 20 << 12, 64 << 12, 20 << 12, 9);
    Box b = painted(screen);
    EXPECT_EQ(b.x1, 8);
    EXPECT_EQ(b.x2, 55);
    EXPECT_EQ(b.y1, 20);
    eng_draw_line_screen(-(1 << 30), -(1 << 30), 1 << 30, 1 << 30, 9);
    EXPECT_GE(painted(screen).x1, 8);
}

TEST_F(Render2dTest, OverheadMapFillsSeenSectorsOnly)
{
    RenderWorld w;
    w.add({rbox(0, 0, 1024, 1024)}, 0, -8192);
    w.add({rbox(1024, 0, 2048, 1024)}, 0, -8192);
    w.build();
    set_tile(2, 8, 8, 12);
    RenderScreen screen(64, 64);
    std::memset(seen_sectors, 0, sizeof seen_sectors);
    seen_sectors[0] = 1;
    // zoom 1024 at angle 0: 1024 map units are 64 pixels, map y down the screen
    eng_set_zoom_aspect(65536, 65536);
    eng_draw_overhead_map(1024, 512, 1024, 1536);
    Box b = painted(screen);
    EXPECT_GE(b.x1, 0);
    EXPECT_EQ(screen.at(32, 32) != 0 || screen.at(31, 32) != 0, true);
    int32_t filled = 0;
    for (uint8_t p : screen.pixels)
        filled += p == 12;
    EXPECT_GT(filled, 64 * 64 / 4);
    EXPECT_LT(filled, 64 * 64 * 3 / 4);
    // the line map's transform puts the shared wall (x 1024) at the screen's middle column
    EXPECT_EQ(screen.at(31, 30), 12);
    EXPECT_EQ(screen.at(32, 30), 0);
    // facing +x the view's direction is up, so the sector west of the centre lies below
    screen.clear(0);
    eng_draw_overhead_map(1024, 512, 1024, 0);
    EXPECT_EQ(screen.at(40, 31), 0);
    EXPECT_EQ(screen.at(40, 32), 12);
}

}  // namespace
