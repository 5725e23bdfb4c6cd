// The player's movement and view on small maps.
#include "player/tests/player_fixture.h"

using MoveTest = PlayerWorld;

// A player in the air above the floor with fall_ticks about to reach n lands
// in this tick.
static void prime_landing(PlayerState &p, int32_t floor, int32_t n)
{
    // z grows downward and the eye stands 10240 above the floor, so this leaves 1000 to fall. A
    // speed of 3000 covers that within one tick, which first raises fall_ticks from n - 1 to n.
    p.standing_on_floor = 0;
    p.z = floor - 10240 - 1000;
    p.vel_z = 3000;
    p.fall_ticks = uint8_t(n - 1);
}

TEST_F(MoveTest, LandingDamageFollowsTheFallTime)
{
    world.add({box(0, 0, 4096, 4096)}, 0, -65536);
    world.add({box(8192, 0, 12288, 4096)}, 0, -65536);
    world.build();
    // Sector 1 becomes water, where even the 63 ticks that kill on dry ground cost nothing.
    sectors[1].lotag = 1;
    struct Case {
        int16_t sector;
        int32_t ticks;
        int32_t least, most;                // health lost
    } cases[] = {
        {0, 9, 0, 0}, {0, 10, 7, 10}, {0, 30, 27, 30}, {0, 62, 59, 62}, {0, 63, 100, 100},
        {1, 63, 0, 0}, {1, 30, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << "sector " << c.sector << " fall " << c.ticks);
        // Every case places a new body, so the sprites of the case before are dropped first. The
        // eye and fall state come from prime_landing, as add_player leaves fall_ticks and vel_z
        // alone.
        eng_init_sprite_lists();
        add_player(0, c.sector, c.sector ? 10240 : 2048, 2048);
        prime_landing(players[0], 0, c.ticks);
        tick(0);
        int32_t lost = 100 - health(0);
        EXPECT_GE(lost, c.least);
        EXPECT_LE(lost, c.most);
        EXPECT_EQ(players[0].standing_on_floor, 0);
        // A fatal fall ends the case here: the second tick checks that a survivor stands and that
        // his fall count is cleared.
        if (c.most == 100)
            continue;
        tick(0);
        EXPECT_EQ(players[0].fall_ticks, 0);
        EXPECT_EQ(players[0].standing_on_floor, 1);
    }
}

TEST_F(MoveTest, ADropDownAShaftCountsItsTicksAndHurtsOnLanding)
{
    world.add({box(0, 0, 2048, 2048)}, 0, -400000);
    world.build();
    add_player(0, 0, 1024, 1024);
    players[0].z = -300000;
    players[0].standing_on_floor = 0;
    int32_t ticks_before_landing = 0;
    for (int k = 0; k < 200 && !players[0].standing_on_floor; k++) {
        // Landing clears fall_ticks, so the value is saved before each tick and the one from
        // before the last tick survives the loop.
        ticks_before_landing = players[0].fall_ticks;
        tick(0);
    }
    ASSERT_EQ(players[0].standing_on_floor, 1);
    // Over 9 ticks the fall is long enough to hurt, and up to 62 it is still short of the deadly
    // 63 in the table above.
    ASSERT_GT(ticks_before_landing, 9);
    ASSERT_LE(ticks_before_landing, 62);
    int32_t lost = 100 - health(0);
    // the landing tick counted one more fall tick before the damage
    EXPECT_GE(lost, ticks_before_landing + 1 - 3);
    EXPECT_LE(lost, ticks_before_landing + 1);
    for (int k = 0; k < 20; k++)
        tick(0);
    EXPECT_NEAR(players[0].z, -10240, 511);
}

TEST_F(MoveTest, WalkingAddsInputThenFrictionAndStopsDeadBelow2048)
{
    world.add({box(-65536, -65536, 65536, 65536)}, 0, -32768);
    world.add({box(100000, 0, 140000, 40000)}, 0, -32768);
    world.build();
    sectors[1].lotag = 2;
    // factor is the share of the speed kept, out of 65536, and add is what the input contributes:
    // 256 for each unit of move_x, doubled on steroids. Crouching takes 8192 off the factor and
    // being under water 5120.
    struct Case {
        int16_t sector;
        int32_t vel_x, vel_y;
        int16_t move_x;
        uint32_t bits;
        int16_t steroids;
        int32_t factor;
        int32_t add;
    } cases[] = {
        {0, 10000, 0, 1, 0, 0, 52224, 256},
        {0, 10000, 0, 1, 0, 200, 52224, 512},
        {0, 10000, 0, 0, INPUT_CROUCH, 0, 52224 - 8192, 0},
        {1, 10000, 0, 1, 0, 0, 52224 - 5120, 256},
        {0, -20000, 5000, 3, 0, 0, 52224, 768},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << "case vel " << c.vel_x << " factor " << c.factor);
        eng_init_sprite_lists();
        add_player(0, c.sector, c.sector ? 120000 : 0, c.sector ? 20000 : 0);
        PlayerState &p = players[0];
        p.vel_x = c.vel_x;
        p.vel_y = c.vel_y;
        p.steroids_amount = c.steroids;
        tick(0, c.bits, c.move_x);
        // Input is added before friction: (10000 + 256) * 52224 >> 16 gives 8172. The shift rounds
        // down, so the negative case, -19232, ends at -15326 and not -15325.
        int64_t want_x = (int64_t(c.vel_x) + c.add) * c.factor >> 16;
        int64_t want_y = int64_t(c.vel_y) * c.factor >> 16;
        EXPECT_EQ(p.vel_x, want_x);
        EXPECT_EQ(p.vel_y, want_y);
    }

    // both parts below 2048 after friction: a dead stop; one above: both kept
    eng_init_sprite_lists();
    add_player(0, 0, 0, 0);
    // Friction turns 2500 into 1992, which is under 2048 on both axes, so both are zeroed.
    players[0].vel_x = 2500;
    players[0].vel_y = -2500;
    tick(0);
    EXPECT_EQ(players[0].vel_x, 0);
    EXPECT_EQ(players[0].vel_y, 0);
    // 2600 becomes 2071 and stays above the limit, which also saves the 796 left of the other
    // axis.
    players[0].vel_x = 2600;
    players[0].vel_y = 1000;
    tick(0);
    EXPECT_EQ(players[0].vel_x, 2600 * 52224 >> 16);
    EXPECT_EQ(players[0].vel_y, 1000 * 52224 >> 16);
    // one unit of input from rest never gets past the dead stop
    players[0].vel_x = players[0].vel_y = 0;
    // One unit adds 256, friction leaves 204, and the dead stop removes it.
    tick(0, 0, 1);
    EXPECT_EQ(players[0].vel_x, 0);
}

TEST_F(MoveTest, AJumpNeedsMoreThan14336OfClearance)
{
    // The refused jump has to come first: add_player does not clear jump_counter or jump_held, so
    // a jump made in the first round would leak into the second.
    for (int32_t ceiling : {-14336, -14337}) {
        SCOPED_TRACE(ceiling);
        world.list.clear();
        world.add({box(0, 0, 4096, 4096)}, 0, ceiling);
        world.build();
        add_player(0, 0, 2048, 2048);
        tick(0, INPUT_JUMP);
        EXPECT_EQ(players[0].jump_counter, ceiling == -14336 ? 0 : 181);
        EXPECT_EQ(players[0].jump_held, ceiling == -14336 ? 0 : 1);
    }
}

TEST_F(MoveTest, AJumpRisesInStepsOf180AndAHeldKeyDoesNotJumpAgain)
{
    world.add({box(0, 0, 4096, 4096)}, 0, -65536);
    world.build();
    add_player(0, 0, 2048, 2048);
    std::vector<int32_t> phases;
    for (int k = 0; k < 9; k++) {
        tick(0, INPUT_JUMP);
        phases.push_back(players[0].jump_counter);
    }
    // The counter starts at 1 and gains 180 in the same tick, hence 181. At 1261 it is still below
    // 1280 and takes another step to 1441; the tick after that ends the rise.
    EXPECT_EQ(phases, (std::vector<int32_t>{181, 361, 541, 721, 901, 1081, 1261, 1441, 0}));
    // still held: the player comes down and stays down
    for (int k = 0; k < 80; k++)
        tick(0, INPUT_JUMP);
    EXPECT_EQ(players[0].standing_on_floor, 1);
    EXPECT_EQ(players[0].jump_counter, 0);
    // One tick without the key clears jump_held, and only then does a new press start a jump.
    tick(0);
    EXPECT_EQ(players[0].jump_held, 0);
    tick(0, INPUT_JUMP);
    EXPECT_EQ(players[0].jump_counter, 181);
    // the rise ends at 1280: one short of it takes one more step
    for (int16_t counter : {1279, 1280}) {
        players[0].jump_counter = counter;
        tick(0, INPUT_JUMP);
        EXPECT_EQ(players[0].jump_counter, counter == 1279 ? 1459 : 0) << counter;
    }
}

TEST_F(MoveTest, PitchKeysMoveTheHorizonWithinItsLimitsAndItRecentres)
{
    world.add({box(0, 0, 4096, 4096)}, 0, -32768);
    world.build();
    add_player(0, 0, 2048, 2048);
    PlayerState &p = players[0];
    struct Case {
        uint32_t bits;
        int32_t change;
    } cases[] = {
        {INPUT_LOOK_UP, 12},  {INPUT_LOOK_UP | INPUT_RUN, 24},  {INPUT_LOOK_DOWN, -12},
        {INPUT_LOOK_DOWN | INPUT_RUN, -24}, {INPUT_AIM_UP, 6}, {INPUT_AIM_UP | INPUT_RUN, 12},
        {INPUT_AIM_DOWN, -6}, {INPUT_AIM_DOWN | INPUT_RUN, -12},
    };
    for (const Case &c : cases) {
        p.horizon = 150;
        // Recentring left over from a look key in the case before would pull the horizon toward
        // 100 and spoil the change measured here.
        p.recentre_ticks = 0;
        tick(0, c.bits);
        EXPECT_EQ(p.horizon, 150 + c.change) << c.bits;
    }

    // 40 ticks of 24 are 960, far more than the whole span from -99 to 299, so both ends are
    // certain to be reached.
    for (int k = 0; k < 40; k++)
        tick(0, INPUT_LOOK_UP | INPUT_RUN);
    EXPECT_EQ(p.horizon, 299);
    for (int k = 0; k < 40; k++)
        tick(0, INPUT_LOOK_DOWN | INPUT_RUN);
    EXPECT_EQ(p.horizon, -99);

    // a short look up comes back to level once the key is let go
    p.horizon = 100;
    for (int k = 0; k < 3; k++)
        tick(0, INPUT_LOOK_UP);
    EXPECT_EQ(p.horizon, 136);
    for (int k = 0; k < 9; k++)
        tick(0);
    EXPECT_EQ(p.horizon, 100);
    EXPECT_EQ(p.recentre_ticks, 0);

    // with mouse aiming the pitch moves it and nothing snaps
    p.game_mouse_aiming = 1;
    // tick() has no pitch argument, so the input is filled in directly. A pitch of 6 raises the
    // horizon by 3.
    tick_inputs[0] = PlayerInput{};
    tick_inputs[0].pitch = 6;
    player_process_tick(0);
    EXPECT_EQ(p.horizon, 103);
}

TEST_F(MoveTest, AFloorSpriteInWaterIsDryGround)
{
    world.add({box(0, 0, 4096, 4096)}, 0, -32768);
    world.build();
    sectors[0].lotag = 1;
    add_player(0, 0, 2048, 2048);
    int16_t raft = clip_add_sprite(0, 2048, 2048, -2048, CSTAT_BLOCK | CSTAT_FLOOR_ALIGNED, 32, 0,
                                   64, 64);
    sprites[raft].tile = CLIP_TILE;
    // The eye starts at its standing height over the raft's top, -2048 - 10240, and has to hold it
    // for four ticks.
    players[0].z = -2048 - 10240;
    for (int k = 0; k < 4; k++)
        tick(0);
    EXPECT_EQ(players[0].on_sprite_floor, 1);
    EXPECT_EQ(players[0].z, -2048 - 10240);        // eye 40 above the raft
    EXPECT_EQ(players[0].double_sprite, -1);
    EXPECT_EQ(players[0].footprint_count, 0);

    // in the water itself the eye sits lower and the double appears
    sprites[raft].cstat = 0;
    players[0].z = -34 * 256;
    tick(0);
    EXPECT_EQ(players[0].on_sprite_floor, 0);
    EXPECT_NE(players[0].double_sprite, -1);
    EXPECT_EQ(players[0].footprint_count, 6);
}

TEST_F(MoveTest, OutsideTheMapTheBodyKeepsItsSectorAndThePlayerDies)
{
    world.add({box(0, 0, 4096, 4096)}, 0, -32768);
    world.build();
    int16_t body = add_player(0, 0, 2048, 2048);
    // With sector -1 the player is nowhere on the map, yet the body must keep a valid sector. The
    // cheat is what keeps him alive in this state; once it is switched off, a single tick kills
    // him.
    players[0].sector = -1;
    cheat_pass_walls = 1;
    tick(0);
    EXPECT_EQ(health(0), 100);
    EXPECT_EQ(sprites[body].sector, 0);
    // walking through walls out of the map keeps the body linked to a sector
    players[0].x = 40000;
    players[0].sector = 0;
    tick(0);
    EXPECT_EQ(players[0].sector, -1);
    EXPECT_EQ(sprites[body].sector, 0);

    cheat_pass_walls = 0;
    tick(0);
    EXPECT_EQ(health(0), 0);
    EXPECT_TRUE(sprites[body].cstat & CSTAT_INVISIBLE);
}

TEST_F(MoveTest, HurtingFloorsAndBoots)
{
    world.add({box(0, 0, 4096, 4096)}, 0, -32768);
    world.build();
    add_player(0, 0, 2048, 2048);
    PlayerState &p = players[0];
    sectors[0].floor_tile = 4240;
    tick(0);
    tick(0);
    EXPECT_EQ(health(0), 98);
    EXPECT_EQ(p.flash_g, 8);
    // Boots take the damage in place of health, one unit a tick on this floor. They become the
    // selected item while worn and the selection falls to 0 when they are used up.
    p.boots_left = 2;
    tick(0);
    EXPECT_EQ(health(0), 98);
    EXPECT_EQ(p.boots_left, 1);
    EXPECT_EQ(p.selected_item, 7);
    tick(0);
    EXPECT_EQ(p.boots_left, 0);
    EXPECT_EQ(p.selected_item, 0);

    // a chance floor: boots take every hit whole
    sectors[0].floor_tile = 1082;
    p.boots_left = 100;
    for (int k = 0; k < 200; k++)
        tick(0);
    EXPECT_EQ(health(0), 98);
    EXPECT_LT(p.boots_left, 100);
    // Each hit costs the boots 2, so starting from 100 an odd remainder would mean a hit was split
    // between boots and health.
    EXPECT_EQ(p.boots_left % 2, 0);
    p.boots_left = 0;
    for (int k = 0; k < 200; k++)
        tick(0);
    EXPECT_LT(health(0), 98);
}

TEST_F(MoveTest, SwimmingUpAndDownUnderWater)
{
    world.add({box(0, 0, 4096, 4096)}, 0, -65536);
    world.build();
    sectors[0].lotag = 2;
    add_player(0, 0, 2048, 2048);
    PlayerState &p = players[0];
    p.z = -30000;
    tick(0, INPUT_JUMP);
    EXPECT_EQ(p.vel_z, -348);
    // Each tick adds -348 up to a limit of -1536, which ten more ticks are sure to reach.
    for (int k = 0; k < 10; k++)
        tick(0, INPUT_JUMP);
    EXPECT_EQ(p.vel_z, -1536);
    // Reversing drops the upward speed at once, so the result is 348 and not -1536 + 348.
    tick(0, INPUT_CROUCH);
    EXPECT_EQ(p.vel_z, 348);
    // With no key held the speed loses 256 a tick: 348 goes to 92, and then to 0 without crossing
    // into the other direction.
    tick(0);
    EXPECT_EQ(p.vel_z, 92);
    tick(0);
    EXPECT_EQ(p.vel_z, 0);
    // the head stops under the ceiling
    for (int k = 0; k < 100; k++)
        tick(0, INPUT_JUMP);
    EXPECT_EQ(p.z, -65536 + 1024);
}
