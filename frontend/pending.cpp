// Stand-ins for front-end operations that are still to be built: each does
// the least that lets the program run and goes when its real code lands.
#include "frontend/frontend.h"
#include <cstdio>

int16_t menu_cursor_row;
void menu_set(int16_t menu) {}
void menu_draw_text(int32_t x, int32_t y, const char *text, int32_t shade, int32_t palette) {}

void game_bonus_screens(int8_t flag) {}

void anim_play_file(const char *name, uint8_t type) {}

int32_t save_request_state;
int32_t save_request_is_save;
int32_t save_request_slot;
int32_t save_request_player;
int32_t save_write_game(int8_t slot) { return -1; }
int32_t save_read_game(int8_t slot) { return -1; }
// one buffer to a plain file, as the thumbnail file takes it
void save_write_file(const char *name, const void *buffer, int32_t length)
{
    if (FILE *f = std::fopen(name, "wb")) {
        std::fwrite(buffer, 1, size_t(length), f);
        std::fclose(f);
    }
}

int16_t skill_voice_sound = -1;

// the overlay's view of the menu of the frame (no menu is drawn yet)
void menu_run() {}
