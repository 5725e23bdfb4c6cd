// Stand-ins for the movers that are still to be built: each does nothing and
// goes when its real code lands.
#include "actors/actors.h"

void sector_tick_effectors() {}
void sector_tick_shade_cycles() {}

// spawning of effectors: the sprite keeps the list and
// fields the map or its creator gave it
void actor_setup_effector(int16_t i) {}

