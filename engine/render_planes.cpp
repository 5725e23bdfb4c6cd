// Flat floors and ceilings: the world pass records, per surface, the rows it
// showed in each column; here those column runs become row spans, drawn with
// one depth and one shade per row.
#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/render_local.h"

namespace {

// Gathers the visible rows of flat surfaces column by column and later turns them into horizontal
// spans, since a flat surface has one depth along a whole row. A pass starts with
// render_plane_begin_frame, render_plane_add then files each column run under its sector and side,
// and render_plane_draw_all finally sweeps every filed plane from left to right. render_view must
// already hold the pass's window when runs are added, because it sizes the column arrays. Plane
// storage is kept from pass to pass, and stamps tell current entries from old ones.
constexpr int16_t EMPTY_TOP = 32767;
constexpr int16_t EMPTY_BOTTOM = -32768;

// Column x is empty when top[x] > bottom[x], which the two limits above ensure; min_x and max_x
// bound the columns in use.
struct Plane {
    int32_t sector;
    bool floor;
    int32_t min_x, max_x;
    std::vector<int16_t> top, bottom;
};
std::vector<Plane> planes;
int32_t plane_count;
uint32_t plane_stamp;
// An entry counts only while its stamp equals plane_stamp; otherwise current_plane holds an index
// left from an earlier pass.
uint32_t current_stamp[ENG_MAX_SECTORS][2];
int32_t current_plane[ENG_MAX_SECTORS][2];
std::vector<int32_t> span_start;

// a plane's columns are empty whenever it is handed out: drawing empties
// the columns it used
int32_t new_plane(int32_t sector, bool floor)
{
    if (plane_count == int32_t(planes.size()))
        planes.emplace_back();
    Plane &p = planes[plane_count];
    p.sector = sector;
    p.floor = floor;
    // The range starts inverted, so the first column added sets both ends through min and max.
    p.min_x = render_view.x2 + 1;
    p.max_x = render_view.x1 - 1;
    size_t need = size_t(render_view.x2 + 2);
    if (p.top.size() < need) {
        p.top.resize(need, EMPTY_TOP);
        p.bottom.resize(need, EMPTY_BOTTOM);
    }
    current_stamp[sector][floor] = plane_stamp;
    current_plane[sector][floor] = plane_count;
    return plane_count++;
}

struct SpanSetup {
    const uint8_t *pix;
    int32_t tw, th;
    bool pow2;
    int32_t shift;      // log2 of the height when pow2
    double plane_h;     // plane z relative to the eye
    double pan_x, pan_y;
    int8_t shade;
    uint8_t pal;
    int32_t sector;
};

void draw_span(const SpanSetup &s, int32_t y, int32_t xa, int32_t xb)
{
    const ViewSetup &v = render_view;
    // b is the downward slope of the ray through the row's centre, and heights are 16 times finer
    // than x and y. With plane_h 8192 and b 0.5 the depth is 8192 / 8 = 1024.
    double b = (y + 0.5 - v.horizon_row) / v.fy;
    double d = b != 0.0 ? s.plane_h / (16.0 * b) : 0.0;
    // The negated test catches zero, negative and NaN alike, so a row that cannot meet the plane
    // is put at the far limit.
    if (!(d > 0.0))
        d = 1.0e7;
    d = std::min(d, 1.0e7);
    int32_t w = render_draw.width;
    RenderDepth dval = render_depth_of(d);
    RenderDepth *dp = render_depth.data() + int64_t(y) * w;
    if (!s.pix) {
        std::fill(dp + xa, dp + xb + 1, dval);
        return;
    }
    if (render_mirror_active)
        std::fill(render_coverage.begin() + int64_t(y) * w + xa, render_coverage.begin() + int64_t(y) * w + xb + 1, 1);
    // Depth is constant along the row, so the world point moves by d / fx per column and the
    // texture coordinates change linearly; 16 world units make one texel.
    double a0 = (xa + 0.5 - v.centre_x) / v.fx;
    double px = v.ex + d * (v.cos_a - v.sin_a * a0), py = v.ey + d * (v.sin_a + v.cos_a * a0);
    double step = d / v.fx;
    double u = px / 16.0 + s.pan_x, t = py / 16.0 + s.pan_y;
    double du = -v.sin_a * step / 16.0, dt = v.cos_a * step / 16.0;
    const uint8_t *shade = render_shade_row(s.pal, s.shade + render_distance_shade(d, s.sector));
    uint8_t *dst = render_draw.pixels + int64_t(y) * render_draw.pitch;
    // 16.16 coordinates (the plane is never farther than 1e7 units, so they fit)
    int64_t u64 = int64_t(u * 65536.0), t64 = int64_t(t * 65536.0);
    int64_t du64 = int64_t(du * 65536.0), dt64 = int64_t(dt * 65536.0);
    if (s.pow2) {
        // wrapping at 2^32 is a multiple of any power-of-two size
        uint32_t uf = uint32_t(u64), tf = uint32_t(t64), duf = uint32_t(du64), dtf = uint32_t(dt64);
        uint32_t umask = uint32_t(s.tw - 1), tmask = uint32_t(s.th - 1);
        int32_t shift = s.shift;
        const uint8_t *pix = s.pix;
        for (int32_t x = xa; x <= xb; x++, uf += duf, tf += dtf) {
            dst[x] = shade[pix[(((uf >> 16) & umask) << shift) | ((tf >> 16) & tmask)]];
            dp[x] = dval;
        }
    } else {
        for (int32_t x = xa; x <= xb; x++, u64 += du64, t64 += dt64) {
            // % keeps the sign of the dividend: -1 in a 48-texel picture stays -1 and is then
            // moved to 47.
            int64_t cu = (u64 >> 16) % s.tw, ct = (t64 >> 16) % s.th;
            if (cu < 0)
                cu += s.tw;
            if (ct < 0)
                ct += s.th;
            dst[x] = shade[s.pix[cu * s.th + ct]];
            dp[x] = dval;
        }
    }
}

void draw_plane(Plane &p)
{
    if (p.min_x > p.max_x)
        return;
    const SectorRecord &sec = sectors[p.sector];
    SpanSetup s;
    int16_t tile = p.floor ? sec.floor_tile : sec.ceiling_tile;
    // A missing picture gets sizes of 1, which keeps the size tests below valid; draw_span then
    // writes depth only.
    s.pix = render_draw.pixels ? render_tile_pixels(tile) : nullptr;
    s.tw = s.pix ? tile_size_x[tile] : 1;
    s.th = s.pix ? tile_size_y[tile] : 1;
    s.pow2 = (s.tw & (s.tw - 1)) == 0 && (s.th & (s.th - 1)) == 0;
    s.shift = 0;
    while ((1 << s.shift) < s.th)
        s.shift++;
    s.plane_h = double(p.floor ? sec.floor_z : sec.ceiling_z) - render_view.ez;
    s.pan_x = p.floor ? sec.floor_pan_x : sec.ceiling_pan_x;
    s.pan_y = p.floor ? sec.floor_pan_y : sec.ceiling_pan_y;
    s.shade = p.floor ? sec.floor_shade : sec.ceiling_shade;
    s.pal = p.floor ? sec.floor_pal : sec.ceiling_pal;
    s.sector = p.sector;
    // the rows come from the pass's window, which a lost target does not shrink
    if (span_start.size() < size_t(render_view.y2 + 2))
        span_start.resize(size_t(render_view.y2 + 2));
    int32_t *start = span_start.data();
    int32_t t1 = EMPTY_TOP, b1 = EMPTY_BOTTOM;
    // start[row] is the column where that row's open span began. If column 10 covers rows 100..104
    // and column 11 rows 102..106, rows 100 and 101 are drawn up to column 10, rows 105 and 106
    // open at 11, and 102..104 run on. The step past max_x acts as an empty column and closes what
    // is still open.
    for (int32_t x = p.min_x; x <= p.max_x + 1; x++) {
        int32_t t2 = EMPTY_TOP, b2 = EMPTY_BOTTOM;
        if (x <= p.max_x) {
            t2 = p.top[x];
            b2 = p.bottom[x];
        }
        if (t2 > b2) {
            t2 = EMPTY_TOP;
            b2 = EMPTY_BOTTOM;
        }
        // rows that end at this column
        while (t1 < t2 && t1 <= b1) {
            draw_span(s, t1, start[t1], x - 1);
            t1++;
        }
        while (b1 > b2 && b1 >= t1) {
            draw_span(s, b1, start[b1], x - 1);
            b1--;
        }
        // rows that begin at this column
        while (t2 < t1 && t2 <= b2) {
            start[t2] = x;
            t2++;
        }
        while (b2 > b1 && b2 >= t2) {
            start[b2] = x;
            b2--;
        }
        // The loops above have moved t2 and b2, so the run is read again from the plane.
        if (x <= p.max_x && p.top[x] <= p.bottom[x]) {
            t1 = p.top[x];
            b1 = p.bottom[x];
        } else {
            t1 = EMPTY_TOP;
            b1 = EMPTY_BOTTOM;
        }
    }
    // new_plane does not clear a reused plane, so the used columns must be emptied here.
    std::fill(p.top.begin() + p.min_x, p.top.begin() + p.max_x + 1, EMPTY_TOP);
    std::fill(p.bottom.begin() + p.min_x, p.bottom.begin() + p.max_x + 1, EMPTY_BOTTOM);
}

}  // namespace

void render_plane_begin_frame()
{
    plane_count = 0;
    // Raising the stamp drops all lookups without clearing the tables. Zero is skipped on wrap,
    // because unused entries hold it and would look current.
    if (++plane_stamp == 0) {
        for (auto &row : current_stamp)
            row[0] = row[1] = 0;
        plane_stamp = 1;
    }
}

void render_plane_add(int32_t sector, bool floor, int32_t x, int32_t y1, int32_t y2)
{
    if (y1 > y2)
        return;
    int32_t index = current_stamp[sector][floor] == plane_stamp ? current_plane[sector][floor]
                                                                 : new_plane(sector, floor);
    // A plane holds one run per column. When the same surface shows twice in a column, the second
    // run opens a new plane, which later columns then use as well.
    if (planes[index].top[x] != EMPTY_TOP)
        index = new_plane(sector, floor);
    // The reference is taken only now, since new_plane may grow the vector and move its elements.
    Plane &p = planes[index];
    p.top[x] = int16_t(y1);
    p.bottom[x] = int16_t(y2);
    p.min_x = std::min(p.min_x, x);
    p.max_x = std::max(p.max_x, x);
    render_mark_drawn(floor ? sectors[sector].floor_tile : sectors[sector].ceiling_tile);
}

void render_plane_draw_all()
{
    for (int32_t i = 0; i < plane_count; i++) {
        if ((i & 15) == 15)
            eng_call_frame_hook();
        draw_plane(planes[i]);
    }
}
