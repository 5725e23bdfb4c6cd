// The player routine on the bundled first level: walking, turning, jumping,
// crouching and firing for a while keeps the player inside the map and alive.
#include "player/tests/bundled_fixture.h"

namespace {

TEST(BundledPlayerTest, ThePlayerWalksTheFirstLevel)
{
    if (!bundled_have_content())
        GTEST_SKIP() << "no built content";
    ASSERT_NO_FATAL_FAILURE(bundled_enter_first_level());
    EXPECT_NE(gravity, 0);

    PlayerState &p = players[0];
    ASSERT_GE(p.sector, 0);
    int32_t start_x = p.x, start_y = p.y;
    int32_t farthest = 0;
    uint32_t lcg = 5;
    int32_t stuck = 0, last_x = p.x, last_y = p.y;
    for (int k = 0; k < 2000; k++) {
        lcg = lcg * 1103515245u + 12345u;
        PlayerInput &in = tick_inputs[0];
        in = PlayerInput{};
        // forward, now and then a turn, a jump, a crouch or a shot
        in.move_x = int16_t(eng_cos(p.angle) * 40 >> 9);
        in.move_y = int16_t(eng_sin(p.angle) * 40 >> 9);
        if ((lcg >> 10) % 16 == 0)
            in.turn = int8_t(((lcg >> 16) & 63) - 32);
        if (stuck > 4)
            in.turn = 100;                  // a wall ahead: look for a way out
        if ((lcg >> 12) % 32 == 0)
            in.bits |= INPUT_JUMP;
        if ((lcg >> 14) % 64 == 0)
            in.bits |= INPUT_CROUCH;
        player_process_tick(0);
        stuck = game_dist2d(p.x - last_x, p.y - last_y) < 16 ? stuck + 1 : 0;
        last_x = p.x;
        last_y = p.y;
        if (k % 40 == 0)
            game_shoot(p.sprite, 2595);
        ASSERT_GE(p.sector, 0) << "tick " << k;
        ASSERT_LT(p.sector, num_sectors);
        ASSERT_EQ(sprites[p.sprite].sector, p.sector) << "tick " << k;
        ASSERT_GT(sprites[p.sprite].strength, 0) << "tick " << k;
        ASSERT_LT(p.z, eng_floor_z_at(p.sector, p.x, p.y)) << "tick " << k;
        int32_t d = game_dist2d(p.x - start_x, p.y - start_y);
        if (d > farthest)
            farthest = d;
    }
    EXPECT_GT(farthest, 1024);
}

} // namespace
