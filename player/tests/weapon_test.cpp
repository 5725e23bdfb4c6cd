// The weapon sequences, stepped tick by tick in a box room with the player at
// the centre facing +x.
#include "player/tests/player_fixture.h"

#include "screen/screen.h"

struct WeaponTest : PlayerWorld {
    int16_t body = -1;

    void build_room(int32_t east = 4096)
    {
        world.add({box(-4096, -4096, east, 4096)}, 0, -32768);
        world.build();
        body = add_player(0, 0, 0, 0, 0);
        std::memset(weapon_order_table, 0, sizeof(weapon_order_table));
    }

    PlayerState &p() { return players[0]; }

    void step(bool fire) { player_weapon_start_and_step(0, fire ? uint32_t(INPUT_FIRE) : 0u); }

    void give(int16_t w, int16_t ammo)
    {
        p().has_weapon[w] = 1;
        p().ammo[w] = ammo;
        p().weapon = w;
        p().weapon_anim = 0;
        p().weapon_switch = 0;
        p().prev_weapon = -1;
    }

    // steps until the sequence is idle again; the number of steps taken
    int run_out(bool fire)
    {
        int n = 0;
        do {
            step(fire);
            n++;
        } while (p().weapon_anim != 0 && n < 200);
        return n;
    }
};

TEST_F(WeaponTest, PistolShotSpendsAtTheStartShootsAtFrameOneAndReloadsOnADozen)
{
    build_room();
    give(1, 48);
    step(true);
    EXPECT_EQ(p().weapon_anim, 1);
    EXPECT_EQ(p().ammo[1], 47);
    EXPECT_EQ(p().idle_ticks, 777);
    EXPECT_EQ(count_tile(2595, STAT_PROJECTILE), 0);
    step(true);
    EXPECT_EQ(count_tile(2595, STAT_PROJECTILE), 1);
    EXPECT_EQ(p().visibility, 0);
    EXPECT_GT(visibility_restore_clock, 0);
    step(true);
    EXPECT_EQ(count_tile(2533), 1);                 // the casing
    EXPECT_EQ(run_out(true), 2);                    // frames 3 and 4, idle at 5
    EXPECT_EQ(p().ammo[1], 47);
    EXPECT_EQ(p().weapon, 1);

    // the shot that leaves 36 plays the reload and ends at frame 27
    p().ammo[1] = 37;
    step(true);
    EXPECT_EQ(p().ammo[1], 36);
    EXPECT_EQ(run_out(false), 26);
    EXPECT_EQ(count_tile(2595, STAT_PROJECTILE), 2);
}

TEST_F(WeaponTest, NoShotWithoutFireAmmunitionOrWhileSwitching)
{
    build_room();
    struct Case {
        const char *what;
        int16_t ammo, weapon_switch, prev_weapon, level_end;
        bool fire;
    } cases[] = {
        {"no fire", 5, 0, -1, 0, false},
        {"empty", 0, 0, -1, 0, true},
        {"being raised", 5, 4, -1, 0, true},
        {"a change under way", 5, 0, 3, 0, true},
        {"the level ends", 5, 0, -1, 3, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        give(1, c.ammo);
        p().weapon_switch = c.weapon_switch;
        p().prev_weapon = c.prev_weapon;
        p().level_end_ticks = c.level_end;
        step(c.fire);
        EXPECT_EQ(p().weapon_anim, 0);
        EXPECT_EQ(p().ammo[1], c.ammo);
    }
}

TEST_F(WeaponTest, TheLastRoundSwitchesToTheNextWeaponInTheOrder)
{
    build_room();
    give(3, 20);
    give(1, 1);
    weapon_order_table[0][0] = 4;                   // weapon 3 first
    step(true);
    run_out(true);
    EXPECT_EQ(p().ammo[1], 0);
    EXPECT_EQ(p().weapon, 3);
    EXPECT_EQ(p().prev_weapon, 1);
    EXPECT_EQ(p().weapon_switch, -1);               // lowering the old one
    // nothing starts until the change is over
    step(true);
    EXPECT_EQ(p().weapon_anim, 0);
}

TEST_F(WeaponTest, AWeaponAskedForDuringTheSequenceComesAtItsEnd)
{
    build_room();
    give(4, 5);
    give(1, 10);
    p().pending_weapon = 4;
    step(true);
    run_out(false);
    EXPECT_EQ(p().weapon, 4);
    EXPECT_EQ(p().pending_weapon, -1);
}

TEST_F(WeaponTest, ChaingunFiresEveryThirdFrameWhileHeldAndStopsOnRelease)
{
    build_room();
    give(3, 50);
    std::vector<int> shot_frames;
    step(true);
    for (int k = 0; k < 19; k++) {
        int before = count_tile(2595, STAT_PROJECTILE);  // a ray leaves an impact
        step(true);
        if (count_tile(2595, STAT_PROJECTILE) > before)
            shot_frames.push_back(p().weapon_anim);
    }
    // frames 3, 6, 9, 12, then from 1 again: 3, 6
    EXPECT_EQ(shot_frames, (std::vector<int>{3, 6, 9, 12, 3, 6}));
    EXPECT_EQ(p().ammo[3], 44);
    EXPECT_EQ(count_tile(2533), 6);
    ASSERT_EQ(p().weapon_anim, 8);
    step(false);
    EXPECT_EQ(p().weapon_anim, 0);                  // stopped at 9, with its shot
    EXPECT_EQ(p().ammo[3], 43);
}

TEST_F(WeaponTest, ARepeatingWeaponKeptEmptyInHandStopsInsteadOfSpending)
{
    // a key asking for the weapon in hand keeps it in hand when it runs dry
    for (int16_t w : {3, 7, 9}) {
        SCOPED_TRACE(w);
        world.list.clear();
        build_room();
        give(w, 1);
        p().pending_weapon = w;
        step(true);
        for (int k = 0; k < 12; k++)
            step(true);
        EXPECT_EQ(p().ammo[w], 0);
    }
}

TEST_F(WeaponTest, TheSpreadGunFiresSevenRaysAtFrameFourAndWaitsForItsGlow)
{
    build_room();
    give(2, 3);
    p().weapon_glow_phase = 64;
    step(true);
    EXPECT_EQ(p().weapon_anim, 0);
    p().weapon_glow_phase = 0;
    step(true);
    for (int k = 0; k < 3; k++)
        step(false);
    EXPECT_EQ(p().weapon_anim, 4);
    EXPECT_EQ(p().ammo[2], 2);
    EXPECT_EQ(count_tile(2595, STAT_PROJECTILE), 7);
    // on to frame 31 with three frames skipped
    EXPECT_EQ(run_out(false), 24);
    EXPECT_EQ(count_tile(2535), 1);
}

TEST_F(WeaponTest, ProjectileWeaponsShootAtTheirFrames)
{
    struct Case {
        int16_t weapon, made, status;               // what its shot leaves
        std::vector<int> frames;                    // values of weapon_anim after the shots
        int steps;                                  // from the start to idle
    } cases[] = {
        {4, 2605, STAT_PROJECTILE, {4}, 20},
        {6, 1646, STAT_PROJECTILE, {0}, 12},
        {7, 2605, STAT_PROJECTILE, {3, 5}, 6},
        {9, 1641, STAT_PROJECTILE, {3}, 5},
        {11, 2448, STAT_ACTIVE, {0}, 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.weapon);
        world.list.clear();
        build_room();
        give(c.weapon, 10);
        step(true);
        std::vector<int> frames;
        int n = 1;
        while (p().weapon_anim != 0 && n < 100) {
            int before = count_tile(c.made, c.status);
            step(false);
            n++;
            if (count_tile(c.made, c.status) > before)
                frames.push_back(p().weapon_anim);
        }
        EXPECT_EQ(frames, c.frames);
        EXPECT_EQ(n, c.steps);
        EXPECT_EQ(p().ammo[c.weapon], 10 - int(c.frames.size()));
    }
}

TEST_F(WeaponTest, TheSideOfTheTwinLauncherAlternatesAtEachStart)
{
    build_room();
    give(7, 10);
    step(true);
    EXPECT_EQ(p().weapon_hold_ticks, 1);
    run_out(false);
    step(true);
    EXPECT_EQ(p().weapon_hold_ticks, 0);
}

TEST_F(WeaponTest, ABombThrownByHoldingLongerGoesFasterAndTheDetonatorSetsItOff)
{
    build_room();
    give(5, 2);
    step(true);
    for (int k = 0; k < 4; k++)
        step(true);                                 // frames 2 to 5 held: 4 ticks of strength
    EXPECT_EQ(p().weapon_hold_ticks, 4);
    step(true);                                     // frame 5 -> 6
    step(true);                                     // held at 6: waits for release
    EXPECT_EQ(p().fire_release, 1);
    EXPECT_EQ(p().weapon_anim, 6);
    p().fire_release = 0;
    while (p().weapon_anim != 12)
        step(false);
    ASSERT_EQ(count_tile(26, STAT_ACTIVE), 1);
    int16_t bomb = -1;
    for (int i = 0; i < ENG_MAX_SPRITES; i++)
        if (sprites[i].status == STAT_ACTIVE && sprites[i].tile == 26)
            bomb = int16_t(i);
    EXPECT_EQ(sprites[bomb].vel_x, 5 * 32 + 140);
    EXPECT_EQ(sprites[bomb].parent_sprite, body);
    EXPECT_EQ(p().ammo[5], 1);
    EXPECT_EQ(p().bomb_live, 1);
    run_out(false);
    EXPECT_EQ(p().weapon, 10);
    EXPECT_EQ(p().weapon_switch, 10);

    p().weapon_switch = 0;
    step(true);
    step(false);
    EXPECT_EQ(p().bomb_live, 0);
    run_out(false);
    EXPECT_EQ(p().weapon, 5);                       // one bomb left
}

TEST_F(WeaponTest, MinesGoOnlyOnFreePlainWallsWithinReach)
{
    struct Case {
        const char *what;
        int32_t wall_x;
        bool mine_there, deep_sector;
        bool starts;
    } cases[] = {
        {"plain wall in reach", 280, false, false, true},
        {"wall out of reach", 300, false, false, false},
        {"a mine already there", 280, true, false, false},
        {"in a deep sector", 280, false, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        world.list.clear();
        build_room(c.wall_x);
        if (c.deep_sector)
            sectors[0].lotag = 3;
        if (c.mine_there) {
            int16_t m = add_enemy(0, c.wall_x - 4, 100);
            sprites[m].tile = 2566;
            sprites[m].z = players[0].z;
            sprites[m].cstat = 0;
        }
        give(8, 2);
        step(true);
        EXPECT_EQ(p().weapon_anim, c.starts ? 1 : 0);
        if (!c.starts)
            continue;
        run_out(false);
        EXPECT_EQ(p().ammo[8], 1);
        EXPECT_EQ(p().weapon_switch, -9);           // lowered after placing
    }
}

TEST_F(WeaponTest, FireWhileHolsteredBringsTheWeaponOutWithoutFiring)
{
    build_room();
    give(1, 10);
    p().holstered = 1;
    p().weapon_switch = -9;
    step(true);
    EXPECT_EQ(p().holstered, 0);
    EXPECT_EQ(p().weapon_switch, 10);
    EXPECT_EQ(p().weapon_anim, 0);
    EXPECT_EQ(p().ammo[1], 10);
}

TEST_F(WeaponTest, MeleeKicksAtFrameSevenAndRepeatsWhileHeld)
{
    build_room();
    give(0, 0);
    step(true);
    for (int k = 0; k < 13; k++)
        step(true);
    EXPECT_GE(p().weapon_anim, 1);
    EXPECT_LE(p().weapon_anim, 4);
    p().weapon_anim = 13;
    step(false);
    EXPECT_EQ(p().weapon_anim, 0);
}

TEST_F(WeaponTest, HoldingFireThroughThePlayerRoutineSpendsPistolRounds)
{
    build_room();
    for (int k = 0; k < 40; k++)
        tick(0, INPUT_FIRE);
    EXPECT_LT(p().ammo[1], 48 - 5);
    EXPECT_EQ(count_tile(2595, STAT_PROJECTILE), 48 - p().ammo[1]);
}
