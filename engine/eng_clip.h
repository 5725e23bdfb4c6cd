#pragma once
// Collision, height probes, line of sight, rays and the tag search
// (included at the end of engine/engine.h).
//
// Everything here is integer-only and deterministic: demos replay ticks
// through these queries.  The queries keep their own scratch, apart from the
// renderer's, so the frame hook may call them from inside a render.
//
// Shapes as the collision code sees them:
// - a mover is an axis-aligned square of half size wall_dist around its point;
// - heights follow z (down is positive); a sprite's z is its bottom, or its
//   middle with CSTAT_CENTRED; its height is tile y size * size_y * 4;
// - a face sprite blocks as a square of half size 4 * radius around it;
//   a wall-aligned sprite as a segment across its angle (along angle + 512),
//   tile x size * size_x / 4 long; a floor-aligned sprite as a rectangle at
//   its z, tile x size * size_x / 4 across its angle and tile y size *
//   size_y / 4 along it.  Rays meet a face sprite as a screen facing the ray,
//   as wide as the wall-aligned segment would be.
// - clip masks: the low 16 bits are tested against wall flags, the high 16
//   bits against sprite cstat.
#include <climits>
#include <cstdint>

constexpr int32_t CLIP_MOVE = 0x00010001;   // walls WALL_BLOCK, sprites CSTAT_BLOCK
constexpr int32_t CLIP_RAY = 0x01000040;    // walls WALL_HITSCAN, sprites CSTAT_HITSCAN

// result and owner codes
constexpr int32_t HIT_SECTOR = 0x4000;       // + sector (the engine reports these only as owners)
constexpr int32_t HIT_WALL = 0x8000;         // + wall
constexpr int32_t HIT_SPRITE = 0xC000;       // + sprite
constexpr int32_t HIT_KIND_MASK = 0xC000;

// Moves (x, y) by (vel_x, vel_y) / 16384 (arithmetic shift), sliding along
// what it meets.  A two-sided wall blocks when its flags meet mask & 0xFFFF or
// when the far side's floor lies less than floor_dist below z or its ceiling
// less than ceiling_dist above z where the move crosses it; sprites whose
// cstat meets mask >> 16 block within [z - ceiling_dist, z + floor_dist].
// A sprite whose own shape holds the start point is ignored (a mover never
// clips against itself); a mover already nearer a wall than wall_dist may
// move along it or away, never nearer or across.  z is not changed.  The sector follows the portals
// crossed; -1 when the end point lies in no sector.
// Returns 0, or HIT_WALL + wall / HIT_SPRITE + sprite of the first contact.
int32_t eng_move_with_collision(int32_t *x, int32_t *y, int32_t z, int16_t *sector, int32_t vel_x,
                                int32_t vel_y, int32_t wall_dist, int32_t ceiling_dist,
                                int32_t floor_dist, int32_t mask);

// Pushes (x, y) away from blocking walls (as above) nearer than wall_dist.
// 0 nothing to do, 1 pushed, -1 stuck (the point is then left where it was).
int32_t eng_push_out(int32_t *x, int32_t *y, int32_t z, int16_t *sector, int32_t wall_dist,
                     int32_t ceiling_dist, int32_t floor_dist, int32_t mask);

// The lowest ceiling above and highest floor below (x, y, z) within radius:
// the sector's own planes, neighbours across walls within radius whose flags
// do not meet mask & 0xFFFF (heights at the wall's point nearest (x, y)), and
// sprites meeting mask >> 16 (a sprite whose span holds z, or a face sprite
// right at (x, y), the prober's own body, is ignored).
// Owners are HIT_SECTOR + sector or HIT_SPRITE + sprite.
void eng_probe_floor_ceiling(int32_t x, int32_t y, int32_t z, int16_t sector, int32_t *ceiling_z,
                             int32_t *ceiling_hit, int32_t *floor_z, int32_t *floor_hit,
                             int32_t radius, int32_t mask);

// 1 when the segment between the two points stays inside the world: no
// one-sided wall, no opening that misses the segment's height, no floor or
// ceiling in the way.  Sprites and wall flags never block.  0 when either
// sector is -1.
int32_t eng_line_of_sight(int32_t x1, int32_t y1, int32_t z1, int16_t sector1, int32_t x2,
                          int32_t y2, int32_t z2, int16_t sector2);

// Casts a ray from (x, y, z) along (vx, vy), falling 64 * vz / |(vx, vy)| z
// units per map unit (a sine-length direction falls vz / 256 per unit), and
// reports the first wall, sprite, floor or ceiling hit and the hit point.
// A plane hit gives wall and sprite -1; nothing hit gives sector -1.
// Returns the hit sector.
int32_t eng_trace_hit(int32_t x, int32_t y, int32_t z, int16_t sector, int32_t vx, int32_t vy,
                      int32_t vz, int16_t *hit_sector, int16_t *hit_wall, int16_t *hit_sprite,
                      int32_t *hit_x, int32_t *hit_y, int32_t *hit_z, int32_t mask);

// Search modes: 1 counts a lotag as a tag, 2 a hitag, 3 either.
constexpr int32_t TAGS_LOTAG = 1;
constexpr int32_t TAGS_HITAG = 2;
constexpr int32_t TAGS_ANY = 3;

// The nearest tagged sector, wall and sprite ahead of (x, y, z) along angle
// within range, at the height z; a sector counts when the ray meets a wall
// into it, even a closed one.  Each is -1 when none; distance is that of the
// nearer of the wall and sprite found, else of the sector (0 when none).
void eng_search_tags_ahead(int32_t x, int32_t y, int32_t z, int16_t sector, int16_t angle,
                           int16_t *found_sector, int16_t *found_wall, int16_t *found_sprite,
                           int32_t *distance, int32_t range, int32_t mode);

// Vertical extent of a sprite: top and bottom z.
void eng_sprite_z_span(const SpriteRecord &s, int32_t *top, int32_t *bottom);

// ---------------------------------------------------------------------------
// building blocks shared by the collision sources

inline bool clip_valid_sector(int32_t s) { return s >= 0 && s < num_sectors; }
inline __int128 clip_cross(int64_t ax, int64_t ay, int64_t bx, int64_t by)
{
    return __int128(ax) * by - __int128(ay) * bx;
}

// int64_t(num / den), the quotient truncated as the 128-bit division gives
// it.  Most operands are far smaller than 128 bits; those fitting 64 take a
// 64-bit division, and a divisor of 64 bits with a quotient below 2^64 the
// processor's own 128-by-64 one, instead of the library's long division.
inline int64_t clip_div(__int128 num, __int128 den)
{
    if (num == int64_t(num) && den == int64_t(den) && den != 0 &&
        !(int64_t(num) == INT64_MIN && int64_t(den) == -1))
        return int64_t(num) / int64_t(den);
#if defined(__x86_64__)
    unsigned __int128 un = num < 0 ? 0 - (unsigned __int128)num : (unsigned __int128)num;
    unsigned __int128 ud = den < 0 ? 0 - (unsigned __int128)den : (unsigned __int128)den;
    if (ud != 0 && (ud >> 64) == 0 && uint64_t(un >> 64) < uint64_t(ud)) {
        uint64_t q, r;
        __asm__("divq %4" : "=a"(q), "=d"(r) : "a"(uint64_t(un)), "d"(uint64_t(un >> 64)), "rm"(uint64_t(ud)));
        return int64_t((num < 0) != (den < 0) ? 0 - q : q);
    }
#endif
    return int64_t(num / den);
}

// per-sector marks, all cleared at once by starting a new round
struct ClipSectorMarks {
    uint32_t mark[ENG_MAX_SECTORS];
    uint32_t round;
    void next_round();
    bool seen(int32_t s) const { return mark[s] == round; }
    void set(int32_t s) { mark[s] = round; }
};

// Sectors reachable from start through two-sided walls that touch the box
// [x1, x2] x [y1, y2] and whose flags miss stop_flags, start first; via gets
// the wall each was reached through (-1 for start) when given.  The lists
// hold ENG_MAX_SECTORS entries.
int32_t clip_gather_sectors(int16_t start, int64_t x1, int64_t y1, int64_t x2, int64_t y2,
                            int32_t stop_flags, int16_t *list, int16_t *via);

// calls f(sprite number) for each sprite linked to the sector
template <typename F>
void clip_each_sprite(int16_t sector, F f)
{
    int32_t j = sector_links.head[sector];
    for (int32_t guard = 0; j >= 0 && j < ENG_MAX_SPRITES && guard < ENG_MAX_SPRITES; guard++) {
        int32_t next = sector_links.next[j];
        f(int16_t(j));
        j = next;
    }
}

// the point of the segment a-b nearest (x, y)
void clip_nearest_on_segment(int64_t ax, int64_t ay, int64_t bx, int64_t by, int64_t x, int64_t y,
                             int32_t *nx, int32_t *ny);
// whether the segment a-b meets the box [x1, x2] x [y1, y2], edges included
inline bool clip_segment_touches_box(int64_t ax, int64_t ay, int64_t bx, int64_t by, int64_t x1,
                                     int64_t y1, int64_t x2, int64_t y2)
{
    if ((ax < x1 && bx < x1) || (ax > x2 && bx > x2) || (ay < y1 && by < y1) ||
        (ay > y2 && by > y2))
        return false;
    // past that test an upright or level segment crosses the box, and so
    // does one with an end inside it
    int64_t dx = bx - ax, dy = by - ay;
    if (dx == 0 || dy == 0 || (ax >= x1 && ax <= x2 && ay >= y1 && ay <= y2))
        return true;
    // else the segment's line must pass between the box corners
    auto side = [&](int64_t px, int64_t py) {
        __int128 c = clip_cross(dx, dy, px - ax, py - ay);
        return (c > 0) - (c < 0);
    };
    int s1 = side(x1, y1), s2 = side(x2, y1), s3 = side(x1, y2), s4 = side(x2, y2);
    return !((s1 > 0 && s2 > 0 && s3 > 0 && s4 > 0) || (s1 < 0 && s2 < 0 && s3 < 0 && s4 < 0));
}

// a sprite as the collision code sees it (see the top of this header)
enum ClipShapeKind { CLIP_FACE, CLIP_WALL_SPRITE, CLIP_FLOOR_SPRITE };
struct ClipSpriteShape {
    ClipShapeKind kind;
    int32_t count;             // points: face 1 (centre), wall-aligned 2 (ends), floor 4 (corners)
    int64_t x[4], y[4];
    int64_t half;              // face: half size of the blocking square
    int64_t half_width;        // face: half width of the screen rays meet
    int32_t top, bottom;
};
void clip_sprite_shape(const SpriteRecord &s, ClipSpriteShape *shape);
bool clip_point_in_footprint(const ClipSpriteShape &shape, int64_t x, int64_t y);

// The convex hull of the points (n of 1 to 4) each widened to a square of
// half size r, in positive orientation from its least corner (least x, then
// least y), corners on a straight edge left out; hx[count] repeats hx[0].
// 0 when it has no area (r of 0) or more than CLIP_MAX_HULL corners.
constexpr int32_t CLIP_MAX_HULL = 8;
int32_t clip_build_hull(const int64_t *px, const int64_t *py, int32_t n, int64_t r, int64_t *hx,
                        int64_t *hy);

// Ray parameters are fractions of a segment in 1/2^40.
constexpr int32_t CLIP_T_BITS = 40;
constexpr int64_t CLIP_T_ONE = int64_t(1) << CLIP_T_BITS;
// num * 2^40 / den.  For 0 <= num < den the quotient is under 2^40, so a
// divisor of 64 bits can take the processor's own 128-by-64 division instead
// of the library's 128-bit one; anything else (which would fault there) takes
// the plain division.
inline int64_t clip_fraction_t(__int128 num, __int128 den)
{
#if defined(__x86_64__)
    if (num >= 0 && num < den && (den >> 64) == 0) {
        unsigned __int128 n = (unsigned __int128)num << CLIP_T_BITS;
        uint64_t hi = uint64_t(n >> 64), lo = uint64_t(n), q, r;
        __asm__("divq %4" : "=a"(q), "=d"(r) : "a"(lo), "d"(hi), "rm"(uint64_t(den)));
        return int64_t(q);
    }
#endif
    return int64_t((num << CLIP_T_BITS) / den);
}
struct ClipSegment {
    int64_t x1, y1, x2, y2;
};
struct ClipExit {
    int32_t wall;              // -1: the segment ends inside the sector
    int64_t t;
    __int128 num, den;         // the crossing's exact fraction of the segment
};
// The wall through which the segment leaves sector s at t >= t_min (the
// nearest; a portal wins a tie, so a segment through a shared corner goes on).
bool clip_next_exit(int16_t s, const ClipSegment &seg, int64_t t_min, ClipExit *exit);
// The crossing point of an exit found: two wide divisions, taken only by
// those that need the point.
void clip_exit_point(const ClipSegment &seg, const ClipExit &exit, int64_t *x, int64_t *y);
// whether a plane of the sector is sloped: else its heights are the same everywhere
inline bool clip_sector_sloped(int32_t s)
{
    return (sectors[s].ceiling_flags | sectors[s].floor_flags) & SURF_SLOPED;
}
// Where the ray along seg, its z going from z0 by dz over the segment, first
// meets sprite s strictly ahead: t, or -1.  A sprite whose footprint holds
// the ray's origin is passed by.  *seg_len holds the segment's length once a
// test has needed it (0 before), so that one trace takes its root only once.
int64_t clip_ray_meets_sprite(const SpriteRecord &s, const ClipSegment &seg, int64_t z0,
                              __int128 dz, int64_t *seg_len);
__int128 clip_lerp(int64_t from, __int128 delta, int64_t t);   // from + delta * t
