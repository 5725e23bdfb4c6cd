// Spawning by tile: the props of the dormant and active lists and the
// floor-to-ceiling columns.
#include "actors/tests/spawn_props_fixture.h"

namespace {

using ActorPropSpawnTest = PropSpawnTest;

// The first three tiles move the map's hitag into vel_y and leave -1 behind, while the others keep
// hitag 7 and get vel_y 0. The flags differ too: most rows add 0x101 to the map's 0x4, giving
// 0x105, but 901 and 902 replace it with 0x100.
TEST_F(ActorPropSpawnTest, SecondSpeedPropsTakeTheirHitagAsSpeed)
{
    struct Case {
        int16_t tile;
        int16_t cstat, vel_y, hitag, strength;
        uint8_t radius;
    };
    // the map gives cstat 0x4, hitag 7, strength 10
    const Case cases[] = {
        {603, 0x105, 7, -1, 10, 32},  {4866, 0x105, 7, -1, 10, 32}, {1294, 0x105, 7, -1, 20, 32},
        {1324, 0x105, 0, 7, 10, 32},  {901, 0x100, 0, 7, 10, 8},    {902, 0x100, 0, 7, 10, 8},
    };
    for (const Case &c : cases) {
        m.spr(map_sprite).cstat = 0x4;
        m.spr(map_sprite).hitag = 7;
        m.spr(map_sprite).strength = 10;
        SpriteRecord &s = spawn_map(c.tile);
        EXPECT_EQ(s.status, STAT_DORMANT) << c.tile;
        EXPECT_EQ(s.cstat, c.cstat) << c.tile;
        EXPECT_EQ(s.vel_y, c.vel_y) << c.tile;
        EXPECT_EQ(s.hitag, c.hitag) << c.tile;
        EXPECT_EQ(s.strength, c.strength) << c.tile;
        EXPECT_EQ(s.radius, c.radius) << c.tile;
    }
    // the light fixtures never block, whatever the map gave them
    m.spr(map_sprite).cstat = 0x1;
    EXPECT_EQ(spawn_map(901).cstat, 0x100);
}

TEST_F(ActorPropSpawnTest, DormantBlockers)
{
    // Tile 940 gets four times this setting, 4 * 25 = 100, while tile 1353 has a fixed strength of
    // 20 that does not follow it.
    object_strength = 25;
    SpriteRecord &bright = spawn_map(940);
    EXPECT_EQ(bright.status, STAT_DORMANT);
    EXPECT_EQ(bright.cstat, 0x101);
    EXPECT_EQ(bright.size_x, 24);
    EXPECT_EQ(bright.shade, -127);
    EXPECT_EQ(bright.strength, 100);

    SpriteRecord &heavy = spawn_map(1353);
    EXPECT_EQ(heavy.status, STAT_DORMANT);
    EXPECT_EQ(heavy.strength, 20);
    EXPECT_EQ(heavy.cstat, 0x101);

    // the walker above the skill goes; otherwise it steps off along its angle
    current_difficulty = 1;
    // Lotag is compared with the difficulty: 2 is above 1, so the walker goes to STAT_EFFECT; at 1
    // it is not above and stays.
    m.spr(map_sprite).lotag = 2;
    EXPECT_EQ(spawn_map(2566).status, STAT_EFFECT);
    m.spr(map_sprite).lotag = 1;
    m.spr(map_sprite).angle = 0;
    SpriteRecord &w = spawn_map(2566);
    const ActorExtraRecord &a = actors[map_sprite];
    EXPECT_EQ(w.status, STAT_DORMANT);
    EXPECT_EQ(w.size_x, 4);
    EXPECT_EQ(w.size_y, 5);
    // The walker's hitag holds its own slot number.
    EXPECT_EQ(w.hitag, map_sprite);
    EXPECT_EQ(w.vel_x, 16);
    // Angle 0 points along +x, so the step taken during the spawn shows as a larger x.
    EXPECT_GT(w.x, 1000);
    EXPECT_EQ(a.t[0], 17);
    EXPECT_EQ(a.t[2], 0);
    EXPECT_EQ(a.t[5], 0);
}

TEST_F(ActorPropSpawnTest, FallingPropsFallAndFlipAtRandom)
{
    gravity = 176;
    m.spr(map_sprite).z = 4096;          // in the air above the floor
    // Tile 1062 drops this strength to 0, while tile 904 further down keeps the 9.
    m.spr(map_sprite).strength = 9;
    SpriteRecord &s = spawn_map(1062);
    EXPECT_EQ(s.status, STAT_DORMANT);
    EXPECT_EQ(s.strength, 0);
    EXPECT_EQ(s.radius, 72);
    // z grows downward, so a larger value means it has already fallen some way within the spawn
    // call.
    EXPECT_GT(s.z, 4096);
    EXPECT_EQ(s.parent_sprite, map_sprite);
    EXPECT_TRUE(s.cstat == 0x101 || s.cstat == 0x105);

    EXPECT_EQ(spawn_map(904).strength, 9);

    // The returned slot is kept because the ownership check needs it: a child records its parent's
    // slot, whereas the map sprite above records its own.
    int16_t child = actor_spawn(parent, 1228);
    EXPECT_EQ(sprites[child].size_x, 32);
    EXPECT_EQ(sprites[child].size_y, 32);
    EXPECT_EQ(sprites[child].parent_sprite, parent);
    EXPECT_EQ(sprites[child].status, STAT_DORMANT);

    // both flips turn up, one draw each
    bool seen[2] = {};
    // No reseeding happens here, so each spawn goes on with the next draw. With even odds, sixteen
    // equal flips would come up about once in 32768 tries.
    for (int k = 0; k < 16; k++)
        seen[(sprites[actor_spawn(parent, 1390)].cstat & 0x4) != 0] = true;
    EXPECT_TRUE(seen[0] && seen[1]);

    // tile 675 does not fall; with monsters off it goes
    SpriteRecord &egg = spawn_map(675);
    EXPECT_EQ(egg.radius, 24);
    // z is still exactly 4096, in the air, which shows that no fall was applied.
    EXPECT_EQ(egg.z, 4096);
    EXPECT_EQ(egg.status, STAT_DORMANT);
    monsters_off = 1;
    EXPECT_EQ(spawn_map(675).status, STAT_EFFECT);
    // Switching monsters off takes away tile 675 but leaves this falling prop in its list.
    EXPECT_EQ(spawn_map(1062).status, STAT_DORMANT);
}

TEST_F(ActorPropSpawnTest, ActivePropsAndBlockers)
{
    struct Case {
        int16_t tile;
        int16_t cstat, strength, vel_x, vel_z, vel_y;
        uint8_t radius, size_x;
    };
    // the map gives cstat 0x4, strength 5, hitag 3, radius 0, size 32
    const Case cases[] = {
        {1346, 0x101, 1, 292, 360, 0, 128, 32}, {2491, 0x101, 1, 292, 360, 0, 128, 32},
        {3190, 0x4, 5, 0, 0, 0, 0, 24},         {3400, 0x105, 5, 0, 0, 0, 128, 32},
        {762, 0x4, 5, 0, 0, 3, 0, 32},          {4893, 0x4, 5, 0, 0, 0, 0, 32},
        {4359, 0x105, 1, 0, 0, 0, 0, 32},       {4502, 0x105, 1, 0, 0, 0, 0, 32},
    };
    // Tiles 1346 and 2491 overwrite the map's flags with 0x101, so 0x4 is lost; 3400, 4359 and
    // 4502 add 0x101 to it and give 0x105. Only 762 takes hitag 3 as its vel_y.
    for (const Case &c : cases) {
        SpriteRecord &r = m.spr(map_sprite);
        r.cstat = 0x4;
        r.strength = 5;
        r.hitag = 3;
        SpriteRecord &s = spawn_map(c.tile);
        EXPECT_EQ(s.status, STAT_ACTIVE) << c.tile;
        EXPECT_EQ(s.cstat, c.cstat) << c.tile;
        EXPECT_EQ(s.strength, c.strength) << c.tile;
        EXPECT_EQ(s.vel_x, c.vel_x) << c.tile;
        EXPECT_EQ(s.vel_z, c.vel_z) << c.tile;
        EXPECT_EQ(s.vel_y, c.vel_y) << c.tile;
        EXPECT_EQ(s.radius, c.radius) << c.tile;
        EXPECT_EQ(s.size_x, c.size_x) << c.tile;
    }

    // a child of tile 3190 stands on its parent's floor
    actors[parent].floor_z = 7777;
    // 7777 differs from both the parent's z of 6000 and the sector floor of 8192, so the result
    // shows that the height comes from the parent's actor record.
    EXPECT_EQ(sprites[actor_spawn(parent, 3190)].z, 7777);
}

TEST_F(ActorPropSpawnTest, PropAtAPlayerWearsThePlayersLook)
{
    // The level is installed once and the live parent is edited afterwards; the spawns below call
    // actor_spawn() directly, so no further install can overwrite those edits.
    m.install();
    sprites[parent].tile = 1405;
    sprites[parent].size_x = 42;
    sprites[parent].size_y = 36;
    sprites[parent].shade = -4;
    // vel_y is the body's player number, so the colour comes from players[3], while size and shade
    // come from the body itself.
    sprites[parent].vel_y = 3;
    players[3].colour = 11;
    const SpriteRecord &c = sprites[actor_spawn(parent, 1518)];
    EXPECT_EQ(c.status, STAT_ACTIVE);
    EXPECT_EQ(c.size_x, 42);
    EXPECT_EQ(c.size_y, 36);
    EXPECT_EQ(c.shade, -4);
    EXPECT_EQ(c.pal, 11);
    EXPECT_EQ(c.cstat, 0x101);
    EXPECT_EQ(c.radius, 128);
    EXPECT_EQ(c.vel_x, 292);

    // a body whose player number is out of range lends no colour
    sprites[parent].vel_y = 99;
    EXPECT_EQ(sprites[actor_spawn(parent, 1518)].pal, 0);
}

TEST_F(ActorPropSpawnTest, ColumnsReachFromFloorToCeiling)
{
    // 16384 units between floor and ceiling: h = 32
    m.sec(room).floor_z = 8192;
    m.sec(room).ceiling_z = -8192;
    m.spr(map_sprite).cstat = 0;
    SpriteRecord &s = spawn_map(2300);
    EXPECT_EQ(s.status, STAT_ACTIVE);
    EXPECT_EQ(s.shade, -12);
    // h is the gap divided by 512: 16384 / 512 = 32, and it becomes the height of the column.
    EXPECT_EQ(s.size_y, 32);
    // The 16 is half of h, so this column is 25 - 16 = 9 wide.
    EXPECT_EQ(s.size_x, 25 - 16);
    // Bit 0x4, the flip, may be set or clear, so it is left out of the compare.
    EXPECT_EQ(s.cstat & ~0x4, 0);
    // A column placed by the map takes no place in the spent queue, so the first child below lands
    // in entry 0.
    EXPECT_EQ(spent_queue_next, 0);

    // children queue as leftovers; one made by tile 1227 turns palette 8
    sprites[parent].tile = 1227;
    int16_t child = actor_spawn(parent, 2309);
    EXPECT_EQ(sprites[child].pal, 8);
    EXPECT_EQ(spent_queue[0], child);
    sprites[parent].tile = 3000;
    int16_t plain = actor_spawn(parent, 2309);
    EXPECT_EQ(sprites[plain].pal, 0);
    // There has been no install or queue reset since the first child, so this one takes the next
    // entry.
    EXPECT_EQ(spent_queue[1], plain);
}

}  // namespace
