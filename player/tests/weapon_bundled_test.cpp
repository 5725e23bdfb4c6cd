// Holding fire on the bundled first level, through the whole per-tick driver:
// the pistol comes up, fires its rounds and reloads; a weapon key changes it.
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
    auto run = [](uint32_t bits) {
        PlayerInput in{};
        in.bits = bits;
        tick_input_queue[ticks_executed & (INPUT_QUEUE_TICKS - 1)][0] = in;
        game_tick();
    };
    for (int k = 0; k < 300 && p.ammo[1] > 0; k++) {
        run(INPUT_FIRE);
        ASSERT_GE(p.ammo[1], 0) << "tick " << k;
        ASSERT_LE(p.ammo[1], lowest) << "tick " << k;
        lowest = p.ammo[1];
        ASSERT_GT(sprites[p.sprite].strength, 0) << "tick " << k;
    }
    // a shot every five ticks, a reload at each dozen
    EXPECT_LT(p.ammo[1], start_ammo - 10);

    // once the sequence is over, the first weapon key takes the boot
    for (int k = 0; k < 40 && (p.weapon_anim != 0 || p.weapon_switch != 0); k++)
        run(0);
    ASSERT_EQ(p.weapon_anim, 0);
    run(1u << INPUT_WEAPON_SHIFT);
    EXPECT_EQ(p.weapon, 0);
}

} // namespace
