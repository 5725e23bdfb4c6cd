// Spawning by tile: invisible markers, statics and standing props, each in
// its list with the fields it is set up with.
#include "actors/tests/spawn_props_fixture.h"

namespace {

// Spawns one tile at a time, either in place on the map sprite or as a child of the parent, and
// checks the list it lands in and the fields it carries. Edits through m.spr() reach the game when
// spawn_map() installs the level; edits to sprites[] act on the live level and have to follow the
// last install. spawn_map() also puts the sprite on a chosen list first, so a test can tell moving
// to a list from staying in one. Player count and the other settings are globals that the tests
// set before spawning.
struct MarkerCase {
    int16_t tile;
    bool child;
    int16_t status;
    int16_t cstat;
};

TEST_F(PropSpawnTest, MarkersGoInvisibleIntoTheirLists)
{
    const MarkerCase cases[] = {
        {2, false, STAT_ACTIVATOR, CSTAT_INVISIBLE},
        {2, true, STAT_ACTIVATOR, CSTAT_INVISIBLE},
        {4, false, STAT_ACTIVATOR, CSTAT_INVISIBLE},
        {5, false, STAT_EMITTER, CSTAT_INVISIBLE},
        {9, false, STAT_EMITTER, CSTAT_INVISIBLE},
        {6, false, STAT_LOCATOR, int16_t(CSTAT_INVISIBLE | 0x101)},
        {8, false, STAT_STANDABLE, int16_t(CSTAT_INVISIBLE | 0x101)},
        {2590, false, STAT_DORMANT, CSTAT_INVISIBLE},
        {4890, false, STAT_STANDABLE, CSTAT_INVISIBLE},
    };
    for (const MarkerCase &c : cases) {
        // None of the rows keeps the flags as given: most end with the invisible bit alone, while
        // 6 and 8 get 0x101 on top of it.
        m.spr(map_sprite).cstat = CSTAT_BLOCK;   // made hitscan-blocking by the map prelude
        m.spr(map_sprite).vel_y = 7;
        // spawn_child() installs nothing, so the child row depends on the level set up by the row
        // before it.
        SpriteRecord &s = c.child ? spawn_child(c.tile) : spawn_map(c.tile, STAT_STANDABLE);
        EXPECT_EQ(s.status, c.status) << c.tile;
        EXPECT_EQ(s.cstat, c.cstat) << c.tile;
        if (c.tile == 8) {
            // Tile 8 must clear the speed of 7 set above.
            EXPECT_EQ(s.vel_y, 0);
        }
        if (c.tile == 9) {
            EXPECT_EQ(s.strength, 53);
        }
    }
}

TEST_F(PropSpawnTest, ActivatorsLockTheirSectorOnlyForTheLockedTile)
{
    m.sec(room).lotag = 20;
    spawn_map(2);
    EXPECT_EQ(sectors[room].lotag, 20);
    spawn_map(4);
    // The lock is added to the sector's lotag as a bit, so the 20 stays readable beneath it.
    EXPECT_EQ(sectors[room].lotag, 20 | SECTOR_LOCKED);
    // Comparing the whole list also proves that the sprite is in it once and that nothing else
    // joined it.
    EXPECT_EQ(status_list(STAT_ACTIVATOR), std::vector<int16_t>{map_sprite});
}

TEST_F(PropSpawnTest, MarkersRemovedByTheGame)
{
    // a palette-1 emitter or respawn marker serves multiplayer games only
    for (int16_t tile : {5, 9}) {
        // The mark makes these two vanish in a one-player game and stay with two players. Without
        // it the table above has them staying with one player as well.
        m.spr(map_sprite).pal = 1;
        EXPECT_EQ(spawn_map(tile).status, STAT_EFFECT) << tile;
        EXPECT_EQ(ms().size_x, 0);
        set_players(2, 0);
        EXPECT_EQ(spawn_map(tile).status, STAT_EMITTER) << tile;
        // Back to one player, so that the next tile starts with the case in which it is removed.
        set_players(1, 0);
    }
    m.spr(map_sprite).pal = 0;
    // Tile 13 goes even without a palette mark in a one-player game.
    EXPECT_EQ(spawn_map(13).status, STAT_EFFECT);
    EXPECT_EQ(ms().size_x, 0);
}

TEST_F(PropSpawnTest, FloorMarkerSetsTheFloorUnlessItIsWater)
{
    for (int16_t lotag : {0, 1, 2}) {
        m.sec(room).lotag = lotag;
        SpriteRecord &s = spawn_map(3);
        // The floor height from before the change, 8192, is stored in t[2] whether or not the
        // floor then moves.
        EXPECT_EQ(actors[map_sprite].t[2], 8192) << lotag;
        // With lotag 0 the floor takes the marker's own z, 4096; with lotag 1 or 2 it stays at
        // 8192.
        EXPECT_EQ(sectors[room].floor_z, lotag == 0 ? 4096 : 8192) << lotag;
        EXPECT_EQ(s.status, STAT_STANDABLE);
        EXPECT_TRUE(s.cstat & CSTAT_INVISIBLE);
    }
    // a palette-marked one goes in multiplayer games, after moving the floor
    m.sec(room).lotag = 0;
    m.spr(map_sprite).pal = 3;
    EXPECT_EQ(spawn_map(3).status, STAT_STANDABLE);
    set_players(2, 0);
    // The palette rule runs the other way round from tiles 5 and 9: a marked floor marker stays
    // with one player and goes with two. The floor check that follows shows that it is moved
    // before the marker is dropped.
    EXPECT_EQ(spawn_map(3).status, STAT_EFFECT);
    EXPECT_EQ(sectors[room].floor_z, 4096);
}

TEST_F(PropSpawnTest, PointHiddenAndCopyMarkers)
{
    // The sprite stays in the list it was given, here the dormant one, and stores its position in
    // t[0] and t[1].
    spawn_map(1020, STAT_DORMANT);
    EXPECT_EQ(ms().status, STAT_DORMANT);
    EXPECT_EQ(actors[map_sprite].t[0], 1000);
    EXPECT_EQ(actors[map_sprite].t[1], 1000);

    SpriteRecord &hidden = spawn_child(2590);
    // A child of tile 2590 becomes a 1 by 1 effect, unlike the map's own, which goes to the
    // dormant list.
    EXPECT_EQ(hidden.status, STAT_EFFECT);
    EXPECT_EQ(hidden.size_x, 1);
    EXPECT_EQ(hidden.size_y, 1);

    // Tile 4095 needs a parent to copy: placed by the map it is removed, while as a child it takes
    // the parent's size and keeps the parent's tile, 3000, in t[1].
    EXPECT_EQ(spawn_map(4095).status, STAT_EFFECT);
    EXPECT_EQ(ms().size_x, 0);
    // These are live writes made after the last install, and the direct actor_spawn() call keeps
    // them in force.
    sprites[parent].size_x = 20;
    sprites[parent].size_y = 30;
    int16_t copy = actor_spawn(parent, 4095);
    EXPECT_EQ(sprites[copy].status, STAT_EFFECT);
    EXPECT_EQ(sprites[copy].size_x, 20);
    EXPECT_EQ(sprites[copy].size_y, 30);
    EXPECT_EQ(actors[copy].t[1], 3000);
}

TEST_F(PropSpawnTest, SizeKeepingPropsRememberTheirSize)
{
    m.spr(map_sprite).size_x = 40;
    m.spr(map_sprite).size_y = 50;
    m.spr(map_sprite).vel_y = 9;
    for (int16_t tile : {634, 637, 4525, 4528}) {
        SpriteRecord &s = spawn_map(tile);
        EXPECT_EQ(s.status, STAT_STANDABLE) << tile;
        // t[0] and t[1] keep the width and height from the map, 40 and 50.
        EXPECT_EQ(actors[map_sprite].t[0], 40);
        EXPECT_EQ(actors[map_sprite].t[1], 50);
        EXPECT_EQ(s.vel_y, 0);
        EXPECT_FALSE(s.cstat & CSTAT_INVISIBLE);
    }
}

TEST_F(PropSpawnTest, StaticsMoveToTheStaticListWithTheirBits)
{
    // blocking and mirror bits as the map gave them: 0x4d = one-sided, flips, block
    struct Case {
        int16_t tile;
        int16_t cstat_in, cstat_out;
        uint8_t radius;
    };
    // 342 and 1166 gain 0x101 and a radius of 32; 974 is left as it was. The rest lose bits: 255
    // drops the one-sided bit (0x4d to 0x0d), 568 drops 0x101 but keeps 0x2, and 1174 swaps its
    // 0x2 for 0x1.
    const Case cases[] = {
        {342, 0x4, 0x105, 32},    {974, 0x4, 0x4, 0},      {1166, 0x2, 0x103, 32},
        {255, 0x4d, 0x0d, 0},     {1174, 0x2, 0x1, 0},     {568, 0x103, 0x2, 0},
        {577, 0x1, 0x0, 0},
    };
    for (const Case &c : cases) {
        m.spr(map_sprite).cstat = c.cstat_in;
        // Starting in the active list makes the move to the static list visible.
        SpriteRecord &s = spawn_map(c.tile, STAT_ACTIVE);
        EXPECT_EQ(s.status, STAT_STATIC) << c.tile;
        EXPECT_EQ(s.cstat, c.cstat_out) << c.tile;
        EXPECT_EQ(s.radius, c.radius) << c.tile;
    }
}

TEST_F(PropSpawnTest, StandablesOfTheStandingList)
{
    // Tiles 1079 and 1247 get four times this, 4 * 30 = 120; the other rows keep the map's 77 or
    // get 1.
    object_strength = 30;
    struct Case {
        int16_t tile;
        uint8_t size_x;
        int16_t cstat, shade, strength, lotag;
    };
    // the map gives cstat 0x4, shade 5, strength 77, lotag 3, size 32 by 32
    const Case cases[] = {
        {160, 32, 0x105, -12, 77, 3},  {921, 32, 0x4, -16, 77, 3},
        {2333, 32, 0x4, -127, 77, 3},  {1079, 32, 0x101, -16, 120, 3},
        {1247, 32, 0x101, -16, 120, 3}, {499, 32, 0x4, 5, 1, 1},
        {502, 32, 0x4, 5, 1, 1},        {563, 32, 0x101, 5, 1, 1},
        {908, 32, 0x101, 5, 1, 3},     {990, 32, 0x101, 5, 1, 3},
        {1069, 32, 0x4, 5, 77, 9999},  {1255, 32, 0x4, 5, 77, 3},
        {662, 32, int16_t(0x8004), 5, 77, 3},  {2380, 24, 0x4, 5, 77, 3},
    };
    for (const Case &c : cases) {
        SpriteRecord &r = m.spr(map_sprite);
        r.cstat = 0x4;
        r.shade = 5;
        r.strength = 77;
        r.lotag = 3;
        // A value that is no slot number, so the ownership check below passes only if the spawn
        // writes the field.
        r.parent_sprite = -5;
        SpriteRecord &s = spawn_map(c.tile);
        EXPECT_EQ(s.status, STAT_STANDABLE) << c.tile;
        EXPECT_EQ(s.size_x, c.size_x) << c.tile;
        EXPECT_EQ(s.cstat, c.cstat) << c.tile;
        EXPECT_EQ(s.shade, c.shade) << c.tile;
        EXPECT_EQ(s.strength, c.strength) << c.tile;
        EXPECT_EQ(s.lotag, c.lotag) << c.tile;
        EXPECT_EQ(s.parent_sprite, map_sprite) << c.tile;   // every map sprite owns itself
    }
    // too small to show: hidden and shrunk to nothing
    m.spr(map_sprite).size_x = 8;
    SpriteRecord &small = spawn_map(1079);
    EXPECT_EQ(small.cstat, CSTAT_INVISIBLE);
    EXPECT_EQ(small.size_x, 0);
    EXPECT_EQ(small.size_y, 0);
    // a child of the props that own themselves owns itself too
    int16_t child = actor_spawn(parent, 499);
    EXPECT_EQ(sprites[child].parent_sprite, child);
}

TEST_F(PropSpawnTest, OnlyTheSpinningStandableTakesARandomAngle)
{
    m.spr(map_sprite).angle = 100;
    random_seed = 5;
    EXPECT_EQ(spawn_map(2380).angle, 100);
    // An unchanged seed proves that no random number was drawn. An extra draw here would shift
    // every later random result in a game.
    EXPECT_EQ(random_seed, 5);
    spawn_map(1272);
    EXPECT_NE(random_seed, 5);
    EXPECT_EQ(ms().size_x, 24);
    // The spawn of 1272 began from seed 5, so reseeding with 5 and drawing once repeats its first
    // draw. The mask keeps the angle within 0 to 2047.
    random_seed = 5;
    int32_t draw = eng_rand();
    EXPECT_EQ(ms().angle, draw & 2047);
}

TEST_F(PropSpawnTest, RisingStandableOfTheMapAndSpatAtThePlayer)
{
    // a map sprite is raised a little and remembers where it floats
    m.spr(map_sprite).angle = 300;
    spawn_map(660);
    EXPECT_EQ(ms().status, STAT_STANDABLE);
    EXPECT_EQ(ms().z, 4096 + 1024);
    // The final height, 4096 + 1024 = 5120, is stored in t[0]; for t[1] the test accepts anything
    // from 0 to 127.
    EXPECT_EQ(actors[map_sprite].t[0], 4096 + 1024);
    EXPECT_GE(actors[map_sprite].t[1], 0);
    EXPECT_LT(actors[map_sprite].t[1], 128);
    EXPECT_EQ(ms().angle, 300);
    EXPECT_EQ(ms().size_x, 24);

    // spat by an active actor: thrown toward the first player, green unless
    // the spitter wears palette 1
    players[0].x = 2000;
    players[0].y = 3000;
    // The parent's list decides whether the child is thrown. The relink comes after the install
    // inside spawn_map(), and the direct actor_spawn() calls below leave it in place.
    eng_relink_sprite_status(parent, STAT_ACTIVE);
    for (uint8_t pal : {0, 1}) {
        sprites[parent].pal = pal;
        int16_t child = actor_spawn(parent, 660);
        const SpriteRecord &c = sprites[child];
        EXPECT_EQ(c.status, STAT_STANDABLE);
        EXPECT_EQ(c.shade, 32);
        // The child does not copy the spitter's palette: palette 1 gives 0 and palette 0 gives 2.
        EXPECT_EQ(c.pal, pal == 1 ? 0 : 2);
        // The player has the same x as the parent and a larger y, so the aim is exactly a quarter
        // turn, 512 of 2048.
        EXPECT_EQ(c.angle, 512);                          // straight down +y at the player
        EXPECT_GE(c.vel_x, 17);
        EXPECT_LE(c.vel_x, 48);
        // Palette 1 also lowers the starting point: 6000 - 3328 = 2672 against 6000 - 4608 = 1392,
        // and the larger z is the lower one.
        EXPECT_EQ(c.z, 6000 - (pal == 1 ? 3328 : 4608));
        EXPECT_GT(c.y, 2000);                             // one step already taken
        EXPECT_EQ(c.x, 2000);
    }
    // a child of anything else just stands there
    eng_relink_sprite_status(parent, STAT_STANDABLE);
    int16_t still = actor_spawn(parent, 660);
    EXPECT_EQ(sprites[still].z, 6000);
    EXPECT_EQ(sprites[still].shade, 0);
}

TEST_F(PropSpawnTest, NudgedStandablesStepForwardOrGo)
{
    object_strength = 10;
    m.spr(map_sprite).angle = 0;
    m.spr(map_sprite).cstat = 0x4;
    m.spr(map_sprite).pal = 0;
    SpriteRecord &s = spawn_map(916);
    EXPECT_EQ(s.status, STAT_STANDABLE);
    EXPECT_EQ(s.cstat, 0x101);
    // Four times object_strength again, here 4 * 10, while the map's 0x4 flag is overwritten.
    EXPECT_EQ(s.strength, 40);
    EXPECT_EQ(s.vel_x, 8);
    // The sprite faces angle 0, so its step forward goes along +x.
    EXPECT_GT(s.x, 1000);

    spawn_map(547);
    // Here the map's 0x4 survives: 0x4 | 0x11 = 0x15.
    EXPECT_EQ(ms().cstat, 0x15);
    EXPECT_EQ(ms().strength, 1);
    EXPECT_EQ(ms().parent_sprite, map_sprite);

    m.spr(map_sprite).pal = 4;
    EXPECT_EQ(spawn_map(549).status, STAT_EFFECT);
    // With two players the marked sprite is kept, but its palette is cleared to 0.
    set_players(2, 0);
    EXPECT_EQ(spawn_map(549).status, STAT_STANDABLE);
    EXPECT_EQ(ms().pal, 0);
}

TEST_F(PropSpawnTest, ThinMoverBacksAwayFromItsParent)
{
    m.install();
    int16_t child = actor_spawn(parent, 1250);
    const SpriteRecord &c = sprites[child];
    EXPECT_EQ(c.status, STAT_STANDABLE);
    EXPECT_EQ(c.angle, 512);
    EXPECT_EQ(c.cstat, 0x92);
    EXPECT_EQ(c.size_x, 1);
    // The child takes the parent's angle of 512, facing +y, and a negative speed, so its first
    // step lowers y.
    EXPECT_EQ(c.vel_x, -8);
    EXPECT_LT(c.y, 2000);
    m.spr(map_sprite).cstat = 0x4;
    EXPECT_EQ(spawn_map(1250).status, STAT_STANDABLE);
    // Placed by the map it keeps its flags; the 0x92 is for children only.
    EXPECT_EQ(ms().cstat, 0x4);
}

TEST_F(PropSpawnTest, HangingPropTakesThreeSlotsAndHangsItsPole)
{
    // a pole of another group comes first in the list and is left alone
    int16_t stranger = m.sprite(other, 9000, 1000, 8192, 1221);
    m.spr(stranger).hitag = 6;
    int16_t pole = m.sprite(other, 10000, 2000, 8192, 1221);
    m.spr(pole).hitag = 5;
    m.spr(pole).shade = 20;
    m.spr(map_sprite).hitag = 5;
    m.spr(map_sprite).shade = -3;
    // Starting at 4 instead of 0 shows that the prop appends: it takes entries 4, 5 and 6, leaves
    // the count at 7 and notes its first entry in t[4].
    effector_wall_offsets.count = 4;
    SpriteRecord &s = spawn_map(1222);
    const EffectorWallOffsets &w = effector_wall_offsets;
    const ActorExtraRecord &a = actors[map_sprite];
    EXPECT_EQ(s.status, STAT_STANDABLE);
    EXPECT_EQ(s.tile, 1224);
    EXPECT_EQ(s.cstat, 0x141);
    // The height is measured from the ceiling, -8192 + 12288 = 4096, which here equals the z the
    // map gave.
    EXPECT_EQ(s.z, -8192 + 12288);
    EXPECT_EQ(s.parent_sprite, -1);
    EXPECT_EQ(s.strength, 8);
    EXPECT_EQ(a.t[4], 4);
    // t[1] holds the sector the pole stood in before it was moved.
    EXPECT_EQ(a.t[1], other);
    EXPECT_EQ(w.count, 7);
    EXPECT_EQ(w.x[4], 1000);
    EXPECT_EQ(w.y[4], 1000);
    // The second entry stores the pole's old position, so it must be written before the pole is
    // moved to the prop; afterwards that place would be lost.
    EXPECT_EQ(w.x[5], 10000);
    EXPECT_EQ(w.y[5], 2000);
    // The third entry is no point on the map: x holds the prop's height and y the slot of its
    // pole.
    EXPECT_EQ(w.x[6], s.z);
    EXPECT_EQ(w.y[6], pole);
    const SpriteRecord &p = sprites[pole];
    EXPECT_EQ(p.x, 1000);
    EXPECT_EQ(p.y, 1000);
    EXPECT_EQ(p.z, s.z);
    // The pole changes sector along with its coordinates, since it came from the other room.
    EXPECT_EQ(p.sector, room);
    EXPECT_EQ(p.shade, -3);
    EXPECT_EQ(p.size_x, 48);
    EXPECT_EQ(p.size_y, 128);
    EXPECT_EQ(sprites[stranger].x, 9000);

    // without a pole of its group: the slots all the same, t1 0, no pole
    m.spr(map_sprite).hitag = 8;
    // Entries 6, 7 and 8 are taken this time. The 123 is planted in the last one so that the -1
    // for a missing pole has to be written, not just left over.
    effector_wall_offsets.y[8] = 123;
    effector_wall_offsets.count = 6;
    spawn_map(1222);
    EXPECT_EQ(ms().status, STAT_STANDABLE);
    EXPECT_EQ(actors[map_sprite].t[1], 0);
    EXPECT_EQ(effector_wall_offsets.count, 9);
    EXPECT_EQ(effector_wall_offsets.y[8], -1);
}

TEST_F(PropSpawnTest, HangingPropsBeyondTheTableEndTheGame)
{
    m.install();
    // Three entries would exactly fill the table from here, yet the spawn ends the game: the count
    // after adding three must stay below EFFECTOR_WALL_SLOTS. The message names the prop's
    // position.
    effector_wall_offsets.count = EFFECTOR_WALL_SLOTS - 3;
    sprites[map_sprite].tile = 1222;
    EXPECT_LEAVES(actor_spawn(-1, map_sprite), 1, "Too many moving sectors at (1000,1000).");
    // One entry lower is the highest start that works, and it leaves the count one short of the
    // size.
    effector_wall_offsets.count = EFFECTOR_WALL_SLOTS - 4;
    actor_spawn(-1, map_sprite);
    EXPECT_EQ(effector_wall_offsets.count, EFFECTOR_WALL_SLOTS - 1);
}

TEST_F(PropSpawnTest, SettingDependentProps)
{
    for (uint8_t breakable : {0, 1}) {
        cameras_breakable = breakable;
        for (int16_t tile : {554, 621, 623, 625}) {
            m.spr(map_sprite).cstat = 0x4;
            SpriteRecord &s = spawn_map(tile, STAT_DORMANT);
            // The map's 0x4 is lost either way: breakable cameras get 0x101, the others no flags
            // at all.
            EXPECT_EQ(s.cstat, breakable ? 0x101 : 0) << tile;
            EXPECT_EQ(s.strength, 1) << tile;
            // Tiles 621, 623 and 625 are all turned into 621 and moved to the active list, while
            // 554 keeps both its tile and the list it came in.
            EXPECT_EQ(s.tile, tile == 554 ? 554 : 621) << tile;
            EXPECT_EQ(s.status, tile == 554 ? STAT_DORMANT : STAT_ACTIVE) << tile;
        }
    }
    m.spr(map_sprite).cstat = 0x4;
    m.spr(map_sprite).strength = 6;
    // The loop has left cameras_breakable at 1, yet tile 977 keeps its flags, strength and list.
    SpriteRecord &s = spawn_map(977, STAT_DORMANT);
    EXPECT_EQ(s.status, STAT_DORMANT);
    EXPECT_EQ(s.cstat, 0x4);
    EXPECT_EQ(s.strength, 6);

    // palette-marked ones serve multiplayer games, where they lose the mark
    m.spr(map_sprite).pal = 2;
    for (int16_t tile : {554, 622, 977, 4900, 4909, 4912})
        EXPECT_EQ(spawn_map(tile).status, STAT_EFFECT) << tile;
    set_players(2, 0);
    for (int16_t tile : {554, 622, 977, 4900, 4909, 4912}) {
        SpriteRecord &kept = spawn_map(tile, STAT_STANDABLE);
        EXPECT_EQ(kept.pal, 0) << tile;
        // Apart from 622, which goes to the active list, these stay in the standing list they were
        // handed.
        EXPECT_EQ(kept.status, tile == 622 ? STAT_ACTIVE : STAT_STANDABLE) << tile;
    }
}

TEST_F(PropSpawnTest, SmallBlockers)
{
    for (int16_t tile : {569, 571}) {
        m.spr(map_sprite).cstat = 0x4;
        SpriteRecord &s = spawn_map(tile, STAT_DORMANT);
        EXPECT_EQ(s.status, STAT_DORMANT);
        EXPECT_EQ(s.lotag, 1);
        // 0x101 is added to the map's 0x4, so the existing bit survives.
        EXPECT_EQ(s.cstat, 0x105);
        EXPECT_EQ(s.radius, 8);
        EXPECT_EQ(s.parent_sprite, map_sprite);
    }
}

}  // namespace
