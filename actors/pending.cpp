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
