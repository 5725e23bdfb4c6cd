// Stand-ins for presentation operations that are still to be built: each does
// the least that lets the program run and goes when its real code lands.
#include "screen/screen.h"

#include "shell/shell.h"

int8_t help_page;
// until the overlay lands it draws only the status bar and the messages
void hud_draw_overlay(int32_t fraction)
{
    hud_draw_status_bar(display_player);
    hud_draw_messages();
}
void game_palette_fade(int8_t red, int8_t green, int8_t blue, int8_t level) {}

int8_t cache_readout_on;
void diag_show_cache_locks() {}
void net_show_sync_warnings() {}

// level entry's view of the palette restore
int8_t palette_restore_pending;

// the view's view of the overhead map's free scrolling and the visible-sprite
// pass: the map stays on the player, the copies are drawn as the game holds them
int8_t map_scroll_mode;
int32_t map_scroll_speed;
int32_t map_scroll_turn;
void scene_adjust_visible_sprites(int32_t x, int32_t y, int32_t angle, int32_t fraction) {}

// the view's view of the level's camera screens (they keep their last picture)
void sector_refresh_camera_screen() {}

// the status bar's view of the menu shown (no menu is ever shown yet)
int32_t menu_number;
