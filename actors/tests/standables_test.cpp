// The standable mover on small maps: pressure plates, master switches, the
// crane, shrinking debris and drips.
#include <vector>

#include "actors/tests/move_fixture.h"
#include "level/level.h"

namespace {

// Two rooms side by side, with the player standing on the floor of the first. The props go on the
// STAT_STANDABLE list, and actor_tick_props moves them one tick at a time.
class StandablesTest : public MoveTest {
protected:
    void SetUp() override
    {
        rooms(2);
        players[0].sector = 0;
        players[0].standing_on_floor = 1;
        // Held constant so that choices based on it come out the same on each run; tests that need
        // another value set their own.
        tick_random = 0;
    }

    int16_t prop(int16_t tile, int32_t x, int16_t sector = 0)
    {
        int16_t i = actor(tile, x, 4096, STAT_STANDABLE, sector);
        // Overrides whatever strength the shared helper gave, so that no test depends on it.
        sprites[i].strength = 0;
        return i;
    }

    // a seed whose next draw has these low three bits
    void seed_with_low_bits(int32_t bits)
    {
        // Tries seeds in turn and keeps the first that fits. The trial draw moves the generator
        // on, hence the second assignment before returning. The loop has no limit, so bits must
        // lie within 0 to 7.
        for (int32_t seed = 1;; seed++) {
            random_seed = seed;
            if ((eng_rand() & 7) == bits) {
                random_seed = seed;
                return;
            }
        }
    }
};

TEST_F(StandablesTest, PressurePlatesMoveTheirFloorsTogetherAndFlipEachPress)
{
    for (int16_t sec : {0, 1}) {
        sectors[sec].floor_z = -1024;
        // The floors move 256 a tick, so the 1024 between the two heights takes four ticks.
        sectors[sec].aux = 256;
    }
    int16_t a = prop(3, 4096, 0);
    int16_t b = prop(3, 12288, 1);
    for (int16_t p : {a, b}) {
        sprites[p].z = -1024;            // the raised floor
        actors[p].t[2] = 0;              // the lowered one
        // The shared lotag ties the two plates together.
        sprites[p].lotag = 40;
        sprites[p].hitag = 2;
    }
    // Standing height, 9728 above the raised floor; the same distance is expected again once the
    // floor is at 0.
    players[0].z = -1024 - 9728;

    actor_tick_props();
    EXPECT_EQ(actors[a].t[3], 1);
    // The player is only in the first room, so the second plate can have started only through the
    // shared lotag.
    EXPECT_EQ(actors[b].t[1], 1);
    EXPECT_EQ(actors[b].t[3], 1);
    // The hitag is the number of presses left, and the press has taken one of the two.
    EXPECT_EQ(sprites[a].hitag, 1);
    for (int k = 0; k < 4; k++)
        actor_tick_props();
    EXPECT_EQ(sectors[0].floor_z, 0);
    EXPECT_EQ(sectors[1].floor_z, 0);
    EXPECT_EQ(players[0].z, -9728);      // the player rode down on the first plate
    // Arriving and finishing are separate: one more tick clears t[1], with the floor staying where
    // it is.
    actor_tick_props();
    EXPECT_EQ(actors[a].t[1], 0);
    EXPECT_EQ(actors[b].t[1], 0);
    EXPECT_EQ(sectors[0].floor_z, 0);

    // the latch holds while the player stays; stepping off and on presses again
    actor_tick_props();
    EXPECT_EQ(actors[a].t[1], 0);
    players[0].standing_on_floor = 0;
    // This tick with the player off the plate is what releases the latch; without it the next step
    // on would not count as a press.
    actor_tick_props();
    players[0].standing_on_floor = 1;
    actor_tick_props();
    // t[3] flips with each press, 0 to 1 and back to 0, and this time the floors go up.
    EXPECT_EQ(actors[a].t[3], 0);
    EXPECT_EQ(actors[b].t[3], 0);
    EXPECT_EQ(actors[a].t[5], 1);        // two presses used it up
    for (int k = 0; k < 6; k++)
        actor_tick_props();
    EXPECT_EQ(sectors[0].floor_z, -1024);
    EXPECT_EQ(sectors[1].floor_z, -1024);

    players[0].standing_on_floor = 0;
    actor_tick_props();
    players[0].standing_on_floor = 1;
    actor_tick_props();
    // A third press after the count has run out starts nothing.
    EXPECT_EQ(actors[a].t[1], 0);
}

TEST_F(StandablesTest, AnUprightPlateIsPressedByAPlayerOffTheFloor)
{
    sectors[0].aux = 256;
    int16_t flat = prop(3, 4096, 0);
    players[0].standing_on_floor = 0;
    actor_tick_props();
    EXPECT_EQ(actors[flat].t[0], 0);
    // Only the angle changes between the two ticks, so it alone decides whether a player off the
    // floor can press the plate.
    sprites[flat].angle = 512;
    actor_tick_props();
    EXPECT_EQ(actors[flat].t[0], 1);
    EXPECT_EQ(actors[flat].t[1], 1);
}

TEST_F(StandablesTest, MasterSwitchFiresOnItsLastCountAndGoes)
{
    int16_t sw = prop(8, 2000, 0);
    // The count is checked before it runs out: with 1 here, two ticks pass without effect and the
    // third fires.
    sprites[sw].vel_y = 1;
    sprites[sw].hitag = 3;
    auto effector = [&](int16_t type, int16_t sector) {
        int16_t e = actor(1, 3000, 4096, STAT_EFFECTOR, sector);
        sprites[e].lotag = type;
        return e;
    };
    // The switch reaches effectors by sector, so the one in room 1 must stay untouched. What it
    // sets depends on the type: t[0] for type 21, t[4] for type 3.
    int16_t door = effector(21, 0), rise = effector(3, 0), other = effector(21, 1);
    int16_t barrel = prop(1079, 5000, 0);     // walked before the switch
    for (int k = 0; k < 2; k++) {
        actor_tick_props();
        ASSERT_EQ(sprites[sw].status, STAT_STANDABLE);
        EXPECT_EQ(actors[door].t[0], 0);
    }
    actor_tick_props();
    EXPECT_EQ(sprites[sw].status, ENG_FREE_LIST);
    EXPECT_EQ(actors[door].t[0], 1);
    EXPECT_EQ(actors[rise].t[4], 1);
    EXPECT_EQ(actors[rise].t[0], 0);
    EXPECT_EQ(actors[other].t[0], 0);
    EXPECT_EQ(sprites[barrel].shade, -31);
}

// The crane's route is kept in three consecutive entries of the shared wall offsets: home, pickup
// point, and a third that holds the home height in x and the pole's sprite number in y.
class CraneTest : public StandablesTest {
protected:
    int16_t crane = -1, pole = -1, load = -1;
    // The pickup point is at x 12288, in the second room, and the home height works out to -20480.
    static constexpr int32_t HOME_X = 2048, PICKUP_X = 8192 + 4096, HOME_Z = -32768 + 12288;

    void SetUp() override
    {
        StandablesTest::SetUp();
        // The table is global, so entries left by another test are cleared first.
        effector_wall_offsets = {};
        effector_wall_offsets.x[0] = HOME_X;
        effector_wall_offsets.y[0] = 4096;
        effector_wall_offsets.x[1] = PICKUP_X;
        effector_wall_offsets.y[1] = 4096;
        effector_wall_offsets.x[2] = HOME_Z;
        // The pole must exist before its number can be stored in the third entry.
        pole = actor(1221, HOME_X, 4096, STAT_STATIC, 0);
        effector_wall_offsets.y[2] = pole;
        effector_wall_offsets.count = 3;
        crane = prop(1224, HOME_X, 0);
        sprites[crane].z = HOME_Z;
        // -1 means that the crane holds nothing.
        sprites[crane].parent_sprite = -1;
        actors[crane].t[1] = 1;
        // Placed off the pickup point on both axes, so the crane has to find it nearby and not
        // exactly below.
        load = actor(ENEMY, PICKUP_X + 600, 3000, STAT_ACTIVE, 1);
        place_player(1000, 1000);
    }
};

TEST_F(CraneTest, CarriesAnEnemyHomeThroughEveryState)
{
    std::vector<int32_t> states{0};
    // Records a state only when it changes. The 400 ticks are a limit, so a crane that gets stuck
    // gives a short list and a failure instead of a hang.
    for (int k = 0; k < 400 && states.size() < 11; k++) {
        actor_tick_props();
        if (actors[crane].t[0] != states.back())
            states.push_back(actors[crane].t[0]);
        if (actors[crane].t[0] == 6) {
            EXPECT_EQ(sprites[load].x, sprites[crane].x);
        }
    }
    EXPECT_EQ(states, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0}));
    // The load began in sector 1, so being carried must update its sector as well as its position.
    EXPECT_EQ(sprites[load].sector, 0);
    EXPECT_LT(std::abs(sprites[load].x - HOME_X), 128);
    EXPECT_EQ(sprites[crane].parent_sprite, -1);
    EXPECT_EQ(sprites[pole].x, sprites[crane].x);
    EXPECT_EQ(sprites[pole].z, sprites[crane].z - 8704);
}

TEST_F(CraneTest, AHitDropsTheLoadWhileTheCycleGoesOn)
{
    // State 6 is where the load travels with the crane, so a hit now has something to drop.
    while (actors[crane].t[0] != 6)
        actor_tick_props();
    ASSERT_EQ(sprites[crane].parent_sprite, load);
    actors[crane].hit_tile = 1000;
    actors[crane].hit_damage = 1;
    actor_tick_props();
    int32_t dropped_x = sprites[load].x;
    EXPECT_EQ(sprites[crane].parent_sprite, -1);
    EXPECT_EQ(sprites[crane].tile, 1222);
    for (int k = 0; k < 5; k++)
        actor_tick_props();
    EXPECT_EQ(sprites[load].x, dropped_x);
    // The load stays where it fell while the crane moves on, and the state does not go back to an
    // earlier one.
    EXPECT_NE(sprites[crane].x, dropped_x);
    EXPECT_GE(actors[crane].t[0], 6);
}

TEST_F(CraneTest, AHeldSpriteThatIsFreedIsLetGo)
{
    while (actors[crane].t[0] != 5)
        actor_tick_props();
    // Freed behind the crane's back, after it was picked and before state 6. The crane has to drop
    // the stale number, or it would go on moving a slot that may be given to another sprite.
    eng_free_sprite(load);
    actor_tick_props();
    EXPECT_EQ(sprites[crane].parent_sprite, -1);
    EXPECT_EQ(sprites[load].status, ENG_FREE_LIST);
}

TEST_F(StandablesTest, FlickeringLightLightsItsSectorByItsTileAndOnlyNearAPlayer)
{
    int16_t lamp = prop(634, 5000, 0);
    sprites[lamp].size_x = sprites[lamp].size_y = 20;
    sectors[0].floor_shade = 9;
    tick_random = 5;                    // odd: the light turns translucent
    int lit = 0, dark = 0;
    for (int k = 0; k < 40; k++) {
        int16_t cstat = sprites[lamp].cstat;
        actor_tick_props();
        if (sprites[lamp].size_x == 0) {
            dark++;
            EXPECT_EQ(sectors[0].floor_shade, 20);
            continue;
        }
        lit++;
        EXPECT_EQ(sprites[lamp].size_x, 5 + 8);
        EXPECT_NE(sprites[lamp].cstat, cstat);
        // While lit, an odd tile brightens the sector to 0 and an even one leaves it at 20, the
        // same shade as when dark.
        EXPECT_EQ(sectors[0].floor_shade, (sprites[lamp].tile & 1) ? 0 : 20);
        EXPECT_EQ(sectors[0].ceiling_shade, sectors[0].floor_shade);
    }
    // Both kinds of tick must have occurred, otherwise the checks in the loop could pass without
    // having run.
    EXPECT_GT(lit, 0);
    EXPECT_GT(dark, 0);
    // The sector's first floor shade, 9, is saved here before the light overwrites it.
    EXPECT_EQ(actors[lamp].t[3], 9);

    // far from every player it keeps still
    place_player(100, 100);
    // The previous position is moved away too, so that neither of the player's positions is near
    // the lamp.
    players[0].prev_x = players[0].prev_y = -30000;
    int16_t tile = sprites[lamp].tile;
    actor_tick_props();
    EXPECT_EQ(sprites[lamp].tile, tile);
}

TEST_F(StandablesTest, FlickeringSpriteCannotHoldTheTickOnAnUnluckyGenerator)
{
    int16_t glow = prop(4526, 5000, 0);
    tick_random = 0;                    // a dark spell of 0 ticks retries at once
    // An endless retry would show up as a hang inside this loop; the checks after it only confirm
    // that the tile stays in its range of four.
    for (int k = 0; k < 50; k++)
        actor_tick_props();
    EXPECT_GE(sprites[glow].tile, 4525);
    EXPECT_LE(sprites[glow].tile, 4528);
    EXPECT_EQ(sectors[0].floor_shade, 0);
}

TEST_F(StandablesTest, ShrinkingDebrisGoesOnceItsSizeFallsBelowItsLimit)
{
    struct Case {
        uint8_t size_x, size_y;
        bool freed;
        uint8_t left_x;
    } cases[] = {
        {11, 40, true, 0},              // 11 - 7 is below 10
        {5, 40, true, 0},               // would wrap to 254 as a byte
        {17, 40, false, 10},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.size_x));
        int16_t d = prop(908, 4096, 0);
        sprites[d].size_x = c.size_x;
        sprites[d].size_y = c.size_y;
        sprites[d].shade = 0;
        actors[d].t[0] = 1;
        actors[d].t[1] = 3;             // this tick is the fourth
        // Chosen last, right before the tick, so that the shrink gets this draw and takes off the
        // full 7.
        seed_with_low_bits(7);
        actor_tick_props();
        EXPECT_EQ(sprites[d].status == ENG_FREE_LIST, c.freed);
        if (!c.freed) {
            EXPECT_EQ(sprites[d].size_x, c.left_x);
            EXPECT_EQ(sprites[d].shade, 1);
            // A survivor would be walked, and could use up random draws, in a following case.
            eng_free_sprite(d);
        }
    }
}

TEST_F(StandablesTest, DripRestartsOnlyFromADripSource)
{
    int16_t source = prop(660, 3000, 0);
    sprites[source].z = -16384;
    // The height the drip returns to after it has fallen, checked below.
    actors[source].t[0] = -16384;
    actors[source].t[1] = 0;
    int16_t child = prop(660, 3000, 0);
    sprites[child].z = -8192;
    // The parent is not a drip, so the child has nowhere to restart from and is freed at the end
    // of its fall.
    sprites[child].parent_sprite = actor(PROP, 100, 100, STAT_STATIC, 0);
    for (int k = 0; k < 60 && sprites[child].status != ENG_FREE_LIST; k++)
        actor_tick_props();
    EXPECT_EQ(sprites[child].status, ENG_FREE_LIST);

    // a map drip is its own source and waits 48 to 79 ticks hidden
    for (int k = 0; k < 60 && !(sprites[source].cstat & CSTAT_INVISIBLE); k++)
        actor_tick_props();
    ASSERT_TRUE(sprites[source].cstat & CSTAT_INVISIBLE);
    EXPECT_EQ(sprites[source].z, -16384);
    EXPECT_GE(actors[source].t[1], 48);
    EXPECT_LE(actors[source].t[1], 79);
    int32_t wait = actors[source].t[1];
    // Exactly the drawn wait, after which the drip must be visible again.
    for (int k = 0; k < wait; k++)
        actor_tick_props();
    EXPECT_FALSE(sprites[source].cstat & CSTAT_INVISIBLE);
}

} // namespace
