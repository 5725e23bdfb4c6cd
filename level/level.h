#pragma once
// Level and sector mechanics: new game and level entry, the per-level tables,
// palette lookups, sector operations, switches and hit reactions.
#include <cstdint>

// GameModeBits: the local player's game-mode byte
enum GameModeBits : uint8_t {
    MODE_MENU = 0x01,
    MODE_DEMO_PLAYBACK = 0x02,
    MODE_IN_GAME = 0x04,
    MODE_LEVEL_FINISHED = 0x08,
    MODE_TYPING_CHAT = 0x10,
    MODE_RESTART_LEVEL = 0x20,
    MODE_CHOOSING_RECIPIENT = 0x40,
    MODE_LEAVE = 0x80,
};

// new game and level entry
extern int16_t level_entered_mark;
extern int32_t new_game_redraw_ticks;
void level_begin_game(int8_t volume, int8_t level, int8_t skill);
void level_load_and_start(uint8_t flags);
void level_wait_for_all_players();

// palette lookups
extern uint8_t water_palette[768];
extern uint8_t night_vision_palette[768];
extern uint8_t title_palette[768];
extern uint8_t logo_palette[768];
extern uint8_t ending_palette[768];
void level_read_lookup_file();

// per-tick sector work
void sector_check_player(int16_t player);
void sector_run_moving_values();
void sector_tick_wall_effects();
