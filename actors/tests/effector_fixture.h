#pragma once
// Rooms side by side for the Sector Effectors: effectors, pivots and
// locators put straight into the lists, set up as spawning sets them up.
#include "level/tests/sector_fixture.h"

class EffectorTest : public SectorTest {
protected:
    void SetUp() override
    {
        SectorTest::SetUp();
        effector_wall_offsets.count = 0;
        conveyor_push_x = conveyor_push_y = 0;
        cheat_pass_walls = 0;
        actor_reset_spent_queue();
        players[0].sprite = -1;                 // no body until a test places the player
    }

    // a map effector of the type and group, set up as spawning does it
    int16_t effector(int16_t sector, int32_t x, int32_t y, int32_t z, int16_t type, int16_t group = 0,
                     int16_t angle = 0)
    {
        int16_t e = add_sprite(sector, x, y, z, 1, STAT_STATIC);
        sprites[e].lotag = type;
        sprites[e].hitag = group;
        sprites[e].angle = angle;
        actors[e].hit_damage = -1;              // as the map scan leaves it: no hit pending
        actor_setup_effector(e);
        return e;
    }

    int16_t locator(int16_t sector, int32_t x, int32_t y, int16_t number, int16_t flags = 0)
    {
        int16_t l = add_sprite(sector, x, y, sectors[sector].floor_z, 6, STAT_LOCATOR);
        sprites[l].lotag = number;
        sprites[l].hitag = flags;
        return l;
    }

    void ticks(int n)
    {
        for (int k = 0; k < n; k++)
            sector_tick_effectors();
    }

    // the points of a sector's walls, in wall order
    std::vector<Point> points(int16_t sector) const
    {
        std::vector<Point> out;
        for (int w = sectors[sector].first_wall; w < sectors[sector].first_wall + sectors[sector].wall_count; w++)
            out.push_back({walls[w].x, walls[w].y});
        return out;
    }
};
