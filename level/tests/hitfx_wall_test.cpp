// Walls, ceilings and force fields answering hits, in two rooms side by side.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "actors/actors.h"
#include "level/level.h"
#include "player/player.h"
#include "script/tests/interp_fixture.h"
#include "shell/shell.h"

namespace {

// Strikes chosen walls and ceilings of a two-sector map and checks how their tiles, flags and
// linked effectors react. SetUp finds a wall leading into sector 1 and a one-sided wall, and the
// tests then dress them with the tiles they need. Most tests call hitfx_wall, hitfx_ceiling or
// hitfx_player_touch_wall directly, while the last one reaches walls and ceiling through a radius
// blast. Effects on light groups are read from the t values of effector sprites.
class HitWallTest : public InterpTest {
protected:
    int16_t shot = -1;
    int16_t portal = -1;   // sector 0's wall into sector 1
    int16_t solid = -1;    // a one-sided wall of sector 0

    void SetUp() override
    {
        InterpTest::SetUp();
        shot = make_actor(2595, STAT_PROJECTILE);
        // The conditional picks which member receives the index. Sector 0 may have several
        // one-sided walls, in which case solid ends up as the last of them.
        for (int16_t w = sectors[0].first_wall; w < sectors[0].first_wall + sectors[0].wall_count; w++)
            (walls[w].other_sector == 1 ? portal : solid) = w;
    }

    // The lotag picks the kind of effector and the hitag the group it belongs to, which is how the
    // tests tie lights and switches together.
    int16_t effector(int16_t lotag, int16_t hitag, int16_t sector = 0)
    {
        int16_t e = make_actor(1, STAT_EFFECTOR, sector);
        sprites[e].lotag = lotag;
        sprites[e].hitag = hitag;
        return e;
    }

    int32_t count_tile(int16_t tile)
    {
        int32_t n = 0;
        // Goes through all slots rather than one status list, so free slots must be skipped: they
        // may still hold the tile of a sprite that is gone.
        for (const SpriteRecord &s : sprites)
            n += s.status != ENG_FREE_LIST && s.tile == tile;
        return n;
    }
};

TEST_F(HitWallTest, MirrorBreaksOnlyUnderRealShots)
{
    walls[solid].over_tile = 560;
    walls[solid].flags = 0x10;
    for (int16_t tile : {int16_t(2595), int16_t(-1)}) {
        hitfx_wall(shot, solid, 100, 100, -4096, tile);
        EXPECT_EQ(walls[solid].over_tile, 560);
    }
    hitfx_wall(shot, solid, 100, 100, -4096, 1670);
    EXPECT_EQ(walls[solid].over_tile, 70);
    EXPECT_EQ(walls[solid].flags & 0x10, 0);
    // A second strong shot finds tile 70, no longer a mirror, and leaves it.
    hitfx_wall(shot, solid, 100, 100, -4096, 1670);
    EXPECT_EQ(walls[solid].over_tile, 70);
}

TEST_F(HitWallTest, WindowBreaksOnlyAboveTheFloorBehindIt)
{
    int16_t other = walls[portal].other_wall;
    auto window = [&] {
        walls[portal].over_tile = walls[other].over_tile = 407;
        // 0x51 is 0x40 + 0x10 + 0x01. Breaking must clear the 0x40 and 0x01 bits on both sides and
        // leave 0x10.
        walls[portal].flags = walls[other].flags = 0x51;
    };
    window();
    // z grows downward, so 100 lies below the floor behind and the later -4096 above it.
    hitfx_wall(shot, portal, 8100, 4096, 100, 2595);     // below the floor behind
    EXPECT_EQ(walls[portal].over_tile, 407);
    // A ceiling at floor height leaves no opening behind the window, so even a hit at a good
    // height must not break it.
    sectors[1].ceiling_z = sectors[1].floor_z;              // closed behind
    hitfx_wall(shot, portal, 8100, 4096, -4096, 2595);
    EXPECT_EQ(walls[portal].over_tile, 407);
    sectors[1].ceiling_z = -32768;
    hitfx_wall(shot, portal, 8100, 4096, -4096, 2595);
    EXPECT_EQ(walls[portal].over_tile, 411);
    EXPECT_EQ(walls[other].over_tile, 411);
    EXPECT_EQ(walls[portal].flags, 0x10);
    EXPECT_EQ(walls[other].flags, 0x10);
}

TEST_F(HitWallTest, LightsBreakAndStartTheirGroupFlickering)
{
    // Same kind, different groups: the wall tagged 5 may start the first and must leave the second
    // alone.
    int16_t group = effector(3, 5), stranger = effector(3, 6);
    walls[solid].tile = 120;
    hitfx_wall(shot, solid, 100, 100, -4096, 2595);
    EXPECT_EQ(walls[solid].tile, 121);
    EXPECT_EQ(actors[group].t[4], 0);

    // with a tag the group starts with the darkest shade behind the wall
    walls[portal].tile = 701;
    walls[portal].lotag = 5;
    // A higher shade is darker, so 7 is the value the group must receive. The negative one shows
    // that lighter walls don't win.
    int8_t shades[] = {3, 7, -2, 0};
    for (int k = 0; k < sectors[1].wall_count; k++)
        walls[sectors[1].first_wall + k].shade = shades[k % 4];
    // This is the height at which the window held, yet the light breaks: the floor behind doesn't
    // matter here.
    hitfx_wall(shot, portal, 8100, 4096, 100, 2595);
    EXPECT_EQ(walls[portal].tile, 702);
    EXPECT_EQ(actors[group].t[3], 7);
    EXPECT_EQ(actors[group].t[4], 1);
    EXPECT_EQ(actors[stranger].t[4], 0);
    // the darkest is never below 0
    for (int k = 0; k < sectors[1].wall_count; k++)
        walls[sectors[1].first_wall + k].shade = -5;
    // The first hit left the broken tile 702, so the light has to be whole again before it can
    // restart the group.
    walls[portal].tile = 701;
    hitfx_wall(shot, portal, 8100, 4096, 100, 2595);
    EXPECT_EQ(actors[group].t[3], 0);
}

TEST_F(HitWallTest, PicturesSwapAndForceFieldsSpark)
{
    // The last three rows must not change. 262 and 276 lie just outside the run of screens from
    // 263 to 275 tested below.
    struct Case {
        int16_t tile, broken;
    } cases[] = {{293, 363}, {297, 362}, {4136, 4137}, {1212, 1214}, {867, 888}, {100, 100}, {262, 262}, {276, 276}};
    for (const Case &c : cases) {
        walls[solid].tile = c.tile;
        hitfx_wall(shot, solid, 100, 100, -4096, 2595);
        EXPECT_EQ(walls[solid].tile, c.broken) << c.tile;
    }
    // the screens, first and last of their run, break to one of three pictures
    for (int16_t screen : {263, 275}) {
        walls[solid].tile = screen;
        hitfx_wall(shot, solid, 100, 100, -4096, 2595);
        // The picture is one of three, so the test accepts the whole range instead of one tile.
        EXPECT_GE(walls[solid].tile, 357) << screen;
        EXPECT_LE(walls[solid].tile, 359) << screen;
    }

    walls[portal].over_tile = 230;
    hitfx_wall(shot, portal, 8100, 4096, -4096, 2595);
    hitfx_wall(shot, portal, 8100, 4096, -4096, -1);
    std::vector<uint8_t> sizes;
    for (const SpriteRecord &s : sprites)
        if (s.status == STAT_EFFECT && s.tile == 1671) {
            sizes.push_back(s.size_x);
            // All three bits of 0x92 must be set, not just one of them.
            EXPECT_EQ(s.cstat & 0x92, 0x92);
            EXPECT_GE(s.angle, 0);
        }
    // Sorting makes the comparison independent of the slots in which the two sparks landed.
    std::sort(sizes.begin(), sizes.end());
    EXPECT_EQ(sizes, (std::vector<uint8_t>{8, 32}));   // a body's touch makes the small one
    // a hit point outside every sector makes no spark
    hitfx_wall(shot, portal, -50000, 4096, -4096, 2595);
    EXPECT_EQ(count_tile(1671), 2);
}

TEST_F(HitWallTest, ForceFieldHurtsEverySeventeenthTickOfPressing)
{
    walls[portal].over_tile = 663;
    walls[portal].flags = 0x1;
    PlayerState &p = players[0];
    int hurts = 0;
    // 35 ticks run from 0 to 34, so the hurts fall on 0, 17 and 34, three in all.
    for (int tick = 0; tick < 35; tick++) {
        int16_t before = sprites[body].strength;
        // A touch is coded as 0x8000 plus a wall index, or 0xC000 plus a sprite index as used
        // further down.
        hitfx_player_touch_wall(0, 0x8000 + portal);
        if (sprites[body].strength == before - 5) {
            hurts++;
            EXPECT_EQ(tick % 17, 0) << tick;
            EXPECT_EQ(p.flash_r, 32);
        }
    }
    EXPECT_EQ(hurts, 3);
    // touches of other things leave the cooldown alone
    p.wall_touch_ticks = 10;
    hitfx_player_touch_wall(0, 0x4000);
    EXPECT_EQ(p.wall_touch_ticks, 10);

    // a tile-911 sprite hurts once, then only when the cooldown is below 8
    int16_t ice = make_actor(911, STAT_STANDABLE);
    p.wall_touch_ticks = 0;
    sprites[body].strength = 100;
    hitfx_player_touch_wall(0, 0xC000 + ice);
    // The touch before started the cooldown, so this one costs nothing: 100 - 5 stays 95.
    hitfx_player_touch_wall(0, 0xC000 + ice);
    EXPECT_EQ(sprites[body].strength, 95);
    // 7 is the highest value below the limit of 8, so the next touch hurts again and leaves 90.
    p.wall_touch_ticks = 7;
    hitfx_player_touch_wall(0, 0xC000 + ice);
    EXPECT_EQ(sprites[body].strength, 90);
}

TEST_F(HitWallTest, CeilingLightsBreakAndResetTheirSwitch)
{
    EXPECT_EQ(hitfx_ceiling(0), 0);
    sectors[0].ceiling_tile = 122;
    int16_t flicker = effector(3, 0);
    int16_t sw = effector(12, 9);
    // Stands in sector 1, away from the broken ceiling, and is reached through the hitag 9 it
    // shares with the switch.
    int16_t driven = effector(7, 9, 1);
    EXPECT_EQ(hitfx_ceiling(0), 1);
    EXPECT_EQ(sectors[0].ceiling_tile, 123);
    EXPECT_EQ(actors[driven].t[3], 1);
    EXPECT_EQ(actors[sw].t[3], 1);
    EXPECT_EQ(actors[flicker].t[4], 1);
    // The tile is 123 by now, which no longer counts as a light, so the answer is 0.
    EXPECT_EQ(hitfx_ceiling(0), 0);   // already broken
}

TEST_F(HitWallTest, BlastBreaksLightsAndPicturesInReach)
{
    sectors[0].ceiling_z = -8192;
    sectors[0].ceiling_tile = 120;
    walls[solid].tile = 293;
    // Nothing here calls hitfx_wall or hitfx_ceiling by hand: the blast has to find the light and
    // the picture itself.
    int16_t blast = make_actor(1670, STAT_EFFECT);
    // every wall point of sector 0 lies within reach of the middle
    actor_radius_damage(blast, 9000, 1, 1, 1, 1);
    EXPECT_EQ(sectors[0].ceiling_tile, 121);
    EXPECT_EQ(walls[solid].tile, 363);
}

}  // namespace
