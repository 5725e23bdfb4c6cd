// A living player's counters, once a tick: the level time, display timers,
// the items that run down, air under water, the quick kick, the key card in
// its lock and the idle gesture.
#include "player/player.h"
#include "engine/engine.h"
#include "launcher/launcher.h"
#include "level/level.h"
#include "screen/screen.h"
#include "script/script.h"
#include "shell/shell.h"
#include "sound/sound.h"

namespace {

// the idle gesture's choice of voice leaves the world's random sequence alone
uint32_t gesture_seed = 1;
int32_t gesture_bit()
{
    // From the starting seed 1 the state becomes 1103527590, whose bit 16 is 0, so the first call
    // returns 0. A high bit is taken because the low bits of such a generator repeat after a few
    // steps.
    gesture_seed = gesture_seed * 1103515245u + 12345u;
    return int32_t((gesture_seed >> 16) & 1);
}

// Turns a lock's palette into its bit in key_cards. An unlisted palette, -1 included, gives 0, and
// clearing 0 leaves the cards as they were.
int16_t card_of_pal(int32_t pal)
{
    switch (pal) {
    case 0: return 1;
    case 21: return 2;
    case 23: return 4;
    }
    return 0;
}

// the key card has gone into its lock: the lock acts and the card is spent
void card_in_lock(int16_t pn, PlayerState &p)
{
    int32_t pal = -1;
    if (p.card_sprite >= 0 && p.card_sprite < ENG_MAX_SPRITES) {
        // The palette is read before the switch acts, so the card is chosen by the lock's look at
        // that moment. A sprite lock wins when both indices are valid.
        pal = sprites[p.card_sprite].pal;
        sector_use_switch(pn, p.card_sprite, 1);
        p.card_sprite = -1;
    } else if (p.card_wall >= 0 && p.card_wall < num_walls) {
        pal = walls[p.card_wall].pal;
        sector_use_switch(pn, p.card_wall, 0);
    }
    // With key_cards 7 and palette 21 the mask is ~2, which leaves 5.
    p.key_cards = int16_t(p.key_cards & ~card_of_pal(pal));
}

// One branch runs per tick: putting on the gear costs nothing that tick; without gear air_ticks is
// spent, and once that is gone drown_damage grows by 32 a tick. Gear that is on runs down here
// whatever the sector.
void air_and_scuba(PlayerState &p)
{
    bool underwater = p.sector >= 0 && p.sector < num_sectors && sectors[p.sector].lotag == 2;
    if (!p.scuba_on && underwater) {
        if (p.scuba_amount > 0) {
            p.scuba_on = 1;
            p.selected_item = 6;
            player_show_quote(76, &p);
        } else if (p.air_ticks > 0) {
            p.air_ticks--;
        } else {
            p.drown_damage = int16_t(p.drown_damage + 32);
            // With a maximum of 100, a last_health of 48 passes, while 49 and 50 do not.
            if (p.last_health < max_player_health / 2 && p.last_health % 4 == 0)
                sound_play_from_sprite(211, p.sprite);
        }
    } else if (p.scuba_on && p.scuba_amount > 0) {
        p.scuba_amount--;
        if (p.scuba_amount == 0) {
            p.scuba_on = 0;
            player_pick_active_item(int16_t(sprites[p.sprite].vel_y));
        }
    }
}

} // namespace

int32_t player_tick_counters(PlayerState *player)
{
    PlayerState &p = *player;
    if (p.sprite < 0 || p.sprite >= ENG_MAX_SPRITES)
        return 0;
    SpriteRecord &body = sprites[p.sprite];
    // The player's sprite carries the player number in vel_y; the range test below protects the
    // index into tick_inputs.
    const int16_t pn = body.vel_y;
    if (pn < 0 || pn >= MAX_PLAYERS)
        return 0;
    const bool heard = pn == display_player || game_type == 1;

    p.level_ticks++;
    if (p.item_bar_ticks > 0)
        p.item_bar_ticks--;
    if (p.tip_ticks > 0)
        p.tip_ticks--;

    if (p.fixture_ticks > 0) {
        p.fixture_ticks--;
        // Both events wait for an exact value, so the count has to fall in single steps. The
        // weapon comes up 26 ticks after the sounds.
        if (p.fixture_ticks == 5694) {
            sound_play_from_sprite(79, p.sprite);
            if (heard)
                sound_play_from_sprite(218, p.sprite);
        } else if (p.fixture_ticks == 5668) {
            p.holstered = 0;
            p.weapon_switch = 10;
        }
    }

    if (p.idle_ticks > 0) {
        p.idle_ticks--;
        if (p.idle_ticks == 0) {
            // Phase 1 starts the gesture, and the code at the end moves it to 2 in this same tick.
            // The wait is armed again at once.
            p.idle_phase = 1;
            p.idle_ticks = 777;
        }
    }

    // A count of 400 or more stands still until something else brings it below 400.
    if (p.steroids_amount > 0 && p.steroids_amount < 400) {
        p.steroids_amount--;
        if (p.steroids_amount == 0)
            player_pick_active_item(pn);
        if (p.steroids_amount % 8 == 0 && heard)
            sound_play_from_sprite(39, p.sprite);
    }

    if (p.night_vision_on && p.night_vision_amount > 0) {
        p.night_vision_amount--;
        if (p.night_vision_amount == 0) {
            p.night_vision_on = 0;
            player_pick_active_item(pn);
            sound_play_from_sprite(213, p.sprite);
            player_update_palette(pn);
        }
    }

    // A holo_sprite of -1 means off. The test is <= 0 so that an amount already at zero also ends
    // it.
    if (p.holo_sprite >= 0) {
        p.holo_amount--;
        if (p.holo_amount <= 0) {
            sound_play_from_sprite(70, p.sprite);
            p.holo_sprite = -1;
            player_pick_active_item(pn);
        }
    }

    if (p.jetpack_on && p.jetpack_amount > 0) {
        p.jetpack_amount--;
        if (p.jetpack_amount == 0) {
            p.jetpack_on = 0;
            player_pick_active_item(pn);
            sound_play_from_sprite(51, p.sprite);
            sound_stop_newest(50);
            sound_stop_newest(49);
        }
    }

    // Palette 1 pauses the kick and the card where they are; they go on from the same count
    // afterwards.
    const bool frozen = body.pal == 1;
    if (p.kick_ticks > 0 && !frozen) {
        p.kick_ticks--;
        if (p.kick_ticks == 8)
            game_shoot(p.sprite, 2521);
    }

    if (p.card_anim != 0 && !frozen) {
        p.card_anim++;
        if (body.strength <= 0)
            p.card_anim = 12;
        // The lock acts at 12, the animation runs on to 21, and then the weapon is brought back.
        if (p.card_anim == 12)
            card_in_lock(pn, p);
        else if (p.card_anim > 20) {
            p.card_anim = 0;
            p.weapon_switch = 10;
            p.weapon_anim = 0;
        }
    }

    air_and_scuba(p);

    if (p.idle_phase == 0)
        return 0;
    p.idle_phase++;
    if (p.idle_phase == 10 && game_clock.load(std::memory_order_relaxed) > 1024 && heard) {
        sound_play_from_sprite(gesture_bit() ? 208 : 33, p.sprite);
        sound_play_from_sprite(215, p.sprite);
    }
    // The tick that ends the gesture still returns 1; the next one returns 0.
    if (p.idle_phase == 22 || (tick_inputs[pn].bits & INPUT_FIRE))
        p.idle_phase = 0;
    return 1;
}
