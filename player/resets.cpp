// Player resets: placing a player on a start spot, the per-level reset of a
// player's transient state, the weapon and item resets, and the reset of
// player 0 and the per-level lists at every level entry; and the sky set-up
// for the level's first sky ceiling.
#include "player/player.h"
#include "actors/actors.h"
#include "engine/engine.h"
#include "level/level.h"
#include "screen/screen.h"
#include "script/script.h"
#include "shell/shell.h"

// owned by the cheats, the conveyor effectors and the camera screens
extern uint8_t cheat_show_map;
extern int32_t conveyor_push_x, conveyor_push_y;
extern int16_t camera_screen_sprite;

// Uses the start spot with the player's own number, or a random one when several play and
// game_type is not 1; two players can draw the same spot. Only the record moves; the body sprite
// is left alone.
void player_place_at_spawn(int16_t player)
{
    int32_t spot = player;
    if (players_in_game > 1 && game_type != 1) {
        // An empty list must leave before the remainder below, which would divide by zero.
        if (start_spots.count == 0)
            return;
        int32_t spot_draw = eng_rand();
        spot = spot_draw % start_spots.count;
    }
    // a player without a start of its own stays where it is
    if (spot >= start_spots.count)
        return;
    const StartSpot &s = start_spots.spot[spot];
    PlayerState &p = players[player];
    // The previous and bob positions match the new one, so a difference taken between them is zero
    // rather than a jump from the old place.
    p.x = p.prev_x = p.bob_x = s.x;
    p.y = p.prev_y = p.bob_y = s.y;
    p.z = p.prev_z = s.z;
    p.angle = s.angle;
    p.sector = s.sector;
}

// Clears short-lived state but leaves weapons, ammunition and item amounts other than steroids to
// the functions below. weapon and sector must be set already, because the first animation step and
// the palette depend on them.
void player_reset_for_level(int16_t player)
{
    help_page = 0;
    cheat_show_map = 0;
    conveyor_push_x = conveyor_push_y = 0;
    status_bar_redraw = 1;

    PlayerState &p = players[player];
    p.horizon = p.prev_horizon = 140;
    p.air_ticks = 390;
    p.recentre_ticks = 9;
    p.weapon_switch = 6;
    p.idle_phase = 1;                   // the idle gesture opens the level
    p.weapon_anim = p.weapon == 1 ? 5 : 0;
    // 7 sets the low three key bits at once; other games start with none.
    p.key_cards = players_in_game > 1 && game_type != 1 ? 7 : 0;
    p.head_turn = (current_level & 1) ? -512 : 512;

    // -1 means none here, as 0 is a valid sprite or weapon number.
    p.attacker_sprite = p.stomp_target = p.double_sprite = p.pending_weapon = -1;
    p.card_sprite = p.holo_sprite = p.camera_sprite = p.clinging_actor = -1;
    p.held_by_sprite = -1;

    // a dose not yet taken stays
    if (p.steroids_amount < 400)
        p.steroids_amount = 0;

    p.death_angle = 0;
    p.fall_ticks = 0;
    p.kick_ticks = 0;
    p.weapon_variant_bits = 0;
    p.weapon_swap_target = 0;
    p.quote = p.quote_ticks = p.tip_ticks = 0;
    p.secret_exit = 0;
    p.item_bar_ticks = 0;
    p.item_refresh = 0;
    p.fixture_ticks = 0;
    p.holstered = 0;
    p.bob_phase = 0;
    p.bob_z = p.prev_bob_z = 0;
    p.spit_ticks = 0;
    p.turn_velocity = 0;
    p.weapon_sway = 0;
    p.drown_damage = 0;
    p.weapon_swap_ticks = 0;
    p.idle_ticks = 0;
    p.weapon_hold_ticks = 0;
    p.transport_ticks = 0;
    p.wall_touch_ticks = 0;
    p.footprint_count = p.footprint_pal = 0;
    p.footprint_shade = 0;
    p.jump_held = 0;
    p.horizon_offset = 0;
    p.step_phase = 0;
    p.standing_on_floor = 0;
    p.level_ticks = 0;
    p.fire_release = 0;
    p.open_latch = 0;
    p.weapon_glow_phase = 0;
    p.on_transporter = p.on_sprite_floor = 0;
    p.selected_item = 0;
    p.night_vision_on = p.jetpack_on = 0;
    p.screen_tilt = 0;
    p.jump_counter = 0;
    p.hard_landing = 0;
    p.vel_x = p.vel_y = p.vel_z = 0;
    p.turn_around = 0;
    p.cheat_entry = 0;
    p.footstep_latch = 0;
    p.weapon_draw_lift = 0;
    p.level_end_ticks = 0;
    p.stomp_ticks = 0;

    p.palette = PLAYER_PALETTE_BASE;
    // Has to follow the clearing of night_vision_on, which would otherwise keep the night vision
    // palette.
    player_update_palette(player);
}

void player_reset_weapon_state(int16_t player)
{
    PlayerState &p = players[player];
    // Starts at 1, so the ammunition count in slot 0 stays as it was.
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

// Clears the switches along with the amounts, so no item stays on with nothing left to run it.
// holo_sprite is only forgotten; the sprite itself is not removed here.
void player_reset_item_amounts(int16_t player)
{
    PlayerState &p = players[player];
    p.medkit_amount = p.steroids_amount = p.holo_amount = p.jetpack_amount = 0;
    p.night_vision_amount = p.scuba_amount = p.boots_left = 0;
    p.selected_item = p.scuba_on = p.night_vision_on = p.jetpack_on = 0;
    p.holo_sprite = -1;
    p.armour = int16_t(start_armour);
}

static void reset_level_lists()
{
    animated_walls.count = 0;
    light_cyclers.count = 0;
    moving_values.moving_count = 0;
    effector_wall_offsets.count = 0;
    interp_clear();
    // A fixed seed makes the sequence drawn from it start at the same point on each level entry.
    random_seed = 17;
    parallax_type = 0;
    paused = 0;
    effector_camera_sprite = -1;
    camera_screen_sprite = -1;
    earthquake_ticks = 0;
    episode_ended = 0;
}

// Resets the record's level counters and the shared lists, then decides whether the player keeps
// what it carries. The lists belong to the whole level, not to this player.
void player_reset_at_level_entry(int16_t player, uint8_t flags)
{
    actor_reset_spent_queue();

    PlayerState &p = players[player];
    p.bomb_live = 0;
    p.cheat_entry = 0;
    p.flash_level = 0;
    p.open_latch = 0;
    p.secrets_found = p.secrets_total = 0;
    p.enemies_killed = p.enemies_total = 0;
    p.unused_875 = 0;
    p.weapon_pickup_count = 0;
    p.weapon_swap_ticks = 0;
    p.holstered = 0;
    p.fixture_ticks = 0;
    p.weapon_switch = 6;
    p.weapon_anim = 5;
    p.prev_weapon = -1;
    p.first_sky_sector = -1;
    p.visibility = level_visibility;
    display_player = my_player;

    reset_level_lists();

    // a single machine going on to the next level, or a co-op game, keeps
    // what the players carry
    bool fresh_single = !(flags & ENTRY_NEXT_LEVEL) && connection_count < 2;
    // With four machines and game_type 1 both tests fail and the belongings are kept, whatever the
    // flags say. With four and another type they are reset even on a next-level entry.
    bool fresh_multi = game_type != 1 && connection_count > 1;
    if (fresh_single || fresh_multi) {
        player_reset_weapon_state(player);
        player_reset_item_amounts(player);
    } else if (p.weapon == 10) {
        // the planted charges stayed behind: the detonator becomes one more charge
        p.ammo[5]++;
        p.weapon = 5;
    }
    p.exit_countdown = 0;
    p.exit_sound = 0;
}

// Sets the panel offsets and vertical scale for one sky picture; a picture not named here gets
// zero offsets.
void level_setup_sky(int16_t picture)
{
    for (int16_t &offset : sky_offsets)
        offset = 0;
    // A scale of 0x10000 carries over from an earlier call, while the 0x4400 left by picture 89
    // goes back to 0x8000.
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
    // 2 to the power 3 is 8, the number of offsets filled for picture 89.
    sky_bits = 3;
}
