// Stand-ins for player operations that are still to be built: each does the
// least that lets the program run and goes when its real code lands.
#include "player/player.h"
#include "shell/shell.h"

void bot_build_input(int16_t player, PlayerInput *input) { *input = PlayerInput{}; }

void player_place_at_spawn(int16_t player) {}


// player resets and sky set-up: the weapon and item resets and the level
// reset of the per-level tables and counters, without the lists still to come
#include "actors/actors.h"
#include "level/level.h"
#include "screen/screen.h"
#include "script/script.h"

void player_reset_weapon_state(int16_t player)
{
    PlayerState &p = players[player];
    for (int k = 1; k <= 11; k++) {
        p.has_weapon[k] = 0;
        p.ammo[k] = 0;
    }
    p.has_weapon[0] = p.has_weapon[1] = p.has_weapon[10] = 1;
    p.weapon = 1;
    p.ammo[1] = 48;
    p.weapon_switch = 6;
    p.weapon_anim = 5;
    p.prev_weapon = -1;
    p.weapon_swap_ticks = 0;
    p.fixture_ticks = 0;
    p.holstered = 0;
}

void player_reset_item_amounts(int16_t player)
{
    PlayerState &p = players[player];
    p.medkit_amount = p.steroids_amount = p.holo_amount = p.jetpack_amount = 0;
    p.night_vision_amount = p.scuba_amount = p.boots_left = 0;
    p.selected_item = p.scuba_on = p.night_vision_on = p.jetpack_on = 0;
    p.holo_sprite = -1;
    p.armour = int16_t(start_armour);
}

void player_reset_at_level_entry(int16_t player, uint8_t flags)
{
    actor_reset_spent_queue();
    PlayerState &p = players[player];
    p.bomb_live = p.secrets_found = p.secrets_total = p.enemies_killed = p.enemies_total = 0;
    p.open_latch = 0;
    p.cheat_entry = 0;
    p.flash_level = 0;
    p.unused_875 = 0;
    p.weapon_pickup_count = p.weapon_swap_ticks = p.fixture_ticks = 0;
    p.holstered = 0;
    p.weapon_switch = 6;
    p.weapon_anim = 5;
    p.prev_weapon = -1;
    p.first_sky_sector = -1;
    p.visibility = level_visibility;
    display_player = my_player;
    animated_walls.count = 0;
    light_cyclers.count = 0;
    random_seed = 17;
    parallax_type = 0;
    paused = 0;
    effector_camera_sprite = -1;
    earthquake_ticks = 0;
    episode_ended = 0;
    if ((!(flags & 8) && connection_count < 2) || (game_type != 1 && connection_count > 1)) {
        player_reset_weapon_state(player);
        player_reset_item_amounts(player);
    } else if (p.has_weapon[10]) {
        p.ammo[5]++;
        p.weapon = 5;
    }
    p.exit_countdown = 0;
    p.exit_sound = 0;
}

void player_reset_for_level(int16_t player)
{
    PlayerState &p = players[player];
    p.horizon = p.prev_horizon = 140;
    p.air_ticks = 390;
    p.weapon_switch = 6;
    p.attacker_sprite = p.stomp_target = p.double_sprite = p.pending_weapon = -1;
    p.card_sprite = p.holo_sprite = p.camera_sprite = p.clinging_actor = -1;
    p.held_by_sprite = -1;
    p.vel_x = p.vel_y = p.vel_z = 0;
    p.palette = PLAYER_PALETTE_BASE;
}

void level_setup_sky(int16_t picture)
{
    for (int16_t &offset : sky_offsets)
        offset = 0;
    if (sky_y_scale != 0x10000)
        sky_y_scale = 0x8000;
    if (picture == 78) {
        sky_y_scale = 0x10000;
    } else if (picture == 80) {
        sky_offsets[6] = 1;
        sky_offsets[1] = 2;
        sky_offsets[4] = 2;
        sky_offsets[2] = 3;
    } else if (picture == 84) {
        sky_offsets[5] = 1;
        sky_offsets[6] = 2;
        sky_offsets[7] = 3;
        sky_offsets[2] = 4;
    } else if (picture == 89) {
        sky_y_scale = 0x4400;
        const int16_t panels[8] = {1, 2, 1, 3, 4, 0, 2, 3};
        for (int k = 0; k < 8; k++)
            sky_offsets[k] = panels[k];
    }
    sky_bits = 3;
}
