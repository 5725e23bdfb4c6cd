#pragma once
// Presentation: view drawing with interpolation, the overlay, status bar,
// weapon, overhead map, tile fonts, palette effects and diagnostics.
#include <cstdint>

// view drawing (view.cpp, view_chase.cpp, view_passes.cpp, view_window.cpp)
extern int16_t effector_camera_sprite;  // -1 none
extern int8_t earthquake_ticks;
extern int8_t border_redraw_pending;
extern int32_t cloud_sky_pan_mark;
void scene_render_player(int16_t player, int32_t fraction);
void game_set_screen_window();

extern int8_t map_mode;                 // 0 none, 1 line map over the view, 2 full map
extern int8_t save_thumbnail_request;
extern int32_t scene_zoom;              // view range last handed to the engine, -1 none
extern int32_t chase_distance;          // 16.16, 0..65536
extern int32_t chase_clock;
extern int16_t drawing_mirror_or_camera;
extern int32_t visibility_restore_clock;
extern int16_t cloud_sky_pan_x[128];
extern int16_t cloud_sky_pan_y[128];
extern int32_t ror_saved_z[1024];
extern int32_t ror_saved_tile[1024];

constexpr int32_t VIEW_FULL = 65536;    // interpolation fraction of the end-of-tick state
constexpr int32_t VIEW_TILE_BYTES = 102400;
constexpr int32_t THUMB_TILE_BYTES = 16000;
constexpr int16_t TILE_ROR_MARKER = 13;
constexpr int16_t TILE_MIRROR = 560;
constexpr int16_t TILE_BORDER_FILL = 1141;
constexpr int16_t TILE_FRAME_EDGE = 3250;
constexpr int16_t TILE_FRAME_CORNER = 3251;

// old + (new - old) * fraction >> 16; angles the short way round
int32_t scene_interpolate(int32_t old_value, int32_t new_value, int32_t fraction);
int32_t scene_interpolate_angle(int32_t old_angle, int32_t new_angle, int32_t fraction);

void game_render_camera_to_tile(int16_t camera, int16_t tile);
void scene_draw_border();
void scene_pan_cloud_sky();
void scene_find_sector_z(int32_t x, int32_t y, int32_t z, int16_t *sector);
void scene_chase_camera(int16_t player, int32_t *x, int32_t *y, int32_t *z, int16_t *sector,
                        int16_t angle, int16_t horizon);
void scene_room_over_room(int32_t x, int32_t y, int32_t z, int32_t angle, int32_t horizon,
                          int32_t fraction);
void scene_room_over_room_pass(int16_t effector, int32_t x, int32_t y, int32_t z, int32_t angle,
                               int32_t horizon, int32_t fraction);
void scene_draw_mirror(int32_t x, int32_t y, int32_t z, int32_t angle, int32_t horizon,
                       int32_t fraction);

// The renderer as the view calls it; tests point entries at recorders.
struct SceneEngine {
    void (*render_world)(int32_t x, int32_t y, int32_t z, int32_t angle, int32_t horizon,
                         int32_t sector);
    void (*render_masked)();
    void (*set_zoom_aspect)(int32_t range, int32_t aspect);
    void (*mirror_begin)(int32_t x, int32_t y, int32_t z, int32_t angle, int32_t horizon,
                         int32_t wall, int32_t sector, int32_t *mirror_x, int32_t *mirror_y,
                         int16_t *mirror_angle);
    void (*mirror_finish)();
    void (*draw_into_tile)(int32_t tile, int32_t x_size, int32_t y_size);
    void (*restore_target)();
    void (*draw_screen_tile)(int32_t x, int32_t y, int32_t zoom, int32_t angle, int32_t tile,
                             int32_t shade, int32_t pal, int32_t flags, int32_t clip_x1,
                             int32_t clip_y1, int32_t clip_x2, int32_t clip_y2);
    void (*set_window)(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    void (*clear_permanent_tiles)();
    void (*draw_line_screen)(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t colour);
    void (*print_text)(int32_t x, int32_t y, int32_t colour, int32_t background, const char *text,
                       int32_t font);
};
extern SceneEngine scene_engine;
extern const SceneEngine scene_engine_real;

// render interpolation (interp.cpp): registered int32 world values are drawn
// between their start-of-tick and current values
constexpr int INTERP_MAX = 2048;
struct InterpolationList {
    int32_t *address[INTERP_MAX];
    int32_t old_value[INTERP_MAX];
    int32_t backup[INTERP_MAX];
    int32_t count;
    int32_t lower_bound;                // removal searches down to here
};
extern InterpolationList interp_list;
void interp_add(int32_t *address);
void interp_remove(int32_t *address);
void interp_clear();
void interp_save_old();
void interp_take_backups();             // backup := current, for every entry
void interp_apply(int32_t fraction);
void interp_restore();

// overhead map: free scrolling
extern int8_t map_scroll_mode;
extern int32_t map_scroll_speed;
extern int32_t map_scroll_turn;

// visible-sprite pass between the two render calls (sprite_pass.cpp,
// sprite_pass_rules.cpp): positions between ticks, pictures by view angle,
// action and clock, shades, what this view hides, shadows and carried weapons
void scene_adjust_visible_sprites(int32_t x, int32_t y, int32_t angle, int32_t fraction);

// status bar (statusbar.cpp, statusbar_parts.cpp): "ScreenSize" 4 draws a
// compact bar over the view each frame; 5 and above the full bar, drawn whole
// into the engine's permanent pictures when status_bar_redraw is set and
// afterwards repaired only where a shown value changed
struct PlayerState;
extern int8_t status_bar_redraw;        // the next frame draws the whole bar
struct StatusBarCache {                 // the values last drawn
    int16_t frags[16];
    int16_t key_cards, health, armour, weapon;
    int16_t ammo[10];                   // slots 1-9
    int8_t has_weapon[10];
    int8_t selected_item;
    int16_t holo_sprite;
    int8_t jetpack_on, night_vision_on;
    int16_t item_amounts[7];            // medkit, steroids, holo, jetpack, night vision,
                                        // scuba, boots
};
extern StatusBarCache status_bar_cache;
void hud_draw_status_bar(int16_t player);
void hud_draw_number_centred(int32_t x, int32_t y, int32_t value, int32_t shade, int32_t flags);
void hud_draw_number3(int32_t x, int32_t y, int32_t value, int32_t shade, int32_t flags);
void hud_draw_ammo_pair3(int32_t label, int32_t x, int32_t y, int32_t ammo, int32_t maximum,
                         int32_t shade);   // label: a picture
void hud_draw_ammo_pair(int32_t label, int32_t x, int32_t y, int32_t ammo, int32_t maximum,
                        int32_t shade);
void hud_draw_ammo_list(const PlayerState &p, int32_t x, int32_t y, int32_t bits);
void hud_draw_item_row(const PlayerState &p);
void hud_draw_frag_bar();

// overlay and palette effects (overlay.cpp, overlay_effects.cpp): the frame's
// drawing after the 3-D view.  A fade step of 64 gives the target colour, 0 the
// palette unchanged; bit 0x80 skips the wait for the retrace.
extern int8_t help_page;                // 0 none, 1 or 2
extern int8_t palette_restore_pending;  // the next frame without a flash restores the palette
extern int32_t map_scroll_x, map_scroll_y, map_scroll_angle;
constexpr int16_t TILE_HELP_PAGE_1 = 3280;
constexpr int16_t TILE_HELP_PAGE_2 = 2445;
constexpr int16_t TILE_CROSSHAIR = 2523;
constexpr int16_t TILE_CAMERA_STATIC = 351;
constexpr int16_t TILE_CAMERA_CORNER = 2482;
constexpr int16_t TILE_CAMERA_EDGE = 2483;
constexpr int16_t TILE_CAMERA_LIGHT = 2484;
void hud_draw_overlay(int32_t smoothing);
void game_palette_fade(int32_t red, int32_t green, int32_t blue, int32_t step);
void scene_draw_camera_overlay(int16_t camera);
void hud_draw_line_map(int32_t x, int32_t y, int32_t zoom, int16_t angle);

// first-person weapon (weapon_overlay.cpp, weapon_overlay_hands.cpp): the
// viewed player's hands and weapon in 320x200 units over the 3-D window;
// orientation 4 mirrors a picture.  The special hands return 1 when they drew.
extern int16_t shrunk_hand_phase;       // swing of the shrunk player's hands
constexpr int16_t TILE_HAND = 1640;
constexpr int16_t TILE_SPIT = 1637;
constexpr int16_t TILE_IDLE_GESTURE = 2324;
constexpr int16_t TILE_KICK_LEG = 2521;
constexpr int16_t TILE_CARD_HAND = 2563;
constexpr int16_t TILE_CARD_PUSH = 2568;
constexpr int16_t TILE_TIP_GESTURE = 2576;
constexpr int16_t TILE_SCUBA_MASK = 2581;
void hud_draw_weapon(int16_t player);
void hud_draw_scuba_mask(int16_t player);
void hud_draw_weapon_pal(int32_t x, int32_t y, int32_t tile, int32_t shade, int32_t orientation,
                         int32_t pal);
void hud_draw_weapon_sectpal(int32_t x, int32_t y, int32_t tile, int32_t shade,
                             int32_t orientation);
int32_t hud_draw_level_end_hand(int32_t shade, int16_t player);
int32_t hud_draw_hand_item(int32_t shade, int16_t player);
int32_t hud_draw_busy_hand(int32_t shade, int16_t player);
int32_t hud_draw_switch_hand(int32_t shade, int16_t player);
int32_t hud_draw_stomp_leg(int32_t shade, int16_t player);
void hud_draw_spit(int16_t player);

// tile-font text (font.cpp): one line in 320x200 units; each returns the x
// after the line.  The big font is proportional and x 160 centres the line; the
// small font is fixed-pitch upper case.  Flags go to the engine unchanged:
// 26 plain, 27 and 59 fading.
int32_t hud_text_big(int32_t x, int32_t y, const char *text, int32_t shade, int32_t flags);
int32_t hud_text_big_pal(int32_t x, int32_t y, const char *text, int32_t shade, int32_t palette);
int32_t hud_text_small(int32_t x, int32_t y, const char *text, int32_t palette, int32_t flags);
int32_t hud_text_small_inplace(int32_t x, int32_t y, char *text, int32_t shade, int32_t palette,
                               int32_t flags);   // upper-cases the caller's text

// messages and quotes (hud_msg.cpp): four user-message lines, line 0 the
// newest and lowest, and one script quote per player; the per-tick driver
// counts the message ticks down, the player routine the quote ticks
struct PlayerState;
constexpr int MESSAGE_LINES = 4;
constexpr int MESSAGE_LENGTH = 128;     // longer texts are cut to fit
extern char message_lines[MESSAGE_LINES][MESSAGE_LENGTH];
extern int16_t message_ticks[MESSAGE_LINES];   // 0 empty
extern int32_t message_y;               // y of line 0; older lines 8 higher each
extern int32_t message_target_y;        // where message_y moves to
void hud_push_message(const char *text);
void player_show_quote(int16_t quote, PlayerState *player);   // only while "Messages" is 1
void hud_draw_messages();               // the lines and the viewed player's quote

// diagnostics (diagnostics.cpp), in the engine's screen fonts; the frame loop
// draws the cache list and the sync warnings, the overlay the other two
extern int8_t cache_readout_on;
extern int32_t fps_readout_on;
extern int32_t fps_clock_ring[16];      // game_clock of the last 16 frames
extern int32_t fps_ring_index;
extern int32_t sync_check_index;        // next sync byte to compare
extern uint8_t out_of_sync;
void diag_show_position(int16_t player);
void diag_show_fps();
void diag_show_cache_locks();
void net_show_sync_warnings();

// one-line text entry and chat (text_entry.cpp): the entry edits the caller's
// text in place (upper case, at most max characters; the buffer holds max + 1)
// from the typed-character queue and gives 1 for Enter, -1 for Escape, else 0.
// Mode 999 draws nothing, 998 stars, any other the text with its low byte as shade.
extern int16_t text_entry_length;       // set by the caller before an entry starts
extern char chat_text[31];
extern char chat_message[96];
extern int32_t chat_recipient;          // -1 none; players_in_game or more: everyone
int16_t hud_text_entry(int16_t x, int16_t y, char *text, int16_t max, int16_t mode);
void hud_chat_compose();                // one frame of chat typing or the recipient choice
