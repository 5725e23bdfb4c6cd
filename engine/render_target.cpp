// Render targets, the 3-D window with its start clip tables, zoom and aspect,
// picture access and shade lookup.
#include <algorithm>
#include <cstring>

#include "engine/engine.h"
#include "engine/render_local.h"

TargetState render_state;
RenderTarget render_draw;
std::vector<RenderDepth> render_depth;
std::vector<uint8_t> render_coverage;
bool render_mirror_active;
ViewSetup render_view;
int16_t render_top[ENG_MAX_XDIM];
int16_t render_bottom[ENG_MAX_XDIM];
int16_t render_end_y1[ENG_MAX_XDIM], render_end_y2[ENG_MAX_XDIM];
RenderDepth render_end_depth[ENG_MAX_XDIM];

namespace {

// what a tile target replaced
struct SavedScreen {
    int32_t x1, y1, x2, y2;
    int32_t range, aspect;
    int16_t top[ENG_MAX_XDIM], bottom[ENG_MAX_XDIM];
};
SavedScreen saved_screen;
int32_t aspect_width, aspect_height;   // screen size the aspect was last made for

// the window's columns get its rows; the others the whole height, so that
// a picture beside the window is limited by its clip box alone
void reset_clip_tables()
{
    int32_t h = std::max(render_state.target.height, 1);
    for (int32_t x = 0; x < ENG_MAX_XDIM; x++) {
        bool inside = x >= eng_window_x1 && x <= eng_window_x2;
        eng_clip_top[x] = int16_t(inside ? eng_window_y1 : 0);
        eng_clip_bottom[x] = int16_t(inside ? eng_window_y2 : h - 1);
    }
}

}  // namespace

void render_refresh_target()
{
    if (!render_state.to_tile) {
        RenderTarget &t = render_state.target;
        t.pixels = eng_frame_ptr;
        t.width = std::clamp(eng_screen_width, 0, ENG_MAX_XDIM);
        t.height = std::clamp(eng_screen_height, 0, ENG_MAX_YDIM);
        t.pitch = eng_bytes_per_line > 0 ? eng_bytes_per_line : t.width;
        if (!t.pixels || t.pitch < t.width)
            t.width = t.height = 0;
    } else {
        // a cache eviction may have taken the tile's pixels away: draw nothing then
        int32_t tile = render_state.tile;
        if (tile < 0 || tile >= ENG_MAX_TILES || tile_pixels[tile] != render_state.target.pixels)
            render_state.target = RenderTarget{nullptr, 0, 0, 0};
    }
    if (!render_mirror_active)
        render_draw = render_state.target;
}

RenderTarget eng_current_target()
{
    render_refresh_target();
    return render_state.target;
}

int32_t eng_natural_aspect(int32_t width, int32_t height)
{
    if (width <= 0 || height <= 0)
        return 65536;
    return int32_t(int64_t(65536) * height * 320 / (int64_t(width) * 200));
}

void eng_set_line_pitch(int32_t bytes_per_line)
{
    if (bytes_per_line > 0)
        eng_bytes_per_line = bytes_per_line;
    render_refresh_target();
}

void eng_set_window(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    render_refresh_target();
    const RenderTarget &t = render_state.target;
    int32_t w = std::max(t.width, 1), h = std::max(t.height, 1);
    x1 = std::clamp(x1, 0, w - 1);
    y1 = std::clamp(y1, 0, h - 1);
    x2 = std::clamp(x2, x1, w - 1);
    y2 = std::clamp(y2, y1, h - 1);
    eng_window_x1 = x1;
    eng_window_y1 = y1;
    eng_window_x2 = x2;
    eng_window_y2 = y2;
    reset_clip_tables();
    // a new screen size brings its own aspect; the game only ever hands the
    // current one back
    if (!render_state.to_tile && (t.width != aspect_width || t.height != aspect_height)) {
        aspect_width = t.width;
        aspect_height = t.height;
        eng_view_aspect = eng_natural_aspect(t.width, t.height);
    }
    for (int32_t &k : eng_projection_keys)
        k = -1;
}

void eng_set_zoom_aspect(int32_t range, int32_t aspect)
{
    eng_view_range = range;
    eng_view_aspect = aspect;
    for (int32_t &k : eng_projection_keys)
        k = -1;
}

void eng_draw_into_tile(int32_t tile, int32_t x_size, int32_t y_size)
{
    eng_call_frame_hook();
    if (!render_state.to_tile) {
        saved_screen.x1 = eng_window_x1;
        saved_screen.y1 = eng_window_y1;
        saved_screen.x2 = eng_window_x2;
        saved_screen.y2 = eng_window_y2;
        saved_screen.range = eng_view_range;
        saved_screen.aspect = eng_view_aspect;
        std::memcpy(saved_screen.top, eng_clip_top, sizeof saved_screen.top);
        std::memcpy(saved_screen.bottom, eng_clip_bottom, sizeof saved_screen.bottom);
    }
    render_state.to_tile = true;
    render_state.tile = tile;
    render_state.target = RenderTarget{nullptr, 0, 0, 0};
    if (tile >= 0 && tile < ENG_MAX_TILES && x_size > 0 && y_size > 0 &&
        x_size <= ENG_MAX_YDIM && y_size <= ENG_MAX_XDIM) {
        tile_size_x[tile] = int16_t(x_size);
        tile_size_y[tile] = int16_t(y_size);
        tile_anim[tile] &= ~0x00FFFF00;
        uint8_t *pixels = tile_pixels[tile];
        int32_t length = eng_cache_length(&tile_pixels[tile]);
        // a block of unknown length was not made by the cache: trust the sizes
        if (pixels && (length < 0 || length >= x_size * y_size))
            render_state.target = RenderTarget{pixels, y_size, x_size, y_size};
    }
    render_draw = render_state.target;
    // the picture is shown in 320x200 units, so it takes that screen's aspect
    eng_view_aspect = 65536;
    int32_t w = std::max(render_state.target.width, 1), h = std::max(render_state.target.height, 1);
    eng_window_x1 = 0;
    eng_window_y1 = 0;
    eng_window_x2 = w - 1;
    eng_window_y2 = h - 1;
    reset_clip_tables();
    for (int32_t &k : eng_projection_keys)
        k = -1;
}

void eng_restore_target()
{
    if (!render_state.to_tile)
        return;
    render_state.to_tile = false;
    render_mirror_active = false;
    eng_window_x1 = saved_screen.x1;
    eng_window_y1 = saved_screen.y1;
    eng_window_x2 = saved_screen.x2;
    eng_window_y2 = saved_screen.y2;
    eng_view_range = saved_screen.range;
    eng_view_aspect = saved_screen.aspect;
    std::memcpy(eng_clip_top, saved_screen.top, sizeof saved_screen.top);
    std::memcpy(eng_clip_bottom, saved_screen.bottom, sizeof saved_screen.bottom);
    render_refresh_target();
    for (int32_t &k : eng_projection_keys)
        k = -1;
}

// the picture drawn row by row turned into column order; a picture that is
// not square also swaps its sizes, so that it keeps the shape it was drawn in
void eng_rotate_tile_square(int32_t tile)
{
    if (tile < 0 || tile >= ENG_MAX_TILES)
        return;
    int32_t a = tile_size_x[tile], b = tile_size_y[tile];
    uint8_t *p = tile_pixels[tile];
    if (!p || a <= 0 || b <= 0)
        return;
    // sizes the game gave the tile may exceed the block the cache holds for it
    int32_t length = eng_cache_length(&tile_pixels[tile]);
    if (length >= 0 && length < a * b)
        return;
    if (a == b) {
        for (int32_t i = 0; i < a; i++)
            for (int32_t j = i + 1; j < a; j++)
                std::swap(p[i * a + j], p[j * a + i]);
        return;
    }
    std::vector<uint8_t> rows(p, p + size_t(a) * b);
    for (int32_t u = 0; u < b; u++)
        for (int32_t v = 0; v < a; v++)
            p[u * a + v] = rows[size_t(v) * b + u];
    tile_size_x[tile] = int16_t(b);
    tile_size_y[tile] = int16_t(a);
}

const uint8_t *render_tile_pixels(int32_t tile)
{
    if (render_tile_empty(tile))
        return nullptr;
    if (!tile_pixels[tile] && tile != ENG_VIEW_TILE && tile != ENG_THUMB_TILE) {
        eng_fetch_tile(int16_t(tile));
        render_refresh_target();
        // the load may have evicted the tile being drawn into: then nothing more is drawn
        if (!render_draw.pixels)
            return nullptr;
    }
    return tile_pixels[tile];
}

const uint8_t *render_shade_row(int32_t pal, int32_t level)
{
    int32_t levels = std::clamp(eng_shade_levels, 1, ENG_MAX_SHADES);
    level = std::clamp(level, 0, levels - 1);
    const uint8_t *table = nullptr;
    if (pal >= 0 && pal < ENG_MAX_PALETTES)
        table = eng_pal_shade_tables[pal];
    if (!table)
        table = eng_palette_shades;
    return table + level * 256;
}

int32_t render_distance_shade(double depth, int32_t sector)
{
    double vis = double(eng_visibility);
    if (sector >= 0 && sector < num_sectors)
        vis = vis * (sectors[sector].visibility + 16) / 16.0;
    double s = depth * vis / 131072.0;
    return int32_t(std::clamp(s, -256.0, 256.0));
}

void render_fill_rect(RenderTarget &t, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                      uint8_t colour)
{
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, t.width - 1);
    y2 = std::min(y2, t.height - 1);
    if (!t.pixels || x1 > x2 || y1 > y2)
        return;
    for (int32_t y = y1; y <= y2; y++)
        std::memset(t.pixels + int64_t(y) * t.pitch + x1, colour, size_t(x2 - x1 + 1));
}
