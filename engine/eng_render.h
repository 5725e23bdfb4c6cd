#pragma once
// The software renderer and 2-D drawing.
//
// 3-D view: eng_render_world draws walls, floors, ceilings and skies column by
// column through the portals and collects copies of the visible sprites; the
// game may edit the copies; eng_render_masked then draws them and the masked
// walls, hidden wherever the first pass drew something nearer.
//
// Conventions the maps and the game rely on:
// - horizon is a row in 200-row units: 100 is the window's middle row, larger
//   looks up.  One horizon unit is a slope of 1/128.
// - view range 65536 is the normal width of view, larger is wider; aspect is
//   the y/x aspect, 65536 * (height * 320) / (width * 200) for a screen.
// - wall texture: column = fraction along the wall * repeat_x * 8 + pan_x;
//   row = (z - anchor) * repeat_y / 2048 + pan_y.  Anchor: the ceiling of a
//   one-sided wall (its floor with WALL_ALIGN_FLOOR); an upper step hangs from
//   the next sector's ceiling, a lower step from the next sector's floor (both
//   from this sector's ceiling with WALL_ALIGN_FLOOR).
// - floors and ceilings: one texel per 16 map units, (x >> 4) + pan_x and
//   (y >> 4) + pan_y.
// - sky: 2^sky_bits panels of (ceiling picture + sky_offsets[i]) around a
//   full turn, the picture's middle row on the horizon.
// - shade level = clamp(shade + distance * visibility * (sector visibility
//   + 16) / 16 >> 17, 0, levels - 1); lower is brighter.
// - pictures with no pixels paint nothing but still hide what lies behind
//   them and set their drawn-tiles bit (the mirror and room-over-room
//   markers rely on that).
// - sprites: width = picture width * size_x / 4 map units, height = picture
//   height * size_y * 4 z units; z is the bottom unless CSTAT_CENTRED.
#include <cstdint>

// the view tile and the thumbnail tile are made by the game, never loaded
constexpr int ENG_VIEW_TILE = 9214;
constexpr int ENG_THUMB_TILE = 9215;
constexpr int ENG_MIRROR_SECTOR_FLAG = 1024;   // eng_render_world sector + this: mirror pass

// screen-tile flags
constexpr int32_t TILE_TRANSLUCENT = 1;
constexpr int32_t TILE_320X200 = 2;
constexpr int32_t TILE_YFLIP = 4;
constexpr int32_t TILE_NO_WINDOW_CLIP = 8;
constexpr int32_t TILE_TOP_LEFT = 16;
constexpr int32_t TILE_TRANSLUCENT2 = 32;
constexpr int32_t TILE_OPAQUE = 64;
constexpr int32_t TILE_PERMANENT = 128;

// 3-D view
void eng_render_world(int32_t x, int32_t y, int32_t z, int32_t angle, int32_t horizon,
                      int32_t sector);
void eng_render_masked();
void eng_set_zoom_aspect(int32_t range, int32_t aspect);
int32_t eng_natural_aspect(int32_t width, int32_t height);   // the y/x aspect of a screen

// mirrors: reflect the eye across the wall, draw the mirror pass with sector
// + ENG_MIRROR_SECTOR_FLAG, then finish puts the image where the mirror shows
void eng_mirror_begin(int32_t x, int32_t y, int32_t z, int32_t angle, int32_t horizon,
                      int32_t wall, int32_t sector, int32_t *mirror_x, int32_t *mirror_y,
                      int16_t *mirror_angle);
void eng_mirror_finish();

// render targets: draw into tile as an image y_size wide and x_size high,
// stored row by row (tile column u = image row u); restore puts back the
// screen, the window, the start clip tables, the zoom and the aspect
void eng_draw_into_tile(int32_t tile, int32_t x_size, int32_t y_size);
void eng_restore_target();
void eng_rotate_tile_square(int32_t tile);   // rows to columns (sizes swap unless square)

// 2-D drawing
void eng_draw_screen_tile(int32_t x, int32_t y, int32_t zoom, int32_t angle, int32_t tile,
                          int32_t shade, int32_t pal, int32_t flags, int32_t clip_x1,
                          int32_t clip_y1, int32_t clip_x2, int32_t clip_y2);
void eng_clear_permanent_tiles();
void eng_set_window(int32_t x1, int32_t y1, int32_t x2, int32_t y2);   // inclusive pixels
void eng_fill_window(int32_t colour);
void eng_clear_all_pages(int32_t colour);
void eng_set_line_pitch(int32_t bytes_per_line);
void eng_page_flip();
void eng_draw_line_screen(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t colour);
void eng_print_text(int32_t x, int32_t y, int32_t colour, int32_t background, const char *text,
                    int32_t font);
void eng_draw_overhead_map(int32_t x, int32_t y, int32_t zoom, int32_t angle);

// the picture the renderer draws into: the screen unless a tile target is set
struct RenderTarget {
    uint8_t *pixels;
    int32_t width, height, pitch;
};
RenderTarget eng_current_target();
