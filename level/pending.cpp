// Stand-ins for level operations that are still to be built: each does the
// least that lets the program run and goes when its real code lands.
#include "level/level.h"
#include "engine/engine.h"
#include "shell/shell.h"

// precache: a marked picture is loaded by the renderer when first drawn
void level_mark_tile(int32_t tile)
{
    if (tile >= 0 && tile < ENG_MAX_TILES)
        drawn_tiles[tile >> 3] |= uint8_t(1 << (tile & 7));
}
void level_precache() {}
void level_load_marked_tiles() {}

void sector_check_player(int16_t player) {}
void sector_run_moving_values() {}
void sector_tick_wall_effects() {}

// sector operations: no sector works, no marker respawns
void sector_actuate(int16_t sector, int16_t sprite) {}
int32_t sector_is_near_operable(int16_t lotag) { return 0; }
void sector_trigger_respawns(int16_t tag) {}
void sector_activate_by_tag(int16_t tag, int16_t player) {}
void sector_toggle_force_fields(int16_t sprite, int16_t tag) {}
void sector_arm_master_switches(int16_t tag) {}
int16_t game_find_nearest_other_player(int16_t player, int32_t *distance)
{
    *distance = 2147483647;
    return player;
}

// hit reactions and switches: the world does not answer hits; no picture is a
// door; distances as the plain sums of their parts
#include "launcher/launcher.h"
void hitfx_wall(int16_t hitter, int16_t wall, int32_t x, int32_t y, int32_t z, int16_t hit_tile) {}
int32_t hitfx_ceiling(int16_t sector) { return 0; }
void hitfx_sprite(int16_t sprite, int16_t hitter) {}
void hitfx_player_touch_wall(int16_t player, int32_t move_result) {}
bool sector_use_switch(int16_t player, int32_t index, int8_t is_sprite) { return false; }
void sector_actuate_or_activate(int16_t sector, int16_t source) {}
bool sector_is_door_tile(int16_t tile) { return false; }
int32_t sector_is_standing_operable(int16_t lotag) { return 0; }
int32_t game_sprite_dist2d(int16_t a, int16_t b)
{
    return game_dist2d(sprites[a].x - sprites[b].x, sprites[a].y - sprites[b].y) + 1;
}
int32_t game_sprite_dist3d(int16_t a, int16_t b)
{
    return game_dist3d(sprites[a].x - sprites[b].x, sprites[a].y - sprites[b].y,
                       (sprites[a].z - sprites[b].z) >> 4);
}
int16_t game_find_nearest_player(int16_t sprite, int32_t *distance)
{
    int16_t best = 0;
    int32_t best_d = 2147483647;
    for (int p = player_chain_head; p >= 0; p = player_chain_next[p]) {
        int16_t body = players[p].sprite;
        if (body < 0 || body >= ENG_MAX_SPRITES)
            continue;
        int32_t d = game_dist2d(sprites[body].x - sprites[sprite].x, sprites[body].y - sprites[sprite].y);
        if (d < best_d) {
            best_d = d;
            best = int16_t(p);
        }
    }
    *distance = best_d;
    return best;
}
