// Stand-ins for presentation operations that are still to be built: each does
// the least that lets the program run and goes when its real code lands.
#include "screen/screen.h"

int16_t effector_camera_sprite = -1;
int8_t earthquake_ticks;
int8_t border_redraw_pending;
int32_t cloud_sky_pan_mark;
void scene_render_player(int16_t player, int32_t fraction) {}
void game_set_screen_window() {}

void interp_save_old() {}

int8_t status_bar_redraw;

int8_t help_page;
void hud_draw_overlay(int32_t fraction) {}
void game_palette_fade(int8_t red, int8_t green, int8_t blue, int8_t level) {}

void hud_text_big(int32_t x, int32_t y, const char *text, int32_t shade, int32_t flags) {}

int16_t message_ticks[4];
int32_t message_y;
int32_t message_target_y;
void hud_push_message(const char *text) {}
void player_show_quote(int16_t quote, PlayerState *player) {}

int8_t cache_readout_on;
void diag_show_cache_locks() {}
void net_show_sync_warnings() {}

// level entry's view of the border, the palette restore and interpolation
int8_t palette_restore_pending;
int16_t drawing_mirror_or_camera;
void scene_draw_border() {}
void interp_take_backups() {}
int32_t hud_text_big_pal(int32_t x, int32_t y, const char *text, int32_t shade, int32_t palette)
{
    return x;
}
