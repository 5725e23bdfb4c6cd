#pragma once
// Front-end screens: menus, saved games, end-of-level screens, animations.
#include <cstdint>

// menus
extern int16_t menu_cursor_row;
void menu_set(int16_t menu);
void menu_draw_text(int32_t x, int32_t y, const char *text, int32_t shade, int32_t palette);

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

// saved games
extern int32_t save_request_state;
extern int32_t save_request_is_save;
extern int32_t save_request_slot;
extern int32_t save_request_player;
int32_t save_write_game(int8_t slot);
int32_t save_read_game(int8_t slot);     // 0 on success
