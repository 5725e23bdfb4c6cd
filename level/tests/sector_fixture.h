#pragma once
// Small joined-up maps for the sector mechanics: rooms side by side along x
// (walls paired by shared edges), a player body, emitters and activators.
#include "engine/tests/fixture.h"
#include "level/tests/level_fixture.h"
#include "screen/screen.h"

class SectorTest : public LevelTest {
protected:
    WorldBuilder world;

    void SetUp() override
    {
        LevelTest::SetUp();
        moving_values.moving_count = 0;
        sector_sound_suppressed = 0;
        interp_clear();
        display_player = 0;
        current_volume = pending_volume = 0;
        current_level = pending_level = 0;
        secret_return_level = 0;
        std::memset(tick_inputs, 0, sizeof(tick_inputs));
    }

    // a room from x1 to x2 (y 0..1024), heights as given
    int16_t room(int32_t x1, int32_t x2, int32_t floor_z, int32_t ceiling_z)
    {
        return world.add({box(x1, 0, x2, 1024)}, floor_z, ceiling_z);
    }

    // the engine's arrays from the rooms; every sector with speed 256
    void build()
    {
        world.build();
        for (int16_t s = 0; s < num_sectors; s++)
            sectors[s].aux = 256;
    }

    int16_t add_sprite(int16_t sector, int32_t x, int32_t y, int32_t z, int16_t tile, int16_t status)
    {
        int16_t i = eng_alloc_sprite(sector, status);
        sprites[i] = SpriteRecord{};
        sprites[i].x = x;
        sprites[i].y = y;
        sprites[i].z = z;
        sprites[i].tile = tile;
        sprites[i].sector = sector;
        sprites[i].status = status;
        sprites[i].parent_sprite = i;
        std::memset(&actors[i], 0, sizeof(actors[i]));
        return i;
    }

    // an emitter of open sound 32 and close sound 73
    int16_t add_emitter(int16_t sector)
    {
        int16_t e = add_sprite(sector, 0, 0, 0, 5, 11);
        sprites[e].lotag = 32;
        sprites[e].hitag = 73;
        return e;
    }

    // player 0 standing at (x, y) on the floor of the sector, facing angle
    void place_player(int16_t sector, int32_t x, int32_t y, int16_t angle)
    {
        PlayerState &p = players[0];
        int16_t body = add_sprite(sector, x, y, sectors[sector].floor_z, 1405, 10);
        sprites[body].strength = 100;
        sprites[body].cstat = CSTAT_BLOCK | CSTAT_HITSCAN;
        sprites[body].radius = 32;
        p.sprite = body;
        p.sector = sector;
        p.x = p.prev_x = x;
        p.y = p.prev_y = y;
        p.z = p.prev_z = sectors[sector].floor_z - 10240;
        p.angle = p.prev_angle = angle;
        p.horizon = 100;
        p.camera_sprite = -1;
        p.game_mode = MODE_IN_GAME;
    }

    void press_open(int16_t player = 0)
    {
        tick_inputs[player].bits = INPUT_OPEN;
        sector_check_player(player);
    }
    void release(int16_t player = 0)
    {
        tick_inputs[player].bits = 0;
        sector_check_player(player);
    }

    // ticks of the list until nothing moves (at most limit)
    int run_until_still(int limit = 1000)
    {
        int ticks = 0;
        while (moving_values.moving_count > 0 && ticks < limit) {
            sector_run_moving_values();
            ticks++;
        }
        return ticks;
    }
};
