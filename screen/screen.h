#pragma once
// Presentation: view drawing with interpolation, the overlay, status bar,
// weapon, overhead map, tile fonts, palette effects and diagnostics.
#include <cstdint>

// view drawing
extern int16_t effector_camera_sprite;  // -1 none
extern int8_t earthquake_ticks;
extern int8_t border_redraw_pending;
extern int32_t cloud_sky_pan_mark;
void scene_render_player(int16_t player, int32_t fraction);
void game_set_screen_window();

// render interpolation
void interp_save_old();

// status bar
extern int8_t status_bar_redraw;

// overlay and palette effects
extern int8_t help_page;                // 0 none, 1 or 2
void hud_draw_overlay(int32_t fraction);
void game_palette_fade(int8_t red, int8_t green, int8_t blue, int8_t level);

// tile-font text
void hud_text_big(int32_t x, int32_t y, const char *text, int32_t shade, int32_t flags);

// user messages and quotes
struct PlayerState;
extern int16_t message_ticks[4];
extern int32_t message_y;
extern int32_t message_target_y;
void hud_push_message(const char *text);
void player_show_quote(int16_t quote, PlayerState *player);

// diagnostics
extern int8_t cache_readout_on;
void diag_show_cache_locks();
void net_show_sync_warnings();
