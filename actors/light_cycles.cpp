// Light cyclers: the sectors of the per-level table pulse between their two
// shades along a sine wave; each entry runs on even ticks, shown or not.
#include "actors/actors.h"
#include "level/level.h"

void sector_tick_shade_cycles()
{
    for (int32_t k = light_cyclers.count - 1; k >= 0; k--) {
        LightCycler &c = light_cyclers.entry[k];
        if (c.sector < 0 || c.sector >= num_sectors)
            continue;
        SectorRecord &s = sectors[c.sector];
        int32_t v = c.high_shade + (eng_sin(c.phase) >> 10);
        if (v < c.low_shade)
            v = c.low_shade;
        else if (v > c.high_shade)
            v = c.high_shade;
        c.phase = int16_t(c.phase + s.aux);
        if (c.on == 0)
            continue;
        for (int32_t w = s.first_wall; w < s.first_wall + s.wall_count; w++) {
            if (walls[w].hitag == 1)
                continue;
            walls[w].shade = int8_t(v);
            int16_t o = walls[w].other_wall;
            if ((walls[w].flags & WALL_SWAP_LOWER) && o >= 0 && o < num_walls)
                walls[o].shade = int8_t(v);
        }
        s.ceiling_shade = int8_t(v);
        s.floor_shade = int8_t(v);
    }
}
