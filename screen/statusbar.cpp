// The status bar: a compact bar over the view, or the full bar drawn once into
// the engine's permanent pictures and afterwards repaired piece by piece
// where a shown value changed.
#include "screen/screen.h"

#include "frontend/frontend.h"
#include "screen/statusbar_local.h"

#include "engine/engine.h"
#include "level/level.h"
#include "player/player.h"
#include "shell/shell.h"

// hud_draw_status_bar draws the inventory row and, in a frag game, the frag bar, then hands over
// to the compact or the full bar by config.screen_size. The compact bar is painted whole on each
// call. The full bar asks full_bar_dirty_bits which values differ from status_bar_cache and
// repaints those places, background first. A set status_bar_redraw forces a complete repaint; the
// full bar clears it, so the frag bar has to test it earlier in the same call.
int8_t status_bar_redraw;
StatusBarCache status_bar_cache;

// Entry 0 is a filler for "no item", so callers rule out 0 before drawing. The extern declaration
// in statusbar_local.h gives this const table external linkage.
const int16_t bar_item_pictures[8] = {0, 2460, 2469, 2470, 2467, 2461, 2468, 2463};

namespace {

constexpr int32_t TILE_FRAG_BOX = 2458;
constexpr int32_t TILE_KEY_CARD = 2471;
constexpr int32_t TILE_HEALTH_ICON = 30;
constexpr int32_t TILE_AMMO_ICON = 31;
constexpr int32_t TILE_ITEM_FRAME = 33;
constexpr int32_t COMPACT_FLAGS = 26;

constexpr int32_t DIRTY_HEALTH = 0x0001;
constexpr int32_t DIRTY_ARMOUR = 0x0002;
// The bits bar_slot_bit gives for slots 1 to 9: 0x004 to 0x200 make 0x3FC, and slot 9 adds
// 0x10000, because 2 << 9 would be 0x400, DIRTY_CURRENT_AMMO.
constexpr int32_t DIRTY_AMMO_LINES = 0x103FC;
constexpr int32_t DIRTY_CURRENT_AMMO = 0x0400;
constexpr int32_t DIRTY_ITEM_PICTURE = 0x0800;
constexpr int32_t DIRTY_ITEM_STATE = 0x1000;
constexpr int32_t DIRTY_ITEM_AMOUNT = 0x2000;
constexpr int32_t DIRTY_KEYS = 0x4000;
constexpr int32_t DIRTY_FRAGS = 0x8000;

bool frag_game() { return players_in_game > 1 && game_type != 1; }

// Scales the stored amount to the shown figure. Steroids, jetpack and scuba round up, so a jetpack
// amount of 1 shows (1 + 15) >> 4 = 1. Holo, night vision and boots can show 0 with something
// left: 11 / 12 is 0.
int32_t item_amount(const PlayerState &p, int32_t item)
{
    switch (item) {
    case 1: return p.medkit_amount;
    case 2: return (p.steroids_amount + 3) >> 2;
    case 3: return (p.holo_amount + 15) / 24;
    case 4: return (p.jetpack_amount + 15) >> 4;
    case 5: return p.night_vision_amount / 12;
    case 6: return (p.scuba_amount + 63) >> 6;
    case 7: return p.boots_left >> 1;
    }
    return 0;
}

// the item's on/off state; items without one give false in has_state
int32_t item_state(const PlayerState &p, int32_t item, bool *has_state)
{
    *has_state = item >= 3 && item <= 5;
    switch (item) {
    case 3: return p.holo_sprite;
    case 4: return p.jetpack_on;
    case 5: return p.night_vision_on;
    }
    return 0;
}

// Anything outside 1 to 7 becomes 0, which keeps the index into bar_item_pictures in range.
int32_t selected_item(const PlayerState &p)
{
    return p.selected_item >= 1 && p.selected_item <= 7 ? p.selected_item : 0;
}

// With palette 1 on the player's sprite the figure stays at 1 or more: last_health 0 gives 1. An
// invalid sprite index falls back to plain last_health.
int32_t shown_health(const PlayerState &p)
{
    int16_t s = p.sprite;
    bool pal1 = s >= 0 && s < ENG_MAX_SPRITES && sprites[s].pal == 1;
    return pal1 && p.last_health < 2 ? 1 : p.last_health;
}

// Weapon 10 reads slot 5's ammunition; a number outside the 12 slots gives 0.
int32_t current_ammo(const PlayerState &p)
{
    int32_t w = p.weapon == 10 ? 5 : p.weapon;
    return w >= 0 && w < 12 ? p.ammo[w] : 0;
}

// "%", the amount and the state words of the selected item
void item_texts(const PlayerState &p, int32_t item, int32_t flags, int32_t percent_x, int32_t on_x,
                int32_t off_x, int32_t auto_x)
{
    hud_text_small(percent_x, 190, "%", 6, flags);
    bool has_state;
    int32_t state = item_state(p, item, &has_state);
    if (state > 0)
        hud_text_small(on_x, 180, "ON", 0, flags);
    else if (has_state)
        hud_text_small(off_x, 180, "OFF", 2, flags);
    if (item >= 6)
        hud_text_small(auto_x, 180, "AUTO", 2, flags);
}

void draw_compact_bar(const PlayerState &p)
{
    int32_t item = selected_item(p);
    bar_draw(5, 172, TILE_HEALTH_ICON, 0, 21, COMPACT_FLAGS);
    if (item)
        bar_draw(69, 170, TILE_ITEM_FRAME, 0, 21, COMPACT_FLAGS);
    hud_draw_number_centred(20, 183, shown_health(p), -16, COMPACT_FLAGS);
    bar_draw(37, 172, TILE_AMMO_ICON, 0, 21, COMPACT_FLAGS);
    hud_draw_number_centred(53, 183, current_ammo(p), -16, COMPACT_FLAGS);
    if (!item)
        return;
    bar_draw(73, 179, bar_item_pictures[item], 0, 0, COMPACT_FLAGS);
    item_texts(p, item, COMPACT_FLAGS, 104, 100, 96, 91);
    hud_draw_number3(96, 194, item_amount(p, item), 0, 10);
}

// store v in the cache slot and report whether it changed
template <typename T> bool changed(T &cached, int32_t v)
{
    // Compares after narrowing. An int8_t slot would store 200 as -56, and without the cast it
    // would differ again on each call.
    if (cached == T(v))
        return false;
    cached = T(v);
    return true;
}

// The comparisons run even when bits is already -1, because changed also stores the new value; a
// skipped slot would stay stale and cause a needless repair on the next call.
int32_t full_bar_dirty_bits(const PlayerState &p)
{
    StatusBarCache &c = status_bar_cache;
    int32_t bits = 0;
    if (status_bar_redraw) {
        bits = -1;
        status_bar_redraw = 0;
    }
    if (my_player >= 0 && my_player < MAX_PLAYERS && changed(c.frags[my_player], p.frags))
        bits |= DIRTY_FRAGS;
    if (changed(c.key_cards, p.key_cards))
        bits |= DIRTY_KEYS;
    if (changed(c.health, shown_health(p)))
        bits |= DIRTY_HEALTH;
    if (changed(c.armour, p.armour))
        bits |= DIRTY_ARMOUR;
    // The highlight moves from one ammunition line to another, so the lines are marked along with
    // the current figure.
    if (changed(c.weapon, p.weapon))
        bits |= DIRTY_AMMO_LINES | DIRTY_CURRENT_AMMO;
    for (int32_t slot = 1; slot <= 9; slot++) {
        // Two separate calls: joined by || the second would be skipped after a first difference,
        // leaving its slot old.
        bool ammo = changed(c.ammo[slot], p.ammo[slot]);
        bool owned = changed(c.has_weapon[slot], p.has_weapon[slot]);
        if (ammo || owned)
            bits |= bar_slot_bit(slot) | DIRTY_CURRENT_AMMO;
    }
    if (changed(c.selected_item, p.selected_item))
        bits |= DIRTY_ITEM_PICTURE | DIRTY_ITEM_STATE | DIRTY_ITEM_AMOUNT;
    bool holo = changed(c.holo_sprite, p.holo_sprite);
    bool jet = changed(c.jetpack_on, p.jetpack_on);
    bool night = changed(c.night_vision_on, p.night_vision_on);
    // Repainting the state wipes the rectangle that also holds the amount, so both are marked.
    if (holo || jet || night)
        bits |= DIRTY_ITEM_STATE | DIRTY_ITEM_AMOUNT;
    const int32_t amounts[7] = {p.medkit_amount, p.steroids_amount, p.holo_amount,
                                p.jetpack_amount, p.night_vision_amount, p.scuba_amount,
                                p.boots_left};
    for (int32_t i = 0; i < 7; i++)
        if (changed(c.item_amounts[i], amounts[i]))
            bits |= DIRTY_ITEM_AMOUNT;
    return bits;
}

void draw_full_bar(const PlayerState &p)
{
    int32_t bits = full_bar_dirty_bits(p);
    if (!bits)
        return;
    // The single bits end at 0x10000, so -1 can only come from a forced redraw.
    bool all = bits == -1;
    if (all) {
        bar_repair(0, 0, 320, 200);
        if (frag_game())
            bar_draw(277, 173, TILE_FRAG_BOX, 4, 0, BAR_PIECE_FLAGS);
    }
    auto repair = [all](int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
        if (!all)
            bar_repair(x1, y1, x2, y2);
    };
    // Score and key cards share one place on the bar, so in a frag game a change of keys draws
    // nothing.
    if (frag_game()) {
        if (bits & DIRTY_FRAGS) {
            repair(276, 183, 299, 193);
            int32_t score = p.frags - p.suicides;
            hud_draw_number_centred(287, 183, score < 0 ? 0 : score, -16, BAR_TEXT_FLAGS);
        }
    } else if (bits & DIRTY_KEYS) {
        repair(275, 182, 299, 194);
        if (p.key_cards & 4)
            bar_draw(275, 182, TILE_KEY_CARD, 0, 23, BAR_TEXT_FLAGS);
        if (p.key_cards & 2)
            bar_draw(288, 182, TILE_KEY_CARD, 0, 21, BAR_TEXT_FLAGS);
        if (p.key_cards & 1)
            bar_draw(281, 189, TILE_KEY_CARD, 0, 0, BAR_TEXT_FLAGS);
    }
    if (bits & DIRTY_AMMO_LINES)
        hud_draw_ammo_list(p, 96, 182, bits);
    if (bits & DIRTY_HEALTH) {
        repair(20, 183, 43, 193);
        hud_draw_number_centred(32, 183, shown_health(p), -16, BAR_TEXT_FLAGS);
    }
    if (bits & DIRTY_ARMOUR) {
        repair(52, 183, 75, 193);
        hud_draw_number_centred(64, 183, p.armour, -16, BAR_TEXT_FLAGS);
    }
    if (bits & DIRTY_CURRENT_AMMO) {
        repair(196, 183, 219, 193);
        if (p.weapon != 0)
            hud_draw_number_centred(208, 183, current_ammo(p), -16, BAR_TEXT_FLAGS);
    }
    if (!(bits & (DIRTY_ITEM_PICTURE | DIRTY_ITEM_STATE | DIRTY_ITEM_AMOUNT)))
        return;
    // The large rectangle holds picture, state words and amount, the small one the three digits at
    // x 250, 254 and 258. Where full_bar_dirty_bits sets the picture or state bit it also sets the
    // amount bit, so a wiped amount is drawn again below.
    bool picture = bits & (DIRTY_ITEM_PICTURE | DIRTY_ITEM_STATE);
    if (picture)
        repair(231, 179, 265, 197);
    else
        repair(250, 190, 261, 195);
    int32_t item = selected_item(p);
    if (!item)
        return;
    if (picture) {
        bar_draw(231, 179, bar_item_pictures[item], 0, 0, BAR_TEXT_FLAGS);
        item_texts(p, item, BAR_TEXT_FLAGS, 262, 258, 254, 249);
    }
    if (bits & DIRTY_ITEM_AMOUNT)
        hud_draw_number3(254, 194, item_amount(p, item), 0, 138);
}

}  // namespace

// Tests the stored amount, not the shown figure: night vision at 5 is owned although item_amount
// gives 0.
bool bar_item_owned(const PlayerState &p, int32_t item)
{
    switch (item) {
    case 1: return p.medkit_amount > 0;
    case 2: return p.steroids_amount > 0;
    case 3: return p.holo_amount > 0;
    case 4: return p.jetpack_amount > 0;
    case 5: return p.night_vision_amount > 0;
    case 6: return p.scuba_amount > 0;
    case 7: return p.boots_left > 0;
    }
    return false;
}

void hud_draw_status_bar(int16_t player)
{
    if (player < 0 || player >= MAX_PLAYERS)
        return;
    const PlayerState &p = players[player];
    // Stands before the test below, so the row also appears where the bar itself is left out, such
    // as at screen sizes under 4.
    if (p.item_bar_ticks > 0)
        hud_draw_item_row(p);
    if (((p.game_mode & MODE_MENU) && menu_number >= 400 && menu_number <= 405) ||
        config.screen_size < 4)
        return;
    if (frag_game()) {
        bool frags_moved = false;
        for (int16_t i = player_chain_head; i >= 0 && i < MAX_PLAYERS; i = player_chain_next[i])
            frags_moved |= players[i].frags != status_bar_cache.frags[i];
        if (status_bar_redraw || frags_moved)
            hud_draw_frag_bar();
        // my_player's slot is left alone, since full_bar_dirty_bits needs that difference to set
        // DIRTY_FRAGS.
        for (int16_t i = player_chain_head; i >= 0 && i < MAX_PLAYERS; i = player_chain_next[i])
            if (i != my_player)
                status_bar_cache.frags[i] = players[i].frags;
    }
    if (config.screen_size == 4) {
        draw_compact_bar(p);
        return;
    }
    draw_full_bar(p);
}
