// Stand-ins for the movers that are still to be built: each does nothing and
// goes when its real code lands.
#include "actors/actors.h"

void actor_tick_transporters() {}
void actor_tick_props() {}

// the larger kinds of the active list stand still until their movers land
void actor_tick_clinger(int16_t sprite) {}
void actor_tick_path_drone(int16_t sprite) {}
void actor_tick_charge(int16_t sprite) {}
void actor_tick_shock_core(int16_t sprite) {}
