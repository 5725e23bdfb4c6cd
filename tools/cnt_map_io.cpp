// The version-7 map file: the loader's rules, writing, reading, geometry.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "tools/content.h"

// Checks, writes and reads the binary map file, and answers geometry questions about a map in
// memory. map_parse fills a CntMap from bytes and hands it to map_check, which tests counts,
// indices, wall links and coordinate ranges. map_serialise writes the same layout without
// checking, so map_check has to be called separately before writing. The geometry functions follow
// next_point with no bounds tests of their own and so rely on a map that passes map_check.
static bool tile_ok(int32_t t) { return t >= 0 && t < ENG_MAX_TILES; }

// Stops at the first broken rule and describes it in error, which is left alone on success. The
// order matters: the sector pass proves the wall runs that the wall pass indexes with, and the
// wall pass proves next_point before the two-sided check follows it.
bool map_check(const CntMap &map, std::string *error) {
    int32_t ns = int32_t(map.sectors.size()), nw = int32_t(map.walls.size()), np = int32_t(map.sprites.size());
    if (ns < 1 || ns > ENG_MAX_SECTORS) {
        *error = "sector count " + std::to_string(ns) + " outside 1..1024";
        return false;
    }
    if (nw < 3 || nw > ENG_MAX_WALLS) {
        *error = "wall count " + std::to_string(nw) + " outside 3..8192";
        return false;
    }
    if (np > ENG_MAX_SPRITES) {
        *error = "sprite count " + std::to_string(np) + " above 4096";
        return false;
    }
    // Sector runs must cover the wall array in order with no gap or overlap: if sector 0 has walls
    // 0 to 3, sector 1 must start at 4.
    int32_t expected_first = 0;
    std::vector<int32_t> sector_of(nw, -1);
    for (int32_t s = 0; s < ns; s++) {
        const SectorRecord &r = map.sectors[s];
        std::string where = "sector " + std::to_string(s) + ": ";
        if (r.first_wall != expected_first || r.wall_count < 3 || r.first_wall + r.wall_count > nw) {
            *error = where + "walls " + std::to_string(r.first_wall) + "+" + std::to_string(r.wall_count) +
                     " do not continue the previous sector's run";
            return false;
        }
        if (!tile_ok(r.floor_tile) || !tile_ok(r.ceiling_tile)) {
            *error = where + "picture number out of range";
            return false;
        }
        for (int32_t i = r.first_wall; i < r.first_wall + r.wall_count; i++) sector_of[i] = s;
        expected_first = r.first_wall + r.wall_count;
    }
    // Once this holds, sector_of has no -1 left, so the wall loops below can index sectors with
    // it.
    if (expected_first != nw) {
        *error = "the last sector ends at wall " + std::to_string(expected_first) + ", not " + std::to_string(nw);
        return false;
    }
    // Counts how many walls lead to each wall. With next_point kept inside the sector, a count of
    // one everywhere means each chain returns to its start. Links 0>1, 1>2, 2>1 give wall 0 a
    // count of 0 and wall 1 a count of 2, and are refused.
    std::vector<int32_t> pointed(nw, 0);
    for (int32_t i = 0; i < nw; i++) {
        const WallRecord &w = map.walls[i];
        const SectorRecord &r = map.sectors[sector_of[i]];
        std::string where = "wall " + std::to_string(i) + ": ";
        if (w.next_point < r.first_wall || w.next_point >= r.first_wall + r.wall_count || w.next_point == i) {
            *error = where + "next_point " + std::to_string(w.next_point) + " leaves its sector";
            return false;
        }
        pointed[w.next_point]++;
        if (!tile_ok(w.tile) || !tile_ok(w.over_tile)) {
            *error = where + "picture number out of range";
            return false;
        }
    }
    for (int32_t i = 0; i < nw; i++)
        if (pointed[i] != 1) {
            *error = "wall " + std::to_string(i) + ": loops are not closed";
            return false;
        }
    for (int32_t i = 0; i < nw; i++) {
        const WallRecord &w = map.walls[i];
        std::string where = "wall " + std::to_string(i) + ": ";
        // A solid wall has both fields at -1. If just one of them is -1, the wall falls through to
        // the range test and fails there.
        if (w.other_wall == -1 && w.other_sector == -1) continue;
        if (w.other_sector < 0 || w.other_sector >= ns || w.other_wall < 0 || w.other_wall >= nw ||
            sector_of[w.other_wall] != w.other_sector) {
            *error = where + "other side does not name a wall of that sector";
            return false;
        }
        const WallRecord &o = map.walls[w.other_wall];
        // w2 and o2 are the far ends of the two walls. Both sides must run in opposite directions:
        // a wall from (0,0) to (64,0) needs a partner from (64,0) to (0,0).
        const WallRecord &w2 = map.walls[w.next_point], &o2 = map.walls[o.next_point];
        if (o.other_wall != i || o.other_sector != sector_of[i] || o.x != w2.x || o.y != w2.y || o2.x != w.x ||
            o2.y != w.y) {
            *error = where + "other side does not point back along the same edge";
            return false;
        }
    }
    for (int32_t i = 0; i < np; i++) {
        const SpriteRecord &p = map.sprites[i];
        if (p.sector < 0 || p.sector >= ns || !tile_ok(p.tile)) {
            *error = "sprite " + std::to_string(i) + ": bad sector or picture";
            return false;
        }
    }
    if (map.start_sector < 0 || map.start_sector >= ns) {
        *error = "start sector " + std::to_string(map.start_sector) + " is not a sector";
        return false;
    }
    // the engine's range for points and heights (formats.md)
    const std::string xy_range = " outside -" + std::to_string(ENG_MAP_COORD_LIMIT) + ".." +
                                 std::to_string(ENG_MAP_COORD_LIMIT);
    const std::string z_range = " outside -" + std::to_string(ENG_MAP_HEIGHT_LIMIT) + ".." +
                                std::to_string(ENG_MAP_HEIGHT_LIMIT);
    if (!eng_map_coord_ok(map.start_x) || !eng_map_coord_ok(map.start_y)) {
        *error = "start point" + xy_range;
        return false;
    }
    if (!eng_map_height_ok(map.start_z)) {
        *error = "start height" + z_range;
        return false;
    }
    for (int32_t s = 0; s < ns; s++)
        if (!eng_map_height_ok(map.sectors[s].floor_z) || !eng_map_height_ok(map.sectors[s].ceiling_z)) {
            *error = "sector " + std::to_string(s) + ": height" + z_range;
            return false;
        }
    for (int32_t i = 0; i < nw; i++)
        if (!eng_map_coord_ok(map.walls[i].x) || !eng_map_coord_ok(map.walls[i].y)) {
            *error = "wall " + std::to_string(i) + ": point" + xy_range;
            return false;
        }
    for (int32_t i = 0; i < np; i++) {
        const SpriteRecord &p = map.sprites[i];
        // When a point and its height are both out of range, the message reports the height.
        if (!eng_map_coord_ok(p.x) || !eng_map_coord_ok(p.y) || !eng_map_height_ok(p.z)) {
            *error = "sprite " + std::to_string(i) + ": position" + (eng_map_height_ok(p.z) ? xy_range : z_range);
            return false;
        }
    }
    return true;
}

// The header takes 24 bytes, so the sector count sits at offset 24 and the records start at 26,
// where map_parse looks for them. Replaces whatever bytes held.
void map_serialise(const CntMap &map, std::vector<uint8_t> *bytes) {
    std::vector<uint8_t> &out = *bytes;
    out.clear();
    cnt_put_text(out, "QMAP");
    cnt_put32(out, ENG_MAP_VERSION);
    cnt_put32(out, uint32_t(map.start_x));
    cnt_put32(out, uint32_t(map.start_y));
    cnt_put32(out, uint32_t(map.start_z));
    cnt_put16(out, uint16_t(map.start_angle));
    cnt_put16(out, uint16_t(map.start_sector));
    // the records' layouts are fixed and checked in engine.h; hosts are little-endian
    cnt_put16(out, uint32_t(map.sectors.size()));
    cnt_put_bytes(out, map.sectors.data(), map.sectors.size() * sizeof(SectorRecord));
    cnt_put16(out, uint32_t(map.walls.size()));
    cnt_put_bytes(out, map.walls.data(), map.walls.size() * sizeof(WallRecord));
    cnt_put16(out, uint32_t(map.sprites.size()));
    // Status is cleared on a copy, so the caller's sprites keep theirs and the file does not
    // depend on it.
    std::vector<SpriteRecord> sprites = map.sprites;
    for (SpriteRecord &s : sprites) s.status = 0;
    cnt_put_bytes(out, sprites.data(), sprites.size() * sizeof(SpriteRecord));
}

// Resets the map first, so after a failure it holds whatever was read up to that point and must
// not be used.
bool map_parse(const std::string &path, const std::vector<uint8_t> &bytes, CntMap *map,
               std::string *error) {
    *map = CntMap();
    const uint8_t *p = bytes.data();
    size_t size = bytes.size(), at = 26;
    // 28 bytes is the 24-byte header plus the sector and wall counts, the least that the reads
    // below need.
    if (size < 28 || memcmp(p, "QMAP", 4) != 0 || cnt_get32(p + 4) != uint32_t(ENG_MAP_VERSION)) {
        *error = path + ": not a version-7 map";
        return false;
    }
    map->start_x = int32_t(cnt_get32(p + 8));
    map->start_y = int32_t(cnt_get32(p + 12));
    map->start_z = int32_t(cnt_get32(p + 16));
    map->start_angle = int16_t(cnt_get16(p + 20));
    map->start_sector = int16_t(cnt_get16(p + 22));
    uint32_t ns = cnt_get16(p + 24);
    // The extra 2 covers the count that follows the records, so it can be read without another
    // test. One sector, four walls and no sprites make 26 + 40 + 2 + 128 + 2 = 198 bytes.
    if (at + ns * 40 + 2 > size) {
        *error = path + ": file ends inside the sectors";
        return false;
    }
    map->sectors.resize(ns);
    // An empty vector may give a null pointer, which memcpy must not get even for zero bytes.
    if (ns) memcpy(map->sectors.data(), p + at, ns * 40);
    at += ns * 40;
    uint32_t nw = cnt_get16(p + at);
    at += 2;
    if (at + nw * 32 + 2 > size) {
        *error = path + ": file ends inside the walls";
        return false;
    }
    map->walls.resize(nw);
    if (nw) memcpy(map->walls.data(), p + at, nw * 32);
    at += nw * 32;
    uint32_t np = cnt_get16(p + at);
    at += 2;
    // Equality, not an upper bound: trailing bytes are refused as well as missing ones.
    if (at + np * 44 != size) {
        *error = path + ": file length does not match its sprite count";
        return false;
    }
    map->sprites.resize(np);
    if (np) memcpy(map->sprites.data(), p + at, np * 44);
    std::string why;
    if (!map_check(*map, &why)) {
        *error = path + ": " + why;
        return false;
    }
    return true;
}

// Shoelace sum giving twice the signed area, which stays a whole number. The square (0,0), (64,0),
// (64,64), (0,64) gives 8192; walked the other way it gives -8192.
int64_t map_loop_area2(const CntMap &map, int32_t first_wall) {
    int64_t area2 = 0;
    int32_t i = first_wall;
    // Ends the walk after as many steps as there are walls, in case the chain never comes back to
    // first_wall.
    size_t guard = 0;
    do {
        const WallRecord &a = map.walls[i], &b = map.walls[a.next_point];
        area2 += int64_t(a.x) * b.y - int64_t(b.x) * a.y;
        i = a.next_point;
    } while (i != first_wall && ++guard < map.walls.size());
    return area2;
}

// Even-odd test: counts the walls crossed by a ray toward larger x. Hole loops belong to the same
// wall run, so a point in a hole is toggled back out.
bool map_point_inside(const CntMap &map, int32_t sector, int32_t x, int32_t y) {
    const SectorRecord &s = map.sectors[sector];
    bool in = false;
    for (int32_t i = s.first_wall; i < s.first_wall + s.wall_count; i++) {
        const WallRecord &a = map.walls[i], &b = map.walls[a.next_point];
        // The half-open comparison counts a shared corner once and skips horizontal walls, which
        // also keeps b.y - a.y from being zero.
        if ((a.y > y) != (b.y > y)) {
            // x of the crossing compared without division
            int64_t lhs = (int64_t(x) - a.x) * (int64_t(b.y) - a.y);
            int64_t rhs = (int64_t(y) - a.y) * (int64_t(b.x) - a.x);
            // Multiplying by b.y - a.y flips the comparison when it is negative. Equality does not
            // toggle, so in a square from 0 to 64 a point at x 0 is inside and one at x 64 is
            // outside.
            if ((b.y > a.y) ? lhs < rhs : lhs > rhs) in = !in;
        }
    }
    return in;
}

// Where sectors overlap, the lowest index wins; -1 means the point is in none.
int32_t map_find_sector(const CntMap &map, int32_t x, int32_t y) {
    for (size_t s = 0; s < map.sectors.size(); s++)
        if (map_point_inside(map, int32_t(s), x, y)) return int32_t(s);
    return -1;
}

// A sloped surface hinges on the sector's first wall, along which it keeps its stored z. Changing
// which wall comes first therefore moves the slope.
static int32_t surface_z_at(const CntMap &map, int32_t sector, int32_t x, int32_t y, bool floor) {
    const SectorRecord &s = map.sectors[sector];
    int32_t z = floor ? s.floor_z : s.ceiling_z;
    int16_t flags = floor ? s.floor_flags : s.ceiling_flags;
    int16_t slope = floor ? s.floor_slope : s.ceiling_slope;
    if (!(flags & SURF_SLOPED) || slope == 0) return z;
    const WallRecord &a = map.walls[s.first_wall], &b = map.walls[a.next_point];
    // differences of far-flung points leave 32 bits: work them in doubles and
    // keep the height inside 32 bits
    double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
    double length = std::hypot(dx, dy);
    if (length == 0) return z;
    // Signed distance from the hinge line, by cross product over length. With the hinge from (0,0)
    // to (64,0), the point (10,32) gives 32, and a slope of 128 adds 128 * 32 / 256 = 16 to z.
    double d = ((double(x) - a.x) * -dy + (double(y) - a.y) * dx) / length;
    double h = double(z) + std::round(slope * d / 256.0);
    return int32_t(std::clamp(h, double(INT32_MIN), double(INT32_MAX)));
}

int32_t map_floor_z_at(const CntMap &map, int32_t sector, int32_t x, int32_t y) {
    return surface_z_at(map, sector, x, y, true);
}

int32_t map_ceiling_z_at(const CntMap &map, int32_t sector, int32_t x, int32_t y) {
    return surface_z_at(map, sector, x, y, false);
}
