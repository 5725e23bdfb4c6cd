// The per-tick counters of a living player: items running down, air under
// water, the quick kick, the key card in its lock and the idle gesture.
#include "player/tests/player_fixture.h"

// Each test sets fields of player 0 by hand, runs player_tick_counters through count() and reads
// the fields back. The rest of the player's tick is not run, so the numbers depend on these
// counters alone. SetUp puts the player in a plain room and keeps his sprite in body.
struct ItemTimersTest : PlayerWorld {
    int16_t body = -1;

    void SetUp() override
    {
        PlayerWorld::SetUp();
        body = build_box_room();
    }

    PlayerState &p() { return players[0]; }

    // n ticks of the counters; how many of them reported the idle gesture
    int count(int n, uint32_t bits = 0)
    {
        // Clearing the whole input keeps bits of an earlier call from carrying over; the new bits
        // stay held for all n ticks.
        tick_inputs[0] = PlayerInput{};
        tick_inputs[0].bits = bits;
        int busy = 0;
        for (int k = 0; k < n; k++)
            busy += player_tick_counters(&p());
        return busy;
    }
};

TEST_F(ItemTimersTest, RunningItemsRunOutAndTheNextItemIsSelected)
{
    p().medkit_amount = 5;

    // At 399 the steroids are running: 398 ticks leave 1 and the next one ends them. The selection
    // then moves to item 1, since the medkit still has an amount.
    p().steroids_amount = 399;
    p().selected_item = 2;
    count(398);
    EXPECT_EQ(p().steroids_amount, 1);
    EXPECT_EQ(p().selected_item, 2);
    count(1);
    EXPECT_EQ(p().steroids_amount, 0);
    EXPECT_EQ(p().selected_item, 1);
    p().steroids_amount = 400;                      // not yet taken: kept
    count(10);
    EXPECT_EQ(p().steroids_amount, 400);

    p().night_vision_on = 1;
    p().night_vision_amount = 3;
    count(3);
    EXPECT_EQ(p().night_vision_on, 0);

    p().jetpack_on = 1;
    p().jetpack_amount = 2;
    count(2);
    EXPECT_EQ(p().jetpack_on, 0);
    EXPECT_EQ(p().jetpack_amount, 0);

    p().holo_sprite = 100;
    p().holo_amount = 2;
    count(1);
    EXPECT_EQ(p().holo_sprite, 100);
    count(1);
    EXPECT_EQ(p().holo_sprite, -1);

    EXPECT_EQ(p().level_ticks, 398 + 1 + 10 + 3 + 2 + 2);
}

TEST_F(ItemTimersTest, TheFixturePauseBringsTheWeaponBackUp)
{
    // The weapon comes back on the tick that reaches 5668, the second from 5670, not when the
    // counter runs out.
    p().fixture_ticks = 5670;
    p().holstered = 1;
    count(1);
    EXPECT_EQ(p().holstered, 1);
    count(1);
    EXPECT_EQ(p().fixture_ticks, 5668);
    EXPECT_EQ(p().holstered, 0);
    EXPECT_EQ(p().weapon_switch, 10);
}

TEST_F(ItemTimersTest, AirRunsOutThenDrowningGrowsAndScubaGearServesFirst)
{
    sectors[0].lotag = 2;
    EXPECT_EQ(count(390), 0);
    EXPECT_EQ(p().air_ticks, 0);
    EXPECT_EQ(p().drown_damage, 0);
    count(8);
    EXPECT_EQ(p().drown_damage, 8 * 32);            // one health point's worth

    p().drown_damage = 0;
    // An amount of 3 lasts through four ticks here, the first of which also puts the gear on, and
    // no drowning damage builds up meanwhile.
    p().scuba_amount = 3;
    count(1);
    EXPECT_EQ(p().scuba_on, 1);
    EXPECT_EQ(p().selected_item, 6);
    count(3);
    EXPECT_EQ(p().scuba_amount, 0);
    EXPECT_EQ(p().scuba_on, 0);
    EXPECT_EQ(p().drown_damage, 0);
}

TEST_F(ItemTimersTest, TheQuickKickLandsAtEightAndWaitsWhileFrozen)
{
    world.list.clear();
    world.add({box(-4096, -4096, 1000, 4096)}, 0, -32768);   // a wall within reach
    world.build();
    // -15 & 2047 wraps to 2033, a little short of a full turn of 2048, so the player nearly faces
    // +x and the wall.
    body = add_player(0, 0, 0, 0, -15 & 2047);
    p().kick_ticks = 14;
    // Palette 1 on the body is the frozen state, which holds the kick at 14. Thawed, five ticks
    // bring it to 9 and the sixth to 8, where the hit appears.
    sprites[body].pal = 1;
    count(10);
    EXPECT_EQ(p().kick_ticks, 14);
    sprites[body].pal = 0;
    count(5);
    EXPECT_EQ(count_tile(2521, STAT_PROJECTILE), 0);
    count(1);
    EXPECT_EQ(p().kick_ticks, 8);
    EXPECT_EQ(count_tile(2521, STAT_PROJECTILE), 1);
}

TEST_F(ItemTimersTest, ACardInTheLockIsSpentAndADeadPlayerFinishesAtOnce)
{
    int16_t lock = add_enemy(0, 500, 0, STAT_STANDABLE);
    sprites[lock].pal = 21;
    p().key_cards = 1 | 2 | 4;
    p().card_sprite = lock;
    p().card_anim = 1;
    // The card is spent on the step from 11 to 12, and the lock's palette picks which: 21 takes
    // bit 2, and 23 further down takes bit 4.
    count(10);
    EXPECT_EQ(p().card_anim, 11);
    EXPECT_EQ(p().key_cards, 7);
    count(1);
    EXPECT_EQ(p().key_cards, 1 | 4);
    EXPECT_EQ(p().card_sprite, -1);
    count(8);
    EXPECT_EQ(p().card_anim, 20);
    p().weapon_anim = 3;
    count(1);
    EXPECT_EQ(p().card_anim, 0);
    EXPECT_EQ(p().weapon_switch, 10);
    EXPECT_EQ(p().weapon_anim, 0);

    // a wall lock, with the player dead at the second step
    walls[0].pal = 23;
    p().card_wall = 0;
    p().card_anim = 1;
    sprites[body].strength = 0;
    count(1);
    EXPECT_EQ(p().card_anim, 12);
    EXPECT_EQ(p().key_cards, 1);
}

TEST_F(ItemTimersTest, TheIdleGestureComesAfterTheIdleTimeAndFireCutsItShort)
{
    p().idle_ticks = 3;
    EXPECT_EQ(count(2), 0);
    // it starts at the third tick and runs to its 22nd step
    EXPECT_EQ(count(30), 21);
    EXPECT_EQ(p().idle_phase, 0);
    // The first of the 30 ticks reloads idle_ticks with 777 and the other 29 count it down to 748.
    EXPECT_EQ(p().idle_ticks, 777 - 30 + 1);

    p().idle_phase = 5;
    // The tick that sees the fire key still reports the gesture; only the following one reports
    // none.
    EXPECT_EQ(count(1, INPUT_FIRE), 1);
    EXPECT_EQ(p().idle_phase, 0);
    EXPECT_EQ(count(1, INPUT_FIRE), 0);
}
