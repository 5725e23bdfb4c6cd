// Holding fire on the bundled first level, through the whole per-tick driver:
// the pistol comes up, fires its rounds and reloads.
#include "player/tests/bundled_fixture.h"

namespace {

TEST(BundledWeaponTest, HoldingFireSpendsPistolRounds)
{
    if (!bundled_have_content())
        GTEST_SKIP() << "no built content";
    ASSERT_NO_FATAL_FAILURE(bundled_enter_first_level());

    PlayerState &p = players[0];
    ASSERT_EQ(p.weapon, 1);
    int16_t start_ammo = p.ammo[1];
    ASSERT_GT(start_ammo, 0);
    int16_t lowest = start_ammo;
    for (int k = 0; k < 300 && p.ammo[1] > 0; k++) {
        PlayerInput in{};
        in.bits = INPUT_FIRE;
        tick_input_queue[ticks_executed & (INPUT_QUEUE_TICKS - 1)][0] = in;
        game_tick();
        ASSERT_GE(p.ammo[1], 0) << "tick " << k;
        ASSERT_LE(p.ammo[1], lowest) << "tick " << k;
        lowest = p.ammo[1];
        ASSERT_GT(sprites[p.sprite].strength, 0) << "tick " << k;
    }
    // a shot every five ticks, a reload at each dozen
    EXPECT_LT(p.ammo[1], start_ammo - 10);
}

} // namespace
