// Small operations on one player's record: ammunition, weapons, the selected
// item, the palette, armour, and the knocks the script hands out.
#include "player/player.h"
#include "actors/actors.h"
#include "engine/engine.h"
#include "level/level.h"
#include "screen/screen.h"
#include "script/script.h"
#include "shell/shell.h"
#include "sound/sound.h"

// weapon numbers come from the script: anything outside the twelve slots is
// ignored rather than written past the arrays
static bool valid_weapon(int32_t w) { return w >= 0 && w < SCRIPT_WEAPONS; }

// Adds to a weapon's count and holds the result at its table limit: with a limit of 200, 190 held
// and 50 added gives 200. The weapon comes before the player here, the reverse of
// player_add_weapon, and both are int16_t, so a swap compiles unnoticed.
void player_add_ammo(int16_t weapon, int16_t player, int32_t amount)
{
    if (!valid_weapon(weapon))
        return;
    PlayerState &p = players[player];
    // Summed in 32 bits, since 32000 + 1000 would not fit the 16-bit field.
    int32_t v = int32_t(p.ammo[weapon]) + amount;
    if (v > max_ammo_table[weapon])
        v = max_ammo_table[weapon];
    if (v > INT16_MAX)
        v = INT16_MAX;
    if (v < INT16_MIN)
        v = INT16_MIN;
    p.ammo[weapon] = int16_t(v);
}

// Also the way player_pick_next_weapon draws a requested weapon, so it must work for one already
// owned; it adds no ammunition.
void player_add_weapon(int16_t player, int16_t weapon)
{
    if (!valid_weapon(weapon))
        return;
    PlayerState &p = players[player];
    if (!p.has_weapon[weapon]) {
        p.has_weapon[weapon] = 1;
        if (weapon == 6)
            p.has_weapon[11] = 1;
    }
    p.weapon_glow_phase = 0;
    if (!p.holstered) {
        p.weapon_switch = -1;
        // Has to be read before weapon is overwritten below.
        p.prev_weapon = p.weapon;
    } else {
        p.weapon_switch = 10;
        p.holstered = 0;
        p.prev_weapon = -1;
    }
    p.weapon_anim = 0;
    p.weapon = weapon;
    switch (weapon) {
    case 0: case 5: case 8: case 10:
        break;
    case 1:
        sound_play_from_sprite(5, p.sprite);
        break;
    case 2:
        sound_play_from_sprite(169, p.sprite);
        break;
    default:
        sound_play_from_sprite(219, p.sprite);
        break;
    }
}

void player_pick_active_item(int16_t player)
{
    PlayerState &p = players[player];
    const int16_t amounts[7] = {p.medkit_amount, p.steroids_amount, p.holo_amount,
                                p.jetpack_amount, p.night_vision_amount, p.scuba_amount,
                                p.boots_left};
    p.selected_item = 0;
    for (int k = 0; k < 7; k++)
        if (amounts[k] > 0) {
            // Item numbers are the array position plus one, 0 meaning none: with only holo_amount
            // above zero, k is 2 and item 3 is selected.
            p.selected_item = uint8_t(k + 1);
            return;
        }
}

static bool usable(const PlayerState &p, int32_t w)
{
    return valid_weapon(w) && p.has_weapon[w] && p.ammo[w] > 0;
}

void player_pick_next_weapon(int16_t player)
{
    PlayerState &p = players[player];
    if (p.pending_weapon >= 0) {
        int16_t w = p.pending_weapon;
        // Dropped whether or not it can be met, so a request for an empty weapon does not linger.
        p.pending_weapon = -1;
        if (w == p.weapon)
            return;
        if (usable(p, w)) {
            player_add_weapon(player, w);
            return;
        }
    }
    if (usable(p, p.weapon))
        return;

    // The body sprite's vel_y serves as the player's row in the order table.
    int32_t row = p.sprite >= 0 && p.sprite < ENG_MAX_SPRITES ? sprites[p.sprite].vel_y : 0;
    if (row < 0 || row >= MAX_PLAYERS)
        row = 0;
    int16_t w = 0;
    for (int i = 0; i < 10; i++) {
        int32_t e = weapon_order_table[row][i];
        // Entries count from 1 and 0 stands for slot 9, so 4 means slot 3. Slot 0 is taken without
        // a check and ends the search.
        int32_t c = e == 0 ? 9 : e - 1;
        if (c == 0 || usable(p, c)) {
            w = int16_t(c);
            break;
        }
    }
    p.prev_weapon = p.weapon;
    p.weapon_glow_phase = 0;
    p.weapon = w;
    p.weapon_anim = 0;
    if (p.holstered) {
        p.holstered = 0;
        p.weapon_switch = 10;
    } else {
        p.weapon_switch = -1;
    }
}

void player_update_palette(int16_t player)
{
    PlayerState &p = players[player];
    int16_t s = p.sector;
    bool in_map = s >= 0 && s < num_sectors;
    int16_t ceiling = in_map ? sectors[s].ceiling_tile : 0;
    // Night vision wins over water, and ceiling tiles 200 to 202 force it without the item.
    if (p.night_vision_on || (in_map && ceiling >= 200 && ceiling <= 202))
        p.palette = PLAYER_PALETTE_NIGHT_VISION;
    else if (in_map && sectors[s].lotag == 2)
        p.palette = PLAYER_PALETTE_WATER;
    else
        p.palette = PLAYER_PALETTE_BASE;
    palette_restore_pending = 1;
}

// Finds the damage by comparing strength with last_health, then gives part of it back through
// armour. Falling from 100 to 80 with a 30 percent share makes part -6: armour 50 drops to 44 and
// strength ends at 86. With armour 4, the 2 points it cannot cover go back to the loss, leaving
// 84.
void player_armour_absorb(int16_t player)
{
    PlayerState &p = players[player];
    SpriteRecord &body = sprites[p.sprite];
    // drown_damage counts in 256ths of a health point, so 512 takes 2.
    int32_t health = body.strength - (p.drown_damage >> 8);
    body.strength = int16_t(health);
    int32_t loss = health - p.last_health;
    if (loss >= 0)
        return;
    p.drown_damage = 0;
    if (p.armour > 0) {
        int32_t r = eng_rand();
        int32_t part = loss * (20 + r % 30) / 100;
        loss -= part;
        int32_t armour = p.armour + part;
        if (armour < 0) {
            loss += armour;
            armour = 0;
        }
        p.armour = int16_t(armour);
    }
    body.strength = int16_t(p.last_health + loss);
}

void player_kill(int16_t player)
{
    PlayerState &p = players[player];
    p.flash_r = p.flash_g = p.flash_b = 48;
    p.flash_level = 48;
    SpriteRecord &body = sprites[p.sprite];
    body.strength = 0;
    body.cstat |= CSTAT_INVISIBLE;
    if (!cheat_invulnerable)
        actor_spawn_guts(p.sprite, 2286, 8, my_player);
}

void player_wack(int16_t player)
{
    PlayerState &p = players[player];
    // r runs from -127 to 128, so head and screen both tip by the same -64 to 64.
    int32_t r = 128 - (eng_rand() & 255);
    p.horizon += 64;
    p.recentre_ticks = 9;
    p.head_turn = int16_t(r >> 1);
    p.screen_tilt = int16_t(r >> 1);
}

void player_toss_weapon(int16_t player)
{
    // Indexed by weapon number; entry 0 is not reached because weapon 0 returns early.
    static const int16_t pickup[12] = {0, 21, 28, 22, 23, 26, 25, 29, 27, 24, 26, 25};
    PlayerState &p = players[player];
    if (p.weapon < 1 || p.weapon > 11)
        return;
    int32_t bit = eng_rand() & 1;
    if (bit)
        actor_spawn(p.sprite, pickup[p.weapon]);
    else if (p.weapon == 4 || p.weapon == 5)
        actor_spawn(p.sprite, 1890);
}
