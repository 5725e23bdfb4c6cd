// Sector geometry: point location, heights with slopes, neighbour search,
// shared vertices.
#include "engine/engine.h"

namespace {

bool valid_sector(int32_t s) { return s >= 0 && s < num_sectors; }
bool valid_wall(int32_t w) { return w >= 0 && w < num_walls; }

// the sector's walls, clamped to the wall array
bool wall_range(int32_t s, int32_t *first, int32_t *end)
{
    const SectorRecord &sec = sectors[s];
    *first = sec.first_wall;
    *end = int32_t(sec.first_wall) + sec.wall_count;
    return *first >= 0 && sec.wall_count > 0 && *end <= num_walls;
}

// height of a plane that holds base along the first wall and rises
// slope/256 per map unit toward the inside (the +512 side of that wall)
int32_t plane_z(int32_t s, int32_t base, int16_t slope, int32_t x, int32_t y)
{
    if (slope == 0)
        return base;
    int32_t first, end;
    if (!wall_range(s, &first, &end))
        return base;
    const WallRecord &w1 = walls[first];
    if (!valid_wall(w1.next_point))
        return base;
    const WallRecord &w2 = walls[w1.next_point];
    int64_t dx = int64_t(w2.x) - w1.x;
    int64_t dy = int64_t(w2.y) - w1.y;
    int64_t len = eng_isqrt((unsigned __int128)(__int128(dx) * dx + __int128(dy) * dy));
    if (len == 0)
        return base;
    __int128 cross = __int128(dx) * (int64_t(y) - w1.y) - __int128(dy) * (int64_t(x) - w1.x);
    return int32_t(base + int64_t(cross * slope / (__int128(len) * 256)));
}

// the sector holding wall w (walls of a sector are consecutive)
int32_t sector_of_wall(int32_t w)
{
    int32_t lo = 0, hi = num_sectors - 1;
    while (lo <= hi) {
        int32_t mid = (lo + hi) / 2;
        const SectorRecord &sec = sectors[mid];
        if (w < sec.first_wall)
            hi = mid - 1;
        else if (w >= sec.first_wall + sec.wall_count)
            lo = mid + 1;
        else
            return mid;
    }
    return -1;
}

// the wall of the same sector whose next_point is w
int32_t previous_wall(int32_t w)
{
    int32_t s = sector_of_wall(w);
    int32_t first, end;
    if (s < 0 || !wall_range(s, &first, &end))
        return -1;
    for (int32_t i = first; i < end; i++)
        if (walls[i].next_point == w)
            return i;
    return -1;
}

} // namespace

int32_t eng_point_in_sector(int32_t x, int32_t y, int16_t s)
{
    if (!valid_sector(s))
        return 0;
    int32_t first, end;
    if (!wall_range(s, &first, &end))
        return 0;
    // crossings of a ray toward +x over every loop: holes cancel out
    int32_t crossings = 0;
    for (int32_t i = first; i < end; i++) {
        const WallRecord &a = walls[i];
        if (!valid_wall(a.next_point))
            continue;
        const WallRecord &b = walls[a.next_point];
        bool above_a = a.y > y, above_b = b.y > y;
        if (above_a == above_b)
            continue;
        // x < a.x + (y - a.y)(b.x - a.x)/(b.y - a.y), without the division;
        // differences of 32-bit coordinates take 33 bits, their products 66
        __int128 lhs = __int128(int64_t(x) - a.x) * (int64_t(b.y) - a.y);
        __int128 rhs = __int128(int64_t(y) - a.y) * (int64_t(b.x) - a.x);
        if (b.y > a.y ? lhs < rhs : lhs > rhs)
            crossings++;
    }
    return crossings & 1;
}

int16_t eng_find_sector(int32_t x, int32_t y, int16_t *sector)
{
    int16_t hint = sector ? *sector : int16_t(-1);
    int16_t found = -1;
    if (valid_sector(hint)) {
        if (eng_point_in_sector(x, y, hint)) {
            found = hint;
        } else {
            int32_t first, end;
            if (wall_range(hint, &first, &end))
                for (int32_t i = first; i < end && found < 0; i++) {
                    int16_t o = walls[i].other_sector;
                    if (valid_sector(o) && eng_point_in_sector(x, y, o))
                        found = o;
                }
        }
    }
    for (int16_t s = 0; found < 0 && s < num_sectors; s++)
        if (eng_point_in_sector(x, y, s))
            found = s;
    if (sector)
        *sector = found;
    return found;
}

namespace {

int32_t surface_z(int16_t s, int32_t x, int32_t y, bool floor)
{
    if (!valid_sector(s))
        return 0;
    const SectorRecord &sec = sectors[s];
    int32_t z = floor ? sec.floor_z : sec.ceiling_z;
    if (!((floor ? sec.floor_flags : sec.ceiling_flags) & SURF_SLOPED))
        return z;
    return plane_z(s, z, floor ? sec.floor_slope : sec.ceiling_slope, x, y);
}

} // namespace

int32_t eng_floor_z_at(int16_t s, int32_t x, int32_t y) { return surface_z(s, x, y, true); }

int32_t eng_ceiling_z_at(int16_t s, int32_t x, int32_t y) { return surface_z(s, x, y, false); }

void eng_ceiling_floor_z_at(int16_t s, int32_t x, int32_t y, int32_t *ceiling_z, int32_t *floor_z)
{
    *ceiling_z = eng_ceiling_z_at(s, x, y);
    *floor_z = eng_floor_z_at(s, x, y);
}

int16_t eng_next_sector_by_z(int16_t s, int32_t z, int32_t which, int32_t direction)
{
    if (!valid_sector(s))
        return -1;
    int32_t first, end;
    if (!wall_range(s, &first, &end))
        return -1;
    int16_t best = -1;
    int32_t best_z = 0;
    for (int32_t i = first; i < end; i++) {
        int16_t o = walls[i].other_sector;
        if (!valid_sector(o))
            continue;
        int32_t h = which == ENG_BY_FLOORS ? sectors[o].floor_z : sectors[o].ceiling_z;
        // strict comparisons keep the first wall on a tie
        if (direction == ENG_DOWN) {
            if (h > z && (best < 0 || h < best_z)) {
                best = o;
                best_z = h;
            }
        } else if (h < z && (best < 0 || h > best_z)) {
            best = o;
            best_z = h;
        }
    }
    return best;
}

void eng_move_vertex(int16_t wall, int32_t x, int32_t y)
{
    if (!valid_wall(wall))
        return;
    walls[wall].x = x;
    walls[wall].y = y;
    // one way round the point: across the wall ending here, then on
    int32_t w = wall;
    for (int32_t guard = 0; guard < num_walls; guard++) {
        int32_t p = previous_wall(w);
        if (p < 0)
            break;
        int32_t o = walls[p].other_wall;
        if (o == wall)
            return;                       // went all the way round
        if (!valid_wall(o))
            break;
        walls[o].x = x;
        walls[o].y = y;
        w = o;
    }
    // a one-sided wall stopped the walk: go the other way round as well
    w = wall;
    for (int32_t guard = 0; guard < num_walls; guard++) {
        int32_t o = walls[w].other_wall;
        if (!valid_wall(o))
            break;
        int32_t n = walls[o].next_point;
        if (!valid_wall(n) || n == wall)
            break;
        walls[n].x = x;
        walls[n].y = y;
        w = n;
    }
}

void eng_tilt_floor_through(int16_t s, int32_t x, int32_t y, int32_t z)
{
    if (!valid_sector(s))
        return;
    int32_t first, end;
    if (!wall_range(s, &first, &end) || !valid_wall(walls[first].next_point))
        return;
    const WallRecord &w1 = walls[first];
    const WallRecord &w2 = walls[w1.next_point];
    int64_t dx = int64_t(w2.x) - w1.x;
    int64_t dy = int64_t(w2.y) - w1.y;
    int64_t len = eng_isqrt((unsigned __int128)(__int128(dx) * dx + __int128(dy) * dy));
    __int128 cross = __int128(dx) * (int64_t(y) - w1.y) - __int128(dy) * (int64_t(x) - w1.x);
    if (len == 0 || cross == 0)
        return;                           // the point lies on the pivot line
    SectorRecord &sec = sectors[s];
    __int128 slope = __int128(int64_t(z) - sec.floor_z) * 256 * len / cross;
    if (slope > 32767)
        slope = 32767;
    if (slope < -32768)
        slope = -32768;
    sec.floor_slope = int16_t(slope);
    sec.floor_flags |= SURF_SLOPED;
}

int32_t eng_box_touches_wall(int32_t x, int32_t y, int32_t half_size, int16_t wall)
{
    if (!valid_wall(wall) || !valid_wall(walls[wall].next_point))
        return 0;
    const WallRecord &a = walls[wall];
    const WallRecord &b = walls[a.next_point];
    int64_t x1 = int64_t(x) - half_size, x2 = int64_t(x) + half_size;
    int64_t y1 = int64_t(y) - half_size, y2 = int64_t(y) + half_size;
    if ((a.x < x1 && b.x < x1) || (a.x > x2 && b.x > x2) || (a.y < y1 && b.y < y1) ||
        (a.y > y2 && b.y > y2))
        return 0;
    // the segment's line must pass between the box corners
    int64_t dx = int64_t(b.x) - a.x, dy = int64_t(b.y) - a.y;
    auto side = [&](int64_t px, int64_t py) {
        __int128 c = clip_cross(dx, dy, px - a.x, py - a.y);
        return (c > 0) - (c < 0);
    };
    int s1 = side(x1, y1), s2 = side(x2, y1), s3 = side(x1, y2), s4 = side(x2, y2);
    if ((s1 > 0 && s2 > 0 && s3 > 0 && s4 > 0) || (s1 < 0 && s2 < 0 && s3 < 0 && s4 < 0))
        return 0;
    return 1;
}
