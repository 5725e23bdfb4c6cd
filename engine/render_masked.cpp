// The masked pass: the sprite copies the game left and the masked walls of
// the world pass, far to near, each pixel hidden where the world pass drew
// something nearer.  Also the mirror pass around it.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/engine.h"
#include "engine/render_local.h"

namespace {

constexpr double NEAR_LIMIT = 4.0;   // map units in front of the eye

// flat pictures lie on walls and floors (switches, marks, shadows): let them
// win against the surface they lie on
inline RenderDepth flat_depth(double d)
{
    uint32_t v = render_depth_of(d);
    uint32_t bias = (v >> 9) + 2;
    return RenderDepth(v > bias ? v - bias : 1);
}

std::vector<uint8_t> mirror_pixels;
int32_t mirror_width, mirror_height;   // the target the mirror pass was drawn for

struct Item {
    double depth;
    int32_t index;      // sprite copy
};
std::vector<Item> items;

struct SpriteLook {
    const uint8_t *pix;
    int32_t tw, th;
    const uint8_t *shade;
    int32_t translucent;    // 0 none, 1 first table, 2 second
};

inline uint8_t blend(uint8_t c, uint8_t bg, int32_t mode)
{
    return mode == 1 ? eng_translucency[c * 256 + bg] : eng_translucency[bg * 256 + c];
}

inline void put_pixel(int32_t x, int32_t y, uint8_t c, int32_t mode)
{
    uint8_t *dst = render_draw.pixels + int64_t(y) * render_draw.pitch + x;
    *dst = mode ? blend(c, *dst, mode) : c;
    if (render_mirror_active)
        render_coverage[size_t(y) * render_draw.width + x] = 1;
}

// Texel rows down a sprite column: the row walk starts at the column's first
// screen row y_start with v = v_start + (y_start + 0.5 - y_top) * dv and adds
// dv once a row.  A standing picture walks every column alike, so its table
// is made once and reused by all columns that start on the same row.
struct RowWalk {
    std::vector<int16_t> row;   // texel row, or -1 where the walk is outside the picture
    int32_t start = 0, end = -1;
    // rows first..last are inside the picture and run one way (up when rising),
    // all others outside; ordered is false when the walk did not keep to that
    int32_t first, last, th;
    bool rising, ordered;
    // reach[k]: the first row from first on (last + 1 if none) that shows a
    // texel row at least k steps along the walk's way through the picture
    std::vector<int32_t> reach;
};
RowWalk face_walk, column_walk;

void walk_rows(RowWalk &w, int32_t y_start, int32_t y_end, double y_top, double v_start,
               double dv, int32_t th)
{
    w.start = y_start;
    w.end = y_end;
    w.th = th;
    w.first = 0;
    w.last = -1;
    w.ordered = true;
    w.rising = true;
    if (y_end < y_start)
        return;
    int32_t n = y_end - y_start + 1;
    if (w.row.size() < size_t(n))
        w.row.resize(size_t(n));
    double v = v_start + (y_start + 0.5 - y_top) * dv;
    int16_t *out = w.row.data();
    for (int32_t i = 0; i < n; i++, v += dv) {
        int32_t r = render_int(std::floor(v));
        out[i] = int16_t(r < 0 || r >= th ? -1 : r);
    }
    // the sum only moves one way, so the rows inside the picture are one run
    int32_t f = 0;
    while (f < n && out[f] < 0)
        f++;
    int32_t l = n - 1;
    while (l >= f && out[l] < 0)
        l--;
    w.first = f;
    w.last = l;
    w.rising = f > l || out[f] <= out[l];
    for (int32_t i = f; i < l && w.ordered; i++)
        w.ordered = out[i + 1] >= 0 && (w.rising ? out[i + 1] >= out[i] : out[i + 1] <= out[i]);
    if (!w.ordered)
        return;
    if (w.reach.size() < size_t(th) + 1)
        w.reach.resize(size_t(th) + 1);
    int32_t i = f;
    for (int32_t k = 0; k <= th; k++) {
        while (i <= l && (w.rising ? out[i] : th - 1 - out[i]) < k)
            i++;
        w.reach[k] = i;
    }
}

// the first and last rows of a picture column that are not see-through
bool opaque_rows(const uint8_t *src, int32_t th, int32_t &lo, int32_t &hi)
{
    constexpr uint64_t CLEAR = ~uint64_t(0);
    int32_t i = 0;
    uint64_t word;
    while (i + 8 <= th && (std::memcpy(&word, src + i, 8), word == CLEAR))
        i += 8;
    while (i < th && src[i] == 255)
        i++;
    if (i >= th)
        return false;
    int32_t j = th;
    while (j - 8 >= i && (std::memcpy(&word, src + j - 8, 8), word == CLEAR))
        j -= 8;
    while (src[j - 1] == 255)
        j--;
    lo = i;
    hi = j - 1;
    return true;
}

// narrows rows y1..y2 of a walk to those showing texel rows lo..hi; false if none
bool walk_narrow(const RowWalk &w, int32_t lo, int32_t hi, int32_t &y1, int32_t &y2)
{
    if (!w.ordered)
        return y1 <= y2;
    int32_t th = w.th;
    int32_t k1 = w.rising ? lo : th - 1 - hi, k2 = w.rising ? hi : th - 1 - lo;
    y1 = std::max(y1, w.start + w.reach[k1]);
    y2 = std::min(y2, w.start + w.reach[k2 + 1] - 1);
    return y1 <= y2;
}

// screen rows of a sprite column before the start and end clips
inline int32_t column_first_row(double y_top) { return render_int(std::ceil(y_top - 0.5)); }
inline int32_t column_last_row(double y_bottom) { return render_int(std::ceil(y_bottom - 0.5)) - 1; }

// rows y1..y2 of column x, texel rows from the walk (rows[0] is row y1),
// hidden where the world pass drew something nearer than dval
template <int32_t MODE, bool MIRROR>
void paint_rows(int32_t x, int32_t y1, int32_t y2, const int16_t *rows, const uint8_t *src,
                const uint8_t *shade, RenderDepth dval)
{
    int32_t w = render_draw.width, pitch = render_draw.pitch;
    const RenderDepth *dp = render_depth.data() + int64_t(y1) * w + x;
    uint8_t *dst = render_draw.pixels + int64_t(y1) * pitch + x;
    uint8_t *cov = MIRROR ? render_coverage.data() + int64_t(y1) * w + x : nullptr;
    for (int32_t i = 0, n = y2 - y1 + 1; i < n; i++, dp += w, dst += pitch) {
        if (MIRROR && i)
            cov += w;
        if (*dp <= dval)
            continue;
        int32_t r = rows[i];
        if (r < 0)
            continue;
        uint8_t c = src[r];
        if (c == 255)
            continue;
        *dst = MODE ? blend(shade[c], *dst, MODE) : shade[c];
        if (MIRROR)
            *cov = 1;
    }
}

void paint_rows(int32_t x, int32_t y1, int32_t y2, const int16_t *rows, const uint8_t *src,
                const SpriteLook &look, RenderDepth dval)
{
    if (y1 > y2)
        return;
    int32_t mode = look.translucent == 1 ? 1 : look.translucent ? 2 : 0;
    if (render_mirror_active) {
        if (mode == 0)
            paint_rows<0, true>(x, y1, y2, rows, src, look.shade, dval);
        else if (mode == 1)
            paint_rows<1, true>(x, y1, y2, rows, src, look.shade, dval);
        else
            paint_rows<2, true>(x, y1, y2, rows, src, look.shade, dval);
    } else {
        if (mode == 0)
            paint_rows<0, false>(x, y1, y2, rows, src, look.shade, dval);
        else if (mode == 1)
            paint_rows<1, false>(x, y1, y2, rows, src, look.shade, dval);
        else
            paint_rows<2, false>(x, y1, y2, rows, src, look.shade, dval);
    }
}

// the rows of y1..y2 the wall ending column x does not hide from depth dval
// are y1..y2 with a gap ya..yb taken out; returns false if none are left
inline bool column_behind_end_wall(int32_t x, int32_t y1, int32_t y2, RenderDepth dval,
                                   int32_t &ya, int32_t &yb)
{
    ya = y2 + 1;
    yb = y2;
    if (dval < render_end_depth[x])
        return true;
    ya = std::max<int32_t>(y1, render_end_y1[x]);
    yb = std::min<int32_t>(y2, render_end_y2[x]);
    if (ya > yb) {
        ya = y2 + 1;
        yb = y2;
        return true;
    }
    return ya > y1 || yb < y2;
}

// column x of a picture, rows y1..y2 (within the walk) but for the gap
// ya..yb the end wall hides, texel column src
void paint_column(int32_t x, int32_t y1, int32_t y2, int32_t ya, int32_t yb, const RowWalk &walk,
                  const uint8_t *src, const SpriteLook &look, RenderDepth dval)
{
    int32_t lo, hi;
    if (!opaque_rows(src, look.th, lo, hi) || !walk_narrow(walk, lo, hi, y1, y2))
        return;
    const int16_t *rows = walk.row.data() - walk.start;
    int32_t a_end = std::min(y2, ya - 1), b_start = std::max(y1, yb + 1);
    paint_rows(x, y1, a_end, rows + y1, src, look, dval);
    paint_rows(x, b_start, y2, rows + b_start, src, look, dval);
}

// column x of a sprite picture: texel column src, rows from screen y_top
// (continuous) at dv texels per pixel, depth dval
void sprite_column(int32_t x, const SpriteLook &look, const uint8_t *src, double y_top,
                   double y_bottom, double v_start, double dv, RenderDepth dval)
{
    int32_t y1 = std::max<int32_t>(column_first_row(y_top), render_top[x]);
    int32_t y2 = std::min<int32_t>(column_last_row(y_bottom), render_bottom[x]);
    y1 = std::max(y1, render_view.y1);
    y2 = std::min(y2, render_view.y2);
    if (y1 > y2)
        return;
    int32_t ya, yb;
    if (!column_behind_end_wall(x, y1, y2, dval, ya, yb))
        return;
    walk_rows(column_walk, y1, y2, y_top, v_start, dv, look.th);
    paint_column(x, y1, y2, ya, yb, column_walk, src, look, dval);
}

bool sprite_look(const SpriteRecord &s, SpriteLook &look, double depth)
{
    look.pix = render_tile_pixels(s.tile);
    if (!look.pix)
        return false;
    look.tw = tile_size_x[s.tile];
    look.th = tile_size_y[s.tile];
    look.shade = render_shade_row(s.pal, s.shade + render_distance_shade(depth, s.sector));
    look.translucent = (s.cstat & CSTAT_TRANSLUCENT) ? ((s.cstat & CSTAT_TRANSLUCENT2) ? 2 : 1) : 0;
    return true;
}

// top z and z per texel row of a standing picture
void sprite_heights(const SpriteRecord &s, int32_t th, double &top_z, double &zs)
{
    zs = s.size_y * 4.0;
    double p = eng_tile_offset_y(s.tile) + s.offset_y;
    if (s.cstat & CSTAT_YFLIP)
        p = -p;
    top_z = s.z - (((s.cstat & CSTAT_CENTRED) ? th / 2.0 : double(th)) + p) * zs;
}

void draw_face_sprite(const SpriteRecord &s)
{
    const ViewSetup &v = render_view;
    double dx = s.x - v.ex, dy = s.y - v.ey;
    double depth = dx * v.cos_a + dy * v.sin_a;
    if (depth < NEAR_LIMIT)
        return;
    double lateral = -dx * v.sin_a + dy * v.cos_a;
    SpriteLook look;
    if (!sprite_look(s, look, depth))
        return;
    bool xflip = (s.cstat & CSTAT_XFLIP) != 0, yflip = (s.cstat & CSTAT_YFLIP) != 0;
    double o = eng_tile_offset_x(s.tile) + s.offset_x;
    if (xflip)
        o = -o;
    double scale_x = s.size_x / 4.0 * v.fx / depth;           // pixels per texel
    double centre = v.centre_x + lateral * v.fx / depth;
    double left = centre - (look.tw / 2.0 + o) * scale_x;
    double right = left + look.tw * scale_x;
    double top_z, zs;
    sprite_heights(s, look.th, top_z, zs);
    double y_top = v.horizon_row + (top_z - v.ez) * v.fy / (16.0 * depth);
    double y_bottom = y_top + look.th * zs * v.fy / (16.0 * depth);
    double dv = look.th / std::max(y_bottom - y_top, 1e-9);
    double v_start = 0.0;
    if (yflip) {
        v_start = look.th - 1e-9;
        dv = -dv;
    }
    RenderDepth dval = render_depth_of(depth);
    int32_t x1 = std::max<int32_t>(render_int(std::ceil(left - 0.5)), v.x1);
    int32_t x2 = std::min<int32_t>(render_int(std::ceil(right - 0.5)) - 1, v.x2);
    render_mark_drawn(s.tile);
    // every column walks the same rows; only its start clip may differ
    int32_t first = std::max(column_first_row(y_top), v.y1);
    int32_t last = std::min(column_last_row(y_bottom), v.y2);
    if (first > last)
        return;
    face_walk.start = 0;
    face_walk.end = -1;
    for (int32_t x = x1; x <= x2; x++) {
        int32_t y1 = std::max<int32_t>(first, render_top[x]);
        int32_t y2 = std::min<int32_t>(last, render_bottom[x]);
        int32_t ya, yb;
        if (y1 > y2 || !column_behind_end_wall(x, y1, y2, dval, ya, yb))
            continue;
        int32_t col = render_int((x + 0.5 - left) / scale_x);
        col = std::clamp(col, 0, look.tw - 1);
        if (xflip)
            col = look.tw - 1 - col;
        if (y1 != face_walk.start || y2 > face_walk.end)
            walk_rows(face_walk, y1, last, y_top, v_start, dv, look.th);
        paint_column(x, y1, y2, ya, yb, face_walk, look.pix + int64_t(col) * look.th, look, dval);
    }
}

void draw_wall_sprite(const SpriteRecord &s)
{
    const ViewSetup &v = render_view;
    double ca = eng_cos(s.angle) / 16384.0, sa = eng_sin(s.angle) / 16384.0;
    // one-sided pictures show only to eyes on the side their angle faces
    if ((s.cstat & CSTAT_ONE_SIDED) && (v.ex - s.x) * ca + (v.ey - s.y) * sa <= 0)
        return;
    int32_t tw = tile_size_x[s.tile], th = tile_size_y[s.tile];
    bool xflip = (s.cstat & CSTAT_XFLIP) != 0, yflip = (s.cstat & CSTAT_YFLIP) != 0;
    double o = eng_tile_offset_x(s.tile) + s.offset_x;
    if (xflip)
        o = -o;
    double ux = sa, uy = -ca;                       // picture x axis: angle - 512
    double per_texel = s.size_x / 4.0;
    double ax = s.x - (tw / 2.0 + o) * per_texel * ux, ay = s.y - (tw / 2.0 + o) * per_texel * uy;
    double wx = tw * per_texel * ux, wy = tw * per_texel * uy;
    double rx = ax - v.ex, ry = ay - v.ey;
    double tnum = rx * wy - ry * wx;
    if (tnum == 0.0)
        return;
    double cdepth = (s.x - v.ex) * v.cos_a + (s.y - v.ey) * v.sin_a;
    SpriteLook look;
    if (!sprite_look(s, look, std::max(cdepth, 1.0)))
        return;
    double top_z, zs;
    sprite_heights(s, th, top_z, zs);
    double bottom_z = top_z + th * zs;
    // columns between the projected ends
    auto project = [&](double px, double py, double &sx) {
        double d = (px - v.ex) * v.cos_a + (py - v.ey) * v.sin_a;
        double l = -(px - v.ex) * v.sin_a + (py - v.ey) * v.cos_a;
        if (d < 1e-6)
            return false;
        sx = v.centre_x + l * v.fx / d;
        return true;
    };
    double s0, s1;
    int32_t x1 = v.x1, x2 = v.x2;
    bool p0 = project(ax, ay, s0), p1 = project(ax + wx, ay + wy, s1);
    if (p0 && p1) {
        x1 = std::max<int32_t>(x1, render_int(std::floor(std::min(s0, s1))) - 1);
        x2 = std::min<int32_t>(x2, render_int(std::ceil(std::max(s0, s1))) + 1);
    } else if (!p0 && !p1) {
        return;
    }
    render_mark_drawn(s.tile);
    for (int32_t x = x1; x <= x2; x++) {
        double a = (x + 0.5 - v.centre_x) / v.fx;
        double dirx = v.cos_a - v.sin_a * a, diry = v.sin_a + v.cos_a * a;
        double den = dirx * wy - diry * wx;
        if (den == 0.0)
            continue;
        double t = tnum / den;
        double f = (rx * diry - ry * dirx) / den;
        if (t < NEAR_LIMIT || f < 0.0 || f >= 1.0)
            continue;
        int32_t col = std::clamp(int32_t(f * tw), 0, tw - 1);
        if (xflip)
            col = tw - 1 - col;
        double y_top = v.horizon_row + (top_z - v.ez) * v.fy / (16.0 * t);
        double y_bottom = v.horizon_row + (bottom_z - v.ez) * v.fy / (16.0 * t);
        double dv = th / std::max(y_bottom - y_top, 1e-9);
        double v_start = 0.0;
        if (yflip) {
            v_start = th - 1e-9;
            dv = -dv;
        }
        sprite_column(x, look, look.pix + int64_t(col) * th, y_top, y_bottom, v_start, dv,
                      flat_depth(t));
    }
}

void draw_floor_sprite(const SpriteRecord &s)
{
    const ViewSetup &v = render_view;
    double h = s.z - v.ez;
    if (h == 0.0)
        return;
    if ((s.cstat & CSTAT_ONE_SIDED) && h < 0.0)   // one-sided: seen from above only
        return;
    int32_t tw = tile_size_x[s.tile], th = tile_size_y[s.tile];
    bool xflip = (s.cstat & CSTAT_XFLIP) != 0, yflip = (s.cstat & CSTAT_YFLIP) != 0;
    double o = eng_tile_offset_x(s.tile) + s.offset_x;
    double p = eng_tile_offset_y(s.tile) + s.offset_y;
    if (xflip)
        o = -o;
    if (yflip)
        p = -p;
    double sa = eng_sin(s.angle) / 16384.0, ca = eng_cos(s.angle) / 16384.0;
    double kx = s.size_x / 4.0, ky = s.size_y / 4.0;
    // texel (u, t) lies at c1 + u * e_u + t * e_t
    double eux = -sa * kx, euy = ca * kx;
    double etx = -ca * ky, ety = -sa * ky;
    double gx = kx * (o + tw / 2.0), gy = ky * (p + th / 2.0);
    double c1x = s.x + sa * gx + ca * gy, c1y = s.y + sa * gy - ca * gx;
    double det = eux * ety - euy * etx;
    if (det == 0.0)
        return;
    double cdepth = (s.x - v.ex) * v.cos_a + (s.y - v.ey) * v.sin_a;
    SpriteLook look;
    if (!sprite_look(s, look, std::max(cdepth, 1.0)))
        return;
    render_mark_drawn(s.tile);
    // rows on the plane's side of the horizon, narrowed to the corners when all are in front
    int32_t y1 = v.y1, y2 = v.y2;
    double cx[4] = {c1x, c1x + tw * eux, c1x + tw * eux + th * etx, c1x + th * etx};
    double cy[4] = {c1y, c1y + tw * euy, c1y + tw * euy + th * ety, c1y + th * ety};
    bool all_front = true;
    double ymin = 1e9, ymax = -1e9;
    for (int32_t i = 0; i < 4; i++) {
        double d = (cx[i] - v.ex) * v.cos_a + (cy[i] - v.ey) * v.sin_a;
        if (d < NEAR_LIMIT) {
            all_front = false;
            break;
        }
        double sy = v.horizon_row + h * v.fy / (16.0 * d);
        ymin = std::min(ymin, sy);
        ymax = std::max(ymax, sy);
    }
    if (all_front) {
        y1 = std::max<int32_t>(y1, render_int(std::floor(ymin)) - 1);
        y2 = std::min<int32_t>(y2, render_int(std::ceil(ymax)) + 1);
    }
    for (int32_t y = y1; y <= y2; y++) {
        double b = (y + 0.5 - v.horizon_row) / v.fy;
        if (b * h <= 0.0)
            continue;
        double d = h / (16.0 * b);
        if (d < NEAR_LIMIT)
            continue;
        RenderDepth dval = flat_depth(d);
        // world point at column x: base + x * step
        double a0 = (0.5 - v.centre_x) / v.fx;
        double bx = v.ex + d * (v.cos_a - v.sin_a * a0), by = v.ey + d * (v.sin_a + v.cos_a * a0);
        double sx = -v.sin_a * d / v.fx, sy = v.cos_a * d / v.fx;
        // texel coordinates as linear functions of x
        double rx = bx - c1x, ry = by - c1y;
        double u0 = (rx * ety - ry * etx) / det, du = (sx * ety - sy * etx) / det;
        double t0 = (eux * ry - euy * rx) / det, dt = (eux * sy - euy * sx) / det;
        double lo = v.x1, hi = v.x2 + 1.0;
        render_narrow(u0 + du * 0.5, du, tw, lo, hi);
        render_narrow(t0 + dt * 0.5, dt, th, lo, hi);
        int32_t xa = render_int(lo), xb = render_int(hi) - 1;
        const RenderDepth *dp = render_depth.data() + int64_t(y) * render_draw.width;
        for (int32_t x = xa; x <= xb; x++) {
            if (y < render_top[x] || y > render_bottom[x] || dp[x] <= dval)
                continue;
            int32_t u = render_int(std::floor(u0 + du * (x + 0.5))), t = render_int(std::floor(t0 + dt * (x + 0.5)));
            if (u < 0 || u >= tw || t < 0 || t >= th)
                continue;
            if (xflip)
                u = tw - 1 - u;
            if (yflip)
                t = th - 1 - t;
            uint8_t c = look.pix[int64_t(u) * th + t];
            if (c != 255)
                put_pixel(x, y, look.shade[c], look.translucent);
        }
    }
}

void draw_masked_group(const MaskedGroup &g)
{
    int16_t tile = walls[g.wall].over_tile;
    const uint8_t *pix = render_tile_pixels(tile);
    if (!pix)
        return;
    int32_t tw = tile_size_x[tile], th = tile_size_y[tile];
    uint8_t pal = walls[g.wall].pal;
    for (int32_t i = g.first; i < g.first + g.count; i++) {
        const MaskedColumn &c = render_masked_columns[i];
        int32_t col = render_int(std::floor(c.u)) % tw;
        if (col < 0)
            col += tw;
        const uint8_t *src = pix + int64_t(col) * th;
        const uint8_t *shade = render_shade_row(pal, c.level);
        double v = c.v0;
        RenderDepth *dp = render_depth.data() + int64_t(c.y1) * render_draw.width + c.x;
        for (int32_t y = c.y1; y <= c.y2; y++, v += c.dv, dp += render_draw.width) {
            int32_t row = render_int(std::floor(v)) % th;
            if (row < 0)
                row += th;
            uint8_t p = src[row];
            if (p == 255)
                continue;
            // what shows of the wall hides the sprites behind it
            put_pixel(c.x, y, shade[p], 0);
            *dp = c.depth;
        }
    }
}

void sort_masked_columns()
{
    // columns were met column by column; gather each group's together
    std::vector<MaskedColumn> &cols = render_masked_columns;
    std::vector<MaskedGroup> &groups = render_masked_groups;
    int32_t pos = 0;
    for (MaskedGroup &g : groups) {
        g.first = pos;
        pos += g.count;
        g.count = 0;
    }
    std::vector<MaskedColumn> sorted(cols.size());
    for (const MaskedColumn &c : cols) {
        MaskedGroup &g = groups[c.group];
        sorted[g.first + g.count++] = c;
    }
    cols.swap(sorted);
}

}  // namespace

void eng_render_masked()
{
    eng_call_frame_hook();
    render_refresh_target();
    // the depth and clips of the world pass belong to the picture it drew into
    const RenderTarget &was = render_view.drawn_into;
    if (!render_view.valid || !render_draw.pixels || was.pixels != render_draw.pixels ||
        was.width != render_draw.width || was.height != render_draw.height)
        return;
    sort_masked_columns();
    const ViewSetup &v = render_view;
    items.clear();
    int32_t count = std::clamp<int32_t>(visible_sprite_count, 0, ENG_MAX_VISIBLE_SPRITES);
    for (int32_t i = 0; i < count; i++) {
        const SpriteRecord &s = visible_sprites[i];
        if (s.size_x == 0 || s.size_y == 0 || (s.cstat & CSTAT_INVISIBLE) || render_tile_empty(s.tile))
            continue;
        double d = (s.x - v.ex) * v.cos_a + (s.y - v.ey) * v.sin_a;
        items.push_back(Item{d, i});
    }
    std::stable_sort(items.begin(), items.end(),
                     [](const Item &a, const Item &b) { return a.depth > b.depth; });
    // masked walls first, far to near, leaving their depth where they show;
    // then the sprites far to near against it
    std::vector<int32_t> order(render_masked_groups.size());
    for (size_t g = 0; g < order.size(); g++)
        order[g] = int32_t(g);
    std::stable_sort(order.begin(), order.end(), [](int32_t a, int32_t b) {
        return render_masked_groups[a].depth > render_masked_groups[b].depth;
    });
    for (int32_t g : order)
        draw_masked_group(render_masked_groups[g]);
    int32_t n = 0;
    for (const Item &it : items) {
        if ((++n & 31) == 0)
            eng_call_frame_hook();
        const SpriteRecord &s = visible_sprites[it.index];
        switch (s.cstat & (CSTAT_WALL_ALIGNED | CSTAT_FLOOR_ALIGNED)) {
        case CSTAT_WALL_ALIGNED:
            draw_wall_sprite(s);
            break;
        case CSTAT_FLOOR_ALIGNED:
            draw_floor_sprite(s);
            break;
        default:
            draw_face_sprite(s);
            break;
        }
    }
}

// ---------------------------------------------------------------------------
// mirrors

void render_mirror_begin_pass()
{
    const RenderTarget &t = render_state.target;
    size_t size = size_t(t.width) * size_t(t.height);
    if (mirror_pixels.size() < size)
        mirror_pixels.resize(size);
    render_coverage.assign(size, 0);
    mirror_width = t.width;
    mirror_height = t.height;
    render_draw = RenderTarget{mirror_pixels.data(), t.width, t.height, t.width};
    render_mirror_active = true;
}

void eng_mirror_begin(int32_t x, int32_t y, int32_t z, int32_t angle, int32_t horizon,
                      int32_t wall, int32_t sector, int32_t *mirror_x, int32_t *mirror_y,
                      int16_t *mirror_angle)
{
    eng_call_frame_hook();
    int32_t mx = x, my = y, ma = angle & 2047;
    if (wall >= 0 && wall < num_walls && walls[wall].next_point >= 0 &&
        walls[wall].next_point < num_walls) {
        const WallRecord &a = walls[wall];
        const WallRecord &b = walls[a.next_point];
        int64_t wx = int64_t(b.x) - a.x, wy = int64_t(b.y) - a.y;
        if (wx != 0 || wy != 0) {
            // differences take 33 bits, so their products are taken in doubles
            double px = double(x) - a.x, py = double(y) - a.y;
            double len2 = double(wx) * double(wx) + double(wy) * double(wy);
            // foot of the perpendicular, then as far again beyond it
            double f = (px * double(wx) + py * double(wy)) / len2;
            double fx = a.x + f * double(wx), fy = a.y + f * double(wy);
            mx = int32_t(std::lround(2.0 * fx - x));
            my = int32_t(std::lround(2.0 * fy - y));
            while (wx != int32_t(wx) || wy != int32_t(wy)) {
                wx /= 2;
                wy /= 2;
            }
            int32_t wall_angle = eng_angle_of(int32_t(wx), int32_t(wy));
            ma = (2 * wall_angle - angle) & 2047;
        }
    }
    if (mirror_x)
        *mirror_x = mx;
    if (mirror_y)
        *mirror_y = my;
    if (mirror_angle)
        *mirror_angle = int16_t(ma);
}

void eng_mirror_finish()
{
    eng_call_frame_hook();
    if (!render_mirror_active)
        return;
    render_mirror_active = false;
    render_refresh_target();
    RenderTarget &t = render_state.target;
    // the picture belongs to the target it was drawn for
    if (!t.pixels || render_view.x2 < render_view.x1 || t.width != mirror_width ||
        t.height != mirror_height)
        return;
    int32_t x1 = render_view.x1, x2 = render_view.x2;
    int32_t w = t.width;
    for (int32_t y = render_view.y1; y <= render_view.y2 && y < t.height; y++) {
        const uint8_t *src = mirror_pixels.data() + int64_t(y) * w;
        const uint8_t *cov = render_coverage.data() + int64_t(y) * w;
        uint8_t *dst = t.pixels + int64_t(y) * t.pitch;
        for (int32_t x = x1; x <= x2; x++)
            if (cov[x])
                dst[x1 + x2 - x] = src[x];
    }
}
