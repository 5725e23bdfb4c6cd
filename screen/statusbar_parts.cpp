// Pieces of the status bar: numbers in the bar's digit pictures, the
// ammunition lines, the inventory row over the view and the frag bar.
#include "screen/screen.h"
#include "screen/statusbar_local.h"

#include "engine/engine.h"
#include "player/player.h"
#include "script/script.h"
#include "shell/shell.h"

#include <cstdio>
#include <cstring>

namespace {

// Numbers are drawn by turning digits into tile numbers and placing them in 320x200 units.
// bar_draw puts down a picture; bar_repair lays the background over a spot so that new digits
// don't mix with old ones. The ammunition list picks its lines by the dirty bits passed in. The
// inventory row and the frag bar keep no record of what they drew, so the caller decides when they
// run.
constexpr int32_t BIG_DIGIT_BASE = 2424;     // picture of digit character c is c + this
constexpr int32_t SMALL_DIGIT_BASE = 2962;
constexpr int32_t TILE_SMALL_COLON = 3020;
constexpr int32_t TILE_SMALL_SLASH = 3021;
constexpr int32_t TILE_FRAG_ROW = 2465;
constexpr int32_t TILE_ITEM_ARROW = 20;
constexpr int32_t SMALL_DIGIT_FLAGS = 138;

int32_t clamp_value(int32_t v, int32_t hi) { return v < 0 ? 0 : v > hi ? hi : v; }

void small_digit(int32_t x, int32_t y, int32_t digit, int32_t shade, int32_t flags)
{
    bar_draw(x, y, '0' + digit + SMALL_DIGIT_BASE, shade, 0, flags);
}

// the digits of v with its last one at x_last, 4 units apart
void small_number_right(int32_t x_last, int32_t y, int32_t v, int32_t shade)
{
    // The x == x_last test forces a first pass, so 0 prints one digit. With x_last 20, 105 puts 5
    // at 20, 0 at 16 and 1 at 12. v must not be negative; ammo_line clamps it first.
    for (int32_t x = x_last; x == x_last || v > 0; x -= 4, v /= 10)
        small_digit(x, y, v % 10, shade, SMALL_DIGIT_FLAGS);
}

int32_t digit_count(int32_t v) { return v > 99 ? 3 : v > 9 ? 2 : 1; }

// Gives the highest index in the chain, not a count: players 0 and 5 give 5. An empty chain gives
// 0.
int16_t chain_highest_player()
{
    int16_t m = 0;
    for (int16_t i = player_chain_head; i >= 0 && i < MAX_PLAYERS; i = player_chain_next[i])
        m = i > m ? i : m;
    return m;
}

uint8_t player_sprite_pal(int16_t player)
{
    int16_t s = players[player].sprite;
    return s >= 0 && s < ENG_MAX_SPRITES ? sprites[s].pal : 0;
}

}  // namespace

void bar_draw(int32_t x, int32_t y, int32_t tile, int32_t shade, int32_t palette, int32_t flags)
{
    scene_engine.draw_screen_tile(x << 16, y << 16, 65536, 0, tile, shade, palette, flags, 0, 0,
                                  eng_screen_width - 1, eng_screen_height - 1);
}

// Draws the whole background picture at its fixed place and lets the clip box cut out the piece,
// so it lines up with its surroundings. The far edges are exclusive: on a 640 pixel wide screen x
// 250 to 261 becomes pixels 500 to 521.
void bar_repair(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    int32_t w = eng_screen_width, h = eng_screen_height;
    scene_engine.draw_screen_tile(0, 166 << 16, 65536, 0, TILE_BAR_BACKGROUND, 4, 0,
                                  BAR_PIECE_FLAGS, x1 * w / 320, y1 * h / 200, x2 * w / 320 - 1,
                                  y2 * h / 200 - 1);
}

// The big digits have no minus picture (the one before them is an item), so a
// value below zero, such as a dead player's health, shows as 0.
void hud_draw_number_centred(int32_t x, int32_t y, int32_t value, int32_t shade, int32_t flags)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d", value < 0 ? 0 : value);
    // Sums the digit widths plus a gap of 1 each and starts half of that left of x: two digits 8
    // wide make 18, so x 64 starts at 55.
    int32_t total = 0;
    for (const char *c = text; *c; c++)
        total += tile_size_x[*c + BIG_DIGIT_BASE] + 1;
    x -= total >> 1;
    for (const char *c = text; *c; c++) {
        bar_draw(x, y, *c + BIG_DIGIT_BASE, shade, 0, flags);
        x += tile_size_x[*c + BIG_DIGIT_BASE] + 1;
    }
}

// Three places at most, so amounts are held to 0..999 rather than wrapped.
void hud_draw_number3(int32_t x, int32_t y, int32_t value, int32_t shade, int32_t flags)
{
    value = clamp_value(value, 999);
    int32_t x_last = x + 4;
    // Places run left from x + 4: with x 254, 100 lands at 258, 254 and 250, and 7 at 258 alone.
    // The count uses value, not the shrinking v, so 0 still gets one digit.
    for (int32_t i = 0, v = value; i < digit_count(value); i++, v /= 10)
        small_digit(x_last - 4 * i, y, v % 10, shade, flags);
}

// One ammunition line: the slot's key digit, then "ammo/maximum" in three or
// two places.  Three places put a lone digit of the maximum at x + 25.
static void ammo_line(int32_t label, int32_t x, int32_t y, int32_t ammo, int32_t maximum,
                      int32_t shade, bool three)
{
    bar_draw(x - 7, y, label, shade - 10, 7, SMALL_DIGIT_FLAGS);
    int32_t limit = three ? 999 : 99;
    ammo = clamp_value(ammo, limit);
    maximum = clamp_value(maximum, limit);
    bar_draw(x - (three ? 4 : 3), y, TILE_SMALL_COLON, shade, 0, SMALL_DIGIT_FLAGS);
    bar_draw(x + (three ? 13 : 9), y, TILE_SMALL_SLASH, shade, 0, SMALL_DIGIT_FLAGS);
    small_number_right(x + (three ? 8 : 4), y, ammo, shade);
    int32_t n = digit_count(maximum);
    // Apart from the lone digit, the wide form starts the maximum at x + 17: 200 ends at x + 25,
    // 50 at x + 21. The narrow form starts at x + 13.
    int32_t max_last = three ? (n == 1 ? x + 25 : x + 17 + 4 * (n - 1)) : x + 13 + 4 * (n - 1);
    small_number_right(max_last, y, maximum, shade);
}

void hud_draw_ammo_pair3(int32_t label, int32_t x, int32_t y, int32_t ammo, int32_t maximum,
                         int32_t shade)
{
    ammo_line(label, x, y, ammo, maximum, shade, true);
}

void hud_draw_ammo_pair(int32_t label, int32_t x, int32_t y, int32_t ammo, int32_t maximum,
                        int32_t shade)
{
    ammo_line(label, x, y, ammo, maximum, shade, false);
}

void hud_draw_ammo_list(const PlayerState &p, int32_t x, int32_t y, int32_t bits)
{
    static const int32_t column[3] = {0, 39, 70};
    for (int32_t slot = 1; slot <= 9; slot++) {
        if (!(bits & bar_slot_bit(slot)))
            continue;
        // With this bit set, slot 6 shows weapon 11's ammunition, maximum and ownership.
        int32_t weapon = slot == 6 && (p.weapon_variant_bits & 0x800) ? 11 : slot;
        // Slot 1 counts as owned without a check; slot 5 needs ammunition as well as the weapon.
        bool owned = slot == 1 || (p.has_weapon[weapon] && !(slot == 5 && p.ammo[5] == 0));
        bool current = p.weapon == weapon || (slot == 5 && p.weapon == 10);
        int32_t shade = 12;
        if (!owned)
            shade += 9;
        // From 12, an owned current line ends at -8 for slot 1, -7 for slots 4 and 5 and -6 for
        // the others.
        if (current)
            shade -= slot == 1 ? 20 : slot == 4 || slot == 5 ? 19 : 18;
        // Three slots to a column, rows 6 apart: slot 6 is column 1, row 2, so from 96, 182 it
        // lands at 135, 194.
        int32_t lx = x + column[(slot - 1) / 3], ly = y + 6 * ((slot - 1) % 3);
        bool wide = slot <= 3;
        // At -1 the caller has just painted the whole background. Otherwise the ammunition digits
        // are wiped, 12 units for three places or 8 for two; the maximum lies outside and is drawn
        // over itself.
        if (bits != -1)
            bar_repair(lx, ly - 4, lx + (wide ? 12 : 8), ly + 2);
        // Small digit d is tile 3010 + d, so slot 1 is labelled 2, slot 8 is labelled 9 and slot 9
        // is labelled 0.
        int32_t label = slot == 9 ? 3010 : slot + 3011;
        if (wide)
            hud_draw_ammo_pair3(label, lx, ly, p.ammo[weapon], max_ammo_table[weapon], shade);
        else
            hud_draw_ammo_pair(label, lx, ly, p.ammo[weapon], max_ammo_table[weapon], shade);
    }
}

void hud_draw_item_row(const PlayerState &p)
{
    int32_t count = 0;
    for (int32_t item = 1; item <= 7; item++)
        count += bar_item_owned(p, item);
    // Items are 22 apart, so half the row is 11 per item: three owned items start at 127.
    int32_t x = 160 - 11 * count;
    int32_t y = config.screen_size > 4 ? 154 : 172;
    if (config.screen_size == 4)
        x += players_in_game > 1 ? 56 : 65;
    // Clips to the view window, where bar_draw clips to the whole screen.
    auto draw = [](int32_t x, int32_t y, int32_t tile, int32_t angle, int32_t shade) {
        scene_engine.draw_screen_tile(x << 16, y << 16, 65536, angle, tile, shade, 0, 18,
                                      eng_window_x1, eng_window_y1, eng_window_x2, eng_window_y2);
    };
    for (int32_t item = 1; item <= 7; item++) {
        if (!bar_item_owned(p, item))
            continue;
        draw(x + (item == 2 ? 1 : item == 3 ? 2 : 0), y - (item == 7 ? 1 : 0),
             bar_item_pictures[item], 0, 0);
        // x already points at the next item when the arrow is placed: an item at 127 has its arrow
        // at 147.
        x += 22;
        if (p.selected_item == item)
            draw(x - 2, y + 19, TILE_ITEM_ARROW, 1024, -32);
    }
}

void hud_draw_frag_bar()
{
    int16_t m = chain_highest_player();
    scene_engine.draw_screen_tile(0, 0, 65600, 0, TILE_FRAG_ROW, 0, 0, BAR_PIECE_FLAGS, 0, 0,
                                  eng_screen_width - 1, eng_screen_height - 1);
    // Four players fit a row and m counts from 0, so player 4 is the first to need a second row.
    for (int32_t row = 1; row <= 3; row++)
        if (m >= 4 * row)
            scene_engine.draw_screen_tile(319, (8 * row) << 16, 65600, 0, TILE_FRAG_ROW, 0, 0,
                                          BAR_PIECE_FLAGS, 0, 0, eng_screen_width - 1,
                                          eng_screen_height - 1);
    for (int16_t b = player_chain_head; b >= 0 && b < MAX_PLAYERS; b = player_chain_next[b]) {
        // Player 6 sits in column 2 of the second row, at x 146, y 10.
        int32_t x = (b & 3) * 73, y = ((b >> 2) & 7) * 8 + 2;
        uint8_t pal = player_sprite_pal(b);
        // One byte longer than the name field and zeroed, so a name that fills the field still
        // ends in a null.
        char name[sizeof player_names[0] + 1] = {};
        std::memcpy(name, player_names[b], sizeof player_names[0]);
        hud_text_small(x + 21, y, name, pal, BAR_TEXT_FLAGS);
        char score[16];
        // Not held to 0 as in the full bar: 2 frags and 3 suicides show -1.
        std::snprintf(score, sizeof score, "%d", players[b].frags - players[b].suicides);
        hud_text_small(x + 67, y, score, pal, BAR_TEXT_FLAGS);
    }
}
