// The keys that act once per press: pause, the quick kick, the inventory,
// weapon choice, holstering and the half turn.
#include "player/player.h"
#include "actors/actors.h"
#include "engine/engine.h"
#include "launcher/launcher.h"
#include "screen/screen.h"
#include "script/script.h"
#include "shell/shell.h"
#include "sound/sound.h"

namespace {

// the bits that act once per press and hold the latch until all are let go
constexpr uint32_t LATCHED_BITS = 0xFB799F00u;
// A choice of weapon 6 or 11 must keep this bit in step with the form returned, because
// step_weapon reads it to tell which of the two stands in the sixth place.
constexpr int16_t VARIANT_BIT = 0x800;     // weapon 6 is held in its second form, 11
constexpr int32_t PAUSE_KEY = 0x59;

// Items are numbered 1 to 7, the same numbers selected_item holds. Anything else, such as 0 for
// nothing selected, counts as an amount of 0, so cycle_inventory passes over it.
int16_t item_amount(const PlayerState &p, int32_t item)
{
    switch (item) {
    case 1: return p.medkit_amount;
    case 2: return p.steroids_amount;
    case 3: return p.holo_amount;
    case 4: return p.jetpack_amount;
    case 5: return p.night_vision_amount;
    case 6: return p.scuba_amount;
    case 7: return p.boots_left;
    }
    return 0;
}

// Flips between running and paused. Both 1 and 2 count as paused for the caller, which tests for
// nonzero; 2 records that the run key was held with the pause key.
void toggle_pause(uint32_t bits)
{
    kb_clear_key(PAUSE_KEY);
    if (paused == 0) {
        paused = (bits & INPUT_RUN) ? 2 : 1;
        stub_noop();                    // the music back-end's pause
        stub_one();                     // the sound driver's stop of every voice
        sound_release_locks();
    } else {
        paused = 0;
        if (config.music_toggle)
            stub_noop();                // the music back-end's resume
        // Leaving the pause asks for the border and the status bar to be drawn again; entering it
        // asks for neither.
        border_redraw_pending = 1;
        status_bar_redraw = 1;
    }
}

// The caller has checked that some charge is left. The flag flips first, so the palette update and
// the choice of quote both work from the new state.
void toggle_night_vision(PlayerState &p, int16_t pn)
{
    p.night_vision_on = !p.night_vision_on;
    player_update_palette(pn);
    p.selected_item = 5;
    sound_play_from_sprite(213, p.sprite);
    player_show_quote(p.night_vision_on ? 106 : 107, &p);
}

// Steps from the selected item to the next one with something left, wrapping between 1 and 7. With
// nothing to show, the selection becomes 0 and no quote appears.
void cycle_inventory(PlayerState &p, bool left)
{
    static const int16_t item_quotes[8] = {0, 3, 90, 91, 88, 101, 89, 6};
    p.item_bar_ticks = 52;
    // Clears the request that can bring the caller here without a key press, so it is answered
    // once.
    p.item_refresh = 0;
    int32_t h = p.selected_item;
    bool found = false;
    for (int32_t k = 1; k <= 9; k++) {
        // The first round only moves, so the current item is not found at once. From item 3 going
        // right the tests run 4, 5, 6, 7, 1, 2, 3, so a sole item is found again on the way round.
        if (k > 1 && item_amount(p, h) > 0) {
            found = true;
            break;
        }
        // A selection of 0 is moved to 1 before the step, so going right tests item 2 first and
        // going left tests item 7.
        if (h < 1 || h > 7)
            h = 1;
        h = left ? (h == 1 ? 7 : h - 1) : (h == 7 ? 1 : h + 1);
    }
    if (!found)
        h = 0;
    p.selected_item = uint8_t(h);
    if (h > 0)
        player_show_quote(item_quotes[h], &p);
}

bool owned_with_ammo(const PlayerState &p, int32_t w) { return p.has_weapon[w] && p.ammo[w] > 0; }

// previous (dir -1) or next (+1) from the weapon in hand: the weapon chosen,
// or -1 when none is chosen this way
int32_t step_weapon(int16_t pn, PlayerState &p, int32_t dir)
{
    int32_t w = p.weapon;
    // Stepping starts from weapons 0 to 9, or from 11 while its bit is set. From any other weapon
    // the key does nothing.
    if (!((w >= 0 && w <= 9) || (w == 11 && (p.weapon_variant_bits & VARIANT_BIT))))
        return -1;
    // The ring has ten places, with 6 and 11 sharing one, so ten steps end on the weapon in hand.
    // If that is the one returned, take_weapon leaves things as they are.
    for (int k = 0; k < 10; k++) {
        if (w == 11) {
            w = dir < 0 ? 5 : 7;
        } else {
            w += dir;
            if (w == -1)
                w = 9;
            else if (w == 10)
                w = 0;
            if (w == 6 && (p.weapon_variant_bits & VARIANT_BIT))
                w = 11;
        }
        // The form the bit asks for is tried first, then the other. Falling back changes the bit
        // as well, so bit and returned weapon agree.
        if (w == 11) {
            if (owned_with_ammo(p, 11))
                return 11;
            if (owned_with_ammo(p, 6)) {
                p.weapon_variant_bits = int16_t(p.weapon_variant_bits & ~VARIANT_BIT);
                return 6;
            }
        } else if (w == 6) {
            if (owned_with_ammo(p, 6))
                return 6;
            if (p.has_weapon[6] && p.ammo[11] > 0) {
                p.weapon_variant_bits = int16_t(p.weapon_variant_bits | VARIANT_BIT);
                return 11;
            }
        } else if (owned_with_ammo(p, w)) {
            return w;
        }
    }
    // The whole ring was empty, so weapon 0 is taken here, and -1 keeps the caller from choosing
    // again.
    player_add_weapon(pn, 0);
    return -1;
}

// True as soon as one tile 26 sprite on the active list names this player's sprite as its parent.
// weapon_keys uses it to offer weapon 10 when the ammo for weapon 5 has run out.
bool thrown_bomb_out(const PlayerState &p)
{
    for (int16_t i = status_links.head[STAT_ACTIVE]; i >= 0; i = status_links.next[i])
        if (sprites[i].tile == 26 && sprites[i].parent_sprite == p.sprite)
            return true;
    return false;
}

// weapon 6 and its second form share a key
int32_t choose_six_or_eleven(int16_t pn, PlayerState &p)
{
    if (pn == display_player)
        status_bar_redraw = 1;
    // With either form in hand the key swaps to the other, whatever the ammo.
    if (p.weapon == 6) {
        p.weapon_variant_bits = int16_t(p.weapon_variant_bits | VARIANT_BIT);
        return 11;
    }
    if (p.weapon == 11) {
        p.weapon_variant_bits = int16_t(p.weapon_variant_bits & ~VARIANT_BIT);
        return 6;
    }
    // From another weapon the bit decides, unless one form is empty. With the bit clear, ammo[6]
    // at 0 and ammo[11] at 5 set it and give 11; ammo[6] at 20 would give 6.
    if (p.ammo[11] > 0) {
        if (p.weapon_variant_bits & VARIANT_BIT)
            return 11;
        if (p.ammo[6] == 0) {
            p.weapon_variant_bits = int16_t(p.weapon_variant_bits | VARIANT_BIT);
            return 11;
        }
    } else if (p.ammo[6] > 0) {
        p.weapon_variant_bits = int16_t(p.weapon_variant_bits & ~VARIANT_BIT);
    }
    return 6;
}

// Does nothing for a weapon not owned or already in hand. Weapons 5 and 8 are refused when empty,
// while those in the default case can be shown empty for a moment.
void take_weapon(int16_t pn, PlayerState &p, int32_t choice, bool bomb_out)
{
    if (!p.has_weapon[choice] || p.weapon == choice)
        return;
    switch (choice) {
    case 0:
        player_add_weapon(pn, 0);
        break;
    case 5:
    case 8:
        if (p.ammo[choice] > 0)
            player_add_weapon(pn, int16_t(choice));
        break;
    case 10:
        if (bomb_out) {
            // Weapon 10 is put in hand directly, without player_add_weapon, and only while
            // weapon_keys has found a thrown bomb.
            p.weapon = 10;
            p.prev_weapon = -1;
            p.weapon_switch = 10;
        }
        break;
    default:
        // an empty weapon is shown, then the one in hand comes back
        if (p.ammo[choice] == 0 && p.weapon_swap_ticks == 0) {
            // The weapon to return to is noted before player_add_weapon is called. While
            // weapon_swap_ticks runs, weapon_keys ignores further presses.
            p.weapon_swap_target = p.weapon;
            p.weapon_swap_ticks = 32;
        }
        player_add_weapon(pn, int16_t(choice));
        break;
    }
}

void toggle_holster(PlayerState &p)
{
    if (p.weapon <= 0)
        return;
    // Moves only between the two resting states: out at 0 and put away at -9. A press while
    // weapon_switch has any other value is ignored, so a half-done move is not turned round.
    if (!p.holstered && p.weapon_switch == 0) {
        p.holstered = 1;
        p.weapon_switch = -1;
        player_show_quote(73, &p);
    } else if (p.holstered && p.weapon_switch == -9) {
        p.holstered = 0;
        p.weapon_switch = 10;
        player_show_quote(74, &p);
    }
}

void weapon_keys(int16_t pn, PlayerState &p, uint32_t bits, int32_t choice)
{
    const SpriteRecord &body = sprites[p.sprite];
    // Weapon keys are dropped while the hands are busy with a shot, a kick, a card, a stomp or a
    // swap, and while the body is shrunk to a size of 32 or less.
    if (p.fixture_ticks > 5668 || p.weapon_swap_ticks != 0 || p.weapon_anim != 0 ||
        p.kick_ticks != 0 || p.card_anim != 0 || p.stomp_ticks != 0 || body.size_x <= 32)
        return;
    if (!(p.weapon_switch == 0 || (p.holstered && p.weapon_switch == -9)))
        return;
    bool bomb_out = false;
    // Choices count from 0, so 10 and 11 are not weapons here but the previous and next keys.
    // step_weapon turns them into a real weapon or -1.
    if (choice == 10 || choice == 11)
        choice = step_weapon(pn, p, choice == 10 ? -1 : 1);
    else if (choice == 5 && p.ammo[5] == 0 && thrown_bomb_out(p)) {
        p.has_weapon[5] = 1;
        choice = 10;
        bomb_out = true;
    } else if (choice == 6) {
        choice = choose_six_or_eleven(pn, p);
    }
    // With the weapon put away, a press that gets this far goes to bringing it back, and the
    // chosen weapon is not taken.
    if (p.holstered) {
        toggle_holster(p);
        return;
    }
    if (choice >= 0)
        take_weapon(pn, p, choice, bomb_out);
    if (bits & INPUT_HOLSTER)
        toggle_holster(p);
}

// A holo_sprite of -1 means none is out. The first press places one, the next lets go of it.
void use_holo(int16_t pn, PlayerState &p)
{
    if (p.holo_sprite == -1) {
        if (p.holo_amount > 0) {
            p.selected_item = 3;
            int16_t d = actor_create(p.sector, p.x, p.y, p.z + 7680, 1405, -64, 0, 0, p.angle, 0,
                                     0, -1, STAT_PLAYER);
            p.holo_sprite = d;
            actors[d].t[3] = actors[d].t[4] = 0;
            // The sprite carries its owner's player number in vel_y, which is where shot_player_of
            // looks for it on tile 1405.
            sprites[d].vel_y = pn;
            sprites[d].strength = 0;
            player_show_quote(47, &p);
        } else {
            player_show_quote(49, &p);
        }
        if (p.holo_sprite >= 0)
            sound_play_from_sprite(70, p.holo_sprite);
    } else if (p.holo_sprite >= 0 && p.holo_sprite < ENG_MAX_SPRITES) {
        // The sound needs the sprite number, so it is played before the number is forgotten. The
        // sprite itself is not removed here.
        sound_play_from_sprite(70, p.holo_sprite);
        p.holo_sprite = -1;
        player_show_quote(48, &p);
    }
}

void use_medkit(int16_t pn, PlayerState &p)
{
    SpriteRecord &body = sprites[p.sprite];
    if (p.medkit_amount <= 0 || body.strength >= max_player_health)
        return;
    // Spends just what is missing. With a maximum of 100 and health 70, a kit of 50 heals 30 and
    // keeps 20; a kit of 20 gives health 90, is used up, and another item is picked.
    int32_t need = max_player_health - body.strength;
    if (p.medkit_amount > need) {
        p.medkit_amount = int16_t(p.medkit_amount - need);
        body.strength = int16_t(max_player_health);
        p.selected_item = 1;
    } else {
        body.strength = int16_t(body.strength + p.medkit_amount);
        p.medkit_amount = 0;
        player_pick_active_item(pn);
    }
    sound_play_from_sprite(216, p.sprite);
}

void toggle_jetpack(PlayerState &p)
{
    if (p.jetpack_amount <= 0) {
        player_show_quote(50, &p);
        return;
    }
    p.jetpack_on = !p.jetpack_on;
    if (p.jetpack_on) {
        p.selected_item = 4;
        if (p.scream_voice > 0)
            stub_noop(p.scream_voice);  // the sound driver's stop of the scream
        p.scream_voice = 0;
        sound_play_from_sprite(49, p.sprite);
        player_show_quote(52, &p);
    } else {
        // Clearing the fall speed and the landing mark lets the player drop from rest, not with
        // the speed of the flight.
        p.hard_landing = 0;
        p.vel_z = 0;
        sound_play_from_sprite(51, p.sprite);
        sound_stop_newest(50);
        sound_stop_newest(49);
        player_show_quote(53, &p);
    }
}

} // namespace

// Works in stages: mouse aiming and the kick come first, outside the latch, then the latch admits
// one press, then pause, and last the actions of a living player in an unpaused game.
void player_handle_action_bits(int16_t player)
{
    if (player < 0 || player >= MAX_PLAYERS)
        return;
    PlayerState &p = players[player];
    if (p.sprite < 0 || p.sprite >= ENG_MAX_SPRITES)
        return;
    uint32_t bits = tick_inputs[player].bits;
    if (p.cheat_entry == 1)
        return;

    int32_t aiming = (bits & INPUT_MOUSE_AIMING) ? 1 : 0;
    // Letting go of mouse aiming starts the view's return to centre. Last tick's value is compared
    // before the new one is stored.
    if (p.game_mouse_aiming == 1 && aiming == 0)
        p.recentre_ticks = 9;
    p.game_mouse_aiming = aiming;

    // This does not wait for the latch; kick_ticks keeps a held key from restarting a kick under
    // way. With weapon 0 in hand its own animation must be over too.
    if ((bits & INPUT_QUICK_KICK) && p.kick_ticks == 0 && (p.weapon != 0 || p.weapon_anim == 0)) {
        p.kick_ticks = 14;
        player_show_quote(80, &p);
    }

    // The latch opens only when none of these keys is down, so a second one pressed while the
    // first is held is ignored.
    if (!(bits & LATCHED_BITS)) {
        p.action_latch = 0;
        return;
    }
    if (p.action_latch || (bits & INPUT_SAVE_REQUEST))
        return;
    // Set before the work, so the early returns below still use up the press.
    p.action_latch = 1;

    // Pause is handled before the paused test, or the key could not end a pause.
    if (bits & INPUT_PAUSE)
        toggle_pause(bits);
    if (paused)
        return;
    if (sprites[p.sprite].strength <= 0)
        return;

    // The use key is turned into the selected item's own key, so the code below serves both. Items
    // 0, 6 and 7 have no such key and add nothing.
    if ((bits & INPUT_INVENTORY) && p.camera_sprite == -1) {
        static const uint32_t item_keys[8] = {0, INPUT_MEDKIT, INPUT_STEROIDS, INPUT_HOLO,
                                              INPUT_JETPACK, INPUT_NIGHT_VISION, 0, 0};
        if (p.selected_item < 8)
            bits |= item_keys[p.selected_item];
    }

    if ((bits & INPUT_NIGHT_VISION) && p.night_vision_amount > 0)
        toggle_night_vision(p, player);

    if (bits & INPUT_STEROIDS) {
        // Only a full dose of 400 can be started. Taking one off makes this test fail on the next
        // press, so the same dose is not started twice.
        if (p.steroids_amount == 400) {
            p.steroids_amount = 399;
            sound_play_from_sprite(217, p.sprite);
            p.selected_item = 2;
            player_show_quote(12, &p);
        }
        return;
    }

    if ((bits & (INPUT_INVENTORY_LEFT | INPUT_INVENTORY_RIGHT) || p.item_refresh) &&
        p.camera_sprite == -1)
        cycle_inventory(p, (bits & INPUT_INVENTORY_LEFT) != 0);

    // The field holds 0 for no key, which becomes -1; 1 becomes weapon 0, and 11 becomes 10, the
    // previous key.
    int32_t choice = int32_t((bits & INPUT_WEAPON_MASK) >> INPUT_WEAPON_SHIFT) - 1;
    // weapon_keys refuses a choice while the animation runs, so it is kept in pending_weapon.
    if (p.weapon_anim > 0 && choice != 0)
        p.pending_weapon = int16_t(choice);
    weapon_keys(player, p, bits, choice);

    if ((bits & INPUT_HOLO) && p.camera_sprite == -1)
        use_holo(player, p);
    if (bits & INPUT_MEDKIT)
        use_medkit(player, p);
    if ((bits & INPUT_JETPACK) && p.camera_sprite == -1)
        toggle_jetpack(p);
    // A half turn is 1024 of the circle's 2048 steps. The test for 0 keeps a turn under way from
    // being restarted.
    if ((bits & INPUT_TURN_AROUND) && p.turn_around == 0)
        p.turn_around = -1024;
}
