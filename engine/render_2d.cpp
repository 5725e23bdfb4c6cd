// 2-D drawing: screen pictures at any zoom and angle, the permanent layer
// that every page flip repaints, window fills, lines and the built-in fonts.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "buildsource/sdl_driver.h"
#include "engine/engine.h"
#include "engine/render_local.h"

namespace {

// the permanent layer: an image of the screen and which of its pixels are kept
struct PermanentLayer {
    // Stored column by column within rows of width bytes with no padding, so the index is y *
    // width + x even where the target's pitch is wider.
    std::vector<uint8_t> pixels, mask;
    int32_t width = 0, height = 0;
    // Inclusive. x2 < x1 or y2 < y1 means nothing is kept, which makes the repaint loops run zero
    // times.
    int32_t x1 = 0, y1 = 0, x2 = -1, y2 = -1;   // bounds of the kept pixels
};
PermanentLayer permanent;

// Sizes the layer to the target. A change of size drops all kept pixels, because their positions
// belong to the old screen; the same size leaves them alone.
void permanent_fit(int32_t w, int32_t h)
{
    if (permanent.width == w && permanent.height == h)
        return;
    permanent.width = w;
    permanent.height = h;
    permanent.pixels.assign(size_t(w) * size_t(h), 0);
    permanent.mask.assign(size_t(w) * size_t(h), 0);
    permanent.x1 = permanent.y1 = 0;
    permanent.x2 = permanent.y2 = -1;
}

// Refreshes before handing out the target, so pointer and sizes are current. It returns
// render_state.target, not render_draw, so 2-D drawing does not land in the mirror buffer during a
// mirror pass.
RenderTarget &target_2d()
{
    render_refresh_target();
    return render_state.target;
}

}  // namespace

// Maps the picture's corners to the screen for a bounding box, then walks that box by rows and
// maps pixels back to texels with the inverse matrix. Going backwards leaves no holes when the
// picture is enlarged or turned. x, y and zoom are 16.16 fixed point.
void eng_draw_screen_tile(int32_t x, int32_t y, int32_t zoom, int32_t angle, int32_t tile,
                          int32_t shade, int32_t pal, int32_t flags, int32_t clip_x1,
                          int32_t clip_y1, int32_t clip_x2, int32_t clip_y2)
{
    eng_call_frame_hook();
    if (zoom <= 0 || render_tile_empty(tile))
        return;
    // Fetched before the target is read, since loading a picture can take the pixels of a tile
    // being drawn into.
    const uint8_t *pix = render_tile_pixels(tile);
    RenderTarget &t = target_2d();
    if (!pix || !t.pixels)
        return;
    render_mark_drawn(tile);
    int32_t tw = tile_size_x[tile], th = tile_size_y[tile];
    double sx = 1.0, sy = 1.0;
    // Coordinates are in a 320 x 200 space stretched to the target: at 640 x 400 both factors are
    // 2, so x = 160 << 16 lands on column 320.
    if (flags & TILE_320X200) {
        sx = t.width / 320.0;
        sy = t.height / 200.0;
    }
    double ax = x / 65536.0 * sx, ay = y / 65536.0 * sy;
    double px = 0.0, py = 0.0;
    // The pivot is the texel placed at (x, y) and turned about: the picture's middle plus its own
    // offset, or texel (0, 0) with TILE_TOP_LEFT.
    if (!(flags & TILE_TOP_LEFT)) {
        px = (tw >> 1) + eng_tile_offset_x(tile);
        py = (th >> 1) + eng_tile_offset_y(tile);
    }
    double z = zoom / 65536.0;
    // 2048 angle steps make a full turn and 16384 stands for 1.0. At angle 512, c = 0 and s = 1,
    // so the picture's x axis points down the screen: a clockwise quarter turn.
    double c = eng_cos(angle & 2047) / 16384.0, s = eng_sin(angle & 2047) / 16384.0;
    double fy = (flags & TILE_YFLIP) ? -1.0 : 1.0;
    // screen = anchor + M (texel - pivot)
    double m00 = sx * z * c, m01 = -sx * z * s * fy;
    double m10 = sy * z * s, m11 = sy * z * c * fy;
    double det = m00 * m11 - m01 * m10;
    if (det == 0.0)
        return;
    double i00 = m11 / det, i01 = -m01 / det, i10 = -m10 / det, i11 = m00 / det;
    // bounds of the turned picture, clipped to the box and the target
    double bx1 = 1e18, by1 = 1e18, bx2 = -1e18, by2 = -1e18;
    for (int32_t k = 0; k < 4; k++) {
        double u = (k & 1) ? tw : 0, v = (k & 2) ? th : 0;
        double qx = ax + m00 * (u - px) + m01 * (v - py);
        double qy = ay + m10 * (u - px) + m11 * (v - py);
        bx1 = std::min(bx1, qx);
        bx2 = std::max(bx2, qx);
        by1 = std::min(by1, qy);
        by2 = std::max(by2, qy);
    }
    // Limited in double first, because converting an out-of-range double to int is undefined. The
    // box may be slightly too large; render_narrow makes the exact cut on each row.
    int32_t x1 = std::max({clip_x1, 0, int32_t(std::max(std::floor(bx1), -1.0e9))});
    int32_t y1 = std::max({clip_y1, 0, int32_t(std::max(std::floor(by1), -1.0e9))});
    int32_t x2 = std::min({clip_x2, t.width - 1, int32_t(std::min(std::ceil(bx2), 1.0e9))});
    int32_t y2 = std::min({clip_y2, t.height - 1, int32_t(std::min(std::ceil(by2), 1.0e9))});
    bool window_clip = !(flags & TILE_NO_WINDOW_CLIP);
    if (window_clip) {
        x1 = std::max(x1, eng_window_x1);
        x2 = std::min(x2, eng_window_x2);
    }
    if (x1 > x2 || y1 > y2)
        return;
    bool opaque = (flags & TILE_OPAQUE) != 0;
    // Mode 2 swaps which colour picks the table row. TILE_TRANSLUCENT2 has no effect without
    // TILE_TRANSLUCENT.
    int32_t blend = (flags & TILE_TRANSLUCENT) ? ((flags & TILE_TRANSLUCENT2) ? 2 : 1) : 0;
    const uint8_t *shade_row = render_shade_row(pal, shade);
    // Pictures drawn into a tile are not kept, since the layer mirrors the screen.
    bool keep = (flags & TILE_PERMANENT) && !render_state.to_tile;
    if (keep)
        permanent_fit(t.width, t.height);
    for (int32_t row = y1; row <= y2; row++) {
        // texel coordinates along the row, linear in the column
        double qy = row + 0.5 - ay;
        double u0 = px + i00 * (x1 + 0.5 - ax) + i01 * qy;
        double v0 = py + i10 * (x1 + 0.5 - ax) + i11 * qy;
        // Column offsets from x1, half open. With u0 = -2.5, a step of 1 and a width of 8, lo
        // becomes 3 (texel 0.5) and hi 11 (offset 10 gives texel 7.5).
        double lo = 0.0, hi = x2 - x1 + 1.0;
        render_narrow(u0, i00, tw, lo, hi);
        render_narrow(v0, i10, th, lo, hi);
        if (lo >= hi)
            continue;
        int32_t first = x1 + render_int(lo), last = x1 + render_int(hi) - 1;
        uint8_t *dst = t.pixels + int64_t(row) * t.pitch;
        int32_t uf = render_int(std::floor((u0 + i00 * lo) * 65536.0));
        int32_t vf = render_int(std::floor((v0 + i10 * lo) * 65536.0));
        // Steps are rounded down to 16.16, so the walk drifts by less than 1/65536 texel a pixel.
        // The clamp below keeps that drift from leaving the picture at its edges.
        int32_t duf = render_int(std::floor(i00 * 65536.0)), dvf = render_int(std::floor(i10 * 65536.0));
        for (int32_t col = first; col <= last; col++, uf += duf, vf += dvf) {
            if (window_clip && (row < eng_clip_top[col] || row > eng_clip_bottom[col]))
                continue;
            int32_t u = std::clamp(uf >> 16, 0, tw - 1), v = std::clamp(vf >> 16, 0, th - 1);
            // Pictures are stored column by column, th bytes to a column.
            uint8_t p = pix[int64_t(u) * th + v];
            if (p == 255 && !opaque)
                continue;
            uint8_t out = shade_row[p];
            if (blend)
                out = blend == 1 ? eng_translucency[out * 256 + dst[col]]
                                 : eng_translucency[dst[col] * 256 + out];
            dst[col] = out;
            if (keep) {
                size_t i = size_t(row) * permanent.width + col;
                // The finished colour is stored, after shading and blending, so the repaint copies
                // it without blending a second time.
                permanent.pixels[i] = out;
                permanent.mask[i] = 1;
            }
        }
        if (keep) {
            // Empty bounds start afresh instead of being merged with 0. x1 must be set before x2,
            // as the test for empty reads the old x2. The span may cover see-through pixels; the
            // mask sorts those out.
            permanent.x1 = permanent.x2 < permanent.x1 ? first : std::min(permanent.x1, first);
            permanent.x2 = std::max(permanent.x2, last);
            permanent.y1 = permanent.y2 < permanent.y1 ? row : std::min(permanent.y1, row);
            permanent.y2 = std::max(permanent.y2, row);
        }
    }
}

// Forgets the kept pictures without touching the screen. Clearing the mask inside the bounds is
// enough, because pixels are read only where the mask is set.
void eng_clear_permanent_tiles()
{
    if (permanent.x2 >= permanent.x1 && permanent.y2 >= permanent.y1) {
        for (int32_t y = permanent.y1; y <= permanent.y2; y++)
            std::memset(permanent.mask.data() + size_t(y) * permanent.width + permanent.x1, 0,
                        size_t(permanent.x2 - permanent.x1 + 1));
    }
    permanent.x1 = permanent.y1 = 0;
    permanent.x2 = permanent.y2 = -1;
}

void eng_fill_window(int32_t colour)
{
    eng_call_frame_hook();
    RenderTarget &t = target_2d();
    render_fill_rect(t, eng_window_x1, eng_window_y1, eng_window_x2, eng_window_y2, uint8_t(colour));
}

// Fills the current target, whatever the window. The permanent layer stays, so its pictures return
// at the next flip.
void eng_clear_all_pages(int32_t colour)
{
    RenderTarget &t = target_2d();
    render_fill_rect(t, 0, 0, t.width - 1, t.height - 1, uint8_t(colour));
}

// Shows the frame first and repaints afterwards, so the kept pictures lie beneath whatever the
// next frame draws. The frame is counted even without a surface to show it on.
void eng_page_flip()
{
    eng_call_frame_hook();
    if (sdl_surface)
        sdl_present_frame();
    eng_frames_shown++;
    // the next frame starts with the permanent pictures back in place
    RenderTarget &t = target_2d();
    // A layer made for another screen size is left unpainted; its rows would not match the
    // target's.
    if (!t.pixels || render_state.to_tile || permanent.width != t.width || permanent.height != t.height)
        return;
    for (int32_t y = permanent.y1; y <= permanent.y2; y++) {
        const uint8_t *m = permanent.mask.data() + size_t(y) * permanent.width;
        const uint8_t *p = permanent.pixels.data() + size_t(y) * permanent.width;
        uint8_t *dst = t.pixels + int64_t(y) * t.pitch;
        for (int32_t x = permanent.x1; x <= permanent.x2; x++)
            if (m[x])
                dst[x] = p[x];
    }
}

void eng_draw_line_screen(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t colour)
{
    RenderTarget &t = target_2d();
    if (!t.pixels)
        return;
    double ax = x1 / 4096.0, ay = y1 / 4096.0, bx = x2 / 4096.0, by = y2 / 4096.0;
    // clip the segment to the window (pixel squares [x1, x2 + 1) x [y1, y2 + 1))
    double lo = 0.0, hi = 1.0;
    double dx = bx - ax, dy = by - ay;
    // The small margin keeps an end on the far edge inside the last pixel: for column 319 the
    // limit is just under 320, which floors to 319.
    double wx1 = eng_window_x1, wx2 = std::min(eng_window_x2, t.width - 1) + 1.0 - 1e-6;
    double wy1 = eng_window_y1, wy2 = std::min(eng_window_y2, t.height - 1) + 1.0 - 1e-6;
    // Liang-Barsky clipping: negative p raises the start, positive p lowers the end. A line from 0
    // to 10 with the window starting at 5 gives p = -10, q = -5, so lo = 0.5.
    auto clip = [&](double p, double q) {   // keep p * s <= q
        if (p == 0.0)
            return q >= 0.0;
        double r = q / p;
        if (p < 0.0)
            lo = std::max(lo, r);
        else
            hi = std::min(hi, r);
        return lo <= hi;
    };
    if (!clip(-dx, ax - wx1) || !clip(dx, wx2 - ax) || !clip(-dy, ay - wy1) || !clip(dy, wy2 - ay))
        return;
    double sx = ax + lo * dx, sy = ay + lo * dy, ex = ax + hi * dx, ey = ay + hi * dy;
    // One step per pixel of the longer axis, rounded up, so neighbouring points are at most a
    // pixel apart. A zero-length line still draws one pixel.
    int32_t steps = render_int(std::ceil(std::max(std::fabs(ex - sx), std::fabs(ey - sy))));
    double stx = steps ? (ex - sx) / steps : 0.0, sty = steps ? (ey - sy) / steps : 0.0;
    for (int32_t i = 0; i <= steps; i++) {
        int32_t px = render_int(std::floor(sx + stx * i)), py = render_int(std::floor(sy + sty * i));
        if (px < eng_window_x1 || px > eng_window_x2 || py < eng_window_y1 || py > eng_window_y2 ||
            px >= t.width || py >= t.height || px < 0 || py < 0)
            continue;
        t.pixels[int64_t(py) * t.pitch + px] = uint8_t(colour);
    }
}

// Bytes are glyph numbers with no control codes: a newline draws its glyph and moves right like
// any other. Text is cut at the target's edges, not at the window, and a negative background
// leaves the gaps untouched.
void eng_print_text(int32_t x, int32_t y, int32_t colour, int32_t background, const char *text,
                    int32_t font)
{
    RenderTarget &t = target_2d();
    if (!t.pixels || !text)
        return;
    bool small = font != 0;
    int32_t cw = small ? 4 : 8, ch = small ? 6 : 8;
    for (; *text; text++, x += cw) {
        // Unsigned, so that codes above 127 do not index before the font table.
        uint8_t code = uint8_t(*text);
        const uint8_t *glyph = small ? eng_font_4x6 + code * 6 : eng_font_8x8 + code * 8;
        for (int32_t r = 0; r < ch; r++) {
            int32_t py = y + r;
            if (py < 0 || py >= t.height)
                continue;
            uint8_t bits = glyph[r];
            uint8_t *dst = t.pixels + int64_t(py) * t.pitch;
            for (int32_t c = 0; c < cw; c++) {
                int32_t px = x + c;
                if (px < 0 || px >= t.width)
                    continue;
                // The top bit is the leftmost pixel; the small font uses just the upper four bits.
                if (bits & (0x80 >> c))
                    dst[px] = uint8_t(colour);
                else if (background >= 0)
                    dst[px] = uint8_t(background);
            }
        }
    }
}
