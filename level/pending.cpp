// Stand-ins for level operations that are still to be built: each does the
// least that lets the program run and goes when its real code lands.
#include "level/level.h"
#include "shell/shell.h"

int16_t level_entered_mark;
int32_t new_game_redraw_ticks;

void level_begin_game(int8_t volume, int8_t level, int8_t skill)
{
    current_volume = volume;
    current_level = level;
    current_difficulty = skill;
    players[0].game_mode = 0;
}

// Without a map the level is empty, but it is entered: play and its clocks run.
void level_load_and_start(uint8_t flags)
{
    players[my_player].game_mode = MODE_IN_GAME;
    level_reset_clocks();
}

void level_wait_for_all_players() {}

uint8_t water_palette[768];
uint8_t night_vision_palette[768];
uint8_t title_palette[768];
uint8_t logo_palette[768];
uint8_t ending_palette[768];
void level_read_lookup_file() {}

void sector_check_player(int16_t player) {}
void sector_run_moving_values() {}
void sector_tick_wall_effects() {}
