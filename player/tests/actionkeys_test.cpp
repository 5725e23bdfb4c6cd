// The once-per-press keys: the latch, the inventory, weapon choice,
// holstering, pause and the items put to use.
#include "player/tests/player_fixture.h"

#include "launcher/launcher.h"

// Drives player_handle_action_bits for player 0 in a single box room, by writing key bits into
// tick_inputs and reading back the player's state. Most keys act only on the change from no key to
// some key, so a test calls press for a full press and release, and keys alone to hold a key down.
// SetUp must run first, as it builds the room and the body sprite.
struct ActionKeysTest : PlayerWorld {
    int16_t body = -1;

    void SetUp() override
    {
        PlayerWorld::SetUp();
        body = build_box_room();
        // This table, the pause state and the message setting are globals, so they are reset here
        // to keep one test from affecting the next.
        std::memset(weapon_order_table, 0, sizeof(weapon_order_table));
        paused = 0;
        config.messages = 1;
    }

    PlayerState &p() { return players[0]; }

    // one press: the keys for a tick, then a tick with none
    void press(uint32_t bits)
    {
        keys(bits);
        keys(0);
    }
    void keys(uint32_t bits)
    {
        // Starts from an empty input, so nothing but the given bits reaches the handler.
        tick_inputs[0] = PlayerInput{};
        tick_inputs[0].bits = bits;
        player_handle_action_bits(0);
    }
    // Fields 1 to 10 ask for the weapon one lower, so weapon_key(4) means weapon 3; 11 and 12 step
    // to the previous and next one.
    static uint32_t weapon_key(int32_t field) { return uint32_t(field) << INPUT_WEAPON_SHIFT; }
};

TEST_F(ActionKeysTest, TheInventoryCyclesOncePerPressAndSkipsEmptyItems)
{
    p().medkit_amount = 10;
    p().steroids_amount = 400;
    p().jetpack_amount = 100;
    keys(INPUT_INVENTORY_RIGHT);
    EXPECT_EQ(p().selected_item, 2);                // none selected: past the medkit
    EXPECT_EQ(p().quote, 90);
    EXPECT_EQ(p().item_bar_ticks, 52);
    keys(INPUT_INVENTORY_RIGHT);                    // still held
    // Adding a second key while the first is held is no new press, so the selection stays until
    // all keys are released.
    keys(INPUT_INVENTORY_RIGHT | INPUT_INVENTORY_LEFT);
    EXPECT_EQ(p().selected_item, 2);
    keys(0);
    press(INPUT_INVENTORY_RIGHT);
    EXPECT_EQ(p().selected_item, 4);
    press(INPUT_INVENTORY_RIGHT);
    EXPECT_EQ(p().selected_item, 1);                // round the ring
    press(INPUT_INVENTORY_LEFT);
    EXPECT_EQ(p().selected_item, 4);
    p().medkit_amount = p().steroids_amount = p().jetpack_amount = 0;
    // With every item empty the search finds nothing and the selection drops to 0.
    press(INPUT_INVENTORY_LEFT);
    EXPECT_EQ(p().selected_item, 0);
}

TEST_F(ActionKeysTest, ItemsPutToUse)
{
    // the medkit heals up to the maximum and keeps what is left
    sprites[body].strength = 90;
    p().medkit_amount = 30;
    press(INPUT_MEDKIT);
    // From 90 only 10 of the 30 are needed, leaving 20; from 60 those 20 bring 80 and the kit is
    // used up.
    EXPECT_EQ(health(0), 100);
    EXPECT_EQ(p().medkit_amount, 20);
    sprites[body].strength = 60;
    p().selected_item = 1;
    press(INPUT_INVENTORY);                         // the key of the selected item
    EXPECT_EQ(health(0), 80);
    EXPECT_EQ(p().medkit_amount, 0);

    p().steroids_amount = 400;
    press(INPUT_STEROIDS);
    // One less than full is what marks steroids as running.
    EXPECT_EQ(p().steroids_amount, 399);
    EXPECT_EQ(p().selected_item, 2);

    p().night_vision_amount = 5;
    press(INPUT_NIGHT_VISION);
    EXPECT_EQ(p().night_vision_on, 1);
    EXPECT_EQ(p().palette, PLAYER_PALETTE_NIGHT_VISION);
    press(INPUT_NIGHT_VISION);
    EXPECT_EQ(p().night_vision_on, 0);

    press(INPUT_JETPACK);
    EXPECT_EQ(p().quote, 50);                       // no fuel
    p().jetpack_amount = 100;
    press(INPUT_JETPACK);
    EXPECT_EQ(p().jetpack_on, 1);
    // Gives the player some fall speed, so that the zero after switching off proves it was
    // cleared.
    p().vel_z = 300;
    press(INPUT_JETPACK);
    EXPECT_EQ(p().jetpack_on, 0);
    EXPECT_EQ(p().vel_z, 0);

    p().holo_amount = 100;
    press(INPUT_HOLO);
    int16_t d = p().holo_sprite;
    // A failed spawn has to stop the test, because d is used as an index next.
    ASSERT_GE(d, 0);
    EXPECT_EQ(sprites[d].tile, 1405);
    EXPECT_EQ(sprites[d].status, STAT_PLAYER);
    EXPECT_EQ(sprites[d].vel_y, 0);
    EXPECT_EQ(sprites[d].z, p().z + 7680);
    press(INPUT_HOLO);
    EXPECT_EQ(p().holo_sprite, -1);
    EXPECT_EQ(p().quote, 48);

    press(INPUT_TURN_AROUND);
    // 1024 is half of the 2048-unit circle.
    EXPECT_EQ(p().turn_around, -1024);
}

TEST_F(ActionKeysTest, TheQuickKickIsNotLatched)
{
    keys(INPUT_INVENTORY_LEFT);                     // the latch is set
    // The kick works although another key is still held, where an inventory key would be ignored.
    keys(INPUT_INVENTORY_LEFT | INPUT_QUICK_KICK);
    EXPECT_EQ(p().kick_ticks, 14);
}

TEST_F(ActionKeysTest, WeaponChoiceByKeyAndByPreviousAndNext)
{
    p().has_weapon[3] = 1;
    p().ammo[3] = 20;
    p().has_weapon[4] = 1;                          // empty
    press(weapon_key(4));
    EXPECT_EQ(p().weapon, 3);
    EXPECT_EQ(p().prev_weapon, 1);
    // Both fields are cleared by hand so that the next press starts from a settled weapon and not
    // in the middle of a change.
    p().weapon_switch = 0;
    p().prev_weapon = -1;

    struct Case {
        int16_t from;
        int32_t field;                              // 11 previous, 12 next
        int16_t want;
    } cases[] = {
        {1, 12, 3},
        {3, 12, 1},                                 // past the empty 4 and round
        {1, 11, 3},
        {3, 11, 1},
    };
    for (const Case &c : cases) {
        // Names the failing case, since all four share the same check.
        SCOPED_TRACE(testing::Message() << c.from << " key " << c.field);
        p().weapon = c.from;
        p().weapon_switch = 0;
        press(weapon_key(c.field));
        EXPECT_EQ(p().weapon, c.want);
    }

    // a key while a sequence runs is remembered for its end
    p().weapon = 1;
    p().weapon_switch = 0;
    // A running animation blocks the change: the choice waits in pending_weapon and the weapon in
    // hand stays.
    p().weapon_anim = 3;
    press(weapon_key(4));
    EXPECT_EQ(p().pending_weapon, 3);
    EXPECT_EQ(p().weapon, 1);
}

TEST_F(ActionKeysTest, AnEmptyWeaponIsShownAndThePreviousComesBack)
{
    p().has_weapon[4] = 1;
    press(weapon_key(5));
    EXPECT_EQ(p().weapon, 4);
    EXPECT_EQ(p().weapon_swap_ticks, 32);
    // Runs out the 32 ticks for which the empty weapon is shown, after which weapon 1 returns.
    for (int k = 0; k < 32; k++)
        tick(0);
    EXPECT_EQ(p().weapon, 1);
}

TEST_F(ActionKeysTest, TheBombKeyWithNoneLeftTakesTheDetonatorWhileOneIsOut)
{
    p().has_weapon[10] = 1;                         // the detonator comes with the start kit
    press(weapon_key(6));
    EXPECT_EQ(p().weapon, 1);
    // Any sprite will do here: it becomes a bomb of this player by its picture 26 and by having
    // the body as parent.
    int16_t b = add_enemy(0, 500, 0);
    sprites[b].tile = 26;
    sprites[b].parent_sprite = body;
    press(weapon_key(6));
    EXPECT_EQ(p().weapon, 10);
    EXPECT_EQ(p().has_weapon[5], 1);
    EXPECT_EQ(p().weapon_switch, 10);
}

TEST_F(ActionKeysTest, TheSixKeyTogglesBetweenTheTwoForms)
{
    p().has_weapon[6] = p().has_weapon[11] = 1;
    p().ammo[6] = 5;
    p().ammo[11] = 5;
    press(weapon_key(7));
    EXPECT_EQ(p().weapon, 6);
    p().weapon_switch = 0;
    press(weapon_key(7));
    EXPECT_EQ(p().weapon, 11);
    // 0x800 is bit 11, the number of the second form.
    EXPECT_TRUE(p().weapon_variant_bits & 0x800);
    p().weapon_switch = 0;
    press(weapon_key(7));
    EXPECT_EQ(p().weapon, 6);
    EXPECT_FALSE(p().weapon_variant_bits & 0x800);
}

TEST_F(ActionKeysTest, HolsteringAndAnyKeyBringsTheWeaponBack)
{
    press(INPUT_HOLSTER);
    EXPECT_EQ(p().holstered, 1);
    EXPECT_EQ(p().weapon_switch, -1);
    EXPECT_EQ(p().quote, 73);
    // Set by hand so that the next press starts from a known value. An inventory key is used to
    // show that the weapon returns on a key unrelated to weapons.
    p().weapon_switch = -9;
    press(INPUT_INVENTORY_RIGHT);
    EXPECT_EQ(p().holstered, 0);
    EXPECT_EQ(p().weapon_switch, 10);
    EXPECT_EQ(p().quote, 74);
}

TEST_F(ActionKeysTest, WhilePausedOnlyThePauseKeyActs)
{
    press(INPUT_PAUSE | INPUT_RUN);
    // Pause together with run gives state 2 and pause alone gives 1; a pause press in state 2
    // returns to 0.
    EXPECT_EQ(paused, 2);
    sprites[body].strength = 50;
    p().medkit_amount = 10;
    press(INPUT_MEDKIT);
    EXPECT_EQ(health(0), 50);
    press(INPUT_PAUSE);
    EXPECT_EQ(paused, 0);
    press(INPUT_MEDKIT);
    EXPECT_EQ(health(0), 60);
    press(INPUT_PAUSE);
    EXPECT_EQ(paused, 1);
    // The pause state is global and would otherwise outlast this test.
    paused = 0;
}

TEST_F(ActionKeysTest, ADeadPlayerUsesNothing)
{
    sprites[body].strength = 0;
    p().medkit_amount = 10;
    press(INPUT_MEDKIT);
    // Key 1 would ask for weapon 0, so the weapon still being 1 shows that the key was ignored.
    press(weapon_key(1));
    EXPECT_EQ(p().medkit_amount, 10);
    EXPECT_EQ(p().weapon, 1);
}
