// Sector geometry: point location, heights with slopes, neighbour search,
// shared vertices.
#include "engine/engine.h"

#include <algorithm>
#include <vector>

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
    return int32_t(base + clip_div(cross * slope, __int128(len) * 256));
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

// When the hint and its neighbours miss, the lookup takes the lowest-numbered
// sector holding the point.  A sector whose walls close into loops holds
// points only inside the bounds of its walls, so a grid of those bounds
// names the few sectors worth trying; sectors whose walls do not close are
// tried wherever the point is.  The grid is built from the walls as they
// stand at the first miss after anything moved them.
namespace {

uint32_t walls_generation = 1;

struct SectorGrid {
    uint32_t generation = 0;
    int32_t sectors_at = -1, walls_at = -1;
    int64_t x0 = 0, y0 = 0, width = 1, height = 1;
    int32_t cols = 0, rows = 0;
    std::vector<int32_t> first;              // per cell, into listed; one past the last cell too
    std::vector<int16_t> listed;             // each cell's sectors, ascending
    std::vector<int16_t> anywhere;           // sectors with open loops, ascending
};
SectorGrid grid;

struct Bounds {
    int64_t x1, y1, x2, y2;
};

// the bounds of every edge the point test reads, and whether those edges close
bool closed_bounds(int16_t s, std::vector<uint8_t> &seen, Bounds *b)
{
    int32_t first, end;
    if (!wall_range(s, &first, &end))
        return true;                         // never holds a point: listed nowhere
    *b = {INT64_MAX, INT64_MAX, INT64_MIN, INT64_MIN};
    bool closed = true;
    for (int32_t i = first; i < end; i++) {
        const WallRecord &a = walls[i];
        b->x1 = std::min<int64_t>(b->x1, a.x);
        b->y1 = std::min<int64_t>(b->y1, a.y);
        b->x2 = std::max<int64_t>(b->x2, a.x);
        b->y2 = std::max<int64_t>(b->y2, a.y);
        int32_t n = a.next_point;
        // each wall of the range the next of exactly one: the edges form cycles
        if (n < first || n >= end || seen[size_t(n)])
            closed = false;
        else
            seen[size_t(n)] = 1;
    }
    return closed;
}

void build_grid()
{
    grid.generation = walls_generation;
    grid.sectors_at = num_sectors;
    grid.walls_at = num_walls;
    grid.listed.clear();
    grid.anywhere.clear();
    std::vector<uint8_t> seen(size_t(std::max<int32_t>(num_walls, 0)), 0);
    std::vector<Bounds> bounds(size_t(std::max<int32_t>(num_sectors, 0)));
    std::vector<uint8_t> kind(bounds.size(), 0);   // 0 nowhere, 1 by bounds, 2 anywhere
    Bounds all = {INT64_MAX, INT64_MAX, INT64_MIN, INT64_MIN};
    for (int16_t s = 0; s < num_sectors; s++) {
        int32_t first, end;
        if (!wall_range(s, &first, &end))
            continue;
        Bounds b;
        if (!closed_bounds(s, seen, &b)) {
            kind[size_t(s)] = 2;
            grid.anywhere.push_back(s);
            continue;
        }
        kind[size_t(s)] = 1;
        bounds[size_t(s)] = b;
        all = {std::min(all.x1, b.x1), std::min(all.y1, b.y1), std::max(all.x2, b.x2),
               std::max(all.y2, b.y2)};
    }
    grid.cols = grid.rows = 0;
    grid.first.assign(1, 0);
    if (all.x1 > all.x2)
        return;
    int32_t side = 1;
    while (side * side < num_sectors && side < 64)
        side++;
    grid.cols = grid.rows = side;
    grid.x0 = all.x1;
    grid.y0 = all.y1;
    grid.width = all.x2 - all.x1 + 1;
    grid.height = all.y2 - all.y1 + 1;
    auto col = [](int64_t x) { return int32_t((x - grid.x0) * grid.cols / grid.width); };
    auto row = [](int64_t y) { return int32_t((y - grid.y0) * grid.rows / grid.height); };
    std::vector<int32_t> count(size_t(side * side) + 1, 0);
    for (int pass = 0; pass < 2; pass++) {
        for (int16_t s = 0; s < num_sectors; s++) {
            if (kind[size_t(s)] != 1)
                continue;
            const Bounds &b = bounds[size_t(s)];
            for (int32_t r = row(b.y1); r <= row(b.y2); r++)
                for (int32_t c = col(b.x1); c <= col(b.x2); c++) {
                    size_t cell = size_t(r * side + c);
                    if (pass == 0)
                        count[cell]++;
                    else
                        grid.listed[size_t(grid.first[cell] + count[cell]++)] = s;
                }
        }
        if (pass == 0) {
            grid.first.assign(count.size(), 0);
            for (size_t i = 1; i < count.size(); i++)
                grid.first[i] = grid.first[i - 1] + count[i - 1];
            grid.listed.assign(size_t(grid.first.back()), 0);
            std::fill(count.begin(), count.end(), 0);
        }
    }
}

int16_t find_by_grid(int32_t x, int32_t y)
{
    if (grid.generation != walls_generation || grid.sectors_at != num_sectors ||
        grid.walls_at != num_walls)
        build_grid();
    const int16_t *a = nullptr, *a_end = nullptr;
    if (grid.cols > 0 && x >= grid.x0 && y >= grid.y0 && x - grid.x0 < grid.width &&
        y - grid.y0 < grid.height) {
        size_t cell = size_t(int32_t((y - grid.y0) * grid.rows / grid.height) * grid.cols +
                             int32_t((x - grid.x0) * grid.cols / grid.width));
        a = grid.listed.data() + grid.first[cell];
        a_end = grid.listed.data() + grid.first[cell + 1];
    }
    const int16_t *b = grid.anywhere.data(), *b_end = b + grid.anywhere.size();
    // the two ascending lists merged, so the lowest sector holding the point wins
    while (a != a_end || b != b_end) {
        int16_t s;
        if (b == b_end || (a != a_end && *a < *b))
            s = *a++;
        else
            s = *b++;
        if (eng_point_in_sector(x, y, s))
            return s;
    }
    return -1;
}

} // namespace

void eng_walls_moved() { walls_generation++; }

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
    if (found < 0)
        found = find_by_grid(x, y);
    if (sector)
        *sector = found;
    return found;
}

int32_t eng_sloped_z_at(int16_t s, int32_t x, int32_t y, bool floor)
{
    if (!valid_sector(s))
        return 0;
    const SectorRecord &sec = sectors[s];
    int32_t z = floor ? sec.floor_z : sec.ceiling_z;
    if (!((floor ? sec.floor_flags : sec.ceiling_flags) & SURF_SLOPED))
        return z;
    return plane_z(s, z, floor ? sec.floor_slope : sec.ceiling_slope, x, y);
}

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
    eng_walls_moved();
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
