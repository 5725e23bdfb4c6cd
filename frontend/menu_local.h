#pragma once
// What the menu screens share: the terms of the state machine and the
// screens each file draws.
#include <cstdint>
#include <initializer_list>

struct PlayerState;
PlayerState &menu_me();
bool menu_in_game();                    // the local player is in a game
bool menu_non_master();                 // a player who may not choose under packet rate 4
bool menu_any_once(std::initializer_list<int32_t> keys);
void menu_clear_keys(std::initializer_list<int32_t> keys);
bool menu_yes_key();
void menu_draw_tile(int32_t x, int32_t y, int32_t tile, int32_t shade, int32_t palette,
                    int32_t flags, int32_t angle = 0);
void menu_draw_title(const char *text);
void menu_prompt(int32_t y, const char *text);   // the big font, centred

// the screens outside menu_run.cpp; each returns false when it started a
// level, and the frame then ends without its tail
void menu_options();                    // 200
void menu_sound();                      // 700
void menu_parental_lock();              // 10000, 10001
bool menu_game_setup();                 // 600
void menu_waiting_for_master();         // 601
bool menu_user_map_list();              // 602, 603
// 300-369, 1000-1009, 2000-2009, 15000, 15001, 25000 (menu_saves.cpp)
bool menu_saved_games(int32_t n);
