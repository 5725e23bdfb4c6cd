// The player records and the palettes a record can name.
#include "player/player.h"
#include "level/level.h"
#include "engine/engine.h"

// Holds the player records in one global array and maps the palette number kept in a record to its
// colour table. The player operations take an index into the array and change the record in place,
// as player_update_palette does when it stores a palette number; player_palette_colours turns such
// a number into colours. The checks between the two run at compile time only and fix the byte
// layout that saved games rely on. The array starts zeroed, so fields where -1 means none, such as
// pending_weapon, read as 0 until a reset has run.
PlayerState players[MAX_PLAYERS];

// Saved games store the records whole: every field stays at its place.
static_assert(sizeof(PlayerState) == 916);
// The size check alone would miss two fields of equal width changing places, since the total stays
// 916, so each field has its own check. A field added or widened breaks the checks from the first
// offset that moves.
static_assert(offsetof(PlayerState, map_zoom) == 0);
static_assert(offsetof(PlayerState, end_spot_x) == 4);
static_assert(offsetof(PlayerState, end_spot_y) == 8);
static_assert(offsetof(PlayerState, spit_x) == 12);
// 64 entries of 4 bytes take 256, so spit_y begins at 12 + 256 = 268 and spit_count at 268 + 256 =
// 524.
static_assert(offsetof(PlayerState, spit_y) == 268);
static_assert(offsetof(PlayerState, spit_count) == 524);
static_assert(offsetof(PlayerState, spit_ticks) == 528);
static_assert(offsetof(PlayerState, x) == 532);
static_assert(offsetof(PlayerState, y) == 536);
static_assert(offsetof(PlayerState, z) == 540);
static_assert(offsetof(PlayerState, horizon) == 544);
static_assert(offsetof(PlayerState, prev_horizon) == 548);
static_assert(offsetof(PlayerState, prev_horizon_offset) == 552);
static_assert(offsetof(PlayerState, item_bar_ticks) == 556);
static_assert(offsetof(PlayerState, bob_x) == 560);
static_assert(offsetof(PlayerState, bob_y) == 564);
static_assert(offsetof(PlayerState, prev_x) == 568);
static_assert(offsetof(PlayerState, prev_y) == 572);
static_assert(offsetof(PlayerState, prev_z) == 576);
static_assert(offsetof(PlayerState, bob_z) == 580);
static_assert(offsetof(PlayerState, prev_bob_z) == 584);
static_assert(offsetof(PlayerState, vel_x) == 588);
static_assert(offsetof(PlayerState, vel_y) == 592);
static_assert(offsetof(PlayerState, vel_z) == 596);
static_assert(offsetof(PlayerState, fixture_ticks) == 600);
static_assert(offsetof(PlayerState, floor_z) == 604);
static_assert(offsetof(PlayerState, ceiling_z) == 608);
static_assert(offsetof(PlayerState, level_ticks) == 612);
static_assert(offsetof(PlayerState, visibility) == 616);
static_assert(offsetof(PlayerState, step_phase) == 620);
static_assert(offsetof(PlayerState, weapon_sway) == 624);
static_assert(offsetof(PlayerState, flash_level) == 628);
// Dropping these four bytes would move idle_ticks from 636 to 632 and pull the later fields down
// too.
static_assert(offsetof(PlayerState, unused_632) == 632);
static_assert(offsetof(PlayerState, idle_ticks) == 636);
static_assert(offsetof(PlayerState, game_mouse_aiming) == 640);
// Two-byte values start here, after the four-byte ones. 92 of them, array entries included, run up
// to 828, which divides by 4, so no hidden gap appears before scream_voice.
static_assert(offsetof(PlayerState, angle) == 644);
static_assert(offsetof(PlayerState, prev_angle) == 646);
static_assert(offsetof(PlayerState, turn_velocity) == 648);
static_assert(offsetof(PlayerState, sector) == 650);
static_assert(offsetof(PlayerState, head_turn) == 652);
static_assert(offsetof(PlayerState, last_health) == 654);
static_assert(offsetof(PlayerState, weapon_variant_bits) == 656);
// Twelve two-byte counts end at 658 + 24 = 682. They are indexed by weapon number just as
// has_weapon is, so both arrays need the same length.
static_assert(offsetof(PlayerState, ammo) == 658);
static_assert(offsetof(PlayerState, attacker_sprite) == 682);
static_assert(offsetof(PlayerState, frags) == 684);
static_assert(offsetof(PlayerState, suicides) == 686);
static_assert(offsetof(PlayerState, weapon) == 688);
static_assert(offsetof(PlayerState, prev_weapon) == 690);
static_assert(offsetof(PlayerState, tip_ticks) == 692);
static_assert(offsetof(PlayerState, horizon_offset) == 694);
static_assert(offsetof(PlayerState, pending_weapon) == 696);
static_assert(offsetof(PlayerState, holo_amount) == 698);
static_assert(offsetof(PlayerState, camera_sprite) == 700);
static_assert(offsetof(PlayerState, wall_touch_ticks) == 702);
static_assert(offsetof(PlayerState, weapon_hold_ticks) == 704);
static_assert(offsetof(PlayerState, jump_counter) == 706);
static_assert(offsetof(PlayerState, air_ticks) == 708);
static_assert(offsetof(PlayerState, stomp_ticks) == 710);
static_assert(offsetof(PlayerState, card_anim) == 712);
static_assert(offsetof(PlayerState, quote_ticks) == 714);
static_assert(offsetof(PlayerState, quote) == 716);
static_assert(offsetof(PlayerState, card_wall) == 718);
static_assert(offsetof(PlayerState, card_sprite) == 720);
static_assert(offsetof(PlayerState, weapon_anim) == 722);
static_assert(offsetof(PlayerState, key_cards) == 724);
static_assert(offsetof(PlayerState, weapon_draw_lift) == 726);
static_assert(offsetof(PlayerState, medkit_amount) == 728);
static_assert(offsetof(PlayerState, clinging_actor) == 730);
static_assert(offsetof(PlayerState, held_by_sprite) == 732);
static_assert(offsetof(PlayerState, sprite) == 734);
static_assert(offsetof(PlayerState, first_sky_sector) == 736);
static_assert(offsetof(PlayerState, third_person) == 738);
static_assert(offsetof(PlayerState, weapon_glow_phase) == 740);
static_assert(offsetof(PlayerState, level_end_ticks) == 742);
static_assert(offsetof(PlayerState, turn_around) == 744);
static_assert(offsetof(PlayerState, cheat_entry) == 746);
static_assert(offsetof(PlayerState, double_sprite) == 748);
static_assert(offsetof(PlayerState, drown_damage) == 750);
static_assert(offsetof(PlayerState, kick_ticks) == 752);
static_assert(offsetof(PlayerState, night_vision_amount) == 754);
static_assert(offsetof(PlayerState, stomp_target) == 756);
static_assert(offsetof(PlayerState, exit_countdown) == 758);
static_assert(offsetof(PlayerState, exit_sound) == 760);
// The 16 entries take 32 bytes, 762 to 793, and their count follows at 794.
static_assert(offsetof(PlayerState, weapon_pickups) == 762);
static_assert(offsetof(PlayerState, weapon_pickup_count) == 794);
static_assert(offsetof(PlayerState, action_latch) == 796);
static_assert(offsetof(PlayerState, screen_tilt) == 798);
static_assert(offsetof(PlayerState, death_angle) == 800);
static_assert(offsetof(PlayerState, weapon_swap_ticks) == 802);
static_assert(offsetof(PlayerState, scuba_amount) == 804);
static_assert(offsetof(PlayerState, jetpack_amount) == 806);
static_assert(offsetof(PlayerState, steroids_amount) == 808);
static_assert(offsetof(PlayerState, armour) == 810);
static_assert(offsetof(PlayerState, holo_sprite) == 812);
static_assert(offsetof(PlayerState, bob_phase) == 814);
static_assert(offsetof(PlayerState, weapon_switch) == 816);
static_assert(offsetof(PlayerState, last_hurt_by) == 818);
static_assert(offsetof(PlayerState, transport_ticks) == 820);
static_assert(offsetof(PlayerState, weapon_swap_target) == 822);
static_assert(offsetof(PlayerState, footprint_shade) == 824);
static_assert(offsetof(PlayerState, boots_left) == 826);
static_assert(offsetof(PlayerState, scream_voice) == 828);
// From here the fields are single bytes, which need no alignment, so each follows the last
// directly until palette needs a multiple of 4 again.
static_assert(offsetof(PlayerState, game_mode) == 832);
static_assert(offsetof(PlayerState, on_transporter) == 833);
static_assert(offsetof(PlayerState, footprint_count) == 834);
static_assert(offsetof(PlayerState, bomb_live) == 835);
static_assert(offsetof(PlayerState, jump_held) == 836);
static_assert(offsetof(PlayerState, fire_release) == 837);
static_assert(offsetof(PlayerState, standing_on_floor) == 838);
// A 32-byte block from 839 to 870 that keeps selected_item at 871.
static_assert(offsetof(PlayerState, unused_839) == 839);
static_assert(offsetof(PlayerState, selected_item) == 871);
static_assert(offsetof(PlayerState, secret_exit) == 872);
static_assert(offsetof(PlayerState, jetpack_on) == 873);
static_assert(offsetof(PlayerState, on_sprite_floor) == 874);
static_assert(offsetof(PlayerState, unused_875) == 875);
static_assert(offsetof(PlayerState, scuba_on) == 876);
static_assert(offsetof(PlayerState, footprint_pal) == 877);
static_assert(offsetof(PlayerState, night_vision_on) == 878);
static_assert(offsetof(PlayerState, holstered) == 879);
static_assert(offsetof(PlayerState, fall_ticks) == 880);
// One byte per weapon puts slot w at 881 + w: weapon 6 at 887 and weapon 11 at 892, with
// item_refresh straight after.
static_assert(offsetof(PlayerState, has_weapon) == 881);
static_assert(offsetof(PlayerState, item_refresh) == 893);
// The bytes at 894 and 895 spell out the gap that would be added anyway to align the four-byte
// palette. As a named field they are plain data with a defined value, unlike hidden padding.
static_assert(offsetof(PlayerState, pad_894) == 894);
static_assert(offsetof(PlayerState, palette) == 896);
static_assert(offsetof(PlayerState, open_latch) == 900);
static_assert(offsetof(PlayerState, idle_phase) == 901);
static_assert(offsetof(PlayerState, footstep_latch) == 902);
static_assert(offsetof(PlayerState, colour) == 903);
static_assert(offsetof(PlayerState, hard_landing) == 904);
static_assert(offsetof(PlayerState, secrets_total) == 905);
static_assert(offsetof(PlayerState, secrets_found) == 906);
static_assert(offsetof(PlayerState, flash_r) == 907);
static_assert(offsetof(PlayerState, flash_g) == 908);
static_assert(offsetof(PlayerState, flash_b) == 909);
static_assert(offsetof(PlayerState, enemies_total) == 910);
static_assert(offsetof(PlayerState, enemies_killed) == 911);
static_assert(offsetof(PlayerState, recentre_ticks) == 912);
// Three bytes from 913 to 915 bring the size to 916, a multiple of 4, so nothing is appended. The
// records therefore lie 916 bytes apart, 14656 bytes in all, with player 2's record at byte 1832.
static_assert(offsetof(PlayerState, pad_913) == 913);

// Returns a pointer to a shared global table; nothing is allocated, so the caller must not free
// it. For a player in a water sector player_update_palette stores 1, and 1 here gives
// water_palette.
const uint8_t *player_palette_colours(int32_t palette)
{
    switch (palette) {
    case PLAYER_PALETTE_WATER:
        return water_palette;
    case PLAYER_PALETTE_NIGHT_VISION:
        return night_vision_palette;
    case PLAYER_PALETTE_TITLE:
        return title_palette;
    case PLAYER_PALETTE_LOGO:
        return logo_palette;
    case PLAYER_PALETTE_ENDING:
        return ending_palette;
    // PLAYER_PALETTE_BASE lands here, and so does a number outside the enum, such as -1 or 9, so
    // the caller gets one of the six tables whatever it passes. A new palette needs its own case,
    // or it shows in the base colours.
    default:
        return eng_base_palette;
    }
}
