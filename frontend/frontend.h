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

// saved games
extern int32_t save_request_state;
extern int32_t save_request_is_save;
extern int32_t save_request_slot;
extern int32_t save_request_player;
int32_t save_write_game(int8_t slot);
int32_t save_read_game(int8_t slot);     // 0 on success
