// Stand-ins for front-end operations that are still to be built: each does
// the least that lets the program run and goes when its real code lands.
#include "frontend/frontend.h"

void game_bonus_screens(int8_t flag) {}

void anim_play_file(const char *name, uint8_t type) {}
