// The active-actor mover: the frame every mover of the actors shares, the
// script path with the monster cheat, and the dispatch to the kinds that
// animate themselves.
#include "actors/actors.h"
#include "level/level.h"
#include "script/script.h"
#include "shell/shell.h"

// Runs one tick of the sprites in the active list. actor_tick_active lets actor_begin_tick free a
// spent sprite or save its position as the previous one, then chooses by tile: some kinds move
// themselves and stop there, some go on to actor_run_script_path when they return true, and the
// rest go straight to the script. actor_begin_tick_in_map is a second opening, for movers that
// need a valid sector. actor_spawn_scrap throws one short-lived piece upwards from a sprite, its
// place, tile, heading and speed taken from seven random draws.
void actor_spawn_scrap(int16_t spawner)
{
    const SpriteRecord &s = sprites[spawner];
    // demo playback replays this exact order of draws
    int32_t r_vel_z = eng_rand();
    int32_t r_vel_x = eng_rand();
    int32_t r_angle = eng_rand();
    int32_t r_tile = eng_rand();
    int32_t r_z = eng_rand();
    int32_t r_y = eng_rand();
    int32_t r_x = eng_rand();
    actor_create(s.sector, s.x - 128 + (r_x & 255), s.y - 128 + (r_y & 255), s.z - 2048 - (r_z & 8191),
                 int16_t(2390 + (r_tile & 15)), -8, 48, 48, int16_t(r_angle & 2047),
                 int16_t((r_vel_x & 63) + 64), int16_t(-512 - (r_vel_z & 2047)), spawner, STAT_EFFECT);
}

bool actor_begin_tick(int16_t i)
{
    const SpriteRecord &s = sprites[i];
    if (actor_is_spent(i, s.status)) {
        // The slot is free from here on, so a caller that gets false must not touch the sprite
        // again.
        eng_free_sprite(i);
        return false;
    }
    ActorExtraRecord &a = actors[i];
    a.prev_x = s.x;
    a.prev_y = s.y;
    a.prev_z = s.z;
    return true;
}

bool actor_begin_tick_in_map(int16_t i)
{
    const SpriteRecord &s = sprites[i];
    // Tests the sector instead of actor_is_spent, so code after a true result can index sectors
    // with s.sector.
    if (s.sector < 0 || s.sector >= num_sectors) {
        eng_free_sprite(i);
        return false;
    }
    ActorExtraRecord &a = actors[i];
    a.prev_x = s.x;
    a.prev_y = s.y;
    a.prev_z = s.z;
    return true;
}

void actor_run_script_path(int16_t i)
{
    SpriteRecord &s = sprites[i];
    if (actor_single_player() && actor_is_enemy(i)) {
        // State 1 hides the monster and skips its script, so it also stops acting. State 2
        // rewrites the whole cstat on each tick and then lets the script run.
        if (monster_cheat_state == 1) {
            s.cstat = CSTAT_INVISIBLE;
            return;
        }
        if (monster_cheat_state == 2)
            s.cstat = CSTAT_BLOCK | CSTAT_HITSCAN;
    }
    int32_t distance = 0;
    int16_t player = game_find_nearest_player(i, &distance);
    script_run_actor(i, player, distance);
}

void actor_tick_active()
{
    actor_walk_list(STAT_ACTIVE, [](int16_t i) {
        if (!actor_begin_tick(i))
            return;
        int16_t tile = sprites[i].tile;
        if (tile >= 2370 && tile <= 2377) {
            actor_tick_clinger(i);
            return;
        }
        switch (tile) {
        case 1960:
            actor_tick_path_drone(i);
            return;
        case 26: case 940: case 1650:
            actor_tick_charge(i);
            return;
        case 578: case 1088: case 579: case 1096:
            actor_tick_shock_core(i);
            return;
        case 4359: case 4361:
            actor_tick_shootable_target(i);
            return;
        case 2300: case 2309:
            actor_tick_height_column(i);
            return;
        case 621:
            actor_tick_sweeping_camera(i);
            return;
        case 3190: case 3200: case 3210:
            // False means the kind has freed its sprite, so the script must not run on that slot.
            if (!actor_tick_respawn_countdown(i))
                return;
            break;
        case 1346: case 2491:
            if (!actor_tick_launched_rocket(i))
                return;
            break;
        case 1267:
            if (!actor_tick_scurrier(i))
                return;
            break;
        case 901: case 902:
            if (!actor_tick_rolling_ball(i))
                return;
            break;
        case 2590:
            if (!actor_tick_burst_shell(i))
                return;
            break;
        }
        actor_run_script_path(i);
    });
}
