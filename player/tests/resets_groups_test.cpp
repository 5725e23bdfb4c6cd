// Player resets: the weapon and item groups, the per-level reset of a
// player's transient state, placing on a start spot, and the sky set-up.
#include "level/tests/level_fixture.h"
#include "screen/screen.h"

// Player 2's record is filled with a byte pattern, one reset or set-up routine is called, and the
// fields are compared: a field that was reset has its start value, one left alone still reads
// 0x5a5a. The weapon and item groups are checked separately, then the level reset that changes
// fields of both, then start spots and the sky tables. Player count, game type, current level and
// random_seed are globals that choose the branch, so they must be set before the call.
extern uint8_t cheat_show_map;
extern int32_t conveyor_push_x, conveyor_push_y;

namespace {

// Index 2 rather than 0 means that a routine which ignored its player argument would miss the
// record being checked.
class ResetTest : public LevelTest {
protected:
    void SetUp() override
    {
        LevelTest::SetUp();
        // every field holds something a reset would have to change
        std::memset(&players[2], 0x5a, sizeof(PlayerState));
        // The pattern would be a sector number far out of range, and the level reset picks the
        // palette from the sector. With -1 the player is in no sector and gets the base palette.
        players[2].sector = -1;
        current_level = 0;
        // 25 differs from both zero and the pattern, so armour equal to it can only have been
        // taken from here.
        start_armour = 25;
    }
    PlayerState &p() { return players[2]; }
};

TEST_F(ResetTest, WeaponStateComesUpWithThePistol)
{
    player_reset_weapon_state(2);
    const PlayerState &r = p();
    for (int k = 0; k <= 11; k++) {
        // Slot 10 is owned without ammunition; only slot 1 starts loaded, with 48.
        bool owned = k == 0 || k == 1 || k == 10;
        EXPECT_EQ(r.has_weapon[k], owned ? 1 : 0) << k;
        if (k >= 1) {
            EXPECT_EQ(r.ammo[k], k == 1 ? 48 : 0) << k;
        }
    }
    EXPECT_EQ(r.ammo[0], 0x5a5a);                  // the kick needs no ammunition slot
    EXPECT_EQ(r.weapon, 1);
    EXPECT_EQ(r.weapon_switch, 6);
    EXPECT_EQ(r.weapon_anim, 5);
    EXPECT_EQ(r.prev_weapon, -1);
    EXPECT_EQ(r.weapon_swap_ticks, 0);
    EXPECT_EQ(r.fixture_ticks, 0);
    EXPECT_EQ(r.holstered, 0);
}

TEST_F(ResetTest, ItemAmountsEmptyAndArmourFromTheStartValues)
{
    player_reset_item_amounts(2);
    const PlayerState &r = p();
    // The casts are needed because a braced list in a range-for must have one element type, and
    // these fields differ in width.
    for (int32_t v : {int32_t(r.medkit_amount), int32_t(r.steroids_amount), int32_t(r.holo_amount),
                      int32_t(r.jetpack_amount), int32_t(r.night_vision_amount),
                      int32_t(r.scuba_amount), int32_t(r.boots_left), int32_t(r.selected_item),
                      int32_t(r.scuba_on), int32_t(r.night_vision_on), int32_t(r.jetpack_on)})
        EXPECT_EQ(v, 0);
    EXPECT_EQ(r.holo_sprite, -1);
    EXPECT_EQ(r.armour, 25);
    EXPECT_EQ(r.weapon, 0x5a5a);                   // weapons are the other group's
}

TEST_F(ResetTest, LevelResetOfTheTransientState)
{
    help_page = 2;
    cheat_show_map = 1;
    conveyor_push_x = conveyor_push_y = 9;
    status_bar_redraw = 0;
    // Weapon 1 is what makes weapon_anim come out as 5 below; with weapon 2 or 3 it becomes 0.
    p().weapon = 1;
    // 300 lies under the limit of 400 from which the amount survives a level reset, so it is
    // cleared.
    p().steroids_amount = 300;
    player_reset_for_level(2);
    const PlayerState &r = p();
    EXPECT_EQ(help_page, 0);
    EXPECT_EQ(cheat_show_map, 0);
    EXPECT_EQ(conveyor_push_x, 0);
    EXPECT_EQ(conveyor_push_y, 0);
    EXPECT_EQ(status_bar_redraw, 1);

    EXPECT_EQ(r.horizon, 140);
    EXPECT_EQ(r.prev_horizon, 140);
    EXPECT_EQ(r.air_ticks, 390);
    EXPECT_EQ(r.recentre_ticks, 9);
    EXPECT_EQ(r.weapon_switch, 6);
    EXPECT_EQ(r.idle_phase, 1);
    EXPECT_EQ(r.weapon_anim, 5);
    EXPECT_EQ(r.key_cards, 0);
    EXPECT_EQ(r.head_turn, 512);
    EXPECT_EQ(r.steroids_amount, 0);
    for (int16_t v : {r.attacker_sprite, r.stomp_target, r.double_sprite, r.pending_weapon,
                      r.card_sprite, r.holo_sprite, r.camera_sprite, r.clinging_actor,
                      r.held_by_sprite})
        EXPECT_EQ(v, -1);
    const int32_t zeroed[] = {
        r.death_angle, r.fall_ticks, r.kick_ticks, r.weapon_variant_bits, r.weapon_swap_target,
        r.quote, r.quote_ticks, r.tip_ticks, r.secret_exit, r.item_bar_ticks, r.item_refresh,
        r.fixture_ticks, r.holstered, r.bob_phase, r.bob_z, r.prev_bob_z, r.spit_ticks,
        r.turn_velocity, r.weapon_sway, r.drown_damage, r.weapon_swap_ticks, r.idle_ticks,
        r.weapon_hold_ticks, r.transport_ticks, r.wall_touch_ticks, r.footprint_count,
        r.footprint_pal, r.footprint_shade, r.jump_held, r.horizon_offset, r.step_phase,
        r.standing_on_floor, r.level_ticks, r.fire_release, r.open_latch, r.weapon_glow_phase,
        r.on_transporter, r.on_sprite_floor, r.selected_item, r.night_vision_on, r.jetpack_on,
        r.screen_tilt, r.jump_counter, r.hard_landing, r.vel_x, r.vel_y, r.vel_z, r.turn_around,
        r.cheat_entry, r.footstep_latch, r.weapon_draw_lift, r.level_end_ticks, r.stomp_ticks,
    };
    // k is the position in the list above, which is the only clue to the field that failed.
    for (size_t k = 0; k < sizeof(zeroed) / sizeof(zeroed[0]); k++)
        EXPECT_EQ(zeroed[k], 0) << k;
    EXPECT_EQ(r.palette, PLAYER_PALETTE_BASE);
    // what the level reset does not touch
    EXPECT_EQ(r.weapon, 1);
    EXPECT_EQ(r.ammo[1], 0x5a5a);
    EXPECT_EQ(r.armour, 0x5a5a);
}

TEST_F(ResetTest, LevelResetDependsOnTheGameAndTheLevel)
{
    // Four independent rules are mixed in the rows. Key cards are 0 for a single player and in
    // game type 1, otherwise 7. head_turn is 512 on levels 0 and 2, -512 on 1 and 3. Weapon 1
    // gives animation 5, the others 0. Steroids of 399 are lost, while 400 and 900 stay.
    struct Case {
        int players;
        int32_t type, level;
        int16_t weapon, steroids;
        int16_t key_cards, head_turn, weapon_anim, steroids_after;
    };
    const Case cases[] = {
        {1, 0, 0, 1, 399, 0, 512, 5, 0},     {2, 0, 1, 2, 400, 7, -512, 0, 400},
        {2, 1, 2, 3, 900, 0, 512, 0, 900},   {4, 2, 3, 1, 0, 7, -512, 5, 0},
    };
    for (const Case &c : cases) {
        set_players(c.players, c.type);
        current_level = c.level;
        // The record is not refilled between cases, so the two inputs the previous reset may have
        // changed are set again.
        p().weapon = c.weapon;
        p().steroids_amount = c.steroids;
        player_reset_for_level(2);
        EXPECT_EQ(p().key_cards, c.key_cards) << c.players << " " << c.type;
        EXPECT_EQ(p().head_turn, c.head_turn) << c.level;
        EXPECT_EQ(p().weapon_anim, c.weapon_anim) << c.weapon;
        EXPECT_EQ(p().steroids_amount, c.steroids_after) << c.steroids;
    }
}

TEST_F(ResetTest, LevelResetRebuildsThePaletteForWhereThePlayerIs)
{
    MapBuilder m;
    int16_t pool = m.box(0, 0, 1024, 1024);
    // Lotag 2 is what selects the water palette, and the reset finds it through the player's
    // sector.
    m.sec(pool).lotag = 2;
    m.install();
    p().sector = pool;
    p().night_vision_on = 1;               // switched off by the reset before the palette
    player_reset_for_level(2);
    EXPECT_EQ(p().palette, PLAYER_PALETTE_WATER);
}

TEST_F(ResetTest, PlacingOnAStartSpot)
{
    start_spots.count = 3;
    // Spot 2 becomes (201, 202, 203) with angle 20 and sector 2, so a mixed-up coordinate or a
    // wrong spot gives a different number.
    for (int k = 0; k < 3; k++)
        start_spots.spot[k] = StartSpot{100 * k + 1, 100 * k + 2, 100 * k + 3, int16_t(10 * k), int16_t(k)};
    // The previous and bob copies have to move along with the position; one left behind would
    // still hold the old place.
    auto expect_at = [&](int k) {
        const PlayerState &r = p();
        EXPECT_EQ(r.x, 100 * k + 1);
        EXPECT_EQ(r.prev_x, r.x);
        EXPECT_EQ(r.bob_x, r.x);
        EXPECT_EQ(r.y, 100 * k + 2);
        EXPECT_EQ(r.prev_y, r.y);
        EXPECT_EQ(r.bob_y, r.y);
        EXPECT_EQ(r.z, 100 * k + 3);
        EXPECT_EQ(r.prev_z, r.z);
        EXPECT_EQ(r.angle, 10 * k);
        EXPECT_EQ(r.sector, k);
    };
    // single player and co-op: the player's own spot, no draw
    for (int32_t type : {0, 1}) {
        set_players(type == 1 ? 3 : 1, type);
        random_seed = 99;
        player_place_at_spawn(2);
        expect_at(2);
        EXPECT_EQ(random_seed, 99u);
    }
    // other multiplayer games: a drawn spot
    set_players(3, 0);
    // The expected spot is found by making the same first draw from the same seed, then taking it
    // modulo the 3 spots.
    random_seed = 99;
    int32_t draw = eng_rand();
    // The trial draw advanced the generator, so the seed is put back for the real call.
    random_seed = 99;
    player_place_at_spawn(2);
    expect_at(draw % 3);

    // no spot to take: the player stays where it is
    start_spots.count = 0;
    p().x = 7;
    player_place_at_spawn(2);
    EXPECT_EQ(p().x, 7);
    set_players(1, 0);
    // Two spots have indices 0 and 1, so player 2 has none of its own in a single-player game.
    start_spots.count = 2;
    player_place_at_spawn(2);
    EXPECT_EQ(p().x, 7);
}

TEST_F(ResetTest, SkyPanelsAndScale)
{
    // In these rows 78 sets 0x10000 and 89 sets 0x4400. 84 and 79 turn 0x4400 back into 0x8000,
    // but 80 leaves an existing 0x10000 alone, so the result depends on scale_before.
    struct Case {
        int16_t picture;
        int32_t scale_before, scale_after;
        int16_t offsets[8];
    };
    const Case cases[] = {
        {78, 0x8000, 0x10000, {0, 0, 0, 0, 0, 0, 0, 0}},
        {80, 0x10000, 0x10000, {0, 2, 3, 0, 2, 0, 1, 0}},   // 78 set it: it stays
        {84, 0x4400, 0x8000, {0, 0, 4, 0, 0, 1, 2, 3}},
        {89, 0x8000, 0x4400, {1, 2, 1, 3, 4, 0, 2, 3}},
        {79, 0x4400, 0x8000, {0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        sky_y_scale = c.scale_before;
        // 9 is not among the expected offsets, so an entry the routine skips is noticed, up to the
        // last one at 255.
        for (int16_t &o : sky_offsets)
            o = 9;
        sky_bits = 0;
        level_setup_sky(c.picture);
        EXPECT_EQ(sky_y_scale, c.scale_after) << c.picture;
        for (int k = 0; k < 8; k++)
            EXPECT_EQ(sky_offsets[k], c.offsets[k]) << c.picture << " " << k;
        EXPECT_EQ(sky_offsets[255], 0);
        // 3 bits agree with the eight offsets compared above, as 1 << 3 is 8.
        EXPECT_EQ(sky_bits, 3);
    }
}

}  // namespace
