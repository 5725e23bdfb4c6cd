// The sliding move and the push out of walls.
//
// Each obstacle near the path becomes a convex polygon: its shape widened by
// the mover's square.  The mover is a point sweeping through them; on
// contact it keeps the motion along the edge it met and tries again.  Walls
// also keep their own line, which the point never crosses from the side it
// started on, whatever rounding did to the widened shape.
#include "engine/engine.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace {

constexpr int32_t FINE = 8;                  // positions carry 8 fractional bits during a move
constexpr int64_t BACK_OFF = 384;            // 1.5 units: stays clear after rounding to whole units
constexpr int32_t MAX_PASSES = 4;
constexpr int32_t MAX_PUSH_ROUNDS = 8;
constexpr int32_t MAX_OBSTACLES = 8192;

// Obstacles are gathered as candidates, on what the box alone decides.  The
// other tests (the side of a wall the mover starts on, whether it fits
// through an opening, a sprite's height and whether it is the mover itself)
// and the hull wait until a pass first comes within the candidate's bounds:
// most never do.  Nothing a move reads changes while it runs, so the late
// answers are the ones the tests would have given at once.
enum ObstacleState : int8_t { OB_PENDING, OB_LIVE, OB_DEAD };

// what every pass reads of every obstacle comes first
struct Obstacle {
    int64_t lo_x, lo_y, hi_x, hi_y;          // bounds of the hull and the line
    int32_t code;                            // HIT_WALL + wall or HIT_SPRITE + sprite
    ObstacleState state;
    int16_t sector;                          // walls: the gathered sector they belong to
    int32_t count;                           // hull vertices, positive orientation; -1 not built yet
    bool rect;                               // the hull is the bounds (see edge_vector)
    int32_t guard;                           // walls: side of the line kept (+1 front, -1 back, 0 none)
    int64_t ax, ay, bx, by;                  // walls: the line itself
    int64_t hx[CLIP_MAX_HULL + 1], hy[CLIP_MAX_HULL + 1];
    int32_t n;                               // until built: the points and the widening
    int64_t px[2], py[2], r;
    // no point of the box can meet the hull or the line
    bool misses(int64_t x1, int64_t y1, int64_t x2, int64_t y2) const
    {
        return hi_x < x1 || lo_x > x2 || hi_y < y1 || lo_y > y2;
    }
    void bound(int64_t x, int64_t y)
    {
        lo_x = std::min(lo_x, x);
        hi_x = std::max(hi_x, x);
        lo_y = std::min(lo_y, y);
        hi_y = std::max(hi_y, y);
    }
};

// scratch of the move and the push; positions are relative to the start, in 1/256
Obstacle obstacles[MAX_OBSTACLES];
int32_t obstacle_count;
int32_t wall_obstacles;                      // the walls, gathered before every sprite
int16_t near_sectors[ENG_MAX_SECTORS];

// the move the obstacles were gathered for, which the pending tests read
struct Gathered {
    int64_t x0, y0, x1, y1;
    int32_t z, wall_dist, ceiling_dist, floor_dist, wall_mask;
} move;

// a wall point used for the opening test: where the path crosses the wall,
// else the wall's point nearest the path's end
void opening_point(const WallRecord &a, const WallRecord &b, int64_t x0, int64_t y0, int64_t x1,
                   int64_t y1, int32_t *px, int32_t *py)
{
    int64_t ex = int64_t(b.x) - a.x, ey = int64_t(b.y) - a.y;
    int64_t dx = x1 - x0, dy = y1 - y0;
    __int128 den = clip_cross(dx, dy, ex, ey);
    if (den != 0) {
        __int128 tn = clip_cross(a.x - x0, a.y - y0, ex, ey);   // along the path
        __int128 sn = clip_cross(a.x - x0, a.y - y0, dx, dy);   // along the wall
        if (den < 0) {
            den = -den;
            tn = -tn;
            sn = -sn;
        }
        if (tn >= 0 && tn <= den && sn >= 0 && sn <= den) {
            *px = int32_t(a.x + clip_div(__int128(ex) * sn, den));
            *py = int32_t(a.y + clip_div(__int128(ey) * sn, den));
            return;
        }
    }
    clip_nearest_on_segment(a.x, a.y, b.x, b.y, x1, y1, px, py);
}

// The hull of points (relative, fine) widened by r (fine).  A square or a
// segment widened has corners enough, and its corners' bounds: an upright or
// level one is its bounds and is never built, a slanted one is built when
// first needed.  Else it is built now; false when it has no corners.
bool set_hull(Obstacle &o, const int64_t *fx, const int64_t *fy, int32_t n, int64_t r)
{
    if (r > 0 && n <= 2) {
        o.rect = fx[0] == fx[n - 1] || fy[0] == fy[n - 1];
        o.count = o.rect ? 4 : -1;
        o.n = n;
        o.r = r;
        o.px[0] = fx[0];
        o.py[0] = fy[0];
        o.px[1] = fx[n - 1];
        o.py[1] = fy[n - 1];
        o.lo_x = std::min(fx[0], fx[n - 1]) - r;
        o.hi_x = std::max(fx[0], fx[n - 1]) + r;
        o.lo_y = std::min(fy[0], fy[n - 1]) - r;
        o.hi_y = std::max(fy[0], fy[n - 1]) + r;
        return true;
    }
    o.rect = false;
    o.count = clip_build_hull(fx, fy, n, r, o.hx, o.hy);
    o.lo_x = o.lo_y = INT64_MAX;
    o.hi_x = o.hi_y = INT64_MIN;
    for (int32_t i = 0; i < o.count; i++)
        o.bound(o.hx[i], o.hy[i]);
    return o.count > 0;
}

Obstacle &built(Obstacle &o)
{
    if (o.count < 0)
        o.count = clip_build_hull(o.px, o.py, o.n, o.r, o.hx, o.hy);
    return o;
}

// Edge i of the hull.  A hull that is its bounds runs, as the builder gives
// it, from (lo_x, lo_y) along the bottom, up the right, back along the top
// and down the left; its edges are level or upright, so the crossings below
// take one product where a slanted edge takes two.
void edge_vector(const Obstacle &o, int32_t i, int64_t *ex, int64_t *ey)
{
    if (!o.rect) {
        *ex = o.hx[i + 1] - o.hx[i];
        *ey = o.hy[i + 1] - o.hy[i];
        return;
    }
    int64_t w = o.hi_x - o.lo_x, h = o.hi_y - o.lo_y;
    *ex = i == 0 ? w : i == 2 ? -w : 0;
    *ey = i == 1 ? h : i == 3 ? -h : 0;
}

// On a bounds hull, edge i's cross with the point relative to its start is
// its length times inside[i], and its cross with the motion its length
// times inward[i].
void rect_crossings(const Obstacle &o, int64_t px, int64_t py, int64_t dx, int64_t dy,
                    int64_t *inside, int64_t *inward)
{
    inside[0] = py - o.lo_y;
    inside[1] = o.hi_x - px;
    inside[2] = o.hi_y - py;
    inside[3] = px - o.lo_x;
    inward[0] = dy;
    inward[1] = -dx;
    inward[2] = -dy;
    inward[3] = dx;
}

void kill(Obstacle &o)
{
    o.state = OB_DEAD;
    o.count = 0;
    o.guard = 0;
    o.lo_x = o.lo_y = INT64_MAX;
    o.hi_x = o.hi_y = INT64_MIN;
}

// a wall candidate: its line and, widened by the wall distance, its bounds
void add_wall(int32_t w, int16_t s, const WallRecord &a, const WallRecord &b)
{
    Obstacle &o = obstacles[obstacle_count++];
    o.code = HIT_WALL + w;
    o.state = OB_PENDING;
    o.sector = s;
    o.count = -1;
    o.rect = false;
    o.guard = 0;
    o.ax = (int64_t(a.x) - move.x0) << FINE;
    o.ay = (int64_t(a.y) - move.y0) << FINE;
    o.bx = (int64_t(b.x) - move.x0) << FINE;
    o.by = (int64_t(b.y) - move.y0) << FINE;
    int64_t r = int64_t(move.wall_dist) << FINE;
    o.lo_x = std::min(o.ax, o.bx) - r;
    o.hi_x = std::max(o.ax, o.bx) + r;
    o.lo_y = std::min(o.ay, o.by) - r;
    o.hi_y = std::max(o.ay, o.by) + r;
}

bool resolve_wall(Obstacle &o)
{
    const WallRecord &a = walls[o.code - HIT_WALL];
    const WallRecord &b = walls[a.next_point];
    const Gathered &m = move;
    __int128 side = clip_cross(int64_t(b.x) - a.x, int64_t(b.y) - a.y, m.x0 - a.x, m.y0 - a.y);
    int32_t guard = side > 0 ? 1 : side < 0 ? -1 : 0;
    if (a.other_sector < 0) {
        if (guard < 0)
            return false;                    // behind a one-sided wall: outside the map
        guard = 1;
    } else if (!(a.flags & m.wall_mask)) {
        int16_t far = guard >= 0 ? a.other_sector : o.sector;
        // only a sloped plane's height depends on where it is taken
        int32_t px = 0, py = 0;
        if (clip_valid_sector(far) && clip_sector_sloped(far))
            opening_point(a, b, m.x0, m.y0, m.x1, m.y1, &px, &py);
        int64_t c = eng_ceiling_z_at(far, px, py), f = eng_floor_z_at(far, px, py);
        if (f >= int64_t(m.z) + m.floor_dist && c <= int64_t(m.z) - m.ceiling_dist)
            return false;                    // the mover fits through
    }
    int64_t fx[2] = {o.ax, o.bx}, fy[2] = {o.ay, o.by};
    set_hull(o, fx, fy, 2, int64_t(m.wall_dist) << FINE);
    o.guard = guard;
    o.bound(o.ax, o.ay);                     // a wall of no widening still has its line
    o.bound(o.bx, o.by);
    return true;
}

// a face sprite candidate: its square, widened by the wall distance
void add_face(int16_t j, int64_t r)
{
    const SpriteRecord &spr = sprites[j];
    Obstacle &o = obstacles[obstacle_count++];
    o.code = HIT_SPRITE + j;
    o.state = OB_PENDING;
    o.count = -1;
    o.rect = false;
    o.guard = 0;
    int64_t fx = (int64_t(spr.x) - move.x0) << FINE, fy = (int64_t(spr.y) - move.y0) << FINE;
    o.r = r << FINE;
    o.lo_x = fx - o.r;
    o.hi_x = fx + o.r;
    o.lo_y = fy - o.r;
    o.hi_y = fy + o.r;
}

bool resolve_face(Obstacle &o)
{
    const SpriteRecord &spr = sprites[o.code - HIT_SPRITE];
    const Gathered &m = move;
    int32_t top, bottom;
    eng_sprite_z_span(spr, &top, &bottom);
    if (top >= int64_t(m.z) + m.floor_dist || bottom <= int64_t(m.z) - m.ceiling_dist)
        return false;
    int64_t half = int64_t(spr.radius) * 4;
    int64_t dx = m.x0 - spr.x, dy = m.y0 - spr.y;
    if (dx >= -half && dx <= half && dy >= -half && dy <= half)
        return false;                        // the mover itself, or deep inside it
    int64_t fx = -(dx << FINE), fy = -(dy << FINE);
    return set_hull(o, &fx, &fy, 1, o.r);   // false: a sprite of no extent
}

// runs a candidate's pending tests
bool resolve(Obstacle &o)
{
    bool live = o.code >= HIT_SPRITE ? resolve_face(o) : resolve_wall(o);
    if (live)
        o.state = OB_LIVE;
    else
        kill(o);
    return live;
}

// whether the candidate is an obstacle at all
inline bool ready(Obstacle &o)
{
    return o.state == OB_LIVE || (o.state == OB_PENDING && resolve(o));
}

// Gathers the obstacle candidates near the path from (x0, y0) to (x1, y1),
// reach being how far the point may get from the start.  Eager runs each
// candidate's tests at once and keeps only the obstacles, so that a full
// array ends where the tests would have filled it; else false when the
// candidates do not fit.
bool gather_candidates(int64_t reach, int16_t sector, int32_t mask, bool with_sprites, bool eager)
{
    const Gathered &m = move;
    obstacle_count = 0;
    int64_t bx1 = m.x0 - reach, by1 = m.y0 - reach, bx2 = m.x0 + reach, by2 = m.y0 + reach;
    int32_t n = clip_gather_sectors(sector, bx1, by1, bx2, by2, 0, near_sectors, nullptr);
    int32_t sprite_mask = int32_t(uint32_t(mask) >> 16);
    auto keep_if_ready = [&]() {
        if (eager && !ready(obstacles[obstacle_count - 1]))
            obstacle_count--;
    };
    for (int32_t i = 0; i < n; i++) {
        int16_t s = near_sectors[i];
        const SectorRecord &sec = sectors[s];
        int32_t end = sec.first_wall + sec.wall_count;
        if (sec.first_wall < 0 || end > num_walls)
            continue;
        for (int32_t w = sec.first_wall; w < end; w++) {
            const WallRecord &a = walls[w];
            if (a.next_point < 0 || a.next_point >= num_walls)
                continue;
            const WallRecord &b = walls[a.next_point];
            if ((a.x == b.x && a.y == b.y) ||
                !clip_segment_touches_box(a.x, a.y, b.x, b.y, bx1, by1, bx2, by2))
                continue;
            if (obstacle_count >= MAX_OBSTACLES) {
                wall_obstacles = obstacle_count;
                return eager;                // full: no more walls, nor sprites
            }
            add_wall(w, s, a, b);
            keep_if_ready();
        }
    }
    wall_obstacles = obstacle_count;
    if (!with_sprites || sprite_mask == 0)
        return true;
    bool fitted = true;
    for (int32_t i = 0; i < n && (eager ? obstacle_count < MAX_OBSTACLES : fitted); i++)
        clip_each_sprite(near_sectors[i], [&](int16_t j) {
            const SpriteRecord &spr = sprites[j];
            if (!fitted || !(spr.cstat & sprite_mask))
                return;
            int32_t aligned = spr.cstat & (CSTAT_WALL_ALIGNED | CSTAT_FLOOR_ALIGNED);
            if (aligned != CSTAT_WALL_ALIGNED && aligned != CSTAT_FLOOR_ALIGNED) {
                int64_t r = m.wall_dist + int64_t(spr.radius) * 4;
                if (spr.x + r < bx1 || spr.x - r > bx2 || spr.y + r < by1 || spr.y - r > by2)
                    return;
                if (obstacle_count >= MAX_OBSTACLES) {
                    fitted = eager;
                    return;
                }
                add_face(j, r);
                keep_if_ready();
                return;
            }
            // wall- and floor-aligned sprites, rarely met, take every test at once
            ClipSpriteShape shape;
            clip_sprite_shape(spr, &shape);
            if (shape.top >= int64_t(m.z) + m.floor_dist ||
                shape.bottom <= int64_t(m.z) - m.ceiling_dist)
                return;
            if (clip_point_in_footprint(shape, m.x0, m.y0))
                return;                      // the mover itself, or deep inside it
            int64_t lo_x = shape.x[0], hi_x = shape.x[0], lo_y = shape.y[0], hi_y = shape.y[0];
            for (int32_t k = 1; k < shape.count; k++) {
                lo_x = std::min(lo_x, shape.x[k]);
                hi_x = std::max(hi_x, shape.x[k]);
                lo_y = std::min(lo_y, shape.y[k]);
                hi_y = std::max(hi_y, shape.y[k]);
            }
            int64_t r = m.wall_dist;
            if (hi_x + r < bx1 || lo_x - r > bx2 || hi_y + r < by1 || lo_y - r > by2)
                return;
            if (obstacle_count >= MAX_OBSTACLES) {
                fitted = eager;
                return;
            }
            Obstacle &o = obstacles[obstacle_count];
            o.code = HIT_SPRITE + j;
            o.state = OB_LIVE;
            o.guard = 0;
            int64_t fx[4], fy[4];
            for (int32_t k = 0; k < shape.count; k++) {
                fx[k] = (shape.x[k] - m.x0) << FINE;
                fy[k] = (shape.y[k] - m.y0) << FINE;
            }
            if (set_hull(o, fx, fy, shape.count, r << FINE))
                obstacle_count++;            // else a sprite of no extent
        });
    return fitted;
}

void gather_obstacles(int64_t x0, int64_t y0, int64_t x1, int64_t y1, int64_t reach, int32_t z,
                      int16_t sector, int32_t wall_dist, int32_t ceiling_dist, int32_t floor_dist,
                      int32_t mask, bool with_sprites)
{
    move = {x0, y0, x1, y1, z, wall_dist, ceiling_dist, floor_dist, mask & 0xFFFF};
    if (!gather_candidates(reach, sector, mask, with_sprites, false))
        gather_candidates(reach, sector, mask, with_sprites, true);
}

// the floor of the edge's length; upright and level edges, most of them, need no root
int64_t edge_length(int64_t ex, int64_t ey)
{
    if (ex == 0 || ey == 0)
        return std::abs(ex + ey);
    return eng_isqrt((unsigned __int128)(__int128(ex) * ex + __int128(ey) * ey));
}

// How far q lies inside the edge (ex, ey) from its start: the cross divided
// by the edge's length, truncated; false for an edge of no length.  Upright
// and level edges, most of them, divide exactly.
bool edge_depth(int64_t ex, int64_t ey, int64_t qx, int64_t qy, int64_t *d)
{
    if (ey == 0 && ex != 0) {
        *d = ex > 0 ? qy : -qy;
        return true;
    }
    if (ex == 0 && ey != 0) {
        *d = ey > 0 ? -qx : qx;
        return true;
    }
    int64_t len = edge_length(ex, ey);
    if (len == 0)
        return false;
    *d = clip_div(clip_cross(ex, ey, qx, qy), len);
    return true;
}

bool strictly_inside(Obstacle &o, int64_t px, int64_t py)
{
    if (o.count == 0 || o.misses(px, py, px, py) || !ready(o) || built(o).count == 0)
        return false;
    if (o.rect)
        return px > o.lo_x && px < o.hi_x && py > o.lo_y && py < o.hi_y;
    for (int32_t i = 0; i < o.count; i++)
        if (clip_cross(o.hx[i + 1] - o.hx[i], o.hy[i + 1] - o.hy[i], px - o.hx[i], py - o.hy[i]) <= 0)
            return false;
    return true;
}

// the edge of the hull nearest an inside point; with a guard only edges
// facing the kept side count
int32_t nearest_edge(const Obstacle &o, int64_t px, int64_t py, int64_t *depth)
{
    int32_t best = -1;
    int64_t best_depth = 0;
    if (o.rect) {
        int64_t inside[4], inward[4];
        rect_crossings(o, px, py, 0, 0, inside, inward);
        for (int32_t i = 0; i < 4; i++) {
            if (o.guard != 0) {
                // the sign of (outward normal) . (kept side's normal)
                int64_t lx = o.bx - o.ax, ly = o.by - o.ay;
                int64_t facing = i == 0 ? -lx : i == 1 ? -ly : i == 2 ? lx : ly;
                if ((o.guard > 0 && facing <= 0) || (o.guard < 0 && facing >= 0))
                    continue;
            }
            if (best < 0 || inside[i] < best_depth) {
                best = i;
                best_depth = inside[i];
            }
        }
        *depth = best_depth;
        return best;
    }
    for (int32_t i = 0; i < o.count; i++) {
        int64_t ex = o.hx[i + 1] - o.hx[i], ey = o.hy[i + 1] - o.hy[i];
        if (o.guard != 0) {
            // outward normal (ey, -ex) against the kept side's normal
            int64_t lx = o.bx - o.ax, ly = o.by - o.ay;
            __int128 dot = __int128(ey) * -ly - __int128(ex) * lx;
            if ((o.guard > 0 && dot <= 0) || (o.guard < 0 && dot >= 0))
                continue;
        }
        int64_t d;
        if (!edge_depth(ex, ey, px - o.hx[i], py - o.hy[i], &d))
            continue;
        if (best < 0 || d < best_depth) {
            best = i;
            best_depth = d;
        }
    }
    *depth = best_depth;
    return best;
}

// First entry of the point moving by (dx, dy) into the hull: t and the edge.
bool sweep_hull(const Obstacle &o, int64_t px, int64_t py, int64_t dx, int64_t dy, int64_t *t_hit,
                int32_t *edge)
{
    if (o.count == 0)
        return false;
    int64_t t_in = 0, t_out = CLIP_T_ONE;
    int32_t in_edge = -1;
    if (o.rect) {
        // the tests below, each side divided by the edge's length
        int64_t inside[4], inward[4];
        rect_crossings(o, px, py, dx, dy, inside, inward);
        for (int32_t i = 0; i < 4; i++) {
            int64_t c0 = inside[i], den = inward[i];
            if (den == 0) {
                if (c0 <= 0)
                    return false;
            } else if (den > 0) {
                if (c0 > 0)
                    continue;
                if (-c0 >= den)
                    return false;
                int64_t t = clip_fraction_t(-c0, den);
                if (in_edge < 0 || t > t_in) {
                    t_in = t;
                    in_edge = i;
                }
            } else {
                if (c0 <= 0)
                    return false;
                if (c0 >= -den)
                    continue;
                t_out = std::min(t_out, clip_fraction_t(c0, -den));
            }
        }
        if (in_edge < 0) {
            int64_t depth;
            int32_t e = nearest_edge(o, px, py, &depth);
            if (e < 0 || inward[e] <= 0)
                return false;
            *t_hit = 0;
            *edge = e;
            return true;
        }
        if (t_in >= t_out)
            return false;
        *t_hit = t_in;
        *edge = in_edge;
        return true;
    }
    for (int32_t i = 0; i < o.count; i++) {
        int64_t ex = o.hx[i + 1] - o.hx[i], ey = o.hy[i + 1] - o.hy[i];
        __int128 c0 = clip_cross(ex, ey, px - o.hx[i], py - o.hy[i]);   // > 0 inside
        __int128 den = clip_cross(ex, ey, dx, dy);                      // > 0 moving inward
        if (den == 0) {
            if (c0 <= 0)
                return false;
        } else if (den > 0) {
            if (c0 > 0)
                continue;
            if (-c0 >= den)
                return false;                // reaches this edge only after the end
            int64_t t = clip_fraction_t(-c0, den);
            if (in_edge < 0 || t > t_in) {
                t_in = t;
                in_edge = i;
            }
        } else {
            if (c0 <= 0)
                return false;
            if (c0 >= -den)
                continue;
            t_out = std::min(t_out, clip_fraction_t(c0, -den));
        }
    }
    if (in_edge < 0) {
        // already inside: hold the point against its nearest edge only
        int64_t depth;
        int32_t e = nearest_edge(o, px, py, &depth);
        if (e < 0 || clip_cross(o.hx[e + 1] - o.hx[e], o.hy[e + 1] - o.hy[e], dx, dy) <= 0)
            return false;
        *t_hit = 0;
        *edge = e;
        return true;
    }
    if (t_in >= t_out)
        return false;
    *t_hit = t_in;
    *edge = in_edge;
    return true;
}

// the move crossing a wall's own line from the kept side
bool sweep_line(const Obstacle &o, int64_t px, int64_t py, int64_t dx, int64_t dy, int64_t *t_hit)
{
    if (o.guard == 0)
        return false;
    int64_t ex = o.bx - o.ax, ey = o.by - o.ay;
    __int128 s1 = clip_cross(ex, ey, px - o.ax, py - o.ay) * o.guard;
    __int128 s2 = clip_cross(ex, ey, px + dx - o.ax, py + dy - o.ay) * o.guard;
    if (s1 < 0 || s2 >= 0)
        return false;
    __int128 ca = clip_cross(dx, dy, o.ax - px, o.ay - py);
    __int128 cb = clip_cross(dx, dy, o.bx - px, o.by - py);
    if ((ca > 0 && cb > 0) || (ca < 0 && cb < 0))
        return false;
    *t_hit = clip_fraction_t(s1, s1 - s2);
    return true;
}

// 1 when the step from p to q crosses the line of any wall obstacle
bool step_crosses_wall(int64_t px, int64_t py, int64_t qx, int64_t qy)
{
    int64_t lo_x = std::min(px, qx), lo_y = std::min(py, qy);
    int64_t hi_x = std::max(px, qx), hi_y = std::max(py, qy);
    for (int32_t i = 0; i < wall_obstacles; i++) {
        Obstacle &o = obstacles[i];
        if (o.misses(lo_x, lo_y, hi_x, hi_y) || !ready(o))
            continue;
        int64_t ex = o.bx - o.ax, ey = o.by - o.ay;
        __int128 s1 = clip_cross(ex, ey, px - o.ax, py - o.ay);
        __int128 s2 = clip_cross(ex, ey, qx - o.ax, qy - o.ay);
        if ((s1 > 0 && s2 > 0) || (s1 < 0 && s2 < 0) || s1 == s2)
            continue;
        __int128 ca = clip_cross(qx - px, qy - py, o.ax - px, o.ay - py);
        __int128 cb = clip_cross(qx - px, qy - py, o.bx - px, o.by - py);
        if ((ca > 0 && cb > 0) || (ca < 0 && cb < 0))
            continue;
        return true;
    }
    return false;
}

// outward step of BACK_OFF plus extra across the edge (ex, ey), outward being (ey, -ex)
void outward(int64_t ex, int64_t ey, int64_t amount, int64_t *mx, int64_t *my)
{
    int64_t len = edge_length(ex, ey);
    *mx = len ? clip_div(__int128(ey) * amount, len) : 0;
    *my = len ? clip_div(__int128(-ex) * amount, len) : 0;
}

// follows the portals along the path, then makes sure the end point is in the sector
int16_t track_sector(int16_t sector, int64_t x0, int64_t y0, const int64_t *px, const int64_t *py,
                     int32_t n)
{
    int16_t cur = sector;
    int64_t fx = x0, fy = y0;
    for (int32_t i = 0; i < n && clip_valid_sector(cur); i++) {
        ClipSegment seg = {fx, fy, x0 + px[i], y0 + py[i]};
        int64_t t = 0;
        ClipExit ex;
        for (int32_t steps = 0; steps < ENG_MAX_SECTORS && clip_next_exit(cur, seg, t, &ex);
             steps++) {
            int16_t o = walls[ex.wall].other_sector;
            if (!clip_valid_sector(o))
                break;
            cur = o;
            t = ex.t;
        }
        fx = seg.x2;
        fy = seg.y2;
    }
    if (clip_valid_sector(cur) && eng_point_in_sector(int32_t(fx), int32_t(fy), cur))
        return cur;
    int16_t found = clip_valid_sector(cur) ? cur : sector;
    eng_find_sector(int32_t(fx), int32_t(fy), &found);
    return found;
}

} // namespace

int32_t eng_move_with_collision(int32_t *x, int32_t *y, int32_t z, int16_t *sector, int32_t vel_x,
                                int32_t vel_y, int32_t wall_dist, int32_t ceiling_dist,
                                int32_t floor_dist, int32_t mask)
{
    int64_t dx = vel_x >> (14 - FINE), dy = vel_y >> (14 - FINE);
    if (dx == 0 && dy == 0)
        return 0;
    wall_dist = std::max(wall_dist, 0);
    int64_t x0 = *x, y0 = *y;
    int16_t start = *sector;
    if (!clip_valid_sector(start)) {
        // outside the world nothing stops it
        *x = int32_t(x0 + (dx >> FINE));
        *y = int32_t(y0 + (dy >> FINE));
        eng_find_sector(*x, *y, sector);
        return 0;
    }
    int64_t reach = ((std::abs(dx) + std::abs(dy)) >> FINE) + 8 + wall_dist;
    gather_obstacles(x0, y0, x0 + (dx >> FINE), y0 + (dy >> FINE), reach, z, start, wall_dist,
                     ceiling_dist, floor_dist, mask, true);

    int32_t result = 0;
    int64_t px = 0, py = 0;
    int64_t path_x[MAX_PASSES], path_y[MAX_PASSES];
    int32_t path_n = 0;
    for (int32_t pass = 0; pass < MAX_PASSES && (dx != 0 || dy != 0); pass++) {
        int64_t best_t = CLIP_T_ONE + 1;
        int32_t best = -1;
        int64_t edge_x = 0, edge_y = 0;
        // what the pass can meet lies in the bounds of its path
        int64_t lo_x = std::min(px, px + dx), hi_x = std::max(px, px + dx);
        int64_t lo_y = std::min(py, py + dy), hi_y = std::max(py, py + dy);
        for (int32_t i = 0; i < obstacle_count; i++) {
            if (obstacles[i].misses(lo_x, lo_y, hi_x, hi_y) || !ready(obstacles[i]))
                continue;
            const Obstacle &o = built(obstacles[i]);
            int64_t t;
            int32_t e;
            if (sweep_hull(o, px, py, dx, dy, &t, &e) && t < best_t) {
                best_t = t;
                best = i;
                edge_vector(o, e, &edge_x, &edge_y);
            }
            if (sweep_line(o, px, py, dx, dy, &t) && t < best_t) {
                best_t = t;
                best = i;
                // slide along the line, seen so that outward faces the kept side
                edge_x = (o.bx - o.ax) * -o.guard;
                edge_y = (o.by - o.ay) * -o.guard;
            }
        }
        if (best < 0) {
            px += dx;
            py += dy;
            path_x[path_n] = px >> FINE;
            path_y[path_n++] = py >> FINE;
            break;
        }
        if (result == 0)
            result = obstacles[best].code;
        int64_t gone_x = int64_t(__int128(dx) * best_t / CLIP_T_ONE);
        int64_t gone_y = int64_t(__int128(dy) * best_t / CLIP_T_ONE);
        int64_t nx = px + gone_x, ny = py + gone_y;
        int64_t ox, oy;
        outward(edge_x, edge_y, BACK_OFF, &ox, &oy);
        if (!step_crosses_wall(nx, ny, nx + ox, ny + oy)) {
            nx += ox;
            ny += oy;
        }
        px = nx;
        py = ny;
        path_x[path_n] = px >> FINE;
        path_y[path_n++] = py >> FINE;
        // what is left of the motion, along the edge met
        int64_t rx = dx - gone_x, ry = dy - gone_y;
        __int128 e2 = __int128(edge_x) * edge_x + __int128(edge_y) * edge_y;
        if (e2 == 0)
            break;
        __int128 dot = __int128(rx) * edge_x + __int128(ry) * edge_y;
        dx = clip_div(dot * edge_x, e2);
        dy = clip_div(dot * edge_y, e2);
    }
    *x = int32_t(x0 + (px >> FINE));
    *y = int32_t(y0 + (py >> FINE));
    *sector = track_sector(start, x0, y0, path_x, path_y, path_n);
    return result;
}

int32_t eng_push_out(int32_t *x, int32_t *y, int32_t z, int16_t *sector, int32_t wall_dist,
                     int32_t ceiling_dist, int32_t floor_dist, int32_t mask)
{
    int16_t start = *sector;
    if (!clip_valid_sector(start) || wall_dist <= 0)
        return 0;
    int64_t x0 = *x, y0 = *y;
    gather_obstacles(x0, y0, x0, y0, wall_dist + 2, z, start, wall_dist, ceiling_dist, floor_dist,
                     mask, false);
    int64_t px = 0, py = 0;
    bool inside = true;
    for (int32_t round = 0; round < MAX_PUSH_ROUNDS && inside; round++) {
        inside = false;
        for (int32_t i = 0; i < obstacle_count; i++) {
            Obstacle &o = obstacles[i];
            if (!strictly_inside(o, px, py))
                continue;
            inside = true;
            int64_t depth;
            int32_t e = nearest_edge(o, px, py, &depth);
            if (e < 0)
                return -1;
            int64_t mx, my, ex, ey;
            edge_vector(o, e, &ex, &ey);
            outward(ex, ey, depth + BACK_OFF, &mx, &my);
            if (step_crosses_wall(px, py, px + mx, py + my))
                return -1;
            px += mx;
            py += my;
        }
    }
    if (inside) {
        for (int32_t i = 0; i < obstacle_count; i++)
            if (strictly_inside(obstacles[i], px, py))
                return -1;
    }
    if ((px >> FINE) == 0 && (py >> FINE) == 0)
        return 0;
    *x = int32_t(x0 + (px >> FINE));
    *y = int32_t(y0 + (py >> FINE));
    int64_t ex = px >> FINE, ey = py >> FINE;
    *sector = track_sector(start, x0, y0, &ex, &ey, 1);
    return 1;
}
