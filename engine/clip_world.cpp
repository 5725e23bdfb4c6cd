// Building blocks of the collision queries: gathering nearby sectors, sprite
// shapes and the sector walk along a segment.
#include "engine/engine.h"

#include <algorithm>

namespace {

// Shared by all gathers; starting a round drops what the previous one marked.
ClipSectorMarks gathered;

} // namespace

void ClipSectorMarks::next_round()
{
    // Raising the round number outdates the old marks without clearing the array. When the counter
    // wraps to 0, marks from long ago could match again, so they are wiped and counting restarts
    // at 1.
    if (++round == 0) {
        for (uint32_t &m : mark)
            m = 0;
        round = 1;
    }
}

// Floods outward from start through portals that touch the box, and returns how many sectors it
// listed. A sector is listed once at most, so ENG_MAX_SECTORS slots are enough for list and via.
// start comes first whether or not it touches the box; via may be null.
int32_t clip_gather_sectors(int16_t start, int64_t x1, int64_t y1, int64_t x2, int64_t y2,
                            int32_t stop_flags, int16_t *list, int16_t *via)
{
    if (!clip_valid_sector(start))
        return 0;
    gathered.next_round();
    int32_t count = 0;
    list[count] = start;
    if (via)
        via[count] = -1;
    count++;
    gathered.set(start);
    // The list doubles as the work queue: count grows inside the loop, so sectors added here are
    // searched in turn.
    for (int32_t i = 0; i < count; i++) {
        const SectorRecord &sec = sectors[list[i]];
        int32_t end = sec.first_wall + sec.wall_count;
        // A sector with a bad wall range stays listed but leads no further.
        if (sec.first_wall < 0 || end > num_walls)
            continue;
        for (int32_t w = sec.first_wall; w < end; w++) {
            const WallRecord &a = walls[w];
            int16_t o = a.other_sector;
            // Walls carrying a stop flag are not passed. The sector behind stays unmarked, so
            // another wall may still lead to it.
            if (!clip_valid_sector(o) || gathered.seen(o) || (a.flags & stop_flags))
                continue;
            if (a.next_point < 0 || a.next_point >= num_walls)
                continue;
            const WallRecord &b = walls[a.next_point];
            if (!clip_segment_touches_box(a.x, a.y, b.x, b.y, x1, y1, x2, y2))
                continue;
            // Marking on adding, not on searching, keeps two walls to the same sector from listing
            // it twice; via then holds the first wall that qualified.
            gathered.set(o);
            list[count] = o;
            if (via)
                via[count] = int16_t(w);
            count++;
        }
    }
    return count;
}

void clip_nearest_on_segment(int64_t ax, int64_t ay, int64_t bx, int64_t by, int64_t x, int64_t y,
                             int32_t *nx, int32_t *ny)
{
    int64_t ex = bx - ax, ey = by - ay;
    __int128 len2 = __int128(ex) * ex + __int128(ey) * ey;
    // dot / len2 is the point's place along the segment, held to its two ends. For (0,0) to
    // (100,0) and the point (30,40), dot is 3000 and len2 10000, giving (30,0). A segment of no
    // length takes its first end, which also avoids dividing by 0.
    __int128 dot = __int128(x - ax) * ex + __int128(y - ay) * ey;
    if (len2 == 0 || dot <= 0) {
        *nx = int32_t(ax);
        *ny = int32_t(ay);
    } else if (dot >= len2) {
        *nx = int32_t(bx);
        *ny = int32_t(by);
    } else {
        *nx = int32_t(ax + clip_div(__int128(ex) * dot, len2));
        *ny = int32_t(ay + clip_div(__int128(ey) * dot, len2));
    }
}

// Fills in a sprite's height span and its outline on the map: a centre point, the two ends of a
// line, or four corners. Only the first count entries of x and y are set.
void clip_sprite_shape(const SpriteRecord &s, ClipSpriteShape *shape)
{
    int32_t tile = s.tile;
    // A tile number out of range leaves the picture size at 0.
    int64_t tx = 0, ty = 0;
    if (tile >= 0 && tile < ENG_MAX_TILES) {
        tx = tile_size_x[tile];
        ty = tile_size_y[tile];
    }
    eng_sprite_z_span(s, &shape->top, &shape->bottom);
    // A tile 64 wide with size_x 64 gives a half width of 512.
    int64_t half_w = tx * s.size_x / 8;              // half of x size * size_x / 4
    int64_t half_l = ty * s.size_y / 8;
    shape->half = int64_t(s.radius) * 4;
    shape->half_width = half_w;
    int32_t aligned = s.cstat & (CSTAT_WALL_ALIGNED | CSTAT_FLOOR_ALIGNED);
    // Having both alignment bits set counts as a face sprite, just like having neither.
    if (aligned != CSTAT_WALL_ALIGNED && aligned != CSTAT_FLOOR_ALIGNED) {
        shape->kind = CLIP_FACE;                     // most sprites: no angle needed
        shape->count = 1;
        shape->x[0] = s.x;
        shape->y[0] = s.y;
        return;
    }
    // 512 angle units are a quarter turn, so this direction runs across the one the sprite faces.
    int64_t across_x = eng_cos(s.angle + 512), across_y = eng_sin(s.angle + 512);
    if (aligned == CSTAT_WALL_ALIGNED) {
        shape->kind = CLIP_WALL_SPRITE;
        shape->count = 2;
        // Sines and cosines are scaled by 16384, which is divided out here. One offset is added
        // and subtracted, so the ends lie evenly about the sprite.
        int64_t ox = across_x * half_w / 16384, oy = across_y * half_w / 16384;
        shape->x[0] = s.x + ox;
        shape->y[0] = s.y + oy;
        shape->x[1] = s.x - ox;
        shape->y[1] = s.y - oy;
        return;
    }
    int64_t along_x = eng_cos(s.angle), along_y = eng_sin(s.angle);
    shape->kind = CLIP_FLOOR_SPRITE;
    shape->count = 4;
    int64_t wx = across_x * half_w / 16384, wy = across_y * half_w / 16384;
    int64_t lx = along_x * half_l / 16384, ly = along_y * half_l / 16384;
    // corners in order round the rectangle
    shape->x[0] = s.x + lx + wx;
    shape->y[0] = s.y + ly + wy;
    shape->x[1] = s.x - lx + wx;
    shape->y[1] = s.y - ly + wy;
    shape->x[2] = s.x - lx - wx;
    shape->y[2] = s.y - ly - wy;
    shape->x[3] = s.x + lx - wx;
    shape->y[3] = s.y + ly - wy;
}

// Tells whether a point lies in the sprite's outline on the map, edges included; height plays no
// part.
bool clip_point_in_footprint(const ClipSpriteShape &shape, int64_t x, int64_t y)
{
    switch (shape.kind) {
    case CLIP_FACE: {
        int64_t dx = x - shape.x[0], dy = y - shape.y[0];
        return dx >= -shape.half && dx <= shape.half && dy >= -shape.half && dy <= shape.half;
    }
    case CLIP_WALL_SPRITE: {
        // on the segment itself
        int64_t dx = shape.x[1] - shape.x[0], dy = shape.y[1] - shape.y[0];
        // A cross product of 0 means the point is in line with the sprite; the bounds below then
        // keep it between the ends.
        if (clip_cross(dx, dy, x - shape.x[0], y - shape.y[0]) != 0)
            return false;
        return std::min(shape.x[0], shape.x[1]) <= x && x <= std::max(shape.x[0], shape.x[1]) &&
               std::min(shape.y[0], shape.y[1]) <= y && y <= std::max(shape.y[0], shape.y[1]);
    }
    case CLIP_FLOOR_SPRITE: {
        int positive = 0, negative = 0;
        for (int32_t i = 0; i < 4; i++) {
            int32_t j = (i + 1) & 3;
            // The sign tells which side of this edge the point is on. A point inside is on the
            // same side of all four, whichever way round the corners run, and a 0 on an edge
            // counts for neither side.
            __int128 c = clip_cross(shape.x[j] - shape.x[i], shape.y[j] - shape.y[i], x - shape.x[i],
                               y - shape.y[i]);
            positive += c > 0;
            negative += c < 0;
        }
        return positive == 0 || negative == 0;
    }
    }
    return false;
}

// Works out the heights a sprite covers, top being the smaller z. Normally it stands on its z; a
// centred one extends half its height each way. For a height of 16384 at z 0 that is -16384 to 0,
// or -8192 to 8192 when centred.
void eng_sprite_z_span(const SpriteRecord &s, int32_t *top, int32_t *bottom)
{
    // a sprite that has moved far from the map's range must not wrap: the
    // span is worked in 64 bits and kept inside 32
    int64_t h = 0;
    if (s.tile >= 0 && s.tile < ENG_MAX_TILES)
        h = int64_t(tile_size_y[s.tile]) * s.size_y * 4;
    if (s.cstat & CSTAT_FLOOR_ALIGNED)
        h = 0;                                        // flat at its z
    int64_t t, b;
    if (s.cstat & CSTAT_CENTRED) {
        t = int64_t(s.z) - (h >> 1);
        b = int64_t(s.z) + (h - (h >> 1));
    } else {
        t = int64_t(s.z) - h;
        b = s.z;
    }
    *top = int32_t(std::clamp<int64_t>(t, INT32_MIN, INT32_MAX));
    *bottom = int32_t(std::clamp<int64_t>(b, INT32_MIN, INT32_MAX));
}

namespace {

// Whether the segment leaves through the wall a-b: going from its inside
// (+512 side) to strictly outside, between the wall's ends; side1 and
// side1 - side2 give the crossing's fraction of the segment.  The far end
// is tested first: it lies on the inside of most walls.
bool leaves_through(const ClipSegment &seg, int64_t ax, int64_t ay, int64_t bx, int64_t by,
                    __int128 *num, __int128 *den)
{
    int64_t ex = bx - ax, ey = by - ay;
    __int128 side2 = clip_cross(ex, ey, seg.x2 - ax, seg.y2 - ay);
    // An end exactly on the wall's line has not left yet.
    if (side2 >= 0)
        return false;
    // A start on the line itself does pass, giving a crossing at fraction 0.
    __int128 side1 = clip_cross(ex, ey, seg.x1 - ax, seg.y1 - ay);
    if (side1 < 0)
        return false;
    int64_t dx = seg.x2 - seg.x1, dy = seg.y2 - seg.y1;
    __int128 ca = clip_cross(dx, dy, ax - seg.x1, ay - seg.y1);
    __int128 cb = clip_cross(dx, dy, bx - seg.x1, by - seg.y1);
    // Both wall ends strictly on one side of the ray's line means it goes by. A 0 is let through,
    // so a ray through a corner meets both walls there.
    if ((ca > 0 && cb > 0) || (ca < 0 && cb < 0))
        return false;
    *num = side1;
    *den = side1 - side2;
    // side1 is at least 0 and side2 below 0, so den is always positive. With side1 300 and side2
    // -100 the crossing is at 300/400 of the segment.
    return true;
}

} // namespace

// Finds the first wall at or after t_min through which the segment leaves sector s. On false,
// exit->wall is -1 and the other fields are not set. Walkers pass the t of the last exit as t_min.
bool clip_next_exit(int16_t s, const ClipSegment &seg, int64_t t_min, ClipExit *exit)
{
    exit->wall = -1;
    if (!clip_valid_sector(s))
        return false;
    const SectorRecord &sec = sectors[s];
    int32_t end = sec.first_wall + sec.wall_count;
    const int32_t wall_total = num_walls;
    if (sec.first_wall < 0 || end > wall_total)
        return false;
    // a wall the segment leaves through meets it, so it reaches into the
    // segment's bounds: one lying wholly beside them is passed over unturned
    const int64_t lo_x = std::min(seg.x1, seg.x2), hi_x = std::max(seg.x1, seg.x2);
    const int64_t lo_y = std::min(seg.y1, seg.y2), hi_y = std::max(seg.y1, seg.y2);
    int32_t best_wall = -1;
    int64_t best_t = 0;
    __int128 best_num = 0, best_den = 1;
    for (int32_t w = sec.first_wall; w < end; w++) {
        const WallRecord &a = walls[w];
        if (a.next_point < 0 || a.next_point >= wall_total)
            continue;
        const WallRecord &b = walls[a.next_point];
        if ((a.x < lo_x && b.x < lo_x) || (a.x > hi_x && b.x > hi_x) ||
            (a.y < lo_y && b.y < lo_y) || (a.y > hi_y && b.y > hi_y))
            continue;
        __int128 num, den;
        if (!leaves_through(seg, a.x, a.y, b.x, b.y, &num, &den))
            continue;
        int64_t t = clip_fraction_t(num, den);
        // An equal t is kept, because at a corner the ray may leave the next sector at the very
        // point where it came in.
        if (t < t_min)
            continue;
        if (best_wall >= 0) {
            if (t > best_t)
                continue;
            // at a shared corner a portal wins, so the walk goes on
            if (t == best_t && !(walls[best_wall].other_sector < 0 && a.other_sector >= 0))
                continue;
        }
        best_wall = w;
        best_t = t;
        // The fraction is kept beside t so that clip_exit_point can place the crossing without the
        // rounding in t.
        best_num = num;
        best_den = den;
    }
    exit->wall = best_wall;
    if (best_wall < 0)
        return false;
    exit->t = best_t;
    exit->num = best_num;
    exit->den = best_den;
    return true;
}

// Uses the exact fraction in exit, so it needs an exit for which clip_next_exit returned true.
void clip_exit_point(const ClipSegment &seg, const ClipExit &exit, int64_t *x, int64_t *y)
{
    *x = seg.x1 + clip_div(__int128(seg.x2 - seg.x1) * exit.num, exit.den);
    *y = seg.y1 + clip_div(__int128(seg.y2 - seg.y1) * exit.num, exit.den);
}
