// Set-up of the short-lived effects, decals, footprints and thrown pieces.
#include "actors/tests/spawn_props_fixture.h"

namespace {

// Spawns effect sprites from a parent in a small room and checks the list, size, position and
// flags that each tile comes out with. child() installs the level afresh, so edits made through
// m.spr() take effect there, and then calls spawn_child(). Values written straight to players,
// actors or a live list go in after m.install() and before spawn_child(), since another install
// could undo them. Larger z is lower: the room runs from its ceiling at -8192 to its floor at
// 8192.
class EffectSpawnTest : public PropSpawnTest {
protected:
    SpriteRecord &child(int16_t tile)
    {
        m.install();
        return spawn_child(tile);
    }
    // Pointer subtraction yields the slot, so s must be a reference into sprites; a record held
    // anywhere else would give a meaningless index.
    int16_t index_of(const SpriteRecord &s) const { return int16_t(&s - sprites); }
};

struct ChildCase {
    int16_t tile;
    int16_t status;
    uint8_t size_x, size_y;
    int16_t cstat;        // -1: not checked
    int32_t z;            // parent z 6000, floor 8192
};

TEST_F(EffectSpawnTest, ChildFieldsByFamily)
{
    // The rows show three height rules: the parent's z kept (6000), a fixed lift from it (6000 -
    // 6656 = -656), or a place 3072 over the floor (8192 - 3072 = 5120).
    const ChildCase cases[] = {
        {142, STAT_EFFECT, 0, 0, 0, 6000},
        {1008, STAT_EFFECT, 0, 0, 0x101, 6000},
        {1620, STAT_EFFECT, 16, 16, 0, 6000 - 6656},
        {1656, STAT_EFFECT, 32, 32, -1, 8192 - 3072},
        {2219, STAT_EFFECT, 48, 48, -1, 8192 - 3072},
        {2329, STAT_EFFECT, 24, 24, -1, 8192 - 3072},
        {2310, STAT_EFFECT, 4, 4, -1, 8192 - 3072},
        {1360, STAT_EFFECT, 0, 0, -1, 8192 - 3072},                 // its script sizes it
        {2200, STAT_EFFECT, 1, 1, 0, 6000},
        {661, STAT_EFFECT, 4, 4, 0, 6000},
        {1647, STAT_PROJECTILE, 0, 0, 0, 6000 - 9728},
        {1420, STAT_PLAYER_DOUBLE, 32, 32, int16_t(0x8000), 6000},
    };
    for (const ChildCase &c : cases) {
        SCOPED_TRACE(c.tile);
        SpriteRecord &s = child(c.tile);
        EXPECT_EQ(s.status, c.status);
        EXPECT_EQ(s.size_x, c.size_x);
        EXPECT_EQ(s.size_y, c.size_y);
        // int16_t(0x8000) is negative, so the sign test that skips unchecked rows would skip tile
        // 1420 as well; naming the tile keeps its flags checked.
        if (c.cstat >= 0 || c.tile == 1420) {
            EXPECT_EQ(s.cstat, c.cstat);
        }
        EXPECT_EQ(s.z, c.z);
    }
    SpriteRecord &glow = child(2219);
    EXPECT_EQ(glow.shade, -127);
    // The x flip may come out either way, so it is masked off before the compare.
    EXPECT_EQ(glow.cstat & ~CSTAT_XFLIP, CSTAT_CENTRED);
    EXPECT_EQ(glow.angle, 512);
}

TEST_F(EffectSpawnTest, EffectsAboveFloorAreRaisedOffIt)
{
    // A parent on the floor gives 5120, the same height the table gets from a parent at 6000. A
    // parent at 2000 is already higher than 5120, so its effect keeps that z.
    m.spr(parent).z = 8192;
    SpriteRecord &s = child(1656);
    EXPECT_EQ(s.z, 8192 - 3072);
    m.spr(parent).z = 2000;                   // well above: left where it is
    EXPECT_EQ(child(1656).z, 2000);
}

TEST_F(EffectSpawnTest, BrightImpactDependsOnItsParent)
{
    SpriteRecord &streak = child(1261);
    EXPECT_EQ(streak.size_x, 31);
    EXPECT_EQ(streak.size_y, 1);
    // This height is measured from the floor, not from the parent: 8192 - 10240 = -2048.
    EXPECT_EQ(streak.z, 8192 - 10240);
    EXPECT_EQ(streak.shade, -127);
    EXPECT_EQ(streak.cstat, 0x82);
    EXPECT_EQ(streak.status, STAT_EFFECT);
    // one step of 128 along the parent's angle (512: +y)
    EXPECT_EQ(streak.x, 2000);
    EXPECT_GT(streak.y, 2000);

    m.install();
    // The relink has to sit between install and spawn, which is why child() is not used. The
    // parent's list picks the look: from STAT_PROJECTILE the effect is 8 wide at the parent's z,
    // from STAT_PLAYER it is 48 by 64 and 8192 higher.
    eng_relink_sprite_status(parent, STAT_PROJECTILE);
    SpriteRecord &small = spawn_child(1630);
    EXPECT_EQ(small.size_x, 8);
    EXPECT_EQ(small.z, 6000);

    m.install();
    eng_relink_sprite_status(parent, STAT_PLAYER);
    SpriteRecord &big = spawn_child(1630);
    EXPECT_EQ(big.size_x, 48);
    EXPECT_EQ(big.size_y, 64);
    EXPECT_EQ(big.z, 6000 - 8192);

    SpriteRecord &in_map = spawn_map(1630);
    EXPECT_EQ(in_map.status, STAT_STATIC);
    EXPECT_EQ(in_map.size_x, 32);
}

TEST_F(EffectSpawnTest, SurfaceEffectFollowsWater)
{
    m.sec(room).lotag = 2;
    m.sec(room).floor_tile = 200;
    SpriteRecord &under = child(1380);
    // With lotag 2 the effect hangs by the ceiling, -8192 + 4096 = -4096, and is flipped upside
    // down; with lotag 1 it lies unflipped at floor height.
    EXPECT_EQ(under.z, -8192 + 4096);
    EXPECT_EQ(under.cstat & CSTAT_YFLIP, CSTAT_YFLIP);
    EXPECT_EQ(under.pal, 7);
    EXPECT_EQ(under.shade, -16);
    EXPECT_GE(under.size_x, 8);
    EXPECT_LE(under.size_x, 15);

    m.sec(room).lotag = 1;
    SpriteRecord &surface = child(1380);
    EXPECT_EQ(surface.z, 8192);
    EXPECT_EQ(surface.cstat & CSTAT_YFLIP, 0);
}

TEST_F(EffectSpawnTest, FloorDecalPaletteFromParent)
{
    // Parent palettes 1 and 6 decide before the tile is looked at: tile 3000 gives 2 under palette
    // 0, but 1 and 0 under those two.
    const struct { uint8_t pal; int16_t tile; uint8_t want; } cases[] = {
        {1, 3000, 1}, {6, 3000, 0}, {0, 1227, 0}, {0, 990, 0}, {0, 2200, 7}, {0, 3000, 2},
    };
    for (const auto &c : cases) {
        m.spr(parent).pal = c.pal;
        m.spr(parent).tile = c.tile;
        SpriteRecord &s = child(1226);
        EXPECT_EQ(s.pal, c.want) << c.tile;
        EXPECT_EQ(s.cstat, CSTAT_FLOOR_ALIGNED);
        EXPECT_EQ(s.shade, c.tile == 990 ? 127 : 0);
        EXPECT_EQ(s.size_x, 1);
    }
}

// decal at (50, 50) in the room's corner; the other quarters around it decide
class DecalLedgeTest : public EffectSpawnTest {};

TEST_F(DecalLedgeTest, OnlyTheLastCornerMayHangOverTheVoid)
{
    // Together with the room these boxes cover three of the four quarters around the decal. The
    // one at negative x and positive y stays void, and the decal survives because that corner is
    // the last one.
    m.box(-4096, -4096, 0, 0, 8192, -8192);   // below left
    int16_t below = m.box(0, -4096, 4096, 0, 8192, -8192);
    m.spr(parent).x = 50;
    m.spr(parent).y = 50;
    SpriteRecord &kept = child(4389);
    EXPECT_EQ(kept.cstat, CSTAT_FLOOR_ALIGNED);
    EXPECT_EQ(kept.status, STAT_EFFECT);
    EXPECT_EQ(kept.size_x, 1);

    // 8000 is 192 higher than the room's floor. A corner over a floor of another height removes
    // the decal even though a sector is there.
    m.sec(below).floor_z = 8000;              // a step under the third corner
    SpriteRecord &stepped = child(4389);
    EXPECT_EQ(stepped.size_x, 0);
    EXPECT_EQ(stepped.cstat, 0);
}

TEST_F(DecalLedgeTest, AnEarlierCornerOverTheVoidRemovesIt)
{
    m.box(-4096, 0, 0, 4096, 8192, -8192);    // left only: the second corner is outside
    m.spr(parent).x = 50;
    m.spr(parent).y = 50;
    SpriteRecord &s = child(1226);
    EXPECT_EQ(s.size_x, 0);
    EXPECT_EQ(s.status, STAT_EFFECT);
    // This parent (palette 0, tile 3000) would give a kept decal palette 2, so 0 shows that the
    // removed one never received its colour.
    EXPECT_EQ(s.pal, 0);
}

TEST_F(EffectSpawnTest, FootprintsOnFloorAndInWater)
{
    m.spr(parent).tile = 1405;
    // For a tile 1405 parent vel_y is the player number, so this print reads players[0].
    m.spr(parent).vel_y = 0;
    m.install();
    players[0].footprint_count = 3;
    SpriteRecord &dry = spawn_child(550);
    EXPECT_EQ(dry.cstat, CSTAT_FLOOR_ALIGNED | CSTAT_XFLIP);
    EXPECT_EQ(dry.z, 8192);
    EXPECT_EQ(dry.size_x, 32);
    EXPECT_EQ(dry.angle, 512);
    EXPECT_EQ(spent_queue[0], index_of(dry));

    m.sec(room).lotag = 1;
    SpriteRecord &wet = child(673);
    EXPECT_EQ(wet.size_x, 0);
    // In a lotag 1 sector the print shrinks to nothing yet keeps its floor alignment; only the
    // flip is left open.
    EXPECT_EQ(wet.cstat & ~CSTAT_XFLIP, CSTAT_FLOOR_ALIGNED);
    EXPECT_EQ(wet.status, STAT_EFFECT);
}

TEST_F(EffectSpawnTest, WallMarkLookByBeamMode)
{
    const struct { uint8_t mode; int16_t cstat; uint8_t size_x; } cases[] = {
        {0, 0x10, 32}, {1, 0x12, 32}, {2, 0x10, 32}, {3, 0, 0},
    };
    for (const auto &c : cases) {
        tripwire_beam_mode = c.mode;
        m.install();
        // The mark's angle is the parent's 512 plus this 100, giving 612, and mode 3 keeps that
        // angle although it leaves the mark without size or flags.
        actors[parent].t[5] = 100;
        SpriteRecord &s = spawn_child(2567);
        EXPECT_EQ(s.cstat, c.cstat) << int(c.mode);
        EXPECT_EQ(s.size_x, c.size_x);
        EXPECT_EQ(s.angle, 612);
        EXPECT_EQ(s.status, STAT_EFFECT);
    }
    // The mode is a global, so it is put back for whatever runs next.
    tripwire_beam_mode = 0;
}

TEST_F(EffectSpawnTest, EjectedPieceSitsHigherWhenThePlayerLooksUp)
{
    m.spr(parent).tile = 1405;
    m.spr(parent).vel_y = 0;
    int32_t z_at[2];
    const int32_t horizons[2] = {100, 160};
    for (int k = 0; k < 2; k++) {
        m.install();
        players[0].z = 4000;
        players[0].horizon = horizons[k];
        z_at[k] = spawn_child(2535).z;
    }
    EXPECT_EQ(z_at[0], 4000 + 1536);
    // The height starts from the player's z, not the body's 6000. Each horizon unit over 100 lifts
    // the piece by 16: 160 gives 5536 - 960 = 4576.
    EXPECT_EQ(z_at[1], 4000 + 1536 - 16 * 60);

    // any other parent: the piece's own angle and a fixed drop
    m.spr(parent).tile = 3000;
    SpriteRecord &s = child(2533);
    EXPECT_EQ(s.z, 6000 - 8960);
    // 16384 >> 7 is 128, a sideways step: the parent faces +y, while the piece moves along x only.
    EXPECT_EQ(s.x, 2000 + (16384 >> 7));
    EXPECT_EQ(s.y, 2000);
    EXPECT_EQ(s.angle, -512);
    EXPECT_EQ(s.vel_x, 20);
}

TEST_F(EffectSpawnTest, EjectedPieceOfABodyWithoutAPlayerIsThrownAsFromAnyParent)
{
    m.spr(parent).tile = 1405;
    // 900 is no valid player number, so the spawn must not index players with it and uses the
    // fixed drop instead.
    m.spr(parent).vel_y = 900;
    SpriteRecord &s = child(2533);
    EXPECT_EQ(s.z, 6000 - 8960);
}

// Draws come in the order each family takes them: reseed, predict, compare.
TEST_F(EffectSpawnTest, RandomDrawsInOrder)
{
    m.install();
    random_seed = 1234;
    // Declarators in one declaration are initialised left to right, so r1, r2 and r3 are the
    // first, second and third draw. Reseeding before each spawn lines its draws up with them.
    int32_t r1 = eng_rand(), r2 = eng_rand(), r3 = eng_rand();
    random_seed = 1234;
    SpriteRecord &pool = spawn_child(2297);
    EXPECT_EQ(pool.size_x, 7 + (r1 & 7));
    EXPECT_EQ(pool.size_y, 7 + (r2 & 7));
    EXPECT_EQ(pool.z, 6000 - 4096);
    EXPECT_EQ(pool.cstat, CSTAT_WALL_ALIGNED);

    random_seed = 1234;
    SpriteRecord &money = spawn_child(1233);
    EXPECT_EQ(actors[index_of(money)].t[0], r1 & 2047);
    EXPECT_EQ(money.cstat, r2 & 0xC);
    EXPECT_EQ(money.angle, r3 & 2047);

    random_seed = 1234;
    SpriteRecord &tossed = spawn_child(1647);
    // The first draw goes to vel_z (-255 to 256) and the second to vel_x (-63 to 64); swapping the
    // two draws in the spawn code would fail here.
    EXPECT_EQ(tossed.vel_z, 256 - (r1 & 511));
    EXPECT_EQ(tossed.vel_x, 64 - (r2 & 127));

    // the same seed gives the same world
    auto run = [&] {
        m.install();
        // Earlier spawns have left data in actors and the spent queue. Both are cleared so that
        // the two runs start from equal state and their hashes can be compared.
        std::memset(actors, 0, sizeof(actors));
        actor_reset_spent_queue();
        random_seed = 99;
        for (int16_t tile : {2298, 1233, 952, 1647, 1380, 2219, 2533})
            actor_spawn(parent, tile);
        return game_state_hash();
    };
    uint64_t first = run();
    EXPECT_EQ(run(), first);
}

} // namespace
