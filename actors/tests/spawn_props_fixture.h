#pragma once
// A room with one map sprite (slot 0) and a parent for children (slot 1).
#include "level/tests/level_fixture.h"

class PropSpawnTest : public LevelTest {
protected:
    MapBuilder m;
    int16_t room = m.box(0, 0, 4096, 4096, 8192, -8192);
    int16_t other = m.box(8192, 0, 12288, 4096, 8192, -8192);
    int16_t map_sprite = -1;
    int16_t parent = -1;

    void SetUp() override
    {
        LevelTest::SetUp();
        map_sprite = m.sprite(room, 1000, 1000, 4096, 0);
        parent = m.sprite(room, 2000, 2000, 6000, 3000);
        m.spr(parent).angle = 512;
        effector_wall_offsets.count = 0;
        actor_reset_spent_queue();
    }
    SpriteRecord &ms() { return sprites[map_sprite]; }
    // the map sprite as this tile, set up in place after the map gave it a list
    SpriteRecord &spawn_map(int16_t tile, int16_t map_list = STAT_STATIC)
    {
        m.spr(map_sprite).tile = tile;
        m.install();
        eng_relink_sprite_status(map_sprite, map_list);
        EXPECT_EQ(actor_spawn(-1, map_sprite), map_sprite);
        return ms();
    }
    SpriteRecord &spawn_child(int16_t tile) { return sprites[actor_spawn(parent, tile)]; }
};
