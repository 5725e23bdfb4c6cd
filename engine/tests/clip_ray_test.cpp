/*
 * Checks the queries that follow a straight line through the sectors: eng_trace_hit,
 * eng_line_of_sight and eng_search_tags_ahead, then the fraction arithmetic and the exit search
 * with direct calls. Worlds are mostly a Row of rooms along x, with openings where two rooms meet.
 * A trace starts in a given sector, passes from room to room through the openings and reports the
 * first thing met, with -1 in the fields that do not apply. Flags, tags, slopes and sprites are
 * set after the rooms are built and before the query.
 */
#include <gtest/gtest.h>

#include <array>
#include <utility>
#include <vector>

#include "engine/tests/clip_fixture.h"

namespace {

struct Hit {
    int16_t sector, wall, sprite;
    int32_t x, y, z;
};

// Slopes in z are scaled to the direction: along a vector 16384 long, z changes by vz / 256 for
// each map unit, so vz = 1280 falls 5 a unit.
Hit trace(int32_t x, int32_t y, int32_t z, int16_t sector, int32_t vx, int32_t vy, int32_t vz,
          int32_t mask = CLIP_RAY)
{
    Hit h;
    eng_trace_hit(x, y, z, sector, vx, vy, vz, &h.sector, &h.wall, &h.sprite, &h.x, &h.y, &h.z, mask);
    return h;
}

// rooms in a row along x: each {x end, floor, ceiling}
struct Row {
    // Sector numbers in the order the rooms were listed, so s[0] is the leftmost.
    std::vector<int16_t> s;
    Row(std::initializer_list<std::array<int32_t, 3>> rooms)
    {
        WorldBuilder wb;
        int32_t x = 0;
        for (const auto &r : rooms) {
            s.push_back(wb.add({box(x, 0, r[0], 2048)}, r[1], r[2]));
            // The next room starts where this one ends. The shared edge makes the two neighbours,
            // so the x ends have to rise along the list.
            x = r[0];
        }
        wb.build();
        clip_reset_tiles();
    }
};

// A target at some distance, dz lower than the shooter, or higher when dz is negative. The aim is
// (dz << 8) / distance: 6000 over 1000 gives 1536, which is 6 a unit and falls 6000 on the way.
struct AimCase {
    int32_t distance, dz;
};

class TraceAim : public ::testing::TestWithParam<AimCase> {};

TEST_P(TraceAim, ShotAimedByDzShiftedOverDistanceHitsTheTarget)
{
    const AimCase &c = GetParam();
    Row w({{16384, 0, -65536}});
    const int32_t z0 = -30000;
    // 2048 tall, centred on the aimed height
    int16_t target = clip_add_sprite(w.s[0], 100 + c.distance, 1024, z0 + c.dz + 1024, 0x101);
    Hit h = trace(100, 1024, z0, w.s[0], 16384, 0, (c.dz << 8) / c.distance);
    EXPECT_EQ(h.sprite, target);
    EXPECT_EQ(h.wall, -1);
    EXPECT_EQ(h.sector, w.s[0]);
    // The ray meets a face sprite at its centre, not 128 earlier at the edge of the square that
    // stops movers.
    EXPECT_NEAR(h.x, 100 + c.distance, 1);
    // The aim's division drops a remainder that grows with distance: 20000 over 7000 gives 731
    // instead of 731.4 and ends about 12 too high. The margin of 64 allows for that.
    EXPECT_NEAR(h.z, z0 + c.dz, 64);
}

INSTANTIATE_TEST_SUITE_P(Cases, TraceAim,
                         ::testing::Values(AimCase{1000, 6000}, AimCase{3000, -9000},
                                           AimCase{7000, 20000}, AimCase{12000, -25000}));

TEST(Trace, ShooterInsideItsOwnSpriteIsNotHit)
{
    Row w({{4096, 0, -32768}});
    clip_add_sprite(w.s[0], 1000, 1024, 0, 0x101);
    // The ray leaves from the sprite's own x and y at half its height, and has to pass out of it
    // to the room's end wall.
    Hit h = trace(1000, 1024, -1024, w.s[0], 16384, 0, 0);
    EXPECT_EQ(h.sprite, -1);
    EXPECT_EQ(h.wall, clip_wall_at(w.s[0], 4096, 0));
    EXPECT_EQ(h.x, 4096);
}

// Whether the opening at x = 2048 stops a level ray at z = -5000. Of the flags, 0x40 stops it and
// 0x11 does not, and a far ceiling at -4000 hangs below the ray, so the ray strikes the wall above
// the opening.
struct WallCase {
    const char *name;
    int16_t flags;
    int32_t second_ceiling;
    bool stops_at_portal;
};

class TracePortal : public ::testing::TestWithParam<WallCase> {};

TEST_P(TracePortal, StopsAtGlassAndTightOpeningsOnly)
{
    const WallCase &c = GetParam();
    Row w({{2048, 0, -32768}, {4096, 0, c.second_ceiling}});
    int16_t portal = clip_wall_at(w.s[0], 2048, 0);
    clip_set_portal_flags(portal, c.flags);
    Hit h = trace(1000, 1024, -5000, w.s[0], 16384, 0, 0);
    EXPECT_EQ(h.sprite, -1);
    if (c.stops_at_portal) {
        EXPECT_EQ(h.wall, portal);
        // A ray stopped at an opening is still in the near room, so that is the sector reported,
        // along with the near room's wall.
        EXPECT_EQ(h.sector, w.s[0]);
        EXPECT_EQ(h.x, 2048);
    } else {
        EXPECT_EQ(h.wall, clip_wall_at(w.s[1], 4096, 0));
        EXPECT_EQ(h.sector, w.s[1]);
        EXPECT_EQ(h.x, 4096);
    }
    EXPECT_EQ(h.y, 1024);
    EXPECT_EQ(h.z, -5000);
}

INSTANTIATE_TEST_SUITE_P(Cases, TracePortal,
                         ::testing::Values(WallCase{"plain_opening", 0, -32768, false},
                                           WallCase{"glass", 0x40, -32768, true},
                                           WallCase{"masked_only", 0x11, -32768, false},
                                           WallCase{"low_lintel", 0, -4000, true}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(Trace, PlaneHitsGiveNoWallAndNoSprite)
{
    Row w({{4096, 0, -32768}});
    // falls vz / 256 = 5 z a unit: reaches the floor 1000 units on
    Hit down = trace(1000, 1024, -5000, w.s[0], 16384, 0, 1280);
    EXPECT_EQ(down.sector, w.s[0]);
    EXPECT_EQ(down.wall, -1);
    EXPECT_EQ(down.sprite, -1);
    EXPECT_NEAR(down.x, 2000, 1);
    EXPECT_EQ(down.z, 0);

    // Rising 16384 / 256 = 64 a unit, the ray needs (32768 - 5000) / 64, about 434 units, to reach
    // the ceiling, well before the wall at y = 2048.
    Hit up = trace(1000, 1024, -5000, w.s[0], 0, 16384, -16384);
    EXPECT_EQ(up.wall, -1);
    EXPECT_EQ(up.z, -32768);
    EXPECT_NEAR(up.y, 1024 + (32768 - 5000) / 64, 1);

    // a shorter direction vector keeps the same slope
    Hit short_ray = trace(1000, 1024, -5000, w.s[0], 1024, 0, 80);
    EXPECT_NEAR(short_ray.x, 2000, 1);

    // a sloped floor is met on its plane
    sectors[w.s[0]].floor_flags |= SURF_SLOPED;
    sectors[w.s[0]].floor_slope = -512;
    Hit slope = trace(1000, 100, -5000, w.s[0], 0, 16384, 1280);
    EXPECT_EQ(slope.wall, -1);
    EXPECT_EQ(slope.z, eng_floor_z_at(w.s[0], slope.x, slope.y));
    EXPECT_NEAR(slope.y, 786, 2);            // -5000 + 5 (y - 100) = -2 y
}

TEST(Trace, ARayThroughTheCornerOfADoorwayGoesOn)
{
    // A's right side is a solid wall above y = 1024 and an opening into B below it
    WorldBuilder wb;
    int16_t a = wb.add({{{0, 0}, {2048, 0}, {2048, 1024}, {2048, 2048}, {0, 2048}}}, 0, -32768);
    int16_t b = wb.add({box(2048, 1024, 4096, 2048)}, 0, -32768);
    wb.build();
    clip_reset_tiles();
    // The ray climbs 1 in y for 2 in x, so at x = 2048 it is at y = 512 + 512 = 1024, exactly the
    // point that the solid wall and the opening share. It has to be let through, not stopped by
    // the solid one.
    Hit h = trace(1024, 512, -5000, a, 16384, 8192, 0);
    EXPECT_EQ(h.sector, b);
    // The same ray reaches x = 4096 at y = 2048, which is a corner of B too. Either wall there is
    // a fair answer, so no index is asked for.
    EXPECT_NE(h.wall, -1);
    EXPECT_EQ(eng_line_of_sight(1024, 512, -5000, a, 3072, 1536, -5000, b), 1);
}

// A ray with no direction, or with no sector to start in, must end at once with sector -1 and not
// search for ever or index the tables with -1.
TEST(Trace, NothingToHitGivesNoSector)
{
    Row w({{4096, 0, -32768}});
    EXPECT_EQ(trace(1000, 1024, -5000, w.s[0], 0, 0, 0).sector, -1);
    EXPECT_EQ(trace(1000, 1024, -5000, -1, 16384, 0, 0).sector, -1);
}

// Two eyes on either side of a step whose top is at -4096. In the grazing case the line falls 5000
// over 2600 units, so at x = 2048 it is at about -3985, already under the top.
struct SightCase {
    const char *name;
    int32_t x1, z1, x2, z2;
    int32_t clear;
};

class SightOverStep : public ::testing::TestWithParam<SightCase> {};

TEST_P(SightOverStep, BlockedBelowTheTopAndClearAbove)
{
    const SightCase &c = GetParam();
    Row w({{2048, 0, -32768}, {2560, -4096, -32768}, {4608, 0, -32768}});
    // The start just across the portal is given with s[0] although x = 2050 lies in the next room.
    // Such a small mismatch must not break the sight line.
    EXPECT_EQ(eng_line_of_sight(c.x1, 1024, c.z1, w.s[0], c.x2, 1024, c.z2, w.s[2]), c.clear);
    // Sight has to be the same both ways, so each case is also run with its ends swapped.
    EXPECT_EQ(eng_line_of_sight(c.x2, 1024, c.z2, w.s[2], c.x1, 1024, c.z1, w.s[0]), c.clear);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SightOverStep,
    ::testing::Values(SightCase{"below_the_top", 1000, -2048, 3600, -2048, 0},
                      SightCase{"above_the_top", 1000, -6000, 3600, -6000, 1},
                      SightCase{"grazing_down_into_the_step", 1000, -6000, 3600, -1000, 0},
                      SightCase{"start_just_across_the_portal", 2050, -6000, 3600, -6000, 1},
                      SightCase{"start_under_the_floor", 1000, 100, 3600, -6000, 0},
                      SightCase{"through_the_ceiling", 1000, -33000, 3600, -6000, 0}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Sight, NoSectorIsNoSight)
{
    Row w({{4096, 0, -32768}});
    EXPECT_EQ(eng_line_of_sight(100, 100, -100, w.s[0], 200, 200, -100, w.s[0]), 1);
    EXPECT_EQ(eng_line_of_sight(100, 100, -100, -1, 200, 200, -100, w.s[0]), 0);
    EXPECT_EQ(eng_line_of_sight(100, 100, -100, w.s[0], 200, 200, -100, -1), 0);
}

TEST(Sight, SpritesAndWallFlagsNeverBlock)
{
    Row w({{2048, 0, -32768}, {4096, 0, -32768}});
    clip_set_portal_flags(clip_wall_at(w.s[0], 2048, 0), 0x55);
    // The sight line at -1000 runs straight through this sprite, which spans -2048 to 0, and then
    // through an opening with all the tested flags set. Only floors, ceilings and solid walls may
    // cut it.
    clip_add_sprite(w.s[0], 1500, 1024, 0, 0x101);
    EXPECT_EQ(eng_line_of_sight(1000, 1024, -1000, w.s[0], 3000, 1024, -1000, w.s[1]), 1);
}

// The search starts at x and looks along it for 1280. From 720 the door at 2000 is exactly in
// range, from 719 it is one unit too far.
struct TagCase {
    const char *name;
    int32_t x, range, mode;
    bool finds_door, finds_wall;
};

class TagSearch : public ::testing::TestWithParam<TagCase> {};

TEST_P(TagSearch, FindsTheClosedDoorWithinRange)
{
    const TagCase &c = GetParam();
    // a closed door sector between two rooms; the far room's end wall has only a hitag
    Row w({{2000, 0, -16384}, {2100, -16384, -16384}, {4000, 0, -16384}});
    // The door's floor and ceiling are both at -16384, so the search at -8192 cannot enter it. The
    // tag has to be read from the sector behind the opening.
    sectors[w.s[1]].lotag = 20;
    int16_t end_wall = clip_wall_at(w.s[0], 2000, 0);   // the door's near wall
    // This wall has a hitag and no lotag, so TAGS_LOTAG passes it over while TAGS_ANY reports it
    // together with the door behind it.
    walls[end_wall].hitag = 7;
    int16_t sector, wall, sprite;
    int32_t distance;
    eng_search_tags_ahead(c.x, 1024, -8192, w.s[0], 0, &sector, &wall, &sprite, &distance, c.range,
                          c.mode);
    EXPECT_EQ(sector, c.finds_door ? w.s[1] : -1);
    EXPECT_EQ(wall, c.finds_wall ? end_wall : -1);
    EXPECT_EQ(sprite, -1);
    // When nothing is found the distance comes back as 0, so callers must look at the three
    // indices first and not take 0 for something very near.
    EXPECT_EQ(distance, c.finds_door || c.finds_wall ? 2000 - c.x : 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, TagSearch,
                         ::testing::Values(TagCase{"at_range", 720, 1280, TAGS_LOTAG, true, false},
                                           TagCase{"beyond_range", 719, 1280, TAGS_LOTAG, false, false},
                                           TagCase{"hitag_wall_mode_3", 720, 1280, TAGS_ANY, true, true},
                                           TagCase{"hitag_wall_beyond", 600, 1280, TAGS_ANY, false, false}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(TagSearchSprites, FindsATaggedSpriteAtTheSearchHeightOnly)
{
    Row w({{4000, 0, -16384}});
    // A cstat of 0 blocks nothing, yet the search still finds the sprite. Height matters instead:
    // -1000 is within its span and -4000 passes above it.
    int16_t spr = clip_add_sprite(w.s[0], 1500, 1024, 0, 0);   // spans -2048..0
    sprites[spr].lotag = 3;
    int16_t sector, wall, sprite;
    int32_t distance;
    eng_search_tags_ahead(1000, 1024, -1000, w.s[0], 0, &sector, &wall, &sprite, &distance, 1280,
                          TAGS_LOTAG);
    EXPECT_EQ(sprite, spr);
    EXPECT_EQ(distance, 500);
    eng_search_tags_ahead(1000, 1024, -4000, w.s[0], 0, &sector, &wall, &sprite, &distance, 1280,
                          TAGS_LOTAG);
    EXPECT_EQ(sprite, -1);
}

TEST(TagSearchSprites, IgnoresATaggedSpriteBehindAWallOfTheSameRoom)
{
    // an L-shaped room: the sprite stands in the other arm, behind the inner corner
    WorldBuilder wb;
    int16_t s = wb.add({{{0, 0}, {1024, 0}, {1024, 1024}, {3072, 1024}, {3072, 2048}, {0, 2048}}}, 0,
                       -16384);
    wb.build();
    clip_reset_tiles();
    int16_t spr = clip_add_sprite(s, 1300, 1200, 0, 0);
    sprites[spr].lotag = 3;
    int16_t sector, wall, sprite;
    int32_t distance;
    // from the upper arm toward the sprite: the corner wall at x = 1024 is in the way
    eng_search_tags_ahead(700, 300, -1000, s, int16_t(eng_angle_of(600, 900)), &sector, &wall,
                          &sprite, &distance, 1280, TAGS_LOTAG);
    EXPECT_EQ(sprite, -1);
    // along the lower arm it is in plain view
    eng_search_tags_ahead(500, 1200, -1000, s, 0, &sector, &wall, &sprite, &distance, 1280,
                          TAGS_LOTAG);
    EXPECT_EQ(sprite, spr);
}

} // namespace

// The fraction along a segment takes a 64-bit division when the divisor fits:
// it must give the 128-bit division's floor either side of that width.
TEST(Trace, FractionAlongASegmentIsTheExactFloor)
{
    std::vector<std::pair<__int128, __int128>> cases;
    // The widths sit on both sides of 2^64, the largest divisor that fits 64 bits being 2^64 - 1,
    // so a wrong choice between the two divisions shows at once.
    const __int128 widths[] = {__int128(3), __int128(1) << 40, (__int128(1) << 64) - 1,
                               __int128(1) << 64, (__int128(1) << 64) + 1, __int128(1) << 80};
    for (__int128 den : widths)
        for (__int128 num : {__int128(0), __int128(1), den / 3, den / 2, den - 1})
            if (num < den)
                cases.push_back({num, den});
    // A fixed start, so a failure repeats. It must not be 0, because this shift generator would
    // then give 0 for ever.
    uint64_t state = 88172645463325252ull;
    for (int32_t i = 0; i < 100000; i++) {
        state ^= state << 13, state ^= state >> 7, state ^= state << 17;
        // Shifting by 0 to 49 gives divisors of many sizes, and adding 1 keeps them above zero.
        // Every third one also gets up to 16 bits above the 64th, which forces the wide division.
        __int128 den = __int128(state >> (state % 50)) + 1 + (i % 3 == 0 ? __int128(state & 0xFFFF) << 64 : 0);
        state ^= state << 13, state ^= state >> 7, state ^= state << 17;
        // The remainder keeps num below den, so the fraction stays under one.
        __int128 num = __int128(state) % den;
        cases.push_back({num, den});
    }
    for (auto [num, den] : cases)
        ASSERT_EQ(clip_fraction_t(num, den), int64_t((num << CLIP_T_BITS) / den))
            << uint64_t(num) << " / " << uint64_t(den) << " + " << uint64_t(den >> 64) << "<<64";
}

// A wall is passed over when it lies wholly beside the segment's bounds; one
// whose line the segment just reaches is still tried, on either side of it.
TEST(SectorExit, WallsAtTheEdgeOfTheSegmentsBounds)
{
    Row w({{2048, 0, -32768}});
    struct ExitCase {
        int32_t x1, x2;
        bool leaves;
        int64_t t;   // when it leaves: its fraction of the segment
    };
    const ExitCase cases[] = {
        {1000, 2048, false, 0},   // ends on the east wall: still inside
        {1000, 2049, true, -1},   // ends a unit past it
        {2048, 3000, true, 0},    // starts on it and goes out
        {2049, 3000, false, 0},   // starts a unit past it
    };
    for (const ExitCase &c : cases) {
        ClipSegment seg = {c.x1, 1000, c.x2, 1300};
        ClipExit ex;
        bool leaves = clip_next_exit(w.s[0], seg, 0, &ex);
        EXPECT_EQ(leaves, c.leaves) << c.x1 << " to " << c.x2;
        // The exit record is read only when an exit was both found and expected, as it is not set
        // beforehand.
        if (!leaves || !c.leaves)
            continue;
        // Both ends at x = 2048 show that the exit is the east wall, not the one along y = 2048
        // that the slanting segment also heads for.
        EXPECT_EQ(walls[ex.wall].x, 2048);
        EXPECT_EQ(walls[walls[ex.wall].next_point].x, 2048);
        // A t of -1 marks the fraction that has to be computed: the wall is 1048 units along a run
        // of 1049, rounded down.
        if (c.t >= 0)
            EXPECT_EQ(ex.t, c.t);
        else
            EXPECT_EQ(ex.t, int64_t(CLIP_T_ONE * 1048 / 1049));
    }
}
