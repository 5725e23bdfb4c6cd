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

// tile classes and wake sounds
void actor_type_sound(int16_t sprite) {}
int32_t actor_tile_in_fixed_set(int16_t sprite)
{
    int16_t t = sprites[sprite].tile;
    return t == 130 || (t >= 132 && t <= 141) || (t >= 146 && t <= 149) ||
           (t >= 162 && t <= 170) || t == 712 || t == 713 || (t >= 860 && t <= 865) ||
           t == 1111 || t == 1112 || t == 1122 || t == 1123 || t == 1142 || t == 1143 ||
           t == 1155 || t == 1156;
}
