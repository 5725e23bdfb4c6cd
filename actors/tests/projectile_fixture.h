#pragma once
// Shots in rooms built in code: a player in the first room, projectiles of
// the weapon kinds, and counts of what their hits leave behind.
#include "actors/tests/move_fixture.h"
#include "level/level.h"

class ProjectileTest : public MoveTest {
protected:
    void SetUp() override
    {
        rooms(2);
        my_player = display_player = 0;
        tick_random = 0;
        rocket_blast_radius = 1780;
        small_shot_burst_radius = 1024;
        shard_bounces = 10;
        sprites[body].cstat = CSTAT_BLOCK | CSTAT_HITSCAN;
        players[0].sector = 0;
    }

    int16_t shot(int16_t tile, int32_t x, int32_t y, int32_t z, int16_t angle, int16_t speed,
                 int16_t fall = 0, uint8_t size = 14)
    {
        int16_t sector = x < 8192 ? 0 : 1;
        int16_t k = actor_create(sector, x, y, z, tile, 0, size, size, angle, speed, fall, body,
                                 STAT_PROJECTILE);
        sprites[k].cstat = CSTAT_CENTRED;
        sprites[k].radius = 4;
        sprites[k].strength = 40;
        sprites[k].vel_y = -1;
        return k;
    }

    int16_t wall_at(int16_t sector, int32_t x, int32_t y) { return clip_wall_at(sector, x, y); }

    // ticks until the sprite is gone (or the limit), 0 when it went in the first
    int run_until_gone(int16_t i, int limit = 100)
    {
        int16_t tile = sprites[i].tile;
        for (int t = 0; t < limit; t++) {
            actor_tick_projectiles();
            if (sprites[i].status == ENG_FREE_LIST || sprites[i].tile != tile)
                return t;
        }
        return limit;
    }

    static bool gone(int16_t i) { return sprites[i].status == ENG_FREE_LIST; }

    static int count_tile(int16_t tile)
    {
        int n = 0;
        for (const SpriteRecord &s : sprites)
            n += s.status != ENG_FREE_LIST && s.tile == tile;
        return n;
    }

    static int16_t find_tile(int16_t tile)
    {
        for (int16_t i = 0; i < ENG_MAX_SPRITES; i++)
            if (sprites[i].status != ENG_FREE_LIST && sprites[i].tile == tile)
                return i;
        return -1;
    }
};
