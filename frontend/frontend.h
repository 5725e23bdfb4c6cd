#pragma once
// Front-end screens: menus, saved games, end-of-level screens, animations.
#include <cstdint>

// ---------------------------------------------------------------------------
// menu widgets (menu_widgets.cpp): every screen draws in 320x200 units and
// reads the key table; a key is taken once per press

extern int32_t menu_number;             // the screen shown (the table in menu_run.cpp)
extern int16_t menu_cursor_row;
extern int16_t menu_header_slot;        // save slot whose header the lists read; -1 none
extern int16_t menu_row_main, menu_row_ingame, menu_row_saveload;   // remembered rows
extern int16_t menu_slider_mode;        // 1: Left and Right report the row
extern int16_t menu_pulse_shade;        // the cursor's shade this frame

constexpr int32_t MENU_SOUND_MOVE = 0, MENU_SOUND_CHOOSE = 2, MENU_SOUND_BACK = 243;
constexpr int16_t TILE_MENU_BACKDROP = 2456, TILE_MENU_TITLE_BAR = 2457;
constexpr int16_t TILE_MENU_LOGO = 2499, TILE_MENU_LOGO_PULSE = 2503;
constexpr int16_t TILE_MENU_CURSOR = 2813;      // seven frames, 2813-2819
constexpr int16_t TILE_MENU_CURSOR_PLACE = 2820;
constexpr int16_t TILE_SLIDER_BAR = 2489, TILE_SLIDER_KNOB = 2490;
constexpr int16_t TILE_SAVE_EDGE = 2494, TILE_SAVE_SLOT_BAR = 2495, TILE_SAVE_SIDE = 2496;
constexpr int16_t TILE_CREDITS_FIRST = 2504;    // pages 990-992: 1514 + number
constexpr int16_t TILE_SAVE_PREVIEW = 9213;

void menu_set(int16_t n);
// the chosen row, -1 for Escape, or -row - 2 while the cursor only moves
int16_t menu_cursor_input(int32_t x, int32_t y, int32_t spacing, int32_t count);
// the menu font; x 160 centres; y is the baseline; returns the x after the text
int32_t menu_draw_text(int32_t x, int32_t y, int8_t shade, int8_t palette, const char *text);
// values 0-63; a negative step is an inverted slider of 0-64 running right to left
void menu_slider(int32_t x, int32_t y, int16_t *value, int16_t step, int8_t active, int8_t shade,
                 int8_t palette);
void menu_draw_save_list();
void menu_play_sound(int16_t sound);

// the user-map list: names of 16 characters at most
constexpr int USER_MAP_MAX = 256;
constexpr int USER_MAP_NAME = 17;
extern char UserMapList[USER_MAP_MAX][USER_MAP_NAME];
extern int16_t user_map_count;
extern int16_t user_map_highlight;
void menu_sort_file_list();
// adds one listed name (cut to 16 characters); 0 when the list is full
int32_t menu_add_user_map(const char *name);
// the directory listing of "*.MAP" files; no file lister exists, so it finds
// nothing unless a test puts one in
extern void (*menu_list_user_maps)();

// ---------------------------------------------------------------------------
// the menu state machine (menu_run.cpp, menu_options.cpp, menu_multi.cpp)

extern int16_t skill_voice_sound;       // the voice of the last skill chosen, -1 none
extern int32_t quit_requested;          // the quit bit goes out in the local input
extern int32_t quit_deadline;
void menu_run();                        // one frame of the menu shown
void menu_close();                      // clears the menu bit and resumes play
void menu_resume_play();
void menu_lock_walls();                 // the parental lock's picture swaps
void menu_unlock_walls();

// the packet of a start and of a user-map start
constexpr int32_t START_PACKET_BYTES = 11;
void menu_fill_start_packet(uint8_t packet[START_PACKET_BYTES], uint8_t kind);

// the key-press test of the screens' waits and of the films (a new press of
// Return, Space or Escape); tests replace it
extern int32_t (*frontend_key_pressed)();

// end-of-level and end-of-episode screens (bonus_screens.cpp, bonus_endings.cpp)
void game_bonus_screens(int8_t flag);
// the statistics' texts: a time in 1/26 s as "MM:SS", the enemies left, the
// secrets missed
void bonus_format_time(int32_t ticks, char *out, int32_t size);
void bonus_format_enemies_left(int32_t killed, int32_t total, int32_t difficulty, char *out,
                               int32_t size);
void bonus_format_secrets_missed(int32_t found, int32_t total, char *out, int32_t size);

// full-screen films (anim_play.cpp): the film's picture is shown as screen
// tile 9213 - type while its cache block is locked at 219 + type
constexpr int16_t ANIM_TILE_BASE = 9213;
constexpr int32_t ANIM_STATE_BYTES = 133524;   // reserved in front of the file's data
extern int16_t anim_tile;               // tile of the film block, -1 none
extern uint8_t *anim_block;             // the cache block: player state, then the file
void anim_play_file(const char *name, uint8_t type);
int32_t anim_frame_pace(int32_t type);  // clock units between pictures
void anim_play_cues(int32_t type, int32_t frame);
// the player's red, green, blue (8 bits) as the driver's blue, green, red, 0 (6 bits)
void anim_palette_to_bgrx(const uint8_t *rgb, uint8_t *bgrx);

// the animation file (anim_file.cpp): header, palette of blue, green, red and
// a spare byte, a table of 256 large-page descriptors, then pages of 64 KB
constexpr int32_t ANIM_PALETTE = 256;
constexpr int32_t ANIM_PAGE_TABLE = 1280;
constexpr int32_t ANIM_FIRST_PAGE = 2816;
constexpr int32_t ANIM_PAGE_BYTES = 65536;
constexpr int32_t ANIM_MAX_PAGES = 256;
constexpr int32_t ANIM_PICTURE_BYTES = 320 * 200;
constexpr uint16_t ANIM_NO_PAGE = 65535;

struct AnimPageDescriptor {
    uint16_t first_record;
    uint16_t record_count;
    uint16_t data_bytes;
};
struct AnimPlayerState {
    uint8_t header[128];
    uint16_t page_count;                // from the header, 256 at most
    uint32_t record_count;
    AnimPageDescriptor pages[ANIM_MAX_PAGES];
    uint16_t page_held;                 // ANIM_NO_PAGE: none
    AnimPageDescriptor held;
    uint8_t page_buffer[ANIM_PAGE_BYTES];
    uint8_t picture[ANIM_PICTURE_BYTES];   // row by row
    uint8_t palette[768];               // red, green, blue, 8 bits each
    const uint8_t *data;
    int32_t data_length;
    int32_t last_frame;                 // -1 none
    int32_t page_copies;                // pages brought into the buffer
};
static_assert(sizeof(AnimPlayerState) <= ANIM_STATE_BYTES);
extern uint8_t anim_loaded;
int32_t animlib_setup(AnimPlayerState *state, const uint8_t *data, int32_t length);   // 0, or -1
int32_t ANIMLIB_NumFrames();
const uint8_t *ANIMLIB_GetPalette();
const uint8_t *ANIMLIB_DrawFrame(int32_t n);   // null when a record is damaged
void animlib_release();
int32_t ANIMLIB_findpage(int32_t f);
int32_t ANIMLIB_loadpage(int32_t page, uint8_t *buffer);
int32_t ANIMLIB_renderframe(int32_t f, const uint8_t *buffer);
int32_t ANIMLIB_drawframe(int32_t f);
int32_t animlib_decode(const uint8_t *data, int32_t size, uint8_t *picture);   // 0, or -1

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

// the load and save screens (menu_saves.cpp): the values of the slot whose
// header the lists last read (menu_header_slot)
extern int32_t menu_header_volume, menu_header_level, menu_header_skill, menu_header_players;
