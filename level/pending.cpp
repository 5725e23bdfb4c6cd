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

void sector_tick_wall_effects() {}

// the active camera screen, none until the camera screens land
int16_t camera_screen_sprite = -1;
