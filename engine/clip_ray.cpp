// Line of sight and hit-scan rays: walks from sector to sector along the
// segment, through the portals whose opening holds the ray's height.
#include "engine/engine.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Exits at an equal t are allowed, so a walk could circle round a corner without advancing; this
// cap ends it, and the callers then report no sight or no hit.
constexpr int32_t MAX_WALK = 4 * ENG_MAX_SECTORS;   // sectors a walk may pass

ClipSectorMarks sprites_tested;                     // sectors whose sprites a trace has tried

// z grows downward, so the ceiling is the smaller bound. Both planes count as inside the opening.
bool between(__int128 z, int32_t ceil, int32_t floor) { return z >= ceil && z <= floor; }

// the far end of a ray lies past the map; planes are taken at the map's edge
int32_t clamp32(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// a start point outside its sector may lie just across one of its portals
int16_t start_sector(int16_t s, int32_t x, int32_t y)
{
    // The given sector is tried first, so a point that also tests inside a neighbour stays where
    // the caller put it.
    if (eng_point_in_sector(x, y, s))
        return s;
    const SectorRecord &sec = sectors[s];
    int32_t end = sec.first_wall + sec.wall_count;
    for (int32_t w = std::max<int32_t>(sec.first_wall, 0); w < end && w < num_walls; w++) {
        int16_t o = walls[w].other_sector;
        if (clip_valid_sector(o) && eng_point_in_sector(x, y, o))
            return o;
    }
    // With no neighbour holding the point either, the walk still begins in the caller's sector.
    return s;
}

} // namespace

// Gives the value at t on a scale where CLIP_T_ONE is the whole segment: from 10 with delta 100,
// half of CLIP_T_ONE gives 60. Multiplying before dividing keeps the fraction, and the 128-bit
// delta leaves room for the product.
__int128 clip_lerp(int64_t from, __int128 delta, int64_t t)
{
    return from + delta * t / CLIP_T_ONE;
}

// Returns where along the segment the ray meets the sprite, or -1 for a miss. dz is the change in
// height over the whole segment. seg_len caches the segment's length between calls, so the caller
// must set it to 0 for a new segment and then pass the same variable for each sprite.
int64_t clip_ray_meets_sprite(const SpriteRecord &s, const ClipSegment &seg, int64_t z0,
                              __int128 dz, int64_t *seg_len)
{
    ClipSpriteShape shape;
    clip_sprite_shape(s, &shape);
    if (clip_point_in_footprint(shape, seg.x1, seg.y1))
        return -1;                           // the shooter itself
    int64_t dx = seg.x2 - seg.x1, dy = seg.y2 - seg.y1;
    int64_t t = -1;
    switch (shape.kind) {
    case CLIP_FACE: {
        // a screen across the ray through the sprite's centre
        int64_t cx = shape.x[0] - seg.x1, cy = shape.y[0] - seg.y1;
        __int128 dd = __int128(dx) * dx + __int128(dy) * dy;
        __int128 along = __int128(cx) * dx + __int128(cy) * dy;
        // The centre's projection must fall ahead of the start and no further than the segment's
        // end.
        if (dd == 0 || along <= 0 || along > dd)
            return -1;
        // The square root is taken for the first face sprite that gets this far and reused for the
        // rest.
        if (*seg_len == 0)
            *seg_len = eng_isqrt((unsigned __int128)dd);
        int64_t len = *seg_len;
        // The cross product over the length is the centre's distance from the ray. For a segment
        // (0,0) to (1000,0) and a centre at (400,30), side is 30000 and the distance 30; along /
        // dd is 400000 / 1000000, so t is 0.4 of CLIP_T_ONE.
        __int128 side = clip_cross(dx, dy, cx, cy);
        if (side < 0)
            side = -side;
        if (side / len > shape.half_width)
            return -1;
        t = int64_t((along << CLIP_T_BITS) / dd);
        break;
    }
    case CLIP_WALL_SPRITE: {
        int64_t ex = shape.x[1] - shape.x[0], ey = shape.y[1] - shape.y[0];
        __int128 den = clip_cross(dx, dy, ex, ey);
        // The ray runs parallel to the sprite, so there is no single crossing to divide out.
        if (den == 0)
            return -1;
        // tn / den is the crossing's place along the ray and sn / den its place along the sprite.
        // Making den positive lets both be range-checked without dividing.
        __int128 tn = clip_cross(shape.x[0] - seg.x1, shape.y[0] - seg.y1, ex, ey);
        __int128 sn = clip_cross(shape.x[0] - seg.x1, shape.y[0] - seg.y1, dx, dy);
        if (den < 0) {
            den = -den;
            tn = -tn;
            sn = -sn;
        }
        if (tn <= 0 || tn > den || sn < 0 || sn > den)
            return -1;
        t = int64_t((tn << CLIP_T_BITS) / den);
        break;
    }
    case CLIP_FLOOR_SPRITE: {
        __int128 rise = __int128(s.z) - z0;
        // The ray must change height towards the sprite's plane; a level ray, or one starting at
        // that height, never meets a floor sprite.
        if (dz == 0 || (rise > 0) != (dz > 0) || rise == 0)
            return -1;
        if ((rise < 0 ? -rise : rise) > (dz < 0 ? -dz : dz))
            return -1;
        t = int64_t((rise << CLIP_T_BITS) / dz);
        // The height matches at t by construction, so what remains is whether the ray is over the
        // footprint there.
        int64_t hx = int64_t(clip_lerp(seg.x1, dx, t)), hy = int64_t(clip_lerp(seg.y1, dy, t));
        return clip_point_in_footprint(shape, hx, hy) ? t : -1;
    }
    }
    if (t <= 0)
        return -1;
    __int128 hz = clip_lerp(z0, dz, t);
    return between(hz, shape.top, shape.bottom) ? t : -1;
}

// Returns nonzero when the segment gets from the first point to the second through open portals.
// Wall flags and sprites do not block it. sector2 is only checked for being valid: the end height
// is tested against the sector the walk finishes in.
int32_t eng_line_of_sight(int32_t x1, int32_t y1, int32_t z1, int16_t sector1, int32_t x2,
                          int32_t y2, int32_t z2, int16_t sector2)
{
    if (!clip_valid_sector(sector1) || !clip_valid_sector(sector2))
        return 0;
    int16_t cur = start_sector(sector1, x1, y1);
    if (!between(z1, eng_ceiling_z_at(cur, x1, y1), eng_floor_z_at(cur, x1, y1)))
        return 0;
    ClipSegment seg = {x1, y1, x2, y2};
    __int128 dz = int64_t(z2) - z1;
    int64_t t = 0;
    for (int32_t steps = 0; steps < MAX_WALK; steps++) {
        ClipExit ex;
        // No further exit means the segment ends in cur, so its end height decides.
        if (!clip_next_exit(cur, seg, t, &ex))
            return between(z2, eng_ceiling_z_at(cur, x2, y2), eng_floor_z_at(cur, x2, y2));
        __int128 z = clip_lerp(z1, dz, ex.t);
        int16_t o = walls[ex.wall].other_sector;
        // the heights depend on where they are taken only in sloped sectors
        int32_t px = 0, py = 0;
        if (clip_sector_sloped(cur) || (clip_valid_sector(o) && clip_sector_sloped(o))) {
            int64_t ex_x, ex_y;
            clip_exit_point(seg, ex, &ex_x, &ex_y);
            px = int32_t(ex_x);
            py = int32_t(ex_y);
        }
        // The ray must fit the opening on both sides of the portal: first the sector it leaves,
        // then the one it enters.
        if (!between(z, eng_ceiling_z_at(cur, px, py), eng_floor_z_at(cur, px, py)))
            return 0;
        if (!clip_valid_sector(o) || !between(z, eng_ceiling_z_at(o, px, py), eng_floor_z_at(o, px, py)))
            return 0;
        cur = o;
        // Passed back as the lower bound, so the next exit cannot lie behind this one.
        t = ex.t;
    }
    return 0;
}

// Walks the ray sector by sector and stops at the nearest sprite, plane or blocking wall. Returns
// the sector of the hit, or -1 with the hit point left at the start. For a plane hit, both
// hit_wall and hit_sprite stay -1.
int32_t eng_trace_hit(int32_t x, int32_t y, int32_t z, int16_t sector, int32_t vx, int32_t vy,
                      int32_t vz, int16_t *hit_sector, int16_t *hit_wall, int16_t *hit_sprite,
                      int32_t *hit_x, int32_t *hit_y, int32_t *hit_z, int32_t mask)
{
    *hit_sector = -1;
    *hit_wall = -1;
    *hit_sprite = -1;
    *hit_x = x;
    *hit_y = y;
    *hit_z = z;
    if (!clip_valid_sector(sector))
        return -1;
    // A vertical ray crosses no walls and is answered from the sector's planes alone, without
    // trying sprites. Returning here also keeps m below from being 0.
    if (vx == 0 && vy == 0) {
        if (vz == 0)
            return -1;
        *hit_sector = sector;
        *hit_z = vz > 0 ? eng_floor_z_at(sector, x, y) : eng_ceiling_z_at(sector, x, y);
        return sector;
    }
    int32_t wall_mask = mask & 0xFFFF;
    int32_t sprite_mask = int32_t(uint32_t(mask) >> 16);

    // a segment reaching past every possible map coordinate; z falls 64 * vz
    // for each (vx, vy) travelled
    int64_t m = std::max(std::abs(int64_t(vx)), std::abs(int64_t(vy)));
    // Rounded up so that the longer axis covers at least 2^32 units: for m = 3, k is 1431655766
    // and the reach 4294967298.
    int64_t k = ((int64_t(1) << 32) + m - 1) / m;
    ClipSegment seg = {x, y, x + vx * k, y + vy * k};
    __int128 dz = __int128(int64_t(vz) * 64) * k;

    sprites_tested.next_round();
    int64_t seg_len = 0;
    // One past the end, so that the first sprite met replaces it.
    int64_t sprite_t = CLIP_T_ONE + 1;
    int16_t sprite = -1;
    int16_t cur = sector;
    int64_t t = 0;
    int64_t ax = x, ay = y;                  // where the ray entered cur
    for (int32_t steps = 0; steps < MAX_WALK; steps++) {
        if (sprite_mask && !sprites_tested.seen(cur)) {
            sprites_tested.set(cur);
            clip_each_sprite(cur, [&](int16_t j) {
                if (!(sprites[j].cstat & sprite_mask))
                    return;
                int64_t ts = clip_ray_meets_sprite(sprites[j], seg, z, dz, &seg_len);
                // The nearest sprite is kept across sectors, since it may lie beyond the exit of
                // the sector that lists it. It is reported once the walk has reached its t.
                if (ts >= 0 && ts < sprite_t) {
                    sprite_t = ts;
                    sprite = j;
                }
            });
        }
        ClipExit ex;
        bool has_exit = clip_next_exit(cur, seg, t, &ex);
        int64_t t_end = has_exit ? ex.t : CLIP_T_ONE;
        int64_t bx = seg.x2, by = seg.y2;
        if (has_exit)
            clip_exit_point(seg, ex, &bx, &by);

        // the floor and ceiling between entry and exit (planes are linear, so the ends tell)
        __int128 za = clip_lerp(z, dz, t), zb = clip_lerp(z, dz, t_end);
        int64_t plane_t = -1;
        bool plane_floor = false;
        int32_t iax = clamp32(ax), iay = clamp32(ay), ibx = clamp32(bx), iby = clamp32(by);
        // ga and gb are the heights above the floor at entry and exit, ha and hb the distances
        // below the ceiling; a negative one means the ray is past that plane.
        __int128 ga = eng_floor_z_at(cur, iax, iay) - za, gb = eng_floor_z_at(cur, ibx, iby) - zb;
        __int128 ha = za - eng_ceiling_z_at(cur, iax, iay), hb = zb - eng_ceiling_z_at(cur, ibx, iby);
        if (ga < 0 || gb < 0) {
            // The gap shrinks linearly, so it reaches zero at ga / (ga - gb) of the way. With t
            // 1000, t_end 2000, ga 300 and gb -100 that is 1750. A ray already past the plane at
            // entry stops at t.
            plane_t = ga < 0 ? t : t + int64_t(__int128(t_end - t) * ga / (ga - gb));
            plane_floor = true;
        }
        if (ha < 0 || hb < 0) {
            int64_t tc = ha < 0 ? t : t + int64_t(__int128(t_end - t) * ha / (ha - hb));
            if (plane_t < 0 || tc < plane_t) {
                plane_t = tc;
                plane_floor = false;
            }
        }
        // With neither plane nor exit the limit lies past the end, so a held sprite is still
        // accepted.
        int64_t stop_t = plane_t >= 0 ? plane_t : has_exit ? ex.t : CLIP_T_ONE + 1;
        // A sprite at the same t as a plane or wall wins.
        if (sprite >= 0 && sprite_t <= stop_t) {
            *hit_sector = sprites[sprite].sector;
            *hit_sprite = sprite;
            *hit_x = int32_t(clip_lerp(seg.x1, seg.x2 - seg.x1, sprite_t));
            *hit_y = int32_t(clip_lerp(seg.y1, seg.y2 - seg.y1, sprite_t));
            *hit_z = int32_t(clip_lerp(z, dz, sprite_t));
            return *hit_sector;
        }
        if (plane_t >= 0) {
            *hit_sector = cur;
            *hit_x = int32_t(clip_lerp(seg.x1, seg.x2 - seg.x1, plane_t));
            *hit_y = int32_t(clip_lerp(seg.y1, seg.y2 - seg.y1, plane_t));
            *hit_z = plane_floor ? eng_floor_z_at(cur, *hit_x, *hit_y)
                                 : eng_ceiling_z_at(cur, *hit_x, *hit_y);
            return cur;
        }
        if (!has_exit)
            return -1;                       // ran off past the world
        const WallRecord &w = walls[ex.wall];
        int16_t o = w.other_sector;
        __int128 zc = clip_lerp(z, dz, ex.t);
        int32_t px = int32_t(bx), py = int32_t(by);
        // A wall stops the ray when nothing valid lies behind it, when its flags match the low
        // half of mask, or when the ray's height misses the opening beyond.
        if (!clip_valid_sector(o) || (w.flags & wall_mask) ||
            !between(zc, eng_ceiling_z_at(o, px, py), eng_floor_z_at(o, px, py))) {
            *hit_sector = cur;
            *hit_wall = int16_t(ex.wall);
            *hit_x = px;
            *hit_y = py;
            *hit_z = int32_t(zc);
            return cur;
        }
        // The exit point becomes the entry point of the next sector, which the plane test needs
        // for its first height.
        cur = o;
        t = ex.t;
        ax = bx;
        ay = by;
    }
    return -1;
}
