// The 3-D window from the screen-size setting, the border around a reduced
// window, and the panning of cloud skies.
#include "screen/screen.h"

#include "level/level.h"
#include "shell/shell.h"

// Computes the rectangle of the 3-D view from config.screen_size, tiles the area around it and
// moves the cloud ceilings. Window and border both work in a layout 200 rows high that is scaled
// to the real screen. scene_draw_border reads the window edges, so game_set_screen_window has to
// run first, and it marks the border and status bar for redrawing. The cloud arrays hold running
// sums that are finer than the pan stored in a sector.
int16_t cloud_sky_pan_x[128];
int16_t cloud_sky_pan_y[128];
int32_t cloud_sky_pan_mark;

namespace {

constexpr int32_t BORDER_FLAGS = TILE_NO_WINDOW_CLIP | TILE_TOP_LEFT | TILE_OPAQUE | TILE_PERMANENT;

int32_t highest_player_number()
{
    int32_t m = 0;
    // The chain ends at the first number outside the player range; an empty chain gives 0.
    for (int16_t i = player_chain_head; i >= 0 && i < MAX_PLAYERS; i = player_chain_next[i])
        m = i > m ? i : m;
    return m;
}

void frame_piece(int16_t tile, int32_t x, int32_t y, int32_t angle, int32_t fx1, int32_t fy1,
                 int32_t fx2, int32_t fy2)
{
    scene_engine.draw_screen_tile(x << 16, y << 16, 65536, angle, tile, 0, 0, BORDER_FLAGS, fx1,
                                  fy1, fx2, fy2);
}

}  // namespace

void game_set_screen_window()
{
    int32_t &size = config.screen_size;
    // size is a reference, so the clamped value is stored back in the configuration.
    if (size < 0)
        size = 0;
    else if (size > 63)
        size = 64;
    if (size == 0)
        scene_engine.clear_permanent_tiles();

    int32_t w = eng_screen_width, h = eng_screen_height;
    // Above 8, each size step narrows the view. Size 24 at 640 by 480, without a frag bar, gives s
    // = 16, x from 64 to 575 and rows 16 to 150, which scale to 38 to 359.
    int32_t s = size - 8 > 0 ? size - 8 : 0;
    int32_t x1 = s * w / 160, x2 = w - x1;
    int32_t y1 = s, y2 = 200;
    if (size > 0 && game_type != 1 && players_in_game > 1) {
        // rows for the frag bar
        int32_t m = highest_player_number();
        // Eight rows for each step reached by the highest player number: 1 to 3 give 8 rows, 4 to
        // 7 give 16, 8 to 11 give 24, and from 12 on 32.
        for (int32_t step : {1, 4, 8, 12})
            if (m >= step)
                y1 += 8;
    }
    if (size >= 8)
        y2 = 200 - (s + 34);
    scene_engine.set_window(x1, y1 * h / 200, x2 - 1, y2 * h / 200 - 1);
    border_redraw_pending = 1;
    status_bar_redraw = 1;
}

void scene_draw_border()
{
    // The border tiles are drawn as permanent, so the earlier ones are dropped before new ones are
    // added.
    scene_engine.clear_permanent_tiles();
    int32_t w = eng_screen_width, h = eng_screen_height;
    int32_t top = 0, bottom = h;
    if (input_sampling_on || demo_state == 2) {
        if (game_type != 1) {
            if (players_in_game > 1)
                top += h * 8 / 200;
            if (players_in_game > 4)
                top += h * 8 / 200;
        }
        if (config.screen_size >= 8)
            bottom = h * 166 / 200;
    }
    for (int32_t y = top; y < bottom; y += 128)
        for (int32_t x = 0; x < w; x += 128)
            scene_engine.draw_screen_tile(x << 16, y << 16, 65536, 0, TILE_BORDER_FILL, 8, 0,
                                          BORDER_FLAGS, 0, top, w - 1, bottom - 1);
    if (config.screen_size <= 8)
        return;

    int32_t top2 = 0;
    if (game_type != 1)
        top2 = (players_in_game > 1 ? 8 : 0) + (players_in_game > 4 ? 8 : 0);
    // The frame lies 4 pixels outside the window, held inside the screen, under the top rows and
    // above the status bar.
    int32_t fx1 = eng_window_x1 - 4 > 0 ? eng_window_x1 - 4 : 0;
    int32_t fy1 = eng_window_y1 - 4 > top2 ? eng_window_y1 - 4 : top2;
    int32_t fx2 = eng_window_x2 + 4 < w - 1 ? eng_window_x2 + 4 : w - 1;
    int32_t bar = h * 166 / 200 - 1;
    int32_t fy2 = eng_window_y2 + 4 < bar ? eng_window_y2 + 4 : bar;
    // Pieces repeat every 64 pixels. The right edge uses the same picture turned by half (1024 of
    // 2048), which extends back from its anchor, hence y + 64.
    for (int32_t y = fy1 + 4; y < fy2 - 4; y += 64) {
        frame_piece(TILE_FRAME_EDGE, fx1, y, 0, fx1, fy1, fx2, fy2);
        frame_piece(TILE_FRAME_EDGE, fx2 + 1, y + 64, 1024, fx1, fy1, fx2, fy2);
    }
    for (int32_t x = fx1 + 4; x < fx2 - 4; x += 64) {
        frame_piece(TILE_FRAME_EDGE, x + 64, fy1, 512, fx1, fy1, fx2, fy2);
        frame_piece(TILE_FRAME_EDGE, x, fy2 + 1, 1536, fx1, fy1, fx2, fy2);
    }
    // Corners come last so that they cover the ends of the edges.
    frame_piece(TILE_FRAME_CORNER, fx1, fy1, 0, fx1, fy1, fx2, fy2);
    frame_piece(TILE_FRAME_CORNER, fx2 + 1, fy1, 512, fx1, fy1, fx2, fy2);
    frame_piece(TILE_FRAME_CORNER, fx2 + 1, fy2 + 1, 1024, fx1, fy1, fx2, fy2);
    frame_piece(TILE_FRAME_CORNER, fx1, fy2 + 1, 1536, fx1, fy1, fx2, fy2);
}

void scene_pan_cloud_sky()
{
    int32_t now = game_clock.load(std::memory_order_relaxed);
    // Runs once in 7 ticks: at 100 the mark becomes 106 and the next turn is 107. The second test
    // lets it start again after the clock has been set back, when the mark would lie far ahead.
    if (!(now > cloud_sky_pan_mark || now < cloud_sky_pan_mark - 7))
        return;
    cloud_sky_pan_mark = now + 6;
    int32_t angle = players[display_player].angle;
    for (int32_t i = 0; i < cloud_sky_count && i < 128; i++) {
        int16_t s = cloud_sky_sectors[i];
        cloud_sky_pan_x[i] = int16_t(cloud_sky_pan_x[i] + (eng_cos(angle) >> 9));
        cloud_sky_pan_y[i] = int16_t(cloud_sky_pan_y[i] + (eng_sin(angle) >> 9));
        if (s < 0 || s >= num_sectors)
            continue;
        // The sums carry six fraction bits, so 130 gives pan 2. A 16-bit wrap is 1024 whole pan
        // steps, a multiple of the byte's 256, and so causes no jump.
        sectors[s].ceiling_pan_x = uint8_t(cloud_sky_pan_x[i] >> 6);
        sectors[s].ceiling_pan_y = uint8_t(cloud_sky_pan_y[i] >> 6);
    }
}
