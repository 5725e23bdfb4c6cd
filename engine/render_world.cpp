// The world pass: each column of the window walks the sectors from the eye
// through the portals it sees, drawing walls, steps and skies at once and
// handing flat floors and ceilings to the span drawer.  Sloped planes are
// drawn per column with an exact divide every few rows.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/engine.h"
#include "engine/render_local.h"

// Follows one ray per screen column from sector to sector: the nearest front-facing wall is found,
// the rows the sector accounts for are dealt with, and the ray goes on through an open wall with
// the rows that remain. eng_render_world runs a pass: it empties the result lists, sets up
// render_view, calls render_column across the window, then has the collected flat surfaces drawn
// and copies the sprites of visited sectors. Wall, plane and visit tables are filled on demand and
// count only while their stamp equals frame_stamp. Masked walls are not painted here but stored as
// columns and groups.
std::vector<MaskedColumn> render_masked_columns;
std::vector<MaskedGroup> render_masked_groups;

void render_plane_begin_frame();
void render_plane_add(int32_t sector, bool floor, int32_t x, int32_t y1, int32_t y2);
void render_plane_draw_all();
void render_mirror_begin_pass();

namespace {

constexpr int32_t SLOPE_BLOCK = 8;     // rows between exact divides on sloped planes
constexpr int32_t MAX_PORTALS = 512;   // sectors one column may pass through

// Kept per wall for one pass, so that the columns crossing a wall share the same eye-relative
// values.
struct WallView {
    double rx, ry;          // first point relative to the eye
    double wx, wy;          // direction to the next point
    double tnum;            // > 0 when the eye sees the wall's front
    uint32_t stamp;
};
WallView wall_view[ENG_MAX_WALLS];

struct PlaneCoeff {
    double z0, gx, gy;      // z = z0 + gx * x + gy * y
};
struct SectorView {
    PlaneCoeff ceiling, floor;
    uint32_t stamp;
};
SectorView sector_view[ENG_MAX_SECTORS];

// Zero is never a live value, so zero-filled table entries always read as stale.
uint32_t frame_stamp;
uint32_t visited_stamp[ENG_MAX_SECTORS];
int16_t visited_list[ENG_MAX_SECTORS];
int32_t visited_count;
uint32_t masked_stamp[ENG_MAX_WALLS];
int32_t masked_group_of[ENG_MAX_WALLS];

bool valid_wall(int32_t w) { return w >= 0 && w < num_walls && w < ENG_MAX_WALLS; }

// Fills the entry on first use in a pass. If the next point is invalid, the wall gets zero length,
// tnum becomes 0 and render_column skips it.
const WallView &view_of_wall(int32_t w)
{
    WallView &v = wall_view[w];
    if (v.stamp != frame_stamp) {
        v.stamp = frame_stamp;
        const WallRecord &a = walls[w];
        int32_t n = a.next_point;
        const WallRecord &b = valid_wall(n) ? walls[n] : a;
        v.rx = a.x - render_view.ex;
        v.ry = a.y - render_view.ey;
        v.wx = double(b.x) - a.x;
        v.wy = double(b.y) - a.y;
        v.tnum = v.rx * v.wy - v.ry * v.wx;
    }
    return v;
}

// Tilts the surface around the sector's first wall: z0 is chosen so that the height along that
// wall stays z, and the gradient runs at right angles to it. A first wall from (0,0) to (1024,0)
// with slope 256 gives k = 1 and gy = 1, so at y = 100 the surface is at z + 100. Without a usable
// first wall the plane stays flat.
PlaneCoeff make_plane(const SectorRecord &s, int32_t z, int16_t flags, int16_t slope)
{
    PlaneCoeff p{double(z), 0.0, 0.0};
    if (!(flags & SURF_SLOPED) || slope == 0)
        return p;
    int32_t w0 = s.first_wall;
    if (!valid_wall(w0) || !valid_wall(walls[w0].next_point))
        return p;
    const WallRecord &a = walls[w0];
    const WallRecord &b = walls[a.next_point];
    double wx = double(b.x) - a.x, wy = double(b.y) - a.y;
    double len = std::sqrt(wx * wx + wy * wy);
    if (len <= 0.0)
        return p;
    double k = slope / 256.0;
    double nx = -wy / len, ny = wx / len;
    p.gx = k * nx;
    p.gy = k * ny;
    p.z0 = z - k * (a.x * nx + a.y * ny);
    return p;
}

const SectorView &view_of_sector(int32_t s)
{
    SectorView &v = sector_view[s];
    if (v.stamp != frame_stamp) {
        v.stamp = frame_stamp;
        const SectorRecord &r = sectors[s];
        v.ceiling = make_plane(r, r.ceiling_z, r.ceiling_flags, r.ceiling_slope);
        v.floor = make_plane(r, r.floor_z, r.floor_flags, r.floor_slope);
    }
    return v;
}

inline double plane_z(const PlaneCoeff &p, double x, double y) { return p.z0 + p.gx * x + p.gy * y; }

// first row whose centre lies at or below y
inline int32_t row_at(double y)
{
    // The clamp keeps heights from very near walls within integer range. With the centre rule, y
    // 10.5 gives row 10 and y 10.6 gives row 11, so surfaces meeting at y neither overlap nor
    // leave a gap.
    y = std::clamp(y, -1.0e6, 1.0e6);
    return render_int(std::ceil(y - 0.5));
}

// z grows downward and is 16 times finer than x and y, hence the 16. The depth must be above zero,
// which the hit limit in render_column ensures.
inline double screen_y(double z, double depth)
{
    return render_view.horizon_row + (z - render_view.ez) * render_view.fy / (16.0 * depth);
}

// Rows y1..y2 must not be empty or off the target; callers check this first.
void mark_coverage(int32_t x, int32_t y1, int32_t y2)
{
    if (!render_mirror_active)
        return;
    uint8_t *c = render_coverage.data() + int64_t(y1) * render_draw.width + x;
    for (int32_t y = y1; y <= y2; y++, c += render_draw.width)
        *c = 1;
}

void fill_depth(int32_t x, int32_t y1, int32_t y2, RenderDepth value)
{
    RenderDepth *d = render_depth.data() + int64_t(y1) * render_draw.width + x;
    for (int32_t y = y1; y <= y2; y++, d += render_draw.width)
        *d = value;
}

// Brings v into 0..size as 16.16: -0.25 with size 64 becomes 63.75, or 4177920. A tiny negative v
// can round up to size itself, which the last line turns into 0 so the index stays inside the
// picture.
inline uint32_t wrap_fixed(double v, int32_t size)
{
    double m = std::fmod(v, double(size));
    if (m < 0)
        m += size;
    uint32_t f = uint32_t(m * 65536.0);
    return f >= uint32_t(size) << 16 ? 0 : f;
}

// one vertical piece of wall texture
struct WallLook {
    int16_t tile;
    int8_t shade;
    uint8_t pal;
    uint8_t repeat_x, repeat_y, pan_x, pan_y;
    bool yflip;
};

WallLook look_of(const WallRecord &w, int16_t tile)
{
    return WallLook{tile, w.shade, w.pal, w.repeat_x, w.repeat_y, w.pan_x, w.pan_y,
                    (w.flags & WALL_YFLIP) != 0};
}

// Draws rows y1..y2 of a wall at one depth. frac is the position along the wall from 0 to 1, and
// anchor_z is the height where the texture's row 0 lies before panning.
void draw_wall_piece(int32_t x, int32_t y1, int32_t y2, const WallLook &look, double frac,
                     double depth, double anchor_z, int32_t sector)
{
    if (y1 > y2)
        return;
    RenderDepth dval = render_depth_of(depth);
    render_mark_drawn(look.tile);
    const uint8_t *pix = render_tile_pixels(look.tile);
    // Depth is written even without a picture, so the wall still takes its place in the depth
    // buffer.
    if (!pix || !render_draw.pixels) {
        fill_depth(x, y1, y2, dval);
        return;
    }
    mark_coverage(x, y1, y2);
    int32_t tw = tile_size_x[look.tile], th = tile_size_y[look.tile];
    // repeat_x counts units of 8 texels over the whole wall, so the texture density depends on the
    // wall's length.
    double u = frac * look.repeat_x * 8.0 + look.pan_x;
    int32_t col = render_int(std::floor(u)) % tw;
    if (col < 0)
        col += tw;
    const uint8_t *src = pix + int64_t(col) * th;
    // texture row at the centre of row y1 and per row
    double zrow = render_view.ez + 16.0 * depth * (y1 + 0.5 - render_view.horizon_row) / render_view.fy;
    // Texels per z unit: with repeat_y 8, 256 z units (16 world units) cover one texel.
    double scale = look.repeat_y / 2048.0;
    double v = (zrow - anchor_z) * scale;
    double dv = 16.0 * depth / render_view.fy * scale;
    if (look.yflip) {
        v = -v;
        dv = -dv;
    }
    v += look.pan_y;
    uint32_t vf = wrap_fixed(v, th);
    // A negative step turns into the equal forward step modulo the height, so the loops only ever
    // add.
    uint32_t dvf = wrap_fixed(dv, th);
    int32_t level = look.shade + render_distance_shade(depth, sector);
    const uint8_t *shade = render_shade_row(look.pal, level);
    uint8_t *dst = render_draw.pixels + int64_t(y1) * render_draw.pitch + x;
    RenderDepth *dp = render_depth.data() + int64_t(y1) * render_draw.width + x;
    int32_t pitch = render_draw.pitch, w = render_draw.width;
    int32_t n = y2 - y1 + 1;
    // For height 64, shift becomes 22 and sh 26, so the row index sits in the top 6 bits and
    // overflow does the wrapping. Height 1 is left out because sh would be 32, an undefined shift
    // for 32 bits.
    if (th > 1 && (th & (th - 1)) == 0) {
        // a power-of-two height wraps by itself in the top bits
        int32_t shift = 16;
        while ((1 << (shift - 16)) < th)
            shift++;
        uint32_t sh = uint32_t(32 - shift + 16);
        vf <<= sh - 16;
        dvf <<= sh - 16;
        for (int32_t i = 0; i < n; i++, dst += pitch, dp += w, vf += dvf) {
            *dst = shade[src[vf >> sh]];
            *dp = dval;
        }
        return;
    }
    uint32_t H = uint32_t(th) << 16;
    for (int32_t i = 0; i < n; i++, dst += pitch, dp += w) {
        *dst = shade[src[vf >> 16]];
        *dp = dval;
        // Both values are below H, so one subtraction is enough, and with 16-bit heights the sum
        // cannot overflow 32 bits.
        vf += dvf;
        if (vf >= H)
            vf -= H;
    }
}

void draw_sky_piece(int32_t x, int32_t y1, int32_t y2, const SectorRecord &s, bool floor)
{
    if (y1 > y2)
        return;
    // Depth comes first, so the rows are marked far even when one of the returns below skips the
    // picture.
    fill_depth(x, y1, y2, RENDER_DEPTH_FAR);
    int16_t base = floor ? s.floor_tile : s.ceiling_tile;
    int32_t bits = std::clamp<int32_t>(sky_bits, 0, 8);
    int32_t panels = 1 << bits;
    if (render_tile_empty(base)) {
        render_mark_drawn(base);
        return;
    }
    int32_t tw = tile_size_x[base], th = tile_size_y[base];
    double a = (x + 0.5 - render_view.centre_x) / render_view.fx;
    double view_angle = std::atan2(render_view.sin_a, render_view.cos_a);
    double ang = (view_angle + std::atan(a)) / (2.0 * M_PI);   // turns
    ang -= std::floor(ang);
    uint8_t pan_x = floor ? s.floor_pan_x : s.ceiling_pan_x;
    uint8_t pan_y = floor ? s.floor_pan_y : s.ceiling_pan_y;
    // A full turn spans all panels. With 8 panels of 128 texels, half a turn gives u = 512, which
    // is panel 4, column 0; pan_x can push u past the last panel, so the panel number is wrapped.
    double u = ang * panels * tw + pan_x;
    int64_t ui = int64_t(std::floor(u));
    int32_t panel = int32_t((ui / tw) % panels);
    int32_t tile = base + sky_offsets[panel & 255];
    // Column and row addressing uses the base tile's sizes, so a panel of another size is replaced
    // by the base tile.
    if (render_tile_empty(tile) || tile_size_y[tile] != th || tile_size_x[tile] != tw)
        tile = base;
    render_mark_drawn(tile);
    const uint8_t *pix = render_tile_pixels(tile);
    if (!pix || !render_draw.pixels)
        return;
    mark_coverage(x, y1, y2);
    const uint8_t *src = pix + int64_t(ui % tw) * th;
    // The horizontal texel step at the middle of the view, reused vertically so the picture keeps
    // its proportions there.
    double texels_per_pixel = panels * tw / (2.0 * M_PI * render_view.fx);
    double yscale = sky_y_scale > 0 ? sky_y_scale / 65536.0 : 1.0;
    double dv = texels_per_pixel / yscale;
    // The middle of the picture sits on the horizon, shifted by pan_y. Rows beyond the picture are
    // clamped, which repeats its first or last row instead of wrapping.
    double v = th / 2.0 + (y1 + 0.5 - render_view.horizon_row) * dv + pan_y;
    int8_t sh = floor ? s.floor_shade : s.ceiling_shade;
    const uint8_t *shade = render_shade_row(floor ? s.floor_pal : s.ceiling_pal, sh);
    uint8_t *dst = render_draw.pixels + int64_t(y1) * render_draw.pitch + x;
    for (int32_t y = y1; y <= y2; y++, v += dv, dst += render_draw.pitch) {
        int32_t row = std::clamp(render_int(std::floor(v)), 0, th - 1);
        *dst = shade[src[row]];
    }
}

// a sloped floor or ceiling, rows y1..y2 of column x
void draw_sloped_piece(int32_t x, int32_t y1, int32_t y2, int32_t sector, bool floor,
                       double dirx, double diry)
{
    if (y1 > y2)
        return;
    const SectorRecord &s = sectors[sector];
    const PlaneCoeff &p = floor ? view_of_sector(sector).floor : view_of_sector(sector).ceiling;
    int16_t tile = floor ? s.floor_tile : s.ceiling_tile;
    render_mark_drawn(tile);
    const ViewSetup &v = render_view;
    double h = plane_z(p, v.ex, v.ey) - v.ez;
    // Height gained per unit of depth along this column's ray.
    double gdir = p.gx * dirx + p.gy * diry;
    // Solves for the depth where the ray through a row meets the plane: h + d * gdir must equal d
    // times the row's downward slope. Rows that miss the plane or meet it too far away get the far
    // limit.
    auto depth_at = [&](double row) {
        double den = 16.0 * (row + 0.5 - v.horizon_row) / v.fy - gdir;
        double d = den != 0.0 ? h / den : 1.0e7;
        if (!(d > 0.0) || d > 1.0e7)
            d = 1.0e7;
        return d;
    };
    const uint8_t *pix = render_tile_pixels(tile);
    if (!pix || !render_draw.pixels) {
        for (int32_t y = y1; y <= y2; y++)
            fill_depth(x, y, y, render_depth_of(depth_at(y)));
        return;
    }
    mark_coverage(x, y1, y2);
    int32_t tw = tile_size_x[tile], th = tile_size_y[tile];
    double pan_x = floor ? s.floor_pan_x : s.ceiling_pan_x;
    double pan_y = floor ? s.floor_pan_y : s.ceiling_pan_y;
    int8_t sh = floor ? s.floor_shade : s.ceiling_shade;
    uint8_t pal = floor ? s.floor_pal : s.ceiling_pal;
    int32_t w = render_draw.width, pitch = render_draw.pitch;
    for (int32_t b0 = y1; b0 <= y2; b0 += SLOPE_BLOCK) {
        int32_t b1 = std::min(b0 + SLOPE_BLOCK - 1, y2);
        // Depth is exact at the block's first row and at the first row after it, and is
        // interpolated between. Rows 10..20 make blocks 10..17 and 18..20 with n = 8 and 3, so a
        // short last block keeps the right step.
        double d0 = depth_at(b0), d1 = depth_at(b1 + 1);
        double u0 = (v.ex + d0 * dirx) / 16.0 + pan_x, t0 = (v.ey + d0 * diry) / 16.0 + pan_y;
        double u1 = (v.ex + d1 * dirx) / 16.0 + pan_x, t1 = (v.ey + d1 * diry) / 16.0 + pan_y;
        int32_t n = b1 - b0 + 1;
        // texel coordinates in 16.16, kept within the picture by wrapping
        int64_t uf = int64_t(std::floor(u0 * 65536.0)), vf = int64_t(std::floor(t0 * 65536.0));
        int64_t du = int64_t(std::floor((u1 - u0) * 65536.0 / (n)));
        int64_t dv = int64_t(std::floor((t1 - t0) * 65536.0 / (n)));
        // One shade serves the whole block, taken from its first row.
        const uint8_t *shade = render_shade_row(pal, sh + render_distance_shade(d0, sector));
        uint8_t *dst = render_draw.pixels + int64_t(b0) * pitch + x;
        RenderDepth *dp = render_depth.data() + int64_t(b0) * w + x;
        double dd = (d1 - d0) / n, d = d0;
        for (int32_t y = b0; y <= b1; y++) {
            int64_t cu = (uf >> 16) % tw, cv = (vf >> 16) % th;
            if (cu < 0)
                cu += tw;
            if (cv < 0)
                cv += th;
            *dst = shade[pix[cu * th + cv]];
            *dp = render_depth_of(d);
            uf += du;
            vf += dv;
            d += dd;
            dst += pitch;
            dp += w;
        }
    }
}

void floor_or_ceiling(int32_t x, int32_t y1, int32_t y2, int32_t sector, bool floor,
                      double dirx, double diry)
{
    if (y1 > y2)
        return;
    const SectorRecord &s = sectors[sector];
    int16_t flags = floor ? s.floor_flags : s.ceiling_flags;
    // Sky wins over slope, and a surface flagged as sloped with slope 0 goes to the span drawer as
    // a flat one.
    if (flags & SURF_SKY)
        draw_sky_piece(x, y1, y2, s, floor);
    else if ((flags & SURF_SLOPED) && (floor ? s.floor_slope : s.ceiling_slope) != 0)
        draw_sloped_piece(x, y1, y2, sector, floor, dirx, diry);
    else
        render_plane_add(sector, floor, x, y1, y2);
}

// Lists a sector once per pass however many columns reach it, so the list cannot outgrow its
// array.
void visit_sector(int32_t s)
{
    if (visited_stamp[s] != frame_stamp) {
        visited_stamp[s] = frame_stamp;
        visited_list[visited_count++] = int16_t(s);
    }
}

void add_masked_column(int32_t wall, int32_t sector, int32_t x, int32_t y1, int32_t y2,
                       double depth, double frac, double anchor_z, const WallRecord &w)
{
    if (y1 > y2)
        return;
    // The first column of a wall in this pass opens its group; later ones find it through
    // masked_group_of. Columns keep the group's index, which stays valid while the vector grows.
    if (masked_stamp[wall] != frame_stamp) {
        masked_stamp[wall] = frame_stamp;
        masked_group_of[wall] = int32_t(render_masked_groups.size());
        render_masked_groups.push_back(MaskedGroup{int16_t(wall), int16_t(sector),
                                                   RENDER_DEPTH_FAR, 0, 0});
    }
    int32_t g = masked_group_of[wall];
    MaskedGroup &group = render_masked_groups[g];
    RenderDepth dval = render_depth_of(depth);
    // The group ends up with the smallest depth value among its columns.
    group.depth = std::min(group.depth, dval);
    group.count++;
    double scale = w.repeat_y / 2048.0;
    double zrow = render_view.ez + 16.0 * depth * (y1 + 0.5 - render_view.horizon_row) / render_view.fy;
    double v0 = (zrow - anchor_z) * scale, dv = 16.0 * depth / render_view.fy * scale;
    if (w.flags & WALL_YFLIP) {
        v0 = -v0;
        dv = -dv;
    }
    MaskedColumn c;
    c.x = int16_t(x);
    c.y1 = int16_t(y1);
    c.y2 = int16_t(y2);
    c.depth = dval;
    c.group = g;
    // The texture position is stored unwrapped, so whoever draws the column must wrap it to the
    // tile's size.
    c.u = frac * w.repeat_x * 8.0 + w.pan_x;
    c.v0 = v0 + w.pan_y;
    c.dv = dv;
    c.level = w.shade + render_distance_shade(depth, sector);
    render_masked_columns.push_back(c);
}

void render_column(int32_t x)
{
    const ViewSetup &v = render_view;
    // An empty range means that no solid wall closed this column; it is replaced only when one is
    // drawn.
    render_end_y1[x] = 1;
    render_end_y2[x] = 0;
    int32_t top = std::max<int32_t>(render_top[x], v.y1);
    int32_t bot = std::min<int32_t>(render_bottom[x], v.y2);
    if (top > bot)
        return;
    double a = (x + 0.5 - v.centre_x) / v.fx;
    // The direction has a forward part of exactly 1, so the ray parameter t is the depth along the
    // view and not the slanted distance.
    double dirx = v.cos_a - v.sin_a * a, diry = v.sin_a + v.cos_a * a;
    int32_t sect = v.start_sector;
    double tmin = 0.0;
    int32_t from_wall = -1;
    for (int32_t step = 0; step < MAX_PORTALS && top <= bot; step++) {
        visit_sector(sect);
        const SectorRecord &s = sectors[sect];
        int32_t best = -1;
        double best_t = 0.0, best_s = 0.0;
        // The next hit must lie slightly beyond the last one, so that rounding cannot catch the
        // wall just passed again. It also keeps t above zero.
        double limit = tmin + tmin * 1e-9 + 1e-9;
        int32_t w_end = std::min<int32_t>(s.first_wall + s.wall_count, num_walls);
        for (int32_t w = std::max<int32_t>(s.first_wall, 0); w < w_end; w++) {
            const WallView &wv = view_of_wall(w);
            // Skips walls seen from behind and the far face of the wall the ray has just come
            // through.
            if (wv.tnum <= 0.0 || w == from_wall)
                continue;
            // Crosses the ray with the wall. Looking along (1,0) at a wall from (100,-50) to
            // (100,50), tnum is 10000, den 100 and snum 50, so t = 100 and the hit is halfway
            // along.
            double den = dirx * wv.wy - diry * wv.wx;
            if (den <= 0.0)
                continue;
            double snum = wv.rx * diry - wv.ry * dirx;
            if (snum < 0.0 || snum > den)
                continue;
            double t = wv.tnum / den;
            if (t <= limit || (best >= 0 && t >= best_t))
                continue;
            best = w;
            best_t = t;
            best_s = snum / den;
        }
        // No wall was hit; the rows still open are filled after the loop.
        if (best < 0)
            break;
        const WallRecord &wall = walls[best];
        double t = best_t;
        double hx = v.ex + t * dirx, hy = v.ey + t * diry;
        const SectorView &sv = view_of_sector(sect);
        double cz = plane_z(sv.ceiling, hx, hy), fz = plane_z(sv.floor, hx, hy);
        int32_t ic = row_at(screen_y(cz, t)), ifl = row_at(screen_y(fz, t));
        int32_t next = wall.other_sector;
        // A one-way wall closes the column even though it has a sector behind it, and is drawn
        // with over_tile.
        bool portal = next >= 0 && next < num_sectors && !(wall.flags & WALL_ONE_WAY);
        int32_t inc = ic, inf = ifl;
        bool sky_both = false, floor_sky_both = false;
        double ncz = cz, nfz = fz;
        if (portal) {
            const SectorView &nv = view_of_sector(next);
            ncz = plane_z(nv.ceiling, hx, hy);
            nfz = plane_z(nv.floor, hx, hy);
            inc = row_at(screen_y(ncz, t));
            inf = row_at(screen_y(nfz, t));
            // Where both sectors have sky, the sky runs on over the step and the step is not
            // drawn. With ic 40 and inc 60, sky fills the rows through 59.
            sky_both = (s.ceiling_flags & SURF_SKY) && (sectors[next].ceiling_flags & SURF_SKY);
            floor_sky_both = (s.floor_flags & SURF_SKY) && (sectors[next].floor_flags & SURF_SKY);
        }
        // this sector's ceiling and floor down to the wall
        int32_t ceiling_end = std::min(bot, (sky_both ? std::max(ic, inc) : ic) - 1);
        floor_or_ceiling(x, top, ceiling_end, sect, false, dirx, diry);
        int32_t floor_start = std::max(top, floor_sky_both ? std::min(ifl, inf) : ifl);
        floor_or_ceiling(x, floor_start, bot, sect, true, dirx, diry);
        if (!portal) {
            bool two_sided = next >= 0 && next < num_sectors;
            WallLook look = look_of(wall, two_sided ? wall.over_tile : wall.tile);
            double anchor = (wall.flags & WALL_ALIGN_FLOOR) ? double(s.floor_z) : double(s.ceiling_z);
            int32_t y1 = std::max(top, ic), y2 = std::min(bot, ifl - 1);
            draw_wall_piece(x, y1, y2, look, best_s, t, anchor, sect);
            if (y1 <= y2) {
                render_end_y1[x] = int16_t(y1);
                render_end_y2[x] = int16_t(y2);
                render_end_depth[x] = render_depth_of(t);
            }
            // Marks the column as finished, so the fill after the loop leaves it alone.
            top = bot + 1;
            break;
        }
        const SectorRecord &n = sectors[next];
        bool align = (wall.flags & WALL_ALIGN_FLOOR) != 0;
        if (inc > ic && !sky_both) {
            draw_wall_piece(x, std::max(top, ic), std::min(bot, inc - 1), look_of(wall, wall.tile),
                            best_s, t, align ? s.ceiling_z : n.ceiling_z, sect);
        }
        if (inf < ifl && !floor_sky_both) {
            // With the swap flag, tile, shade, repeat and pan come from the wall's other side,
            // while the alignment flag is still read from this side.
            const WallRecord *lw = &wall;
            if ((wall.flags & WALL_SWAP_LOWER) && valid_wall(wall.other_wall))
                lw = &walls[wall.other_wall];
            draw_wall_piece(x, std::max(top, inf), std::min(bot, ifl - 1), look_of(*lw, lw->tile),
                            best_s, t, align ? s.ceiling_z : n.floor_z, sect);
        }
        // Leaves only the opening both sectors share. From rows 0..199 with ic 40, inc 60, ifl 150
        // and inf 140, rows 60..139 stay open.
        top = std::max({top, ic, inc});
        bot = std::min({bot, ifl - 1, inf - 1});
        // The ray goes on behind a masked wall, so only the opening is recorded and no depth is
        // written for it.
        if ((wall.flags & WALL_MASKED) && top <= bot) {
            render_mark_drawn(wall.over_tile);
            double anchor = align ? std::min(s.floor_z, n.floor_z) : std::max(s.ceiling_z, n.ceiling_z);
            add_masked_column(best, sect, x, top, bot, t, best_s, anchor, wall);
        }
        sect = next;
        tmin = t;
        // If the wall has no valid other side, nothing is skipped by number and the distance limit
        // alone guards the next step.
        from_wall = wall.other_wall;
    }
    // rows no surface reached: nothing there to hide a sprite in a normal
    // pass; nothing a sprite may paint in the mirror pass
    if (top <= bot)
        fill_depth(x, top, bot, render_mirror_active ? RenderDepth(0) : RENDER_DEPTH_FAR);
}

void collect_sprites()
{
    for (int32_t i = 0; i < visited_count; i++) {
        int32_t s = visited_list[i];
        // The guard ends the walk if the sprite links form a loop.
        int32_t guard = 0;
        for (int32_t k = sector_links.head[s]; k >= 0 && k < ENG_MAX_SPRITES && guard < ENG_MAX_SPRITES;
             k = sector_links.next[k], guard++) {
            if (sprites[k].cstat & CSTAT_INVISIBLE)
                continue;
            if (visible_sprite_count >= ENG_MAX_VISIBLE_SPRITES)
                return;
            // Sprites are copied, so changes to the list leave the originals alone; parent_sprite
            // keeps the original index. A full list ends the collection for all remaining sectors.
            SpriteRecord &c = visible_sprites[visible_sprite_count++];
            c = sprites[k];
            c.parent_sprite = int16_t(k);
        }
    }
}

}  // namespace

void render_setup_view(int32_t x, int32_t y, int32_t z, int32_t angle, int32_t horizon)
{
    ViewSetup &v = render_view;
    v.ex = x;
    v.ey = y;
    v.ez = z;
    // Angles have 2048 steps to a turn, and the mask wraps negative ones as well.
    v.cos_a = eng_cos(angle & 2047) / 16384.0;
    v.sin_a = eng_sin(angle & 2047) / 16384.0;
    v.x1 = eng_window_x1;
    v.y1 = eng_window_y1;
    // Only the drawn range is cut to the target. The projection below uses the full window, so a
    // cut does not change the scale or centre.
    v.x2 = std::min(eng_window_x2, render_draw.width - 1);
    v.y2 = std::min(eng_window_y2, render_draw.height - 1);
    double half_w = (eng_window_x2 - eng_window_x1 + 1) / 2.0;
    double range = eng_view_range > 0 ? eng_view_range : 65536;
    double aspect = eng_view_aspect > 0 ? eng_view_aspect : 65536;
    // A 320-column window with range 65536 gives fx = 160, so its edges lie at slope 1, a 90
    // degree view. With aspect 65536, fy is 128 and each unit of horizon above 100 moves the
    // horizon down one row.
    v.fx = half_w * 65536.0 / range;
    v.fy = v.fx * aspect / 65536.0 * 0.8;
    v.centre_x = (eng_window_x1 + eng_window_x2 + 1) / 2.0;
    double centre_y = (eng_window_y1 + eng_window_y2 + 1) / 2.0;
    v.horizon_row = centre_y + (horizon - 100) * v.fy / 128.0;
    v.drawn_into = render_draw;
    v.valid = true;
}

void eng_render_world(int32_t x, int32_t y, int32_t z, int32_t angle, int32_t horizon,
                      int32_t sector)
{
    eng_call_frame_hook();
    // The results are emptied and the view marked invalid before any return, so a pass that draws
    // nothing leaves no old data behind.
    visible_sprite_count = 0;
    render_masked_columns.clear();
    render_masked_groups.clear();
    render_view.valid = false;
    bool mirror = sector >= ENG_MIRROR_SECTOR_FLAG;
    if (mirror)
        sector -= ENG_MIRROR_SECTOR_FLAG;
    // This must be cleared before the refresh, which leaves render_draw untouched while a mirror
    // pass is active.
    render_mirror_active = false;
    render_refresh_target();
    if (sector < 0 || sector >= num_sectors || !render_draw.pixels)
        return;
    // The given sector is only a hint in a normal pass; if the search finds none, the hint is
    // kept.
    if (!mirror && !eng_point_in_sector(x, y, int16_t(sector))) {
        int16_t found = int16_t(sector);
        if (eng_find_sector(x, y, &found) >= 0 && found >= 0 && found < num_sectors)
            sector = found;
    }
    if (mirror)
        render_mirror_begin_pass();
    // Sized after the mirror setup, from whatever target is then in force. The buffer only grows
    // and is not cleared.
    size_t pixels = size_t(render_draw.width) * size_t(render_draw.height);
    if (render_depth.size() < pixels)
        render_depth.resize(pixels);
    render_setup_view(x, y, z, angle, horizon);
    render_view.start_sector = int16_t(sector);
    // When the counter wraps, old stamps could match again, so the tables are cleared and counting
    // restarts at 1.
    if (++frame_stamp == 0) {
        std::memset(wall_view, 0, sizeof wall_view);
        std::memset(sector_view, 0, sizeof sector_view);
        std::memset(visited_stamp, 0, sizeof visited_stamp);
        std::memset(masked_stamp, 0, sizeof masked_stamp);
        frame_stamp = 1;
    }
    visited_count = 0;
    const ViewSetup &v = render_view;
    for (int32_t c = v.x1; c <= v.x2; c++) {
        render_top[c] = eng_clip_top[c];
        render_bottom[c] = eng_clip_bottom[c];
    }
    render_plane_begin_frame();
    for (int32_t c = v.x1; c <= v.x2; c++) {
        if (((c - v.x1) & 63) == 63)
            eng_call_frame_hook();
        render_column(c);
    }
    // Flat surfaces must wait until all columns have added their runs; the sprites likewise need
    // the complete list of visited sectors.
    render_plane_draw_all();
    collect_sprites();
}
