/*
 * Turns the fixture world into map file bytes, then checks what the engine loads from them and
 * that it refuses damaged copies. map_bytes makes the good bytes, the offset functions locate a
 * record in them, and poke16 overwrites one field. load goes through a file in the current
 * directory, so a TempDir must be alive. Building the bytes also fills the engine's own arrays,
 * which the later load replaces.
 */
#include "engine/tests/fixture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// the fixture world as a version-7 map with three sprites
std::string map_bytes(int32_t version = 7)
{
    WorldBuilder b;
    b.add({box(0, 0, 1024, 1024)});
    // Walls 0 to 3 are the first box, 4 to 7 this one and 8 to 11 its hole. Only walls 1 and 7
    // share an edge, and the hole stays unpaired.
    b.add({box(1024, 0, 2048, 1024), hole(1400, 400, 1600, 600)});
    b.build();
    std::string out = "QMAP";
    put32(out, version);
    put32(out, 100);
    put32(out, 200);
    put32(out, -300);
    put16(out, 512);
    put16(out, 0);
    put16(out, num_sectors);
    // Records are copied raw, so the structs must match the file layout byte for byte: 40 for a
    // sector, 32 for a wall and 44 for a sprite.
    out.append(reinterpret_cast<const char *>(sectors), size_t(num_sectors) * sizeof(SectorRecord));
    put16(out, num_walls);
    out.append(reinterpret_cast<const char *>(walls), size_t(num_walls) * sizeof(WallRecord));
    SpriteRecord spr[3] = {};
    for (int i = 0; i < 3; i++) {
        // Sprites 0 and 2 land in sector 0, and sprite 1 at x 1100 in sector 1.
        spr[i].x = 100 + 1000 * (i & 1);
        spr[i].y = 100;
        spr[i].sector = int16_t(i & 1);
        spr[i].status = 33;   // ignored: map sprites start in list 0
        spr[i].tile = int16_t(1405 + i);
    }
    put16(out, 3);
    out.append(reinterpret_cast<const char *>(spr), sizeof spr);
    return out;
}

int32_t load(const std::string &bytes)
{
    write_file("test.map", bytes);
    int32_t x, y, z;
    int16_t angle, sector;
    // The file was written in lower case, so each load also depends on lookup ignoring case.
    return eng_load_map("TEST.MAP", &x, &y, &z, &angle, &sector);
}

// The 26 bytes before the sectors are magic 4, version 4, position 12, angle 2, start sector 2 and
// sector count 2.
size_t sector_offset(int s) { return 26 + size_t(s) * 40; }
// Holds only for a map of two sectors; the extra 2 is the wall count between the arrays.
size_t wall_offset(int w) { return 26 + 2 * 40 + 2 + size_t(w) * 32; }

void poke16(std::string &bytes, size_t at, int16_t v)
{
    bytes[at] = char(v & 0xFF);
    bytes[at + 1] = char((v >> 8) & 0xFF);
}

} // namespace

TEST(EngineMap, LoadsAVersion7Map)
{
    TempDir dir;
    std::string bytes = map_bytes();
    write_file("test.map", bytes);
    int32_t x, y, z;
    int16_t angle, sector;
    ASSERT_EQ(eng_load_map("test.map", &x, &y, &z, &angle, &sector), 0);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 200);
    EXPECT_EQ(z, -300);
    EXPECT_EQ(angle, 512);
    EXPECT_EQ(sector, 0);
    EXPECT_EQ(num_sectors, 2);
    EXPECT_EQ(num_walls, 12);
    EXPECT_EQ(walls[1].other_sector, 1);
    // file order in slots, each linked at the head of list 0
    std::vector<int16_t> list0;
    for (int16_t i = status_links.head[0]; i >= 0; i = status_links.next[i])
        list0.push_back(i);
    EXPECT_EQ(list0, (std::vector<int16_t>{2, 1, 0}));
    EXPECT_EQ(sprites[1].sector, 1);
    EXPECT_EQ(sprites[1].tile, 1406);
    EXPECT_EQ(sprites[2].status, 0);
    EXPECT_EQ(sector_links.head[1], 1);
    EXPECT_EQ(sprites[3].status, ENG_FREE_LIST);
    // Slots 0 to 2 are taken by the map, so the next sprite gets slot 3.
    EXPECT_EQ(eng_alloc_sprite(0, 1), 3);
}

TEST(EngineMap, RefusesMissingDamagedAndOtherVersions)
{
    TempDir dir;
    int32_t x, y, z;
    int16_t angle, sector;
    EXPECT_EQ(eng_load_map("nothing.map", &x, &y, &z, &angle, &sector), -1);

    std::string good = map_bytes();
    std::vector<std::pair<const char *, std::string>> bad;
    bad.push_back({"version 6", map_bytes(6)});
    bad.push_back({"short", good.substr(0, good.size() - 10)});
    bad.push_back({"trailing", good + "x"});
    std::string loop = good;   // wall 1 points back at wall 0 too
    // Byte 8 of a wall is next_point. Walls 1 and 3 now both lead to wall 0, and none leads to
    // wall 2.
    poke16(loop, wall_offset(1) + 8, 0);
    bad.push_back({"broken loop", loop});
    std::string leave = good;  // next_point into the other sector
    poke16(leave, wall_offset(0) + 8, 7);
    bad.push_back({"next_point outside", leave});
    std::string pair = good;   // a wall claiming a partner that does not answer
    // Bytes 10 and 12 are other_wall and other_sector. Wall 5 does lie in sector 1, but its own
    // other_wall is -1.
    poke16(pair, wall_offset(0) + 10, 5);
    poke16(pair, wall_offset(0) + 12, 1);
    bad.push_back({"one-way pair", pair});
    std::string range = good;
    // Sector 1 starts at wall 4, so a wall_count of 9 would reach past the 12 walls there are.
    poke16(range, sector_offset(1) + 2, 9);
    bad.push_back({"wall range", range});
    std::string spr = good;
    // The last sprite fills the final 44 bytes, with its sector at byte 24. Only sectors 0 and 1
    // exist.
    poke16(spr, good.size() - 44 + 24, 2);
    bad.push_back({"sprite sector", spr});
    std::string tile = good;
    poke16(tile, wall_offset(3) + 16, 9216);
    bad.push_back({"picture number", tile});
    std::string start = good;
    poke16(start, 22, -1);
    bad.push_back({"start sector", start});
    std::string count = good;
    poke16(count, 24, 1025);
    bad.push_back({"sector count", count});
    for (auto &b : bad) {
        EXPECT_EQ(load(b.second), -1) << b.first;
        // Building the bytes left num_sectors at 2, so zero after the first refusal shows that a
        // refused map clears the world.
        EXPECT_EQ(num_sectors, 0) << b.first;
    }
    // A good map must still load after all the refusals.
    EXPECT_EQ(load(good), 0);
}
