// The moving-value list: doors, lifts and sliding walls put a height or a
// wall point here with a goal, and every tick the list steps them toward it.
#include "level/level.h"
#include "actors/actors.h"
#include "player/player.h"
#include "screen/screen.h"
#include "shell/shell.h"

MovingValueList moving_values;

int32_t sector_find_moving_value(const int32_t *value)
{
    for (int32_t i = moving_values.moving_count - 1; i >= 0; i--)
        if (moving_values.moving_value[i] == value)
            return i;
    return -1;
}

int32_t sector_start_moving_value(int16_t sector, int32_t *value, int32_t goal, int32_t speed)
{
    MovingValueList &m = moving_values;
    if (m.moving_count >= MOVING_VALUE_MAX)
        return -1;
    int32_t slot = 0;
    while (slot < m.moving_count && m.moving_value[slot] != value)
        slot++;
    m.moving_sector[slot] = sector;
    m.moving_value[slot] = value;
    m.moving_goal[slot] = goal;
    m.moving_speed[slot] = goal >= *value ? speed : -speed;
    if (slot == m.moving_count)
        m.moving_count++;
    interp_add(value);
    return slot;
}

// players and sprites standing on a floor that moves ride with it by the
// whole step, even when the floor's own last step was clamped to its goal
static void carry_on_floor(int16_t s, int32_t step)
{
    const int32_t floor_before = sectors[s].floor_z;
    for (int pn = player_chain_head; pn >= 0; pn = player_chain_next[pn]) {
        PlayerState &p = players[pn];
        if (p.sector != s || floor_before - p.z >= 16384)
            continue;
        if (p.sprite < 0 || p.sprite >= ENG_MAX_SPRITES || sprites[p.sprite].parent_sprite < 0)
            continue;
        p.z += step;
        p.vel_z = 0;
        if (pn == my_player) {
            predict_z += step;
            predict_vel_z = 0;
            predict_history_z[(ticks_executed - 1) & 255] = p.z;
        }
    }
    for (int16_t j = sector_links.head[s]; j >= 0; j = sector_links.next[j]) {
        if (sprites[j].status == 3)
            continue;
        actors[j].prev_z = sprites[j].z;
        sprites[j].z += step;
        actors[j].floor_z = floor_before + step;
    }
}

void sector_run_moving_values()
{
    MovingValueList &m = moving_values;
    if (m.moving_count > 0)
        eng_walls_moved();      // the values may be wall points, before and after
    for (int32_t i = m.moving_count - 1; i >= 0; i--) {
        int32_t *field = m.moving_value[i];
        const int32_t v = *field;
        const int32_t step = int32_t(int64_t(m.moving_speed[i]) * 4);
        const int16_t s = m.moving_sector[i];
        const bool known_sector = s >= 0 && s < num_sectors;

        if (v == m.moving_goal[i]) {
            interp_remove(field);
            m.moving_count--;
            const int32_t last = m.moving_count;
            m.moving_value[i] = m.moving_value[last];
            m.moving_goal[i] = m.moving_goal[last];
            m.moving_speed[i] = m.moving_speed[last];
            m.moving_sector[i] = m.moving_sector[last];
            if (!known_sector)
                continue;
            // an elevator's floor entry gives its sound; split doors have none
            const int16_t lotag = sectors[s].lotag;
            if (field == &sectors[s].ceiling_z && (lotag == 18 || lotag == 19))
                continue;
            if ((lotag & 0xff) == 22)
                continue;
            sector_trigger_sound(s, -1);
            continue;
        }

        int64_t next = int64_t(v) + step;
        if (step > 0 ? next > m.moving_goal[i] : next < m.moving_goal[i])
            next = m.moving_goal[i];
        if (known_sector && field == &sectors[s].floor_z)
            carry_on_floor(s, step);
        *field = int32_t(next);
    }
    if (m.moving_count > 0)
        eng_walls_moved();
}
