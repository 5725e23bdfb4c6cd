// Stand-ins for the movers that are still to be built: each does nothing and
// goes when its real code lands.
#include "actors/actors.h"

void sector_tick_effectors() {}
void sector_tick_shade_cycles() {}

// spawning of effectors: the sprite keeps the list and
// fields the map or its creator gave it
void actor_setup_effector(int16_t i) {}

// the larger kinds of the active list stand still until their movers land
void actor_tick_clinger(int16_t sprite) {}
void actor_tick_path_drone(int16_t sprite) {}
void actor_tick_charge(int16_t sprite) {}
void actor_tick_shock_core(int16_t sprite) {}
