/*
 * Drives eng_move_with_collision, and at the end eng_push_out, through small worlds held in global
 * tables, and checks the position, the sector and the hit code that come back. A test lays down
 * its rooms first, then adjusts flags, slopes, links or sprites, and only then moves. The position
 * and the sector go in by pointer and come back changed, so a second call carries on from where
 * the first one stopped. The hit code is 0 for a free move, or HIT_WALL or HIT_SPRITE plus the
 * index of what was met. Stops are checked as a band a few units wide, because the mover is backed
 * off what it met.
 */
#include <gtest/gtest.h>

#include "engine/tests/clip_fixture.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <vector>

namespace {

// z grows downwards, so higher means a smaller number. A floor at -4000 lies 4000 above one at 0
// and leaves 10240 - 4000 = 6240 below this eye.
constexpr int32_t EYE = -10240;        // a player's eye over a floor at 0
// The engine shifts a velocity right by 14 to get the step, so 600 * UNIT moves exactly 600 map
// units with nothing lost to rounding.
constexpr int32_t UNIT = 16384;        // velocity of one map unit a tick

// two rooms side by side, A left of B, joined along x = 2048
struct TwoRooms {
    int16_t a, b, portal;
    TwoRooms(int32_t b_floor = 0, int32_t b_ceiling = -32768)
    {
        WorldBuilder wb;
        a = wb.add({box(0, 0, 2048, 2048)}, 0, -32768);
        b = wb.add({box(2048, 0, 4096, 2048)}, b_floor, b_ceiling);
        wb.build();
        clip_reset_tiles();
        // Found by its first point: A's corners run (0, 0), (2048, 0), (2048, 2048), so the wall
        // starting at (2048, 0) is the shared edge. The lookup needs the walls in place, hence
        // after the build.
        portal = clip_wall_at(a, 2048, 0);
    }
};

// One opening and whether it lets the mover through. The far floor blocks when it comes closer
// than floor_dist below the eye: a step to -7000 leaves 3240, too little for 5120 but enough for
// 1024, while -9500 leaves 740 and blocks both. A ceiling at EYE + 512 hangs below the eye and
// blocks whatever the floor does.
struct PortalCase {
    const char *name;
    int32_t b_floor, b_ceiling;
    int16_t flags;
    int32_t floor_dist;
    int32_t mask;
    bool blocked;
    int16_t b_slope = 0;     // B's floor rises away from its first wall (y = 0)
    int32_t y = 1024;
};

// Flags count only where they share a bit with the mask: 0x55 stops a CLIP_MOVE mover, while 0x1
// lets a CLIP_RAY mover by. The two ramp cases differ only in y, so they show that the far floor
// is measured where the path crosses and not taken from the sector's flat floor_z, which is 0 in
// both.
class MovePortal : public ::testing::TestWithParam<PortalCase> {};

TEST_P(MovePortal, CrossesOrStopsAtTheOpening)
{
    const PortalCase &c = GetParam();
    TwoRooms w(c.b_floor, c.b_ceiling);
    clip_set_portal_flags(w.portal, c.flags);
    // Slopes are written straight into the sector after the build. The flag goes with the value,
    // as floor_slope is set only together with SURF_SLOPED.
    if (c.b_slope) {
        sectors[w.b].floor_flags |= SURF_SLOPED;
        sectors[w.b].floor_slope = c.b_slope;
    }
    int32_t x = 1800, y = c.y;
    int16_t sector = w.a;
    // The free path ends at 1800 + 600 = 2400, well inside B. A blocked one has to halt where the
    // mover's half size of 164 touches x = 2048, which is x = 1884.
    int32_t r = eng_move_with_collision(&x, &y, EYE, &sector, 600 * UNIT, 0, 164, 1024,
                                        c.floor_dist, c.mask);
    if (c.blocked) {
        // The code names A's own wall, not its twin in B. The band is 1881 to 1884: never nearer
        // than the wall distance, and at most 3 units backed off.
        EXPECT_EQ(r, HIT_WALL + w.portal);
        EXPECT_LE(x, 2048 - 164);
        EXPECT_GE(x, 2048 - 164 - 3);
        EXPECT_EQ(sector, w.a);
    } else {
        EXPECT_EQ(r, 0);
        EXPECT_EQ(x, 2400);
        EXPECT_EQ(sector, w.b);
    }
    // The move is straight along x, so neither crossing nor stopping may shift the mover sideways.
    EXPECT_EQ(y, c.y);
}

// the eye is 10240 above the floor; the far floor must stay floor_dist below it
INSTANTIATE_TEST_SUITE_P(
    Cases, MovePortal,
    ::testing::Values(PortalCase{"plain", 0, -32768, 0, 5120, CLIP_MOVE, false},
                      PortalCase{"force_field", 0, -32768, 0x55, 5120, CLIP_MOVE, true},
                      PortalCase{"blocking_flag_not_in_mask", 0, -32768, 0x1, 5120, CLIP_RAY, false},
                      PortalCase{"step_4000_fd5120", -4000, -32768, 0, 5120, CLIP_MOVE, false},
                      PortalCase{"step_7000_fd5120", -7000, -32768, 0, 5120, CLIP_MOVE, true},
                      PortalCase{"step_7000_fd1024", -7000, -32768, 0, 1024, CLIP_MOVE, false},
                      PortalCase{"step_9500_fd1024", -9500, -32768, 0, 1024, CLIP_MOVE, true},
                      PortalCase{"low_lintel", 0, EYE + 512, 0, 5120, CLIP_MOVE, true},
                      PortalCase{"closed_door", EYE - 4096, EYE - 4096, 0, 5120, CLIP_MOVE, true},
                      // -1792 / 256 = 7 z a unit: -2800 at y 400, -7168 at y 1024
                      PortalCase{"ramp_low_where_crossed", 0, -32768, 0, 5120, CLIP_MOVE, false, -1792, 400},
                      PortalCase{"ramp_high_where_crossed", 0, -32768, 0, 5120, CLIP_MOVE, true, -1792, 1024}),
    [](const auto &info) { return std::string(info.param.name); });

// A diagonal push into a wall loses only the part that points into it. The step (100, 300) from
// (256, 256) would reach y = 556, but the wall at 512 holds y to 384 while x still gains its full
// 100.
TEST(Move, SlidesAlongACorridorKeepingTheTangentialMotion)
{
    WorldBuilder wb;
    int16_t s = wb.add({box(0, 0, 8192, 512)});
    wb.build();
    clip_reset_tiles();
    int32_t x = 256, y = 256;
    int16_t sector = s;
    int32_t r = eng_move_with_collision(&x, &y, -4096, &sector, 100 * UNIT, 300 * UNIT, 128, 1024,
                                        1024, CLIP_MOVE);
    // The box's third corner is (8192, 512), and the wall that starts there runs back along y =
    // 512, the side being pushed against.
    EXPECT_EQ(r, HIT_WALL + clip_wall_at(s, 8192, 512));
    EXPECT_NEAR(x, 356, 1);
    EXPECT_LE(y, 512 - 128);
    EXPECT_GE(y, 512 - 128 - 3);

    // pressing on along the wall keeps moving
    r = eng_move_with_collision(&x, &y, -4096, &sector, 500 * UNIT, 50 * UNIT, 128, 1024, 1024,
                                CLIP_MOVE);
    // The second move starts already resting against the wall. Had the first one left the mover
    // touching or inside the wall distance, this one could stick, so x has to reach 356 + 500 =
    // 856.
    EXPECT_NEAR(x, 856, 1);
    EXPECT_LE(y, 512 - 128);
}

// The mover starts 50 from the wall at x = 0, inside its own half size of 128. It need not be
// pushed out, but it may not sink deeper, and the 20 along the wall must still come through.
TEST(Move, AMoverTooNearAWallGetsNoNearer)
{
    WorldBuilder wb;
    int16_t s = wb.add({box(0, 0, 2048, 2048)});
    wb.build();
    clip_reset_tiles();
    int32_t x = 50, y = 1024;
    int16_t sector = s;
    int32_t r = eng_move_with_collision(&x, &y, -4096, &sector, -100 * UNIT, 20 * UNIT, 128, 1024,
                                        1024, CLIP_MOVE);
    // The wall that starts at (0, 2048) is the box's last one and runs back to (0, 0), so it is
    // the side at x = 0.
    EXPECT_EQ(r, HIT_WALL + clip_wall_at(s, 0, 2048));
    EXPECT_GE(x, 50);
    EXPECT_NEAR(y, 1044, 1);
}

// A sprite in the mover's way at x = 1500. stop_x is the near side of its blocking shape: 1500 -
// 128 for a face sprite, 1500 itself for a thin one standing across the path, 1500 - 64 for one
// lying flat. The mover's centre halts a further 128 before that.
struct SpriteCase {
    const char *name;
    int16_t cstat;
    int32_t sprite_z;
    int32_t mask;
    int32_t stop_x;      // where the mover's edge meets the sprite; 0 when it passes
};

// Height decides as well as the mask. With the eye at -4096 and a floor distance of 5120 the body
// reaches down to 1024, so a flat sprite at -2000 is in the way and one at 1100 is underfoot. A
// face sprite standing at -8000 spans -10048 to -8000 and hangs clear above.
class MoveSprite : public ::testing::TestWithParam<SpriteCase> {};

TEST_P(MoveSprite, BlocksByMaskAndHeight)
{
    const SpriteCase &c = GetParam();
    TwoRooms w;
    // 2048 tall; blocks as a square of half size 128, or 256 wide across x
    int16_t spr = clip_add_sprite(w.a, 1500, 1024, c.sprite_z, c.cstat);
    int32_t x = 1000, y = 1024;
    int16_t sector = w.a;
    int32_t r = eng_move_with_collision(&x, &y, -4096, &sector, 800 * UNIT, 0, 128, 1024, 5120,
                                        c.mask);
    // For the face sprite the band is 1372 - 128 = 1244 down to 1241. Zero works as the mark for a
    // free pass because no real stop lies at x = 0.
    if (c.stop_x) {
        EXPECT_EQ(r, HIT_SPRITE + spr);
        EXPECT_LE(x, c.stop_x - 128);
        EXPECT_GE(x, c.stop_x - 128 - 3);
    } else {
        EXPECT_EQ(r, 0);
        EXPECT_EQ(x, 1800);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MoveSprite,
    ::testing::Values(SpriteCase{"face_blocking", 0x101, 0, CLIP_MOVE, 1500 - 128},
                      SpriteCase{"mask_zero", 0x101, 0, 0, 0},
                      SpriteCase{"ray_bit_only", 0x100, 0, CLIP_MOVE, 0},
                      SpriteCase{"above_the_mover", 0x101, -8000, CLIP_MOVE, 0},
                      SpriteCase{"wall_aligned_across", 0x111, 0, CLIP_MOVE, 1500},
                      SpriteCase{"floor_aligned_at_body_height", 0x21, -2000, CLIP_MOVE, 1500 - 64},
                      SpriteCase{"floor_aligned_underfoot", 0x21, 1100, CLIP_MOVE, 0}),
    [](const auto &info) { return std::string(info.param.name); });

// A sprite placed so that contact falls just before, at or just after the end of the move. From x
// = 1000 the mover ends at 1300, and 1300 + 256 = 1556 is where the two squares only touch, which
// counts as free; at 1555 it is stopped.
struct ReachCase {
    const char *name;
    int32_t sprite_x, sprite_y;
    int32_t move_y;          // the move is 300 along x and this along y
    bool blocked;
};

// In the diagonal cases the path crosses y = 1280 at x = 1256. With the sprite at 1511 the hull's
// corner is at (1255, 1280), so the path cuts inside it by one unit; at 1513 the corner is at
// (1257, 1280) and the path slips by.
class MoveReach : public ::testing::TestWithParam<ReachCase> {};

// The mover (half size 128) and the sprite (half size 128) meet when their
// centres come 256 apart on both axes.  Contact only counts before the end
// of the move, however near the sprite the path's bounds come.
TEST_P(MoveReach, SpriteAtTheEndOfThePath)
{
    const ReachCase &c = GetParam();
    TwoRooms w;
    int16_t spr = clip_add_sprite(w.a, c.sprite_x, c.sprite_y, 0, 0x101);
    int32_t x = 1000, y = 1024;
    int16_t sector = w.a;
    int32_t r = eng_move_with_collision(&x, &y, -4096, &sector, 300 * UNIT, c.move_y * UNIT, 128,
                                        1024, 5120, CLIP_MOVE);
    if (c.blocked) {
        EXPECT_EQ(r, HIT_SPRITE + spr);
        // Only the shortfall in x is checked, since the diagonal case may slide along the sprite
        // and end at a y of its own.
        EXPECT_LT(x, 1300);
    } else {
        EXPECT_EQ(r, 0);
        EXPECT_EQ(x, 1300);
        EXPECT_EQ(y, 1024 + c.move_y);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MoveReach,
    ::testing::Values(ReachCase{"one_unit_short", 1555, 1024, 0, true},
                      ReachCase{"touching_at_the_end", 1556, 1024, 0, false},
                      ReachCase{"one_unit_beyond", 1557, 1024, 0, false},
                      // the path x - y = -24 against the hull's corner (x - 256, y + 256)
                      ReachCase{"diagonal_across_the_corner", 1511, 1024, 300, true},
                      ReachCase{"diagonal_past_the_corner", 1513, 1024, 300, false}),
    [](const auto &info) { return std::string(info.param.name); });

// A room of one sector whose walls number 4 + 4 * pillars, all of them in
// reach of a long move.  Pillars of blocking walls are obstacles from every
// side; one-sided walls only from their front.
int16_t room_of_pillars(int32_t pillars, bool blocking)
{
    std::vector<std::vector<Point>> loops = {box(0, 0, 8192, 8192)};
    for (int32_t i = 0; i < pillars; i++) {
        // The grid has 46 pillars in a row, 64 apart and 16 wide. Even 2047 of them end at 4096 +
        // 45 * 64 + 16 = 6992, inside the room, and none comes above y = 4096, so the test's path
        // along y = 1000 stays free of them.
        int32_t x = 4096 + 64 * (i % 46), y = 4096 + 64 * (i / 46);
        loops.push_back(hole(x, y, x + 16, y + 16));
    }
    // The tables are filled by hand here, without WorldBuilder, so the sprite lists, the counts
    // and the notice that walls have changed must all be seen to in this function.
    eng_init_sprite_lists();
    // The largest room has 4 + 4 * 2047 = 8192 walls, which still fits this 16-bit index.
    int16_t w = 0;
    sectors[0] = SectorRecord{};
    sectors[0].ceiling_z = -32768;
    for (size_t l = 0; l < loops.size(); l++) {
        int16_t start = w;
        for (size_t i = 0; i < loops[l].size(); i++, w++) {
            walls[w] = WallRecord{};
            walls[w].x = loops[l][i].x;
            walls[w].y = loops[l][i].y;
            // Each loop closes on itself: its last wall points back to start, not on to the first
            // wall of the next pillar.
            walls[w].next_point = i + 1 < loops[l].size() ? int16_t(w + 1) : start;
            walls[w].other_wall = walls[w].other_sector = -1;
            if (l > 0 && blocking) {
                // The blocking pillars are openings from the room into itself, shut by WALL_BLOCK.
                // Being two-sided they count from either side, whereas a one-sided wall is passed
                // over when it faces away.
                walls[w].other_sector = 0;
                walls[w].flags = WALL_BLOCK;
            }
        }
    }
    sectors[0].wall_count = w;
    num_sectors = 1;
    num_walls = w;
    eng_walls_moved();
    clip_reset_tiles();
    return 0;
}

// How full the walls make the list. 2046 pillars give 8188 walls and leave room for the sprite,
// 2047 give 8192 and leave none. One-sided, the same 2047 pillars add only about half of their
// walls.
struct FullCase {
    const char *name;
    int32_t pillars;
    bool blocking;
    bool sprite_met;
};

class MoveFullList : public ::testing::TestWithParam<FullCase> {};

// A move keeps ENG_MAX_WALLS obstacles at most, walls first: a sprite in the
// path goes unseen once the walls fill the list.
TEST_P(MoveFullList, SpriteAfterTheWalls)
{
    const FullCase &c = GetParam();
    int16_t room = room_of_pillars(c.pillars, c.blocking);
    // The sprite stands on the path at x = 3000, long before the far wall, so a mover that sees it
    // must stop at 3000 - 256 = 2744.
    int16_t spr = clip_add_sprite(room, 3000, 1000, 0, 0x101);
    int32_t x = 1000, y = 1000;
    int16_t sector = room;
    int32_t r = eng_move_with_collision(&x, &y, -4096, &sector, 7200 * UNIT, 0, 128, 1024, 5120,
                                        CLIP_MOVE);
    if (c.sprite_met) {
        EXPECT_EQ(r, HIT_SPRITE + spr);
        EXPECT_LE(x, 3000 - 256);
        EXPECT_GE(x, 3000 - 256 - 3);
    } else {
        // Wall 1 runs from (8192, 0) to (8192, 8192). The move would end at 8200, so it is cut
        // short at 8192 - 128 = 8064.
        EXPECT_EQ(r, HIT_WALL + 1);          // the room's far wall
        EXPECT_LE(x, 8192 - 128);
        EXPECT_GE(x, 8192 - 128 - 3);
    }
    EXPECT_EQ(y, 1000);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MoveFullList,
    ::testing::Values(FullCase{"walls_one_short_of_full", 2046, true, true},
                      FullCase{"walls_fill_the_list", 2047, true, false},
                      // half the pillars' walls face away: the list never fills
                      FullCase{"one_sided_pillars", 2047, false, true}),
    [](const auto &info) { return std::string(info.param.name); });

// One pillar inside a room, met on its near face. The turned cases swap x and y, so the same
// numbers also try a face that lies along x.
struct PillarCase {
    const char *name;
    int32_t lean;            // the pillar's near face runs from (2048, 1000) to (2048 + lean, 3000)
    int32_t move_y;          // the move is 1500 along x and this along y
    bool turned;             // x and y swapped: the face is level and the move along y
};

class MovePillar : public ::testing::TestWithParam<PillarCase> {};

// An upright or level face is met as a box, a face leaning by one unit as a
// slanted outline: each stops the mover at its wall distance, backed off
// the face, and keeps the motion along it.
TEST_P(MovePillar, StopsAtTheFaceAndSlidesAlongIt)
{
    const PillarCase &c = GetParam();
    std::vector<std::vector<Point>> loops = {
        box(0, 0, 4096, 4096), {{2048, 1000}, {2048 + c.lean, 3000}, {2400, 3000}, {2400, 1000}}};
    if (c.turned)
        for (auto &loop : loops) {
            for (Point &p : loop)
                std::swap(p.x, p.y);
            std::reverse(loop.begin(), loop.end());   // mirrored: wound the other way
        }
    WorldBuilder wb;
    int16_t room = wb.add(loops, 0, -32768);
    wb.build();
    clip_reset_tiles();
    // The step of 1500 would carry the mover from 1000 to 2500, right through the pillar, so
    // passing depends on the face being met.
    Point from = {1000, 2000}, step = {1500, c.move_y};
    if (c.turned) {
        std::swap(from.x, from.y);
        std::swap(step.x, step.y);
    }
    // the pillar's wall with both ends on the near face
    auto near = [&](const WallRecord &p) {
        int32_t across = c.turned ? p.y : p.x;
        return across == 2048 || across == 2048 + c.lean;
    };
    int16_t face = -1;
    // The first four walls belong to the room's own box, so the search begins at the pillar's. A
    // wall qualifies only when both its ends lie on the near face, because the walls at its two
    // ends each share one point with it.
    for (int16_t w = 4; w < num_walls; w++)
        if (near(walls[w]) && near(walls[walls[w].next_point]))
            face = w;
    int32_t x = from.x, y = from.y;
    int16_t sector = room;
    int32_t r = eng_move_with_collision(&x, &y, EYE, &sector, step.x * UNIT, step.y * UNIT, 128,
                                        1024, 5120, CLIP_MOVE);
    // Turning the result back into across and along lets the upright and the turned cases share
    // one set of checks.
    int32_t across = c.turned ? y : x, along = c.turned ? x : y;
    EXPECT_EQ(r, HIT_WALL + face);
    EXPECT_LE(across, 2048 - 128);
    EXPECT_GE(across, 2048 - 128 - 3);
    // The motion along the face is kept whole: a glancing step of 300 ends at 2300, and one of
    // -300 at 1700, even though the motion across is cut off at 1920.
    EXPECT_NEAR(along, 2000 + c.move_y, 2);
    EXPECT_EQ(sector, room);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MovePillar,
    ::testing::Values(PillarCase{"upright_head_on", 0, 0, false},
                      PillarCase{"upright_glancing", 0, 300, false},
                      PillarCase{"leaning_head_on", 1, 0, false},
                      PillarCase{"leaning_glancing", 1, 300, false},
                      PillarCase{"level_head_on", 0, 0, true},
                      PillarCase{"level_glancing", 0, -300, true},
                      PillarCase{"level_leaning_glancing", 1, -300, true}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Move, IgnoresTheMoversOwnSprite)
{
    TwoRooms w;
    // The call is given no sprite number. A blocking sprite standing exactly where the move starts
    // is taken for the mover's own body and does not stop it.
    clip_add_sprite(w.a, 1000, 1024, 0, 0x101);
    int32_t x = 1000, y = 1024;
    int16_t sector = w.a;
    EXPECT_EQ(eng_move_with_collision(&x, &y, -4096, &sector, 200 * UNIT, 0, 128, 1024, 5120,
                                      CLIP_MOVE),
              0);
    EXPECT_EQ(x, 1200);
}

// The shift rounds towards minus infinity, not towards zero: -8192 is half a unit backwards and
// moves -1, while 16383, almost a whole unit forwards, moves 0. A division by 16384 would fail the
// first of these.
TEST(Move, StepIsVelocityShiftedBy14)
{
    TwoRooms w;
    const struct {
        int32_t vel, moved;
    } cases[] = {{100 * 8192, 50}, {-100 * 8192, -50}, {-8192, -1}, {16383, 0}};
    for (const auto &c : cases) {
        int32_t x = 1000, y = 1000;
        int16_t sector = w.a;
        EXPECT_EQ(eng_move_with_collision(&x, &y, -4096, &sector, c.vel, 0, 192, 1024, 1024,
                                          CLIP_MOVE),
                  0);
        EXPECT_EQ(x, 1000 + c.moved) << c.vel;
        EXPECT_EQ(y, 1000);
    }
}

// A single step of 3000 passes right over the middle room, which is only 512 wide. The sector has
// to be followed through both openings at x = 2048 and x = 2560, not just through the first.
TEST(Move, CrossesSeveralPortalsInOneMove)
{
    WorldBuilder wb;
    int16_t a = wb.add({box(0, 0, 2048, 2048)});
    wb.add({box(2048, 0, 2560, 2048)});
    int16_t c = wb.add({box(2560, 0, 6000, 2048)});
    wb.build();
    clip_reset_tiles();
    int32_t x = 1000, y = 900;
    int16_t sector = a;
    EXPECT_EQ(eng_move_with_collision(&x, &y, -4096, &sector, 3000 * UNIT, 100 * UNIT, 8, 1024,
                                      1024, CLIP_RAY),
              0);
    EXPECT_EQ(x, 4000);
    EXPECT_EQ(sector, c);
}

TEST(Move, ReportsNoSectorWhenThePortalLeadsNowhere)
{
    WorldBuilder wb;
    int16_t a = wb.add({box(0, 0, 2048, 2048)});
    wb.add({box(2048, 0, 4096, 2048)});
    int16_t far = wb.add({box(10000, 0, 12000, 2048)});
    wb.build();
    clip_reset_tiles();
    // a damaged link: the opening claims to lead to a room far away
    walls[clip_wall_at(a, 2048, 0)].other_sector = far;
    // Room B is emptied of walls so that it cannot claim the end point either. With the link
    // leading to a room that starts at x = 10000, no sector holds (2400, 1024).
    sectors[1].wall_count = 0;
    int32_t x = 1800, y = 1024;
    int16_t sector = a;
    EXPECT_EQ(eng_move_with_collision(&x, &y, -4096, &sector, 600 * UNIT, 0, 128, 1024, 1024,
                                      CLIP_MOVE),
              0);
    // The move itself still completes and reports no hit; only the sector comes back as -1, and
    // callers have to test for that before they use it as an index.
    EXPECT_EQ(x, 2400);
    EXPECT_EQ(sector, -1);
}

TEST(Move, SlidesRoundTheInnerCornerOfAnLRoom)
{
    WorldBuilder wb;
    int16_t s = wb.add({{{0, 0}, {1024, 0}, {1024, 1024}, {3072, 1024}, {3072, 2048}, {0, 2048}}});
    wb.build();
    clip_reset_tiles();
    // up the left arm, then along the bottom arm past the corner at (1024, 1024)
    int32_t x = 512, y = 200;
    int16_t sector = s;
    EXPECT_EQ(eng_move_with_collision(&x, &y, -4096, &sector, 0, 1300 * UNIT, 128, 1024, 1024,
                                      CLIP_MOVE),
              0);
    EXPECT_EQ(y, 1500);
    // The second step aims at (2012, 1100), nearer than 128 to the wall along y = 1024. The mover
    // keeps the full 1500 along x and comes to rest at y = 1152 or a little more.
    EXPECT_EQ(eng_move_with_collision(&x, &y, -4096, &sector, 1500 * UNIT, -400 * UNIT, 128, 1024,
                                      1024, CLIP_MOVE),
              HIT_WALL + clip_wall_at(s, 1024, 1024));
    EXPECT_NEAR(x, 2012, 2);
    EXPECT_GE(y, 1024 + 128);
    EXPECT_LE(y, 1024 + 131);
    EXPECT_EQ(sector, s);
}

// Fires small movers at random round an eight-sided room with a pillar in it. After every step the
// point must lie inside the sector and the sector must be unchanged, however sharply a wall was
// struck.
TEST(Move, FastProjectilesNeverLeaveTheRoom)
{
    WorldBuilder wb;
    int16_t s = wb.add({{{1024, 0}, {3072, 0}, {4096, 1024}, {4096, 3072}, {3072, 4096},
                         {1024, 4096}, {0, 3072}, {0, 1024}},
                        hole(1800, 1800, 2300, 2300)});
    wb.build();
    clip_reset_tiles();
    uint32_t seed = 99;
    // The seed is fixed, so a failure repeats on the next run. The low bits of such a generator
    // repeat after short cycles, which is why the lowest eight are thrown away.
    auto next = [&] { return (seed = seed * 1103515245u + 12345u) >> 8; };
    int32_t escaped = 0;
    for (int i = 0; i < 2000; i++) {
        int32_t x = int32_t(next() % 4096), y = int32_t(next() % 4096);
        // A random start may fall in a cut-off corner or inside the pillar, where no valid move
        // can begin.
        if (!eng_point_in_sector(x, y, s))
            continue;
        int32_t a = int32_t(next() & 2047);
        int16_t sector = s;
        for (int tick = 0; tick < 4; tick++) {
            eng_move_with_collision(&x, &y, -4096, &sector, eng_cos(a) * 1000, eng_sin(a) * 1000,
                                    8, 1024, 1024, CLIP_RAY);
            if (!eng_point_in_sector(x, y, s) || sector != s)
                escaped++;
            // The direction turns by 300 of the 2048 steps in a circle on each tick, so one mover
            // meets several walls at different slants.
            a = (a + 300) & 2047;
        }
    }
    EXPECT_EQ(escaped, 0);
}

// Chebyshev distance from a point to a wall, the measure the mover's square keeps
int64_t square_distance(int16_t w, int32_t x, int32_t y)
{
    const WallRecord &a = walls[w], &b = walls[a.next_point];
    int64_t best = INT64_MAX;
    // The distance is the least over 513 points spread along the wall. On a wall of 1024 units
    // they lie 2 apart, so the result can be about a unit too large but never too small by more
    // than rounding.
    for (int i = 0; i <= 512; i++) {
        int64_t px = a.x + (int64_t(b.x) - a.x) * i / 512, py = a.y + (int64_t(b.y) - a.y) * i / 512;
        best = std::min(best, std::max(std::abs(px - x), std::abs(py - y)));
    }
    return best;
}

TEST(Move, WalkersInAGridOfStepsAndPillarsKeepClearOfWalls)
{
    // 6 x 6 rooms with random floors, a pillar in every third room
    WorldBuilder wb;
    uint32_t seed = 7;
    auto next = [&] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
    for (int gy = 0; gy < 6; gy++)
        for (int gx = 0; gx < 6; gx++) {
            // Floors lie 0 to 5 steps of 1024 up. The ceiling follows each floor at 20000 above,
            // so even an eye over the highest floor, at -5120 - 10240 = -15360, stays below the
            // lowest neighbour's ceiling at -20000.
            int32_t f = -int32_t(next() % 6) * 1024, x0 = gx * 1024, y0 = gy * 1024;
            if ((gx + gy) % 3 == 0)
                wb.add({box(x0, y0, x0 + 1024, y0 + 1024), hole(x0 + 400, y0 + 300, x0 + 600, y0 + 700)},
                       f, f - 20000);
            else
                wb.add({box(x0, y0, x0 + 1024, y0 + 1024)}, f, f - 20000);
        }
    wb.build();
    clip_reset_tiles();
    auto nearest_blocking = [&](int16_t s, int32_t x, int32_t y, int32_t z) {
        int64_t d = INT64_MAX;
        const SectorRecord &sec = sectors[s];
        for (int16_t w = sec.first_wall; w < sec.first_wall + sec.wall_count; w++) {
            int16_t o = walls[w].other_sector;
            // Solid walls always count, and an opening counts when its far floor is nearer than
            // 5120 below the eye. The test is strict: from floor 0 the eye is at -10240, and a
            // neighbour at -5120 still passes as open. The solid case must come first, as o is
            // then no valid index.
            if (o < 0 || sectors[o].floor_z < z + 5120)
                d = std::min(d, square_distance(w, x, y));
        }
        return d;
    };
    int32_t lost = 0, too_near = 0;
    for (int i = 0; i < 300; i++) {
        int16_t s = int16_t(next() % 36);
        // Rooms were added row by row, so s % 6 is the column and s / 6 the row. The start keeps
        // at least 200 from the room's edges; a start inside a pillar is skipped below.
        int32_t x = (s % 6) * 1024 + 200 + int32_t(next() % 624);
        int32_t y = (s / 6) * 1024 + 200 + int32_t(next() % 624);
        if (!eng_point_in_sector(x, y, s))
            continue;
        int32_t a = int32_t(next() & 2047);
        for (int tick = 0; tick < 30; tick++) {
            // The eye follows the floor of the sector the last move ended in, so z has to be
            // worked out anew each tick.
            int32_t z = sectors[s].floor_z + EYE;
            // Taken before the move, so that only walkers who began the tick clear of walls are
            // judged after it.
            bool clear = nearest_blocking(s, x, y, z) >= 164;
            if (eng_move_with_collision(&x, &y, z, &s, eng_cos(a) * 48, eng_sin(a) * 48, 164, 1024,
                                        5120, CLIP_MOVE))
                a = (a + 200 + int32_t(next() & 1023)) & 2047;
            // A lost walker has to stop here: s may be -1, and the next lines would use it as an
            // index.
            if (s < 0 || !eng_point_in_sector(x, y, s)) {
                lost++;
                break;
            }
            // a gap narrower than two wall distances may squeeze a walker a little
            if (clear && nearest_blocking(s, x, y, z) < 164 - 4)
                too_near++;
        }
    }
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(too_near, 0);
}

// A room of the given width and a start x. Results are 1 when the mover was pushed clear, 0 when
// it already was, and -1 when no place is clear: a closet of 200 cannot hold a mover that needs
// 128 on both sides.
struct PushCase {
    const char *name;
    int32_t width;
    int32_t x;
    int32_t result;
};

class PushOut : public ::testing::TestWithParam<PushCase> {};

TEST_P(PushOut, ClearsTheWallDistanceOrReportsStuck)
{
    const PushCase &c = GetParam();
    WorldBuilder wb;
    int16_t s = wb.add({box(0, 0, c.width, 2048)});
    wb.build();
    clip_reset_tiles();
    int32_t x = c.x, y = 1024;
    int16_t sector = s;
    EXPECT_EQ(eng_push_out(&x, &y, -4096, &sector, 128, 1024, 1024, CLIP_MOVE), c.result);
    EXPECT_EQ(y, 1024);
    EXPECT_EQ(sector, s);
    // Only a successful push may change x. A stuck mover must stay where it was rather than be
    // left halfway between the walls.
    if (c.result == 1) {
        EXPECT_GE(x, 128);
        EXPECT_LE(x, c.width - 128);
    } else {
        EXPECT_EQ(x, c.x);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PushOut,
                         ::testing::Values(PushCase{"closet", 200, 100, -1},
                                           PushCase{"near_left_wall", 2048, 50, 1},
                                           PushCase{"near_right_wall", 2048, 2000, 1},
                                           PushCase{"clear", 2048, 1024, 0}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
