// Stand-ins for level operations that are still to be built: each does the
// least that lets the program run and goes when its real code lands.
#include "level/level.h"
#include "engine/engine.h"
#include "shell/shell.h"

void sector_tick_wall_effects() {}
// transport elevators: no floor answers a call
int16_t sector_start_transport_elevator(int16_t effector, int16_t direction) { return 1; }

// the active camera screen, none until the camera screens land
int16_t camera_screen_sprite = -1;
