#pragma once
// Front-end screens: menus, saved games, end-of-level screens, animations.
#include <cstdint>

// menus
extern int16_t menu_cursor_row;
void menu_set(int16_t menu);
void menu_draw_text(int32_t x, int32_t y, const char *text, int32_t shade, int32_t palette);

// end-of-level and end-of-episode screens
void game_bonus_screens(int8_t flag);

// full-screen animations
void anim_play_file(const char *name, uint8_t type);

// saved games (save_game.cpp, save_image.cpp, save_check.cpp): slots 0-9;
// a negative slot -s - 1 asks every machine to save or load slot s
extern int32_t save_request_state;      // 1 asked, 2 carried out this tick
extern int32_t save_request_is_save;
extern int32_t save_request_slot;
extern int32_t save_request_player;
int32_t save_write_game(int8_t slot);   // 0, or -1 when the file could not be written whole
int32_t save_read_game(int8_t slot);    // 0 restored, 1 refused (a quote tells why), -1 no file
int32_t save_read_header(int8_t slot, int32_t *volume, int32_t *level, int32_t *skill,
                         int32_t *player_count);   // also fills the preview picture
void save_write_file(const char *name, const void *buffer, int32_t length);
