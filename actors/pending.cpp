// Stand-ins for the movers that are still to be built: each does nothing and
// goes when its real code lands.
#include "actors/actors.h"

void actor_tick_player_dummies() {}
void actor_tick_sleepers() {}
void actor_tick_projectiles() {}
void actor_tick_transporters() {}
void actor_tick_player_bodies() {}
void actor_tick_fallers() {}
void actor_tick_misc() {}
void actor_tick_active() {}
void sector_tick_effectors() {}
void actor_tick_props() {}
void actor_tick_sound_emitters() {}
void sector_tick_shade_cycles() {}

// spawning families of markers, statics, props, effects and effectors: the
// sprite keeps the list and fields the map or its creator gave it
void actor_setup_effector(int16_t i) {}
void actor_spawn_prop(int16_t i, int16_t parent, SpawnFamily family) {}
void actor_spawn_effect(int16_t i, int16_t parent, SpawnFamily family) {}

// actor physics: nothing moves and nothing falls
int32_t actor_move_forward(int16_t sprite, int32_t clip_mask) { return 0; }
void actor_fall(int16_t sprite) {}

// movement after the script: the actor stays where it is
void actor_move_by_flags() {}
int16_t actor_find_seek_point(int16_t actor, int16_t from, int32_t *x, int32_t *y) { return -1; }
int32_t actor_evade_projectile(int16_t sprite) { return 0; }

// heights: the planes of the sprite's own sector at its point
void actor_get_floor_ceiling(int16_t sprite)
{
    const SpriteRecord &s = sprites[sprite];
    if (s.sector < 0 || s.sector >= ENG_MAX_SECTORS)
        return;
    eng_ceiling_floor_z_at(s.sector, s.x, s.y, &actors[sprite].ceiling_z, &actors[sprite].floor_z);
}
int32_t sector_ceiling_in_space(int16_t sector) { return 0; }
int32_t sector_floor_in_space(int16_t sector) { return 0; }

// damage: nothing is hurt, no hit is pending
void actor_radius_damage(int16_t sprite, int32_t reach, int32_t d1, int32_t d2, int32_t d3,
                         int32_t d4) {}
int16_t actor_take_hit(int16_t sprite) { return -1; }
int32_t actor_check_squished(int16_t sprite, int16_t player) { return 0; }

// debris: no pieces
void actor_spawn_guts(int16_t sprite, int16_t tile, int32_t count, int16_t player) {}
void actor_spawn_money(int16_t sprite, int32_t count) {}
void actor_spawn_mail(int16_t sprite, int32_t count) {}
void actor_spawn_paper(int16_t sprite, int32_t count) {}
void actor_spawn_glass_around_sprite(int16_t sprite, int32_t count) {}

// steering: no rays are cast; the sprite keeps its way
int32_t actor_farthest_free_angle(int16_t sprite, int32_t steps) { return sprites[sprite].angle & 2047; }
