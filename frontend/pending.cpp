// Stand-ins for front-end operations that are still to be built: each does
// the least that lets the program run and goes when its real code lands.
#include "frontend/frontend.h"

void game_bonus_screens(int8_t flag) {}

void anim_play_file(const char *name, uint8_t type) {}

int32_t save_request_state;
int32_t save_request_is_save;
int32_t save_request_slot;
int32_t save_request_player;
int32_t save_write_game(int8_t slot) { return -1; }
int32_t save_read_game(int8_t slot) { return -1; }
