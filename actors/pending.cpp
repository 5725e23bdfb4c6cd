// Stand-ins for the movers that are still to be built: each does nothing and
// goes when its real code lands.
#include "actors/actors.h"

void actor_tick_transporters() {}
void actor_tick_misc() {}
void sector_tick_effectors() {}
void actor_tick_props() {}
void sector_tick_shade_cycles() {}

// spawning of effectors: the sprite keeps the list and
// fields the map or its creator gave it
void actor_setup_effector(int16_t i) {}

// debris: no pieces
void actor_spawn_guts(int16_t sprite, int16_t tile, int32_t count, int16_t player) {}
void actor_spawn_money(int16_t sprite, int32_t count) {}
void actor_spawn_mail(int16_t sprite, int32_t count) {}
void actor_spawn_paper(int16_t sprite, int32_t count) {}
void actor_spawn_glass_around_sprite(int16_t sprite, int32_t count) {}
void actor_spawn_glass_along_wall(int16_t sprite, int16_t wall, int32_t count) {}
void actor_spawn_colored_glass(int16_t sprite, int16_t wall, int32_t count) {}
void actor_spawn_glass_sector_walls(int16_t sprite, int16_t sector, int32_t count) {}

// the larger kinds of the active list stand still until their movers land
void actor_tick_clinger(int16_t sprite) {}
void actor_tick_path_drone(int16_t sprite) {}
void actor_tick_charge(int16_t sprite) {}
void actor_tick_shock_core(int16_t sprite) {}
