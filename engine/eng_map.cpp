// Version-7 maps: read whole, checked in full, then copied into the world.
#include "engine/engine.h"

#include <cstring>
#include <vector>

namespace {

// Loads a map in two stages, so that the live world is touched only once the outcome is known. The
// file is first read into memory and parsed into a private MapData, where counts, ranges, wall
// loops, wall pairings and sprite sectors are checked. Only then is the world cleared and the
// records copied in, with sprites allocated one by one so that they are linked. A refused map
// leaves an empty world.
constexpr size_t HEAD = 24;

struct MapData {
    int32_t x, y, z;
    int16_t angle, sector;
    std::vector<SectorRecord> sectors;
    std::vector<WallRecord> walls;
    std::vector<SpriteRecord> sprites;
};

bool valid_tile(int32_t t) { return t >= 0 && t < ENG_MAX_TILES; }

// the reason the map is refused, or null
const char *parse(const std::vector<uint8_t> &d, MapData &m)
{
    // The smallest size tested covers the header and the first record count, so the fixed offsets
    // below stay inside the data.
    if (d.size() < HEAD + 2 || std::memcmp(d.data(), "QMAP", 4) != 0)
        return "is not a map";
    if (int32_t(eng_get_u32(&d[4])) != ENG_MAP_VERSION)
        return "is not a version 7 map";
    m.x = int32_t(eng_get_u32(&d[8]));
    m.y = int32_t(eng_get_u32(&d[12]));
    m.z = int32_t(eng_get_u32(&d[16]));
    m.angle = int16_t(eng_get_u16(&d[20]));
    m.sector = int16_t(eng_get_u16(&d[22]));
    size_t at = HEAD;
    // Reads a 16-bit count and then that many raw records, moving at past them. The count is
    // checked against both the table limit and the remaining bytes before anything is resized or
    // copied.
    auto read_records = [&](auto &out, size_t limit) {
        if (at + 2 > d.size())
            return false;
        size_t n = eng_get_u16(&d[at]);
        at += 2;
        using T = typename std::decay_t<decltype(out)>::value_type;
        if (n > limit || at + n * sizeof(T) > d.size())
            return false;
        out.resize(n);
        if (n)
            std::memcpy(out.data(), &d[at], n * sizeof(T));
        at += n * sizeof(T);
        return true;
    };
    if (!read_records(m.sectors, ENG_MAX_SECTORS) || !read_records(m.walls, ENG_MAX_WALLS) ||
        !read_records(m.sprites, ENG_MAX_SPRITES))
        return "is short or has too many records";
    if (at != d.size())
        return "has bytes after its sprites";
    int32_t ns = int32_t(m.sectors.size()), nw = int32_t(m.walls.size());
    if (ns < 1 || nw < 3)
        return "has no sectors";
    if (m.sector < 0 || m.sector >= ns)
        return "has a bad start sector";
    if (!eng_map_coord_ok(m.x) || !eng_map_coord_ok(m.y) || !eng_map_height_ok(m.z))
        return "has a start outside the map's range";
    for (const SectorRecord &sec : m.sectors)
        if (!eng_map_height_ok(sec.floor_z) || !eng_map_height_ok(sec.ceiling_z))
            return "has a height outside the map's range";
    for (const WallRecord &wl : m.walls)
        if (!eng_map_coord_ok(wl.x) || !eng_map_coord_ok(wl.y))
            return "has a point outside the map's range";
    for (const SpriteRecord &spr : m.sprites)
        if (!eng_map_coord_ok(spr.x) || !eng_map_coord_ok(spr.y) || !eng_map_height_ok(spr.z))
            return "has a sprite outside the map's range";

    std::vector<int32_t> owner(size_t(nw), -1);
    std::vector<uint8_t> pointed(size_t(nw), 0);
    int32_t next_first = 0;
    for (int32_t s = 0; s < ns; s++) {
        const SectorRecord &sec = m.sectors[size_t(s)];
        // Sectors must claim the walls in order without gaps or overlaps: with sectors of 4 and 3
        // walls the ranges start at 0 and 4, and the map must hold exactly 7 walls. This gives
        // each wall one owner.
        if (sec.first_wall != next_first || sec.wall_count < 3 || next_first + sec.wall_count > nw)
            return "has a sector with a bad wall range";
        next_first += sec.wall_count;
        if (!valid_tile(sec.floor_tile) || !valid_tile(sec.ceiling_tile))
            return "has a bad picture number";
        for (int32_t w = sec.first_wall; w < next_first; w++)
            owner[size_t(w)] = s;
    }
    if (next_first != nw)
        return "has walls that belong to no sector";
    for (int32_t w = 0; w < nw; w++) {
        const WallRecord &wl = m.walls[size_t(w)];
        const SectorRecord &sec = m.sectors[size_t(owner[size_t(w)])];
        int32_t n = wl.next_point;
        if (n < sec.first_wall || n >= sec.first_wall + sec.wall_count || n == w)
            return "has a wall loop that leaves its sector";
        // No wall may be pointed at twice. As each of the nw walls points at one wall, passing
        // this for all of them means each is pointed at exactly once, so following next_point
        // returns to its start.
        if (pointed[size_t(n)]++)
            return "has a broken wall loop";
        if (!valid_tile(wl.tile) || !valid_tile(wl.over_tile))
            return "has a bad picture number";
        // Both fields at -1 make a one-sided wall. If just one is -1, the pairing test below
        // refuses it.
        if (wl.other_wall == -1 && wl.other_sector == -1)
            continue;
        int32_t o = wl.other_wall;
        if (o < 0 || o >= nw || o == w || owner[size_t(o)] != wl.other_sector)
            return "has a bad wall pairing";
        const WallRecord &ow = m.walls[size_t(o)];
        if (ow.other_wall != w || ow.other_sector != owner[size_t(w)])
            return "has a one-way wall pairing";
        // the pair joins the same two points, in opposite directions
        const WallRecord &wn = m.walls[size_t(n)];
        int32_t on = ow.next_point;
        // The partner may come later in the list, with its own next_point not yet checked, so it
        // is checked here before it is used as an index.
        if (on < 0 || on >= nw)
            return "has a broken wall loop";
        const WallRecord &own = m.walls[size_t(on)];
        if (ow.x != wn.x || ow.y != wn.y || own.x != wl.x || own.y != wl.y)
            return "has paired walls that do not meet";
    }
    for (const SpriteRecord &spr : m.sprites)
        if (spr.sector < 0 || spr.sector >= ns || !valid_tile(spr.tile))
            return "has a sprite outside the sectors";
    return nullptr;
}

void clear_world()
{
    num_sectors = 0;
    num_walls = 0;
    std::memset(&eng_world, 0, sizeof eng_world);
    eng_init_sprite_lists();
}

} // namespace

// Returns 0 on success and -1 on failure, when the outputs are not written. A file that cannot be
// opened leaves the current world as it was, while one that parse refuses clears it.
int32_t eng_load_map(const char *name, int32_t *x, int32_t *y, int32_t *z, int16_t *angle,
                     int16_t *sector)
{
    eng_call_frame_hook();
    std::vector<uint8_t> data;
    if (!eng_file_read_whole(name, &data))
        return -1;
    eng_call_frame_hook();
    MapData m;
    if (const char *problem = parse(data, m)) {
        std::printf("Map %s %s.\n", name, problem);
        clear_world();
        return -1;
    }
    // Clearing comes before the copy, as it zeroes the counts and eng_world and resets the sprite
    // lists that the allocations below fill.
    clear_world();
    num_sectors = int16_t(m.sectors.size());
    num_walls = int16_t(m.walls.size());
    std::memcpy(sectors, m.sectors.data(), m.sectors.size() * sizeof(SectorRecord));
    std::memcpy(walls, m.walls.data(), m.walls.size() * sizeof(WallRecord));
    // sprite i of the file becomes slot i, each linked at the head of its lists
    for (size_t i = 0; i < m.sprites.size(); i++) {
        int16_t s = eng_alloc_sprite(m.sprites[i].sector, 0);
        SpriteRecord rec = m.sprites[i];
        // The whole record is overwritten next, so sector and status are first set to match the
        // lists the sprite was just linked into. The status stored in the file is dropped.
        rec.sector = sprites[s].sector;
        rec.status = 0;
        sprites[s] = rec;
    }
    // By now the world is complete, but the caller's start position is not yet set.
    eng_call_frame_hook();
    *x = m.x;
    *y = m.y;
    *z = m.z;
    *angle = m.angle;
    *sector = m.sector;
    return 0;
}
