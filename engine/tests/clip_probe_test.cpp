/*
 * Checks what eng_probe_floor_ceiling finds above and below a point, and the sprite heights from
 * eng_sprite_z_span. A test builds a room or two, adds sprites, flags or a slope, probes, and
 * compares both the heights and the codes that name their owner, HIT_SECTOR or HIT_SPRITE plus an
 * index. As z grows downwards, the floor wanted is the smallest value below the point and the
 * ceiling the largest above it.
 */
#include <gtest/gtest.h>

#include "engine/tests/clip_fixture.h"

namespace {

struct Probe {
    int32_t ceiling, ceiling_hit, floor, floor_hit;
};

Probe probe(int32_t x, int32_t y, int32_t z, int16_t sector, int32_t radius, int32_t mask = CLIP_MOVE)
{
    // Nothing is set beforehand, so the checks rely on the engine writing all four fields on every
    // call.
    Probe p;
    eng_probe_floor_ceiling(x, y, z, sector, &p.ceiling, &p.ceiling_hit, &p.floor, &p.floor_hit,
                            radius, mask);
    return p;
}

int16_t one_room()
{
    WorldBuilder wb;
    int16_t s = wb.add({box(0, 0, 2048, 2048)}, 0, -32768);
    wb.build();
    clip_reset_tiles();
    return s;
}

// A sprite is rows * size_y * 4 tall, so 40 rows at 30 make 4800 and put the top at -3800.
// Centred, half of that goes either way; 41 rows give 41 * 30 * 2 = 2460, where halving the rows
// first would lose 60.
TEST(SpriteSpan, HeightFromPictureRowsAndScaleAndNeverWraps)
{
    clip_reset_tiles();
    SpriteRecord s{};
    s.tile = 40;
    s.size_y = 30;
    s.z = 1000;
    tile_size_y[40] = 40;
    int32_t top, bottom;
    eng_sprite_z_span(s, &top, &bottom);
    EXPECT_EQ(top, 1000 - 40 * 30 * 4);
    EXPECT_EQ(bottom, 1000);
    s.cstat = CSTAT_CENTRED;
    tile_size_y[40] = 41;
    eng_sprite_z_span(s, &top, &bottom);
    EXPECT_EQ(top, 1000 - 41 * 30 * 2);
    EXPECT_EQ(bottom, 1000 + 41 * 30 * 2);

    // the tallest sprite far above the map: its top stops at the 32-bit end
    tile_size_y[40] = 32767;
    s.size_y = 255;
    // The full height is 32767 * 255 * 4, over 33 million, so only 5000 above the lowest 32-bit
    // value the top must be held at the limit and not wrap round to a huge positive number.
    s.z = INT32_MIN + 5000;
    s.cstat = 0;
    eng_sprite_z_span(s, &top, &bottom);
    EXPECT_EQ(top, INT32_MIN);
    EXPECT_EQ(bottom, INT32_MIN + 5000);
    s.cstat = CSTAT_CENTRED;
    s.z = INT32_MAX - 5000;
    eng_sprite_z_span(s, &top, &bottom);
    EXPECT_EQ(bottom, INT32_MAX);
    EXPECT_LT(top, s.z);
    // tile_size_y is a global that outlives this test, and tile 40 has just been given 32767 rows.
    clip_reset_tiles();
}

TEST(Probe, FloorAlignedSpriteIsAFloorInsideItsRectangle)
{
    int16_t s = one_room();
    // 256 across its angle (y), 128 along it (x)
    int16_t spr = clip_add_sprite(s, 1000, 1000, -2048, 0x21);
    // The point is 50 off in x and 100 off in y, inside the half sizes of 64 and 128.
    Probe on = probe(1050, 1100, -4096, s, 127);
    EXPECT_EQ(on.floor, -2048);
    EXPECT_EQ(on.floor_hit, HIT_SPRITE + spr);
    EXPECT_EQ(on.ceiling_hit, HIT_SECTOR + s);

    // Here x is 100 off, beyond 64 but well within 64 + 127. The probe's radius therefore does not
    // widen a flat sprite: the point itself must be over it.
    Probe off = probe(1100, 1000, -4096, s, 127);
    EXPECT_EQ(off.floor, 0);
    EXPECT_EQ(off.floor_hit, HIT_SECTOR + s);

    // below it the sprite is a ceiling
    Probe under = probe(1000, 1000, -1000, s, 127);
    EXPECT_EQ(under.ceiling, -2048);
    EXPECT_EQ(under.ceiling_hit, HIT_SPRITE + spr);
}

// A face sprite is reached out to 128 + 127 = 255 on an axis, so a point 200 away meets it and one
// 300 away does not. Its top serves as a floor for a point above it and its bottom as a ceiling
// for a point below.
TEST(Probe, FaceSpritesAreFloorsAndCeilingsUnlessTheyHoldThePoint)
{
    int16_t s = one_room();
    int16_t below = clip_add_sprite(s, 1000, 1000, 0, 0x101);        // spans -2048..0
    int16_t above = clip_add_sprite(s, 1000, 1000, -8000, 0x101);    // spans -10048..-8000
    Probe p = probe(1200, 1000, -4096, s, 127);                       // within 128 + 127
    EXPECT_EQ(p.floor, -2048);
    EXPECT_EQ(p.floor_hit, HIT_SPRITE + below);
    EXPECT_EQ(p.ceiling, -8000);
    EXPECT_EQ(p.ceiling_hit, HIT_SPRITE + above);

    // the prober's own body, even below the probe point, is no floor
    EXPECT_EQ(probe(1000, 1000, -4096, s, 127).floor_hit, HIT_SECTOR + s);

    // a probe inside the lower sprite's span ignores it
    Probe inside = probe(1200, 1000, -1000, s, 127);
    EXPECT_EQ(inside.floor_hit, HIT_SECTOR + s);

    // out of reach, or not in the mask
    EXPECT_EQ(probe(1300, 1000, -4096, s, 127).floor_hit, HIT_SECTOR + s);
    // The sprite's 0x101 shares a bit with CLIP_MOVE and another with CLIP_RAY, so either mask
    // finds it, and a mask of 0 finds no sprite.
    EXPECT_EQ(probe(1200, 1000, -4096, s, 127, CLIP_RAY).floor_hit, HIT_SPRITE + below);
    EXPECT_EQ(probe(1200, 1000, -4096, s, 127, 0).floor_hit, HIT_SECTOR + s);
}

// The point is 100 from the opening at x = 2048, so a radius of 127 reaches the next room and 64
// does not. A flag on the opening hides that room only when it has a bit in the mask.
struct NeighbourCase {
    const char *name;
    int32_t x, radius;
    int16_t flags;
    bool sees_step;
};

class ProbeNeighbour : public ::testing::TestWithParam<NeighbourCase> {};

TEST_P(ProbeNeighbour, TakesTheHigherFloorAndLowerCeilingWithinReach)
{
    const NeighbourCase &c = GetParam();
    WorldBuilder wb;
    int16_t a = wb.add({box(0, 0, 2048, 2048)}, 0, -32768);
    int16_t b = wb.add({box(2048, 0, 4096, 2048)}, -1000, -20000);
    wb.build();
    clip_reset_tiles();
    clip_set_portal_flags(clip_wall_at(a, 2048, 0), c.flags);
    Probe p = probe(c.x, 1024, -5000, a, c.radius);
    // Both surfaces of room b are tighter than those of a, so floor and ceiling change owner
    // together.
    int16_t owner = c.sees_step ? b : a;
    EXPECT_EQ(p.floor, c.sees_step ? -1000 : 0);
    EXPECT_EQ(p.floor_hit, HIT_SECTOR + owner);
    EXPECT_EQ(p.ceiling, c.sees_step ? -20000 : -32768);
    EXPECT_EQ(p.ceiling_hit, HIT_SECTOR + owner);
}

INSTANTIATE_TEST_SUITE_P(Cases, ProbeNeighbour,
                         ::testing::Values(NeighbourCase{"within", 1948, 127, 0, true},
                                           NeighbourCase{"out_of_reach", 1948, 64, 0, false},
                                           NeighbourCase{"wall_in_mask", 1948, 127, 0x1, false},
                                           NeighbourCase{"wall_not_in_mask", 1948, 127, 0x40, true}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(Probe, FollowsASlopedFloor)
{
    WorldBuilder wb;
    int16_t s = wb.add({box(0, 0, 2048, 2048)}, 0, -32768);
    wb.build();
    clip_reset_tiles();
    sectors[s].floor_flags |= SURF_SLOPED;
    sectors[s].floor_slope = -1024;          // rises 4 z a unit away from the first wall (y = 0)
    Probe p = probe(1000, 500, -20000, s, 4);
    // At y = 500 the floor has risen 4 * 500 = 2000. The engine's own height function has to
    // agree, so that probing and plane lookup cannot drift apart.
    EXPECT_EQ(p.floor, -2000);
    EXPECT_EQ(p.floor, eng_floor_z_at(s, 1000, 500));
}

} // namespace
