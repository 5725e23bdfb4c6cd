/*
 * Tests palette conversion, mode setting, the page flip and closing of video against real SDL
 * surfaces on the dummy driver. Most cases set a mode, then compare the engine's globals, the
 * frame buffer and the surface with sizes worked out by hand. The fatal paths run as death tests,
 * with a stub in sdl_calls or an unsupported mode number provoking the exit.
 */
#include "buildsource/tests/driver_fixture.h"
#include <cstdlib>
#include <cstring>

namespace {

TEST(Palette, SixBitValuesBecomeEightBit)
{
    // Results round down: 1 * 255 / 63 is 4 and 62 * 255 / 63 is 250. The last two inputs show
    // that the top two bits are dropped, 65 counting as 1 and 255 as 63.
    const struct { uint8_t in, out; } table[] = {
        {0, 0}, {1, 4}, {32, 129}, {62, 250}, {63, 255}, {64 + 1, 4}, {255, 255},
    };
    for (const auto &e : table) {
        uint8_t bgrx[4] = {e.in, e.in, e.in, 0};
        SDL_Color c;
        sdl_convert_palette(1, bgrx, &c);
        EXPECT_EQ(c.r, e.out) << int(e.in);
        EXPECT_EQ(c.g, e.out) << int(e.in);
        EXPECT_EQ(c.b, e.out) << int(e.in);
    }
    // A different value in each position exposes swapped channels: blue 63, green 0, red 32, and 7
    // in the spare byte, which passes through unscaled.
    uint8_t bgrx[4] = {63, 0, 32, 7};
    SDL_Color c;
    sdl_convert_palette(1, bgrx, &c);
    EXPECT_EQ(c.r, 129);
    EXPECT_EQ(c.g, 0);
    EXPECT_EQ(c.b, 255);
    EXPECT_EQ(c.unused, 7);
}

TEST_F(Driver, EnterGraphicsModeSetsTheEngineScreen)
{
    // Makes this mode set build the list afresh, whatever earlier tests left behind.
    sdl_mode_list_built = 0;
    ASSERT_EQ(sdl_enter_graphics_mode(0, 640, 480), 0);
    ASSERT_NE(sdl_surface, nullptr);
    EXPECT_EQ(sdl_surface->w, 640);
    EXPECT_EQ(sdl_surface->format->BitsPerPixel, 8);
    EXPECT_EQ(eng_screen_width, 640);
    EXPECT_EQ(eng_screen_height, 480);
    EXPECT_EQ(eng_bytes_per_line, 640);
    EXPECT_EQ(eng_graphics_mode, 200);
    EXPECT_EQ(eng_height_x2, 960);
    // 480 rows need 481 entries, because the offset just past the last row is stored too.
    ASSERT_GE(eng_row_offsets_count, 481);
    for (int i = 0; i <= 480; i++)
        ASSERT_EQ(eng_row_offsets[i], 640 * i) << i;
    EXPECT_EQ(eng_frame_ptr, frame_buffer);
    // 307200 is 640 * 480, and 7680 is one work table of 480 * 16 bytes.
    EXPECT_EQ(eng_work_tables[0], frame_buffer + 307200);
    EXPECT_EQ(eng_work_tables[1], frame_buffer + 307200 + 7680);
    for (int k : eng_projection_keys)
        EXPECT_EQ(k, -1);
    EXPECT_EQ(eng_window_x1, 0);
    EXPECT_EQ(eng_window_y1, 0);
    EXPECT_EQ(eng_window_x2, 639);
    EXPECT_EQ(eng_window_y2, 479);
    for (int i = 0; i < 640 * 480; i++)
        ASSERT_EQ(frame_buffer[i], 0) << i;
    EXPECT_TRUE(same_colours(surface_palette(), sent_palette()));
    char *title = nullptr, *icon = nullptr;
    SDL_WM_GetCaption(&title, &icon);
    EXPECT_STREQ(title, "Quorin");
    EXPECT_EQ(eng_video_option, 1);

    // a second mode set: new buffer and tables, the same mode list
    int32_t modes = eng_mode_count;
    // Would add a mode if the list were built again, so an equal count shows it was kept.
    setenv("BUILD_USERSCREENRES", "1000x700", 1);
    ASSERT_EQ(sdl_enter_graphics_mode(0, 320, 200), 0);
    unsetenv("BUILD_USERSCREENRES");
    EXPECT_EQ(eng_mode_count, modes);
    EXPECT_EQ(eng_screen_width, 320);
    EXPECT_EQ(eng_frame_ptr, frame_buffer);
    EXPECT_EQ(eng_work_tables[1], frame_buffer + 64000 + 3200);
    EXPECT_EQ(eng_row_offsets[200], 64000);
    // Writes the 320x200 picture and both tables, 200 * 32 = 6400 bytes, right up to the end of
    // the block.
    std::memset(frame_buffer, 1, 64000 + 6400);   // the whole block is ours
}

TEST_F(Driver, LargeUserModeGetsARowTableOfItsOwnSize)
{
    ASSERT_EQ(sdl_enter_graphics_mode(0, 1920, 1500), 0);
    // The table has to follow the mode's height, here 1500 rows plus the end entry.
    ASSERT_GE(eng_row_offsets_count, 1501);
    EXPECT_EQ(eng_row_offsets[1500], 1920 * 1500);
}

TEST_F(Driver, PageFlipCopiesRowByRowAtTheSurfacePitch)
{
    // 322 bytes a row: SDL pads the surface's rows to 324
    ASSERT_EQ(sdl_enter_graphics_mode(0, 322, 200), 0);
    // With equal pitches a single block copy would pass as well, and the test would prove nothing.
    ASSERT_NE(sdl_surface->pitch, 322) << "this test needs a padded surface";
    // Rows differ by 13 in each column, so a row copied to the wrong place shows up. Row 1 starts
    // at byte 322 in the frame buffer but at 324 in the surface.
    for (int y = 0; y < 200; y++)
        for (int x = 0; x < 322; x++)
            eng_frame_ptr[y * eng_bytes_per_line + x] = uint8_t(x * 7 + y * 13);
    sdl_present_frame();
    const uint8_t *pixels = static_cast<const uint8_t *>(sdl_surface->pixels);
    for (int y = 0; y < 200; y++)
        ASSERT_EQ(std::memcmp(pixels + y * sdl_surface->pitch, eng_frame_ptr + y * 322, 322), 0) << y;

    // outside a game mode nothing is copied
    eng_graphics_mode = 200 - 1;
    std::memset(eng_frame_ptr, 0x5A, 322);
    sdl_present_frame();
    // The earlier flip left 0 in this pixel, from x and y both 0, so 0x5A could only come from a
    // new copy.
    EXPECT_NE(pixels[0], 0x5A);
}

TEST_F(Driver, PaletteUploadByteOrderAndRange)
{
    ASSERT_EQ(sdl_enter_graphics_mode(0, 320, 200), 0);
    uint8_t one[4] = {63, 0, 32, 7};
    sdl_send_palette(5, 1, one);
    SDL_Color c = sdl_surface->format->palette->colors[5];
    EXPECT_EQ(c.r, 129);
    EXPECT_EQ(c.g, 0);
    EXPECT_EQ(c.b, 255);

    std::vector<SDL_Color> before = surface_palette();
    // All black, so an upload that slipped through would change the coloured entries compared
    // below.
    uint8_t many[4 * 300] = {};
    testing::internal::CaptureStderr();
    // Past the end (250 + 10 = 260), before the start, and a negative count: each must be refused
    // without touching the palette.
    sdl_send_palette(250, 10, many);
    sdl_send_palette(-1, 2, many);
    sdl_send_palette(0, -5, many);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("out of range"), std::string::npos);
    EXPECT_TRUE(same_colours(surface_palette(), before));
}

TEST_F(Driver, ClosedVideoLeavesNothingDangling)
{
    uint8_t colours[1024] = {};
    // No mode is set yet, so these calls must all return without using the null surface.
    setvmode(3);   // before any window: harmless
    sdl_present_frame();
    sdl_refresh_region(0, 0, 10, 10);
    sdl_send_palette(0, 256, colours);

    // the 800x600 mode drawn straight into the surface
    setvmode(0x13);
    ASSERT_NE(sdl_surface, nullptr);
    EXPECT_EQ(eng_screen_width, 800);
    EXPECT_EQ(eng_graphics_mode, 600);
    EXPECT_EQ(eng_frame_ptr, sdl_surface->pixels);
    EXPECT_EQ(eng_bytes_per_line, sdl_surface->pitch);
    ASSERT_NE(frame_buffer, nullptr);
    EXPECT_EQ(eng_work_tables[0], frame_buffer);
    EXPECT_EQ(eng_work_tables[1], frame_buffer + 600 * 16);
    // Fills both tables, 600 rows of 32 bytes, which have their own block although the picture
    // lives in the surface.
    std::memset(eng_work_tables[0], 1, 600 * 32);
    // Reaches past all four edges and must be clipped to 800x600 before SDL sees it.
    sdl_refresh_region(-5, -5, 2000, 2000);
    sdl_present_frame();

    setvmode(3);
    EXPECT_EQ(sdl_surface, nullptr);
    // The engine was drawing into the surface, so its pointer has to go when SDL frees those
    // pixels.
    EXPECT_EQ(eng_frame_ptr, nullptr);
    sdl_present_frame();
    sdl_refresh_region(0, 0, 10, 10);
    sdl_send_palette(0, 256, colours);

    // video comes back on the next mode set
    ASSERT_EQ(sdl_enter_graphics_mode(0, 320, 200), 0);
    EXPECT_EQ(eng_frame_ptr, frame_buffer);
}

TEST_F(Driver, ByteStoreAndScreenCapture)
{
    uint8_t b = 0;
    EXPECT_EQ(sdl_put_byte(&b, 77), &b);
    EXPECT_EQ(b, 77);
    testing::internal::CaptureStderr();
    EXPECT_EQ(screencapture("vask0000.pcx", 0), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "screencapture() is a stub in the SDL driver.\n");
}

SDL_Surface *refuse_mode(int, int, int, Uint32)
{
    // Sets the text the fatal message must quote; the driver clears older errors before asking for
    // the mode.
    SDL_SetError("no display here");
    return nullptr;
}

using DriverDeath = Driver;

TEST_F(DriverDeath, FailedModeSetExitsWith13)
{
    sdl_calls.set_video_mode = refuse_mode;
    // The pattern covers the whole of stderr from start to end, so any extra output before the
    // exit fails the test too.
    EXPECT_EXIT(sdl_enter_graphics_mode(0, 640, 480), ::testing::ExitedWithCode(13),
                "^BUILDSDL: Failed to set 640x480 video mode!\n"
                "BUILDSDL: SDL_Error\\(\\) says \\[no display here\\]\\.\n$");
}

TEST_F(DriverDeath, UnsupportedSetvmodeExitsWith13)
{
    // 0x12 is neither 3 nor 0x13, the two numbers setvmode accepts, and it exits without any mode
    // having been set.
    EXPECT_EXIT(setvmode(0x12), ::testing::ExitedWithCode(13),
                "^setvmode\\(0x12\\) is unsupported in SDL driver\\.\n$");
}

}   // namespace
