// Palette blends and the security-camera frame.
#include "screen/screen.h"

#include "actors/actors.h"
#include "engine/eng_render.h"
#include "engine/eng_screen.h"
#include "shell/shell.h"

// Blends my_player's 768 palette bytes toward one colour in a local buffer and hands the result to
// the engine with the gamma setting, so the player's own palette stays as it was. Separately, it
// draws the security-camera frame inside the current window: static for a broken camera, otherwise
// a corner, edges and a blinking light.
void game_palette_fade(int32_t red, int32_t green, int32_t blue, int32_t step)
{
    const uint8_t *old = player_palette_colours(players[my_player].palette);
    int32_t target[3] = {red, green, blue};
    int32_t amount = step & 127;
    uint8_t blended[768];
    // With old 20, target 60 and step 32 the byte becomes 20 + (40 * 32 >> 6) = 40.
    for (int i = 0; i < 768; i++)
        blended[i] = uint8_t(old[i] + (((target[i % 3] - old[i]) * amount) >> 6));
    if (!(step & 0x80))
        stub_noop();                    // the wait for the retrace: none on this driver
    eng_apply_brightness(config.screen_gamma >> 2, blended);
}

static void camera_piece(int32_t x, int32_t y, int32_t angle, int32_t tile, int32_t flags)
{
    scene_engine.draw_screen_tile(x << 16, y << 16, 65536, angle, tile, 0, 0, flags,
                                  eng_window_x1, eng_window_y1, eng_window_x2, eng_window_y2);
}

void scene_draw_camera_overlay(int16_t camera)
{
    int32_t clock = game_clock.load(std::memory_order_relaxed);
    if (actors[camera].t[0] != 0) {     // broken: static that flips with the clock
        // Seven columns by four rows; the flags step through 2, 18, 34 and 50, changing every 8
        // clock ticks.
        for (int32_t y = 0; y < 256; y += 64)
            for (int32_t x = 0; x <= 384; x += 64)
                camera_piece(x, y, 0, TILE_CAMERA_STATIC, 2 + ((clock * 2) & 48));
        return;
    }
    camera_piece(24, 33, 0, TILE_CAMERA_CORNER, 2);
    camera_piece(294, 34, 0, TILE_CAMERA_EDGE, 2);
    camera_piece(22, 163, 512, TILE_CAMERA_EDGE, 6);
    camera_piece(300, 163, 512, TILE_CAMERA_EDGE, 2);
    if (clock & 0x10)
        camera_piece(46, 32, 0, TILE_CAMERA_LIGHT, 2);
}
