#include "engine/tests/fixture.h"

#include <gtest/gtest.h>

namespace {

// 0: a concave L room; 1: a room with a square pillar; 2: a ramp rising
// toward +x from its first wall (the edge it shares with room 1)
void fixture()
{
    WorldBuilder b;
    b.add({{{0, 0}, {2048, 0}, {2048, 1024}, {1024, 1024}, {1024, 2048}, {0, 2048}}});
    b.add({box(2048, 0, 4096, 1024), hole(2800, 400, 3000, 600)});
    b.add({{{4096, 1024}, {4096, 0}, {6144, 0}, {6144, 1024}}}, 0, -32768);
    b.build();
    sectors[2].floor_flags = SURF_SLOPED;
    sectors[2].floor_slope = -1024;   // 4 z units up per map unit
}

} // namespace

TEST(EngineSectors, FindSectorWithHints)
{
    fixture();
    const struct { int32_t x, y; int16_t hint, expect; } cases[] = {
        {100, 100, 0, 0},         // in the hint
        {500, 1900, 2, 0},        // a wrong hint: the leg of the L
        {1500, 1500, 0, -1},      // the L's missing corner
        {2900, 500, 1, -1},       // inside the pillar
        {2900, 700, -1, 1},       // beside the pillar, from no hint
        {5000, 500, 1, 2},        // a neighbour of the hint
        {-5, 10, 0, -1},
        {9000, 500, 37, -1},      // a hint past the sector count
    };
    for (auto c : cases) {
        int16_t s = c.hint;
        EXPECT_EQ(eng_find_sector(c.x, c.y, &s), c.expect) << c.x << "," << c.y;
        EXPECT_EQ(s, c.expect);
    }
    EXPECT_EQ(eng_point_in_sector(2900, 500, 1), 0);
    EXPECT_EQ(eng_point_in_sector(2900, 300, 1), 1);
    EXPECT_EQ(eng_point_in_sector(10, 10, 1024), 0);
}

namespace {

// the lookup as it was before its grid: the hint, the hint's neighbours, then
// every sector in order
int16_t find_by_scan(int32_t x, int32_t y, int16_t hint)
{
    if (hint >= 0 && hint < num_sectors) {
        if (eng_point_in_sector(x, y, hint))
            return hint;
        const SectorRecord &sec = sectors[hint];
        if (sec.first_wall >= 0 && sec.wall_count > 0 && sec.first_wall + sec.wall_count <= num_walls)
            for (int32_t i = sec.first_wall; i < sec.first_wall + sec.wall_count; i++) {
                int16_t o = walls[i].other_sector;
                if (o >= 0 && o < num_sectors && eng_point_in_sector(x, y, o))
                    return o;
            }
    }
    for (int16_t s = 0; s < num_sectors; s++)
        if (eng_point_in_sector(x, y, s))
            return s;
    return -1;
}

// every point of a lattice through the corners, edges and insides, from
// every hint: the lookup must answer as the plain scan does
void expect_lookups_match_the_scan(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t step)
{
    for (int32_t y = y1; y <= y2; y += step)
        for (int32_t x = x1; x <= x2; x += step)
            for (int16_t hint = -1; hint <= num_sectors; hint++) {
                int16_t s = hint;
                ASSERT_EQ(eng_find_sector(x, y, &s), find_by_scan(x, y, hint))
                    << x << "," << y << " from " << hint;
            }
}

} // namespace

// Overlapping sectors (the lower number wins), points on shared edges and
// corners, a pillar, a sector whose walls do not close, and the answers after
// the walls move, with and without the engine's own vertex move.
TEST(EngineSectors, LookupFromAFarHintAnswersAsTheScan)
{
    WorldBuilder b;
    for (int32_t j = 0; j < 4; j++)
        for (int32_t i = 0; i < 4; i++)
            b.add({box(i * 512, j * 512, i * 512 + 512, j * 512 + 512)});
    b.add({box(1024, 256, 1536, 768), hole(1200, 400, 1300, 500)});   // over cells 2 and 6
    b.add({box(-768, -768, -256, -256)});
    b.add({box(300, 300, 700, 1400)});                                // under cells 0, 1, 4, 5, 8, 9
    b.build();
    // sector 17's loop left open: its last wall leads into sector 16's walls
    walls[sectors[17].first_wall + 3].next_point = sectors[16].first_wall;
    eng_walls_moved();
    expect_lookups_match_the_scan(-896, -896, 2176, 2176, 64);
    expect_lookups_match_the_scan(-4, -4, 4, 4, 1);                  // round a shared corner
    expect_lookups_match_the_scan(508, 1020, 516, 1028, 1);

    // the engine moves a shared corner, and the outer corner out past the
    // old bounds; then a wall point is written by hand
    eng_move_vertex(sectors[5].first_wall, 700, 760);
    for (int16_t w = sectors[15].first_wall; w < sectors[15].first_wall + 4; w++)
        if (walls[w].x == 2048 && walls[w].y == 2048)
            eng_move_vertex(w, 2600, 2500);
    expect_lookups_match_the_scan(-896, -896, 2688, 2688, 64);
    walls[sectors[16].first_wall + 1].x = 3000;
    eng_walls_moved();
    expect_lookups_match_the_scan(-896, -896, 3072, 2176, 64);
}

TEST(EngineSectors, RampHeights)
{
    fixture();
    const struct { int32_t x, z; } cases[] = {{4096, 0}, {4608, -2048}, {5120, -4096}, {6144, -8192}};
    for (auto c : cases)
        EXPECT_EQ(eng_floor_z_at(2, c.x, 300), c.z) << c.x;
    // flat unless the sloped bit is set
    sectors[2].floor_flags = 0;
    EXPECT_EQ(eng_floor_z_at(2, 5120, 300), 0);
    int32_t cz, fz;
    eng_ceiling_floor_z_at(2, 5120, 300, &cz, &fz);
    EXPECT_EQ(cz, -32768);
    EXPECT_EQ(fz, 0);

    // a first wall on a slant (3-4-5): the height follows the distance from
    // the wall's line, not a distance along x or y
    WorldBuilder b;
    b.add({{{0, 0}, {3000, 4000}, {-3000, 8000}, {-6000, 4000}}}, 1000, -32768);
    b.build();
    sectors[0].ceiling_flags = SURF_SLOPED;
    sectors[0].ceiling_slope = 768;
    const struct { int32_t x, y, z; } slant[] = {
        {-4000, 3000, -32768 + 3 * 5000},   // 5000 from the wall's line
        {0, 5000, -32768 + 3 * 3000},       // 3000 from it
        {1500, 2000, -32768},               // on the line
    };
    for (auto c : slant)
        EXPECT_EQ(eng_ceiling_z_at(0, c.x, c.y), c.z) << c.x << "," << c.y;
}

TEST(EngineSectors, TiltFloorThroughAPoint)
{
    fixture();
    // room 1's first wall runs along y = 0; tilt it down to 8192 at y = 1024
    eng_tilt_floor_through(1, 3000, 1024, 8192);
    EXPECT_TRUE(sectors[1].floor_flags & SURF_SLOPED);
    EXPECT_EQ(sectors[1].floor_slope, 2048);
    EXPECT_EQ(eng_floor_z_at(1, 3000, 1024), 8192);
    EXPECT_EQ(eng_floor_z_at(1, 2100, 512), 4096);
    EXPECT_EQ(eng_floor_z_at(1, 2100, 0), 0);
    // a point on the pivot line leaves the slope alone
    eng_tilt_floor_through(1, 2500, 0, 999);
    EXPECT_EQ(sectors[1].floor_slope, 2048);
}

TEST(EngineSectors, NextSectorByHeight)
{
    // a centre room with four neighbours: north, east, south, west in wall order
    WorldBuilder b;
    b.add({box(1000, 1000, 2000, 2000)}, 0, -8000);
    int16_t n = b.add({box(1000, 0, 2000, 1000)}, -2000, -9000);
    int16_t e = b.add({box(2000, 1000, 3000, 2000)}, 8000, -4000);
    int16_t s = b.add({box(1000, 2000, 2000, 3000)}, 4000, -9000);
    int16_t w = b.add({box(0, 1000, 1000, 2000)}, 4000, -4000);
    b.build();
    (void)w;
    const struct { int32_t z, which, dir; int16_t expect; } cases[] = {
        {0, ENG_BY_FLOORS, ENG_DOWN, s},       // 4000 twice: the first wall wins
        {0, ENG_BY_FLOORS, ENG_UP, n},
        {4000, ENG_BY_FLOORS, ENG_DOWN, e},    // strictly greater
        {8000, ENG_BY_FLOORS, ENG_DOWN, -1},
        {-4000, ENG_BY_CEILINGS, ENG_UP, n},   // -9000 twice: north comes first
        {-8000, ENG_BY_CEILINGS, ENG_DOWN, e}, // -4000 twice: east before west
        {-9000, ENG_BY_CEILINGS, ENG_UP, -1},
    };
    for (auto c : cases)
        EXPECT_EQ(eng_next_sector_by_z(0, c.z, c.which, c.dir), c.expect) << c.z;
    EXPECT_EQ(eng_next_sector_by_z(-1, 0, ENG_BY_FLOORS, ENG_DOWN), -1);
}

TEST(EngineSectors, MoveVertexSharedByThreeSectors)
{
    // three rooms meeting at (1000, 1000): two above the line, one below
    WorldBuilder b;
    b.add({{{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}}});
    b.add({{{1000, 0}, {2000, 0}, {2000, 1000}, {1000, 1000}}});
    b.add({{{0, 1000}, {1000, 1000}, {2000, 1000}, {2000, 2000}, {0, 2000}}});
    b.build();
    int16_t w = -1;
    for (int16_t i = 0; i < num_walls && w < 0; i++)
        if (walls[i].x == 1000 && walls[i].y == 1000)
            w = i;
    ASSERT_GE(w, 0);
    eng_move_vertex(w, 1100, 900);
    int moved = 0;
    for (int16_t i = 0; i < num_walls; i++) {
        EXPECT_FALSE(walls[i].x == 1000 && walls[i].y == 1000) << i;
        moved += walls[i].x == 1100 && walls[i].y == 900;
    }
    EXPECT_EQ(moved, 3);
    EXPECT_EQ(walls[0].x, 0);   // nothing else moved
}

TEST(EngineSectors, BoxTouchesWall)
{
    fixture();
    int16_t first = sectors[0].first_wall;   // (0, 0) to (2048, 0)
    EXPECT_EQ(eng_box_touches_wall(1000, 200, 256, first), 1);
    EXPECT_EQ(eng_box_touches_wall(1000, 300, 256, first), 0);
    EXPECT_EQ(eng_box_touches_wall(2200, 100, 144, first), 0);   // past its end
    EXPECT_EQ(eng_box_touches_wall(2100, 100, 144, first), 1);
    EXPECT_EQ(eng_box_touches_wall(0, 0, 10, -1), 0);
    // a diagonal wall: the boxes overlap its extent, only one meets it
    walls[first].x = 0, walls[first].y = 0;
    walls[walls[first].next_point].x = 1000, walls[walls[first].next_point].y = 1000;
    EXPECT_EQ(eng_box_touches_wall(800, 100, 100, first), 0);
    EXPECT_EQ(eng_box_touches_wall(800, 650, 100, first), 1);
}

TEST(EngineSectors, MovableOffsetsIntoTheWorld)
{
    auto off = [](const void *p) { return reinterpret_cast<const uint8_t *>(p) - reinterpret_cast<const uint8_t *>(&eng_world); };
    EXPECT_TRUE(eng_is_movable_offset(off(&sectors[0].ceiling_z)));
    EXPECT_TRUE(eng_is_movable_offset(off(&sectors[1023].floor_z)));
    EXPECT_TRUE(eng_is_movable_offset(off(&walls[0].x)));
    EXPECT_TRUE(eng_is_movable_offset(off(&walls[8191].y)));
    EXPECT_FALSE(eng_is_movable_offset(off(&sectors[5].lotag)));
    EXPECT_FALSE(eng_is_movable_offset(off(&walls[3].next_point)));
    EXPECT_FALSE(eng_is_movable_offset(off(&sectors[0].floor_z) + 1));
    EXPECT_FALSE(eng_is_movable_offset(-4));
    EXPECT_FALSE(eng_is_movable_offset(int64_t(sizeof eng_world)));
}

// coordinates at the ends of the 32-bit range: differences need 33 bits and
// their products more than 64
TEST(EngineSectors, FarFlungCoordinatesKeepExactAnswers)
{
    constexpr int32_t lo = INT32_MIN, hi = INT32_MAX;
    WorldBuilder b;
    // a right triangle whose long side runs along x + y = -1
    b.add({{{lo + 2, lo + 2}, {hi - 2, lo + 2}, {lo + 2, hi - 2}}});
    b.build();
    const struct { int32_t x, y, inside; } cases[] = {
        {0, -10, 1}, {10, 10, 0}, {lo + 3, lo + 3, 1}, {lo + 3, hi - 5, 1}, {hi, 0, 0}, {lo, lo, 0},
    };
    for (auto c : cases)
        EXPECT_EQ(eng_point_in_sector(c.x, c.y, 0), c.inside) << c.x << "," << c.y;
    int16_t diagonal = int16_t(sectors[0].first_wall + 1);
    EXPECT_EQ(eng_box_touches_wall(0, 0, 4, diagonal), 1);
    EXPECT_EQ(eng_box_touches_wall(1000, 1000, 4, diagonal), 0);
    EXPECT_EQ(eng_box_touches_wall(-1000, -1000, 4, diagonal), 0);
}
