// Stand-ins for presentation operations that are still to be built: each does
// the least that lets the program run and goes when its real code lands.
#include "screen/screen.h"

#include "shell/shell.h"

// the overlay's view of the line map, the chat line and the frame-rate and
// position readouts
void hud_draw_line_map(int32_t x, int32_t y, int32_t zoom, int16_t angle) {}
void hud_chat_compose() {}
// the chat line and the length of the text being typed, which the function
// keys and the attract loop empty when a chat line starts
int16_t text_entry_length;
char chat_text[32];
int32_t fps_readout_on;
void diag_show_position(int16_t player) {}
void diag_show_fps() {}

int8_t cache_readout_on;
void diag_show_cache_locks() {}
void net_show_sync_warnings() {}

// the view's view of the visible-sprite pass: the copies are drawn as the game
// holds them
void scene_adjust_visible_sprites(int32_t x, int32_t y, int32_t angle, int32_t fraction) {}

// the view's view of the level's camera screens (they keep their last picture)
void sector_refresh_camera_screen() {}

// the status bar's view of the menu shown (no menu is ever shown yet)
int32_t menu_number;
