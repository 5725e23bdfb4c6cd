// The pieces every menu screen is built of: the menu switch with its
// remembered rows, the cursor column, the menu font, the slider, the save
// list's frame and the user-map list.
#include "frontend/frontend.h"

#include "engine/engine.h"
#include "screen/screen.h"
#include "shell/shell.h"
#include "sound/sound.h"

#include <cstring>

// Steers and draws the parts menu screens share, with menu_cursor_row as the state between them. A
// screen switches with menu_set, then calls menu_cursor_input, whose return value encodes what the
// player did, and draws its text and sliders after it. That order matters when menu_slider_mode is
// on: the cursor leaves Left and Right unconsumed so that the slider drawn later can take them.
// The user-map list is separate: names are appended one at a time and sorted afterwards.
int32_t menu_number;
int16_t menu_cursor_row;
int16_t menu_header_slot = -1;
// Rows that menu_set puts the cursor back on for menu 0, menu 50 and menus 300 to 399.
int16_t menu_row_main, menu_row_ingame, menu_row_saveload;
// Non-zero lets menu_cursor_input report the row while Left or Right is held; Escape sets it back
// to zero.
int16_t menu_slider_mode;
int16_t menu_pulse_shade;

char UserMapList[USER_MAP_MAX][USER_MAP_NAME];
int16_t user_map_count;
int16_t user_map_highlight;

static void list_no_user_maps()
{
    stub_zero();                        // the file lister: no files
}
void (*menu_list_user_maps)() = list_no_user_maps;

void menu_play_sound(int16_t sound)
{
    // The trace call decides: when it returns zero the sound is not played.
    if (shell_trace("sound_play", sound))
        sound_play(sound);
}

static void draw_tile(int32_t x, int32_t y, int32_t angle, int32_t tile, int32_t shade,
                      int32_t palette, int32_t flags)
{
    // Positions go over as 16.16 fixed point, so x = 160 becomes 10485760.
    scene_engine.draw_screen_tile(x << 16, y << 16, 65536, angle, tile, shade, palette, flags, 0,
                                  0, eng_screen_width - 1, eng_screen_height - 1);
}

void menu_set(int16_t n)
{
    menu_number = n;
    // The number is already stored, but the cursor and menu_header_slot stay: from row 3 of the
    // save list, menu 1003 opens with the cursor still on 3.
    if (n >= 1000 && n <= 1009)
        return;                         // the load confirmations keep the slot's row
    if (n == 0)
        menu_cursor_row = menu_row_main;
    else if (n == 50)
        menu_cursor_row = menu_row_ingame;
    else if (n >= 300 && n < 400)
        menu_cursor_row = menu_row_saveload;
    else if (n == 110)
        menu_cursor_row = 1;            // the skill menu opens on the second skill
    else
        menu_cursor_row = 0;
    menu_header_slot = -1;
}

static bool any_once(std::initializer_list<int32_t> keys)
{
    // Stops at the first key that answers, leaving the others untested, so callers clear the whole
    // group afterwards.
    for (int32_t k : keys)
        if (kb_test_key_once(k))
            return true;
    return false;
}

static void clear_keys(std::initializer_list<int32_t> keys)
{
    for (int32_t k : keys)
        kb_clear_key(k);
}

static bool any_down(std::initializer_list<int32_t> keys)
{
    // Looks at the raw key state and consumes nothing, which keeps the press available to
    // menu_slider.
    for (int32_t k : keys)
        if (KeyboardState[k].load(std::memory_order_relaxed))
            return true;
    return false;
}

// Returns the row when it is chosen or its slider is being moved, -1 on Escape, and -row - 2 when
// nothing happened: row 0 gives -2 and row 3 gives -5, so an idle row can't be taken for Escape.
// The count must be at least 1, since Up wraps to count - 1.
int16_t menu_cursor_input(int32_t x, int32_t y, int32_t spacing, int32_t count)
{
    if (any_once({KB_UP, KB_UP_2, KB_KP_8})) {
        clear_keys({KB_UP, KB_UP_2, KB_KP_8});
        menu_play_sound(MENU_SOUND_MOVE);
        menu_cursor_row--;
        if (menu_cursor_row < 0)
            menu_cursor_row = int16_t(count - 1);
    }
    if (any_once({KB_DOWN, KB_DOWN_2, KB_KP_2})) {
        clear_keys({KB_DOWN, KB_DOWN_2, KB_KP_2});
        menu_play_sound(MENU_SOUND_MOVE);
        menu_cursor_row++;
    }
    // Wraps Down past the last row, and also catches a remembered row that lies beyond the end of
    // a shorter menu.
    if (menu_cursor_row >= count)
        menu_cursor_row = 0;

    // The animation moves on one picture every 8 clock ticks and repeats after 7.
    int32_t frame = game_clock.load(std::memory_order_relaxed) >> 3;
    int32_t cy = y + menu_cursor_row * spacing - 4;
    if (x == 160) {
        // two cursors spinning in opposite directions
        draw_tile(50, cy, 0, TILE_MENU_CURSOR + frame % 7, menu_pulse_shade, 0, 10);
        // As frame runs 0, 1, 2 the left cursor shows pictures 0, 1, 2 and this one 0, 6, 5.
        draw_tile(270, cy, 0, TILE_MENU_CURSOR + 6 - (frame + 6) % 7, menu_pulse_shade, 0, 10);
    } else {
        // The offset uses the width of one fixed tile, not of the current picture, so the cursor
        // keeps its place while it spins.
        draw_tile(x - tile_size_x[TILE_MENU_CURSOR_PLACE] - 4, cy, 0, TILE_MENU_CURSOR + frame % 7,
                  menu_pulse_shade, 0, 10);
    }

    if (any_once({KB_SPACE, KB_KP_ENTER, KB_RETURN})) {
        if (menu_number != 110)
            menu_play_sound(MENU_SOUND_CHOOSE);   // the skill menu plays its own voice
        clear_keys({KB_RETURN, KB_SPACE, KB_KP_ENTER});
        return menu_cursor_row;
    }
    if (kb_test_key_once(KB_ESCAPE)) {
        menu_slider_mode = 0;
        kb_clear_key(KB_ESCAPE);
        menu_play_sound(MENU_SOUND_BACK);
        return -1;
    }
    // a slider row reports itself while Left or Right is down and leaves the
    // press to the slider drawn after this in the same frame
    if (menu_slider_mode && any_down({KB_LEFT, KB_KP_4, KB_RIGHT, KB_KP_6}))
        return menu_cursor_row;
    return int16_t(-menu_cursor_row - 2);
}

static int32_t font_tile(unsigned char c)
{
    // Both letter cases share one glyph, so 'C' and 'c' give 2942; -1 means no glyph, which
    // menu_draw_text turns into a 5-pixel gap.
    if (c >= '0' && c <= '9')
        return 2930 + (c - '0');
    if (c >= 'A' && c <= 'Z')
        return 2940 + (c - 'A');
    if (c >= 'a' && c <= 'z')
        return 2940 + (c - 'a');
    switch (c) {
    case '!': return 3004;
    case '\'': return 3022;
    case ',': return 3003;
    case '-': return 2929;
    case '.': return 3002;
    case ':': return 3007;
    case ';': return 3006;
    case '?': return 3005;
    default: return -1;
    }
}

// Returns the x after the last glyph, so a caller can go on from there. An x of exactly 160 asks
// for centred text; null text draws nothing and returns x as given.
int32_t menu_draw_text(int32_t x, int32_t y, int8_t shade, int8_t palette, const char *text)
{
    if (!text)
        return x;
    y -= 12;                            // y names the baseline row
    const unsigned char *s = reinterpret_cast<const unsigned char *>(text);
    if (x == 160) {
        int32_t width = 0;
        for (const unsigned char *c = s; *c; c++) {
            int32_t t = font_tile(*c);
            width += t < 0 ? 5 : tile_size_x[t] - 1;
        }
        // A measured width of 100 starts the line at (310 - 100) / 2 = 105; an empty string keeps
        // x at 160.
        if (width != 0)
            x = (310 - width) >> 1;
    }
    for (; *s; s++) {
        int32_t t = font_tile(*s);
        if (t < 0) {
            x += 5;
            continue;
        }
        draw_tile(x, y, 0, t, shade, palette, 26);
        x += tile_size_x[t];
    }
    return x;
}

void menu_slider(int32_t x, int32_t y, int16_t *value, int16_t step, int8_t active, int8_t shade,
                 int8_t palette)
{
    // The sign of step only carries the direction; its size is used from here on.
    bool inverted = step < 0;
    if (inverted)
        step = int16_t(-step);
    // An inactive slider is still drawn but leaves the keys alone.
    if (active) {
        // an inverted slider grows to the left
        int16_t top = inverted ? 64 : 63;
        int16_t lower = 0, raise = 0;
        if (any_once({KB_LEFT, KB_KP_4})) {
            clear_keys({KB_LEFT, KB_KP_4});
            (inverted ? raise : lower) = 1;
        }
        if (any_once({KB_RIGHT, KB_KP_6})) {
            clear_keys({KB_RIGHT, KB_KP_6});
            (inverted ? lower : raise) = 1;
        }
        // The sum is made and clamped as int before it is narrowed: value 2 with step 4 gives 0,
        // not -2.
        if (lower) {
            *value = int16_t(*value - step < 0 ? 0 : *value - step);
            menu_play_sound(MENU_SOUND_MOVE);
        }
        if (raise) {
            *value = int16_t(*value + step > top ? top : *value + step);
            menu_play_sound(MENU_SOUND_MOVE);
        }
    }
    draw_tile(x + 22, y - 5, 0, TILE_SLIDER_BAR, shade, palette, 10);
    // A normal knob runs from x + 1 at 0 to x + 64 at 63; an inverted one from x + 65 at 0 down to
    // x + 1 at 64.
    draw_tile(inverted ? x + 65 - *value : x + *value + 1, y - 1, 0, TILE_SLIDER_KNOB, shade,
              palette, 10);
}

void menu_draw_save_list()
{
    // Ten bars from y 56 to 164, at the same 12-pixel pitch as the names below.
    for (int32_t offset = 0; offset < 120; offset += 12)
        draw_tile(251, 56 + offset, 0, TILE_SAVE_SLOT_BAR, 24, 0, 10);
    draw_tile(22, 97, 0, TILE_SAVE_SIDE, 24, 0, 10);
    draw_tile(180, 97, 1024, TILE_SAVE_SIDE, 24, 0, 10);
    draw_tile(99, 50, 512, TILE_SAVE_EDGE, 24, 0, 10);
    draw_tile(103, 144, 1536, TILE_SAVE_EDGE, 24, 0, 10);
    for (int32_t slot = 0; slot < 10; slot++)
        hud_text_small(224, 48 + 12 * slot, save_slot_names[slot], 2, 26);
}

// names compare as signed bytes; of two names equal up to the end of the
// shorter, the shorter is smaller
static bool name_less(const char *a, const char *b)
{
    for (int32_t k = 0; k < USER_MAP_NAME; k++) {
        // Being signed, bytes above 127 sort before plain letters: 0xE9 is -23 and comes before
        // 'A' at 65.
        int8_t ca = int8_t(a[k]), cb = int8_t(b[k]);
        if (ca != cb)
            return ca < cb;
        // Both names ended together; equal names are not less, so the sort never swaps duplicates.
        if (ca == 0)
            return false;
    }
    return false;
}

void menu_sort_file_list()
{
    // Before pass i the first i names are in order. A swap at j puts the new name in its place and
    // leaves the displaced one in slot i, which is then carried on through the later places.
    for (int32_t i = 1; i < user_map_count; i++)
        for (int32_t j = 0; j < i; j++)
            if (name_less(UserMapList[i], UserMapList[j])) {
                char swap[USER_MAP_NAME];
                std::memcpy(swap, UserMapList[i], USER_MAP_NAME);
                std::memcpy(UserMapList[i], UserMapList[j], USER_MAP_NAME);
                std::memcpy(UserMapList[j], swap, USER_MAP_NAME);
            }
}

// Returns 1 when the name was stored, 0 for null or a full list. Names are appended in the order
// given, so menu_sort_file_list has to run after the last one.
int32_t menu_add_user_map(const char *name)
{
    if (!name || user_map_count >= USER_MAP_MAX)
        return 0;
    // strncpy writes no terminator when the name fills the space, so the next line sets one;
    // longer names are cut to USER_MAP_NAME - 1 characters.
    std::strncpy(UserMapList[user_map_count], name, USER_MAP_NAME - 1);
    UserMapList[user_map_count][USER_MAP_NAME - 1] = '\0';
    user_map_count++;
    return 1;
}
