// Every condition on a table of world states, and the conditions that change
// the world as they test it.
#include "interp_fixture.h"

#include <functional>

namespace {

// Checks script conditions by letting them choose between visible results, mostly strength 77 for
// true and 55 for false. A ConditionRow prepares the world in setup after the actor is made, and
// the big table runs each row through the same reset, compile, make, run and compare steps. The
// later tests cover conditions that do more than answer: they wake the actor, record a seen point,
// draw random numbers or add to the player's pickup list. Draws are checked by comparing
// random_seed with seed_after.
struct ConditionRow {
    const char *condition;
    std::function<void(int16_t actor)> setup;
    bool want;
    int16_t tile = TEST_TILE;
};

// Tells which seed a given number of draws leads to. It has to work on the global generator, so it
// saves random_seed and puts it back; calling it inside an expectation therefore does not disturb
// the value being compared.
uint32_t seed_after(uint32_t seed, int draws)
{
    uint32_t saved = random_seed;
    random_seed = seed;
    for (int k = 0; k < draws; k++)
        eng_rand();
    uint32_t after = random_seed;
    random_seed = saved;
    return after;
}

TEST_F(InterpTest, ConditionsOnWorldStates)
{
    // Returns a reference because the setups write through it; a copy would leave the real sector
    // unchanged. The sector is looked up when a setup runs, once the actor exists.
    auto sec = [](int16_t i) -> SectorRecord & { return sectors[sprites[i].sector]; };
    auto &p = players[0];
    // Many rows come in pairs around a limit. ifrnd compares the high byte of the draw: 65280 /
    // 256 is 255 and passes for 0, while 65279 gives 254 and fails. ifgapzl works in units of 256:
    // 25600 - 1 rounds down to 99, below 100, but 25600 is exactly 100. Floor and ceiling
    // distances include their limit, so 1024 passes for 4 and 1025 does not. Angles wrap at 2048,
    // so 2038 is 10 away from 0. Key cards are matched as bits: pal 21 accepts 2, pal 23 does not.
    const ConditionRow rows[] = {
        {"ifrnd 0", [](int16_t) { random_seed = seed_for_draw(65280); }, true},
        {"ifrnd 0", [](int16_t) { random_seed = seed_for_draw(65279); }, false},
        {"ifrnd 255", [](int16_t) { random_seed = seed_for_draw(0); }, true},
        {"ifonwater", [&](int16_t i) { sec(i).lotag = 1; sprites[i].z = -8191; }, true},
        {"ifonwater", [&](int16_t i) { sec(i).lotag = 1; sprites[i].z = -8192; }, false},
        {"ifonwater", [&](int16_t i) { sprites[i].z = -100; }, false},
        {"ifinwater", [&](int16_t i) { sec(i).lotag = 2; }, true},
        {"ifinwater", [&](int16_t i) { sec(i).lotag = 1; }, false},
        {"ifoutside", [&](int16_t i) { sec(i).ceiling_flags = SURF_SKY; }, true},
        {"ifoutside", [](int16_t) {}, false},
        {"ifnotmoving", [](int16_t i) { actors[i].move_result = 0x4000 + 1; }, false},
        {"ifnotmoving", [](int16_t i) { actors[i].move_result = int16_t(0x8000 + 3); }, true},
        {"ifnotmoving", [](int16_t i) { actors[i].move_result = int16_t(0xC000 + 3); }, true},
        {"ifnotmoving", [](int16_t i) { actors[i].move_result = 0; }, false},
        {"ifdead", [](int16_t i) { sprites[i].strength = 0; }, false, ENEMY_TILE},
        {"ifdead", [](int16_t i) { sprites[i].strength = -1; }, true, ENEMY_TILE},
        {"ifdead", [](int16_t i) { sprites[i].strength = 0; }, true, 1405},
        {"ifactornotstayput", [](int16_t i) { actors[i].stay_sector = -1; }, true},
        {"ifactornotstayput", [](int16_t i) { actors[i].stay_sector = 0; }, false},
        {"ifwasweapon 1600", [](int16_t i) { actors[i].hit_tile = 1600; }, true},
        {"ifspawnedby 1600", [](int16_t i) { actors[i].hit_tile = 1601; }, false},
        {"ifai 9", [](int16_t i) { actors[i].t[5] = 9; }, true},
        {"ifaction 9", [](int16_t i) { actors[i].t[4] = 0; }, false},
        {"ifmove 9", [](int16_t i) { actors[i].t[1] = 9; }, true},
        {"ifcount 5", [](int16_t i) { actors[i].t[0] = 4; }, false},
        {"ifcount 5", [](int16_t i) { actors[i].t[0] = 5; }, true},
        {"ifactioncount 3", [](int16_t i) { actors[i].t[2] = 3; }, true},
        {"ifactor 3000", [](int16_t) {}, true},
        {"ifactor 3001", [](int16_t) {}, false},
        {"ifstrength 10", [](int16_t) {}, true},
        {"ifstrength 9", [](int16_t) {}, false},
        {"ifspritepal 21", [](int16_t i) { sprites[i].pal = 21; }, true},
        {"ifphealthl 50", [&](int16_t) { sprites[p.sprite].strength = 49; }, true},
        {"ifphealthl 50", [&](int16_t) { sprites[p.sprite].strength = 50; }, false},
        {"ifmultiplayer", [](int16_t) { players_in_game = 2; }, true},
        {"ifmultiplayer", [](int16_t) {}, false},
        {"ifhitspace", [](int16_t) { tick_inputs[0].bits = INPUT_OPEN; }, true},
        {"ifhitspace", [](int16_t) { tick_inputs[0].bits = INPUT_JUMP; }, false},
        {"ifgapzl 100", [](int16_t i) { actors[i].floor_z = 100 * 256; actors[i].ceiling_z = 1; }, true},
        {"ifgapzl 100", [](int16_t i) { actors[i].floor_z = 100 * 256; actors[i].ceiling_z = 0; }, false},
        {"iffloordistl 4", [](int16_t i) { actors[i].floor_z = 1024; }, true},
        {"iffloordistl 4", [](int16_t i) { actors[i].floor_z = 1025; }, false},
        {"ifceilingdistl 4", [](int16_t i) { actors[i].ceiling_z = -1024; }, true},
        {"ifceilingdistl 4", [](int16_t i) { actors[i].ceiling_z = -1025; }, false},
        {"ifawayfromwall", [](int16_t) {}, true},
        {"ifawayfromwall", [](int16_t i) { sprites[i].x = 8100; }, false},
        {"ifawayfromwall", [](int16_t i) { sprites[i].y = 8100; }, false},
        {"ifangdiffl 10", [](int16_t i) { sprites[i].angle = 2038; }, true},
        {"ifangdiffl 10", [](int16_t i) { sprites[i].angle = 11; }, false},
        {"ifrespawn", [](int16_t) { respawn_monsters = 1; }, true, ENEMY_TILE},
        {"ifrespawn", [](int16_t) { respawn_items = 1; }, false, ENEMY_TILE},
        {"ifrespawn", [](int16_t) { respawn_inventory = 1; }, true, 53},
        {"ifrespawn", [](int16_t) { respawn_items = 1; }, false, 53},
        {"ifrespawn", [](int16_t) { respawn_items = 1; }, true},
        {"ifnosounds", [](int16_t) {}, true},
        {"ifbulletnear", [](int16_t) {}, false},
        {"ifhitweapon", [](int16_t) {}, false},
        {"ifp 0", [](int16_t) {}, false},
        {"ifp 1", [](int16_t i) { sprites[i].vel_x = 0; }, true},
        {"ifp 1", [](int16_t i) { sprites[i].vel_x = 8; }, false},
        {"ifp 2", [](int16_t i) { sprites[i].vel_x = 8; }, true},
        {"ifp 4", [](int16_t i) { sprites[i].vel_x = 8; }, false},
        {"ifp 4", [](int16_t i) { sprites[i].vel_x = 8; tick_inputs[0].bits = INPUT_RUN; }, true},
        {"ifp 128", [](int16_t i) { sprites[i].vel_x = -8; }, true},
        {"ifp 256", [](int16_t i) { sprites[i].vel_x = -7; tick_inputs[0].bits = INPUT_RUN; }, false},
        {"ifp 8", [&](int16_t) { p.standing_on_floor = 1; tick_inputs[0].bits = INPUT_CROUCH; }, true},
        {"ifp 16", [&](int16_t) { p.vel_z = 2049; }, true},
        {"ifp 16", [&](int16_t) { p.vel_z = 2048; }, false},
        {"ifp 32", [&](int16_t) { p.jump_counter = 348; }, false},
        {"ifp 64", [&](int16_t) { p.z = -12289; }, true},
        {"ifp 64", [&](int16_t) { p.z = -12288; }, false},
        {"ifp 512", [&](int16_t) { p.weapon_anim = 1; }, true},
        {"ifp 512", [&](int16_t) { p.weapon = 1; p.weapon_anim = 1; }, false},
        {"ifp 1024", [&](int16_t) { sprites[p.sprite].size_x = 31; }, true},
        {"ifp 1024", [&](int16_t) { sprites[p.sprite].size_x = 32; }, false},
        {"ifp 2048", [&](int16_t) { p.jetpack_on = 1; }, true},
        {"ifp 4096", [&](int16_t) { p.steroids_amount = 400; }, false},
        {"ifp 8192", [&](int16_t) { p.standing_on_floor = 1; }, true},
        {"ifp 16384", [&](int16_t) { p.exit_countdown = 1; }, false},
        {"ifp 16384", [&](int16_t) {}, true},
        {"ifp 16384", [&](int16_t) { sprites[p.sprite].size_x = 32; }, false},
        {"ifp 32768", [&](int16_t) { sprites[p.sprite].strength = 0; }, true},
        // the player at (1024, 1024) looks within 127 either way of the actor east of it
        {"ifp 65536", [&](int16_t) { p.angle = 2048 - 127; }, true},
        {"ifp 65536", [&](int16_t) { p.angle = 127; }, true},
        {"ifp 65536", [&](int16_t) { p.angle = 2048 - 128; }, false},
        {"ifp 65536", [&](int16_t) { p.angle = 128; }, false},
        {"ifp 65536", [&](int16_t) { p.angle = 1024; }, false},
        {"ifpinventory 0 30", [&](int16_t) { p.steroids_amount = 30; }, false},
        {"ifpinventory 0 30", [&](int16_t) { p.steroids_amount = 29; }, true},
        {"ifpinventory 1 5", [&](int16_t) { p.armour = 100; }, false},
        {"ifpinventory 1 100", [&](int16_t) { p.armour = 5; }, true},
        {"ifpinventory 6 0", [&](int16_t i) { sprites[i].pal = 21; p.key_cards = 2; }, true},
        {"ifpinventory 6 0", [&](int16_t i) { sprites[i].pal = 23; p.key_cards = 2; }, false},
        {"ifpinventory 6 0", [&](int16_t i) { sprites[i].pal = 5; p.key_cards = 7; }, false},
        {"ifpinventory 5 0", [&](int16_t) {}, false},
        {"ifpinventory 10 2", [&](int16_t) { p.boots_left = 3; }, true},
    };
    for (const ConditionRow &r : rows) {
        SetUp();
        // Both results differ from the starting strength of 10, so a script that never reached the
        // condition cannot pass for either answer.
        compile(std::string(r.condition) + " strength 77 else strength 55", "", r.tile);
        int16_t i = make_actor(r.tile);
        // This puts the actor due east of the player at (1024, 1024), where the view rows expect
        // angle 0 to point straight at it. It comes before setup so that a row can still move the
        // actor, as the wall rows do with 8100, just 92 short of 8192.
        sprites[i].x = 4096;
        sprites[i].y = 1024;
        r.setup(i);
        run(i);
        EXPECT_EQ(sprites[i].strength, r.want ? 77 : 55) << r.condition << " tile " << r.tile;
    }
}

// An actor whose sleep_ticks is 0 gets 1536 when the player is further than 16384, whether the
// condition held or not. The test for 0 comes after the guarded statement: in the third row
// sleeptime turns 7 into 0 first, and then 1536 is set; checked earlier, the 7 would have
// prevented that. At exactly 16384 nothing is woken, and ifpdistl 16384 is false there, so the 7
// stays.
TEST_F(InterpTest, DistanceConditionsWakeTheActorAfterTheirStatement)
{
    struct Row {
        const char *code;
        int32_t distance;
        int16_t sleep, want;
    } rows[] = {
        {"ifpdistl 100 nullop", 20000, 0, 1536},
        {"ifpdistg 100 nullop", 20000, 0, 1536},
        {"ifpdistg 16384 sleeptime 0", 20000, 7, 1536},
        {"ifpdistl 16385 sleeptime 0", 16384, 7, 0},
        {"ifpdistl 16384 sleeptime 0", 16384, 7, 7},
        {"ifpdistl 100 nullop", 16384, 0, 0},
    };
    for (const Row &r : rows) {
        SetUp();
        compile(r.code);
        int16_t i = make_actor(TEST_TILE, STAT_PROJECTILE);   // no countdown in this list
        actors[i].sleep_ticks = r.sleep;
        run(i, r.distance);
        EXPECT_EQ(actors[i].sleep_ticks, r.want) << r.code << " at " << r.distance;
    }
}

TEST_F(InterpTest, SightTestsDrawTheirRandomValuesAndWakeTheActor)
{
    // a clear view: seen point and sleep
    compile("ifcansee strength 77");
    int16_t i = make_actor(TEST_TILE, STAT_STANDABLE);
    random_seed = 99;
    run(i);
    EXPECT_EQ(sprites[i].strength, 77);
    EXPECT_EQ(actors[i].seen_x, sprites[body].x);
    EXPECT_EQ(actors[i].seen_y, sprites[body].y);
    EXPECT_EQ(actors[i].sleep_ticks, 1536);
    EXPECT_EQ(random_seed, seed_after(99, 1));

    // a holo double adds the first draw, and becomes the target when in view
    SetUp();
    compile("ifcansee strength 77");
    i = make_actor();
    // The double stands at x 9000, away from the player, so seen_x tells which of the two was
    // taken as the target. Its presence costs one more draw than the plain case, two instead of
    // one.
    int16_t holo = eng_alloc_sprite(1, STAT_PLAYER_DOUBLE);
    sprites[holo].x = 9000;
    sprites[holo].y = 1000;
    sprites[holo].z = 0;
    players[0].holo_sprite = holo;
    random_seed = 99;
    run(i);
    EXPECT_EQ(random_seed, seed_after(99, 2));
    EXPECT_EQ(actors[i].seen_x, 9000);

    // out of view and no seek point: false, no sleep change
    SetUp();
    compile("ifcansee strength 77");
    i = make_actor(TEST_TILE, STAT_PROJECTILE);
    sprites[i].z = 20000;   // well below the floor: every line is blocked
    random_seed = 5;
    run(i);
    // There is no else branch, so a false answer shows as the starting strength of 10.
    EXPECT_EQ(sprites[i].strength, 10);
    EXPECT_EQ(actors[i].sleep_ticks, 0);

    SetUp();
    compile("ifcanseetarget strength 77");
    i = make_actor(TEST_TILE, STAT_PROJECTILE);
    random_seed = 5;
    run(i);
    EXPECT_EQ(sprites[i].strength, 77);
    EXPECT_EQ(actors[i].sleep_ticks, 1536);
    EXPECT_EQ(random_seed, seed_after(5, 1));
}

// With the player at 1024 the answer is true whatever the angle of 300 points at. The angle must
// also survive the test, or an actor would turn just by asking whether it can shoot.
TEST_F(InterpTest, AShotFromCloseByIsAlwaysClear)
{
    compile("ifcanshoottarget strength 77");
    int16_t i = make_actor();
    int16_t angle = sprites[i].angle = 300;
    run(i, 1024);
    EXPECT_EQ(sprites[i].strength, 77);
    EXPECT_EQ(sprites[i].angle, angle);
}

// The actor faces the wall at y 8192, so its y sets the free room. At 768 from the wall the shot
// is refused and at 790 it is allowed. At y 7800 just 392 remain, but a player at 1024 makes the
// shot clear anyway. An enemy of size_x 57 is refused even with 2000 of room, while size 56 is
// accepted. The angle is checked because the answer must not turn the actor.
TEST_F(InterpTest, ShootingRaysLookForRoomAndForOwnKind)
{
    struct Row {
        const char *what;
        int16_t tile;
        uint8_t size_x;
        int32_t y, distance;
        bool want;
    } rows[] = {
        {"open room", TEST_TILE, 32, 6192, 4096, true},
        {"a wall right at the reach ahead", TEST_TILE, 32, 8192 - 768, 4096, false},
        {"a wall a little past the reach", TEST_TILE, 32, 8192 - 790, 4096, true},
        {"a wall close ahead, the player closer still", TEST_TILE, 32, 7800, 1024, true},
        {"a big enemy wants more room", ENEMY_TILE, 57, 6192, 4096, false},
        {"a small enemy does not", ENEMY_TILE, 56, 6192, 4096, true},
    };
    for (const Row &r : rows) {
        SetUp();
        compile("ifcanshoottarget strength 77 else strength 55 killit", "", r.tile);
        int16_t i = make_actor(r.tile);
        sprites[i].y = r.y;
        sprites[i].size_x = r.size_x;
        sprites[i].angle = 512;   // south, toward the wall at y 8192
        run(i, r.distance);
        EXPECT_EQ(sprites[i].strength, r.want ? 77 : 55) << r.what;
        EXPECT_EQ(sprites[i].angle, 512) << r.what;
    }
}

TEST_F(InterpTest, AShotWouldMeetOneOfItsOwnKind)
{
    const int16_t width = tile_size_x[TEST_TILE], height = tile_size_y[TEST_TILE];
    tile_size_x[TEST_TILE] = tile_size_y[TEST_TILE] = 64;
    // The second sprite stands 2048 further south, right in the line of fire, and CSTAT_HITSCAN
    // lets the ray meet it. With the actor's own tile it blocks the shot (55); with the next tile
    // number it does not (77).
    for (int16_t other : {TEST_TILE, int16_t(TEST_TILE + 1)}) {
        SetUp();
        compile("ifcanshoottarget strength 77 else strength 55 killit");
        int16_t i = make_actor();
        sprites[i].y = 2048;
        sprites[i].z = -2048;   // a ray at this height meets the other sprite
        sprites[i].angle = 512;
        int16_t friend_ = make_actor(other);
        sprites[friend_].y = 4096;
        sprites[friend_].cstat = CSTAT_HITSCAN;
        // The neighbouring tile gets the same 64 by 64 size, so the two cases differ in tile
        // number and not in how easily the ray hits.
        tile_size_x[TEST_TILE + 1] = tile_size_y[TEST_TILE + 1] = 64;
        run(i);
        EXPECT_EQ(sprites[i].strength, other == TEST_TILE ? 55 : 77) << other;
    }
    tile_size_x[TEST_TILE] = width;
    tile_size_y[TEST_TILE] = height;
}

// With operand 1 a match records the actor's tile in the player's list and answers true, while
// single player answers false and records nothing. Script and actor stay the same through the
// first three runs, and the expected strength alternates 55, 77, 55, so each check proves that its
// own run took effect.
TEST_F(InterpTest, GotWeaponOnceKeepsItsListInMatchesOnly)
{
    compile("ifgotweaponce 1 strength 77 else strength 55");
    int16_t i = make_actor();
    run(i);
    EXPECT_EQ(sprites[i].strength, 55);   // single player
    EXPECT_EQ(players[0].weapon_pickup_count, 0);

    players_in_game = 2;
    game_type = 2;
    run(i);
    EXPECT_EQ(sprites[i].strength, 77);
    EXPECT_EQ(players[0].weapon_pickup_count, 1);
    EXPECT_EQ(players[0].weapon_pickups[0], TEST_TILE);

    // A count of 16 means full, with slot 15 the last one. The 1 planted there shows that a full
    // list is neither extended nor overwritten.
    players[0].weapon_pickup_count = 16;
    players[0].weapon_pickups[15] = 1;
    sprites[i].parent_sprite = -1;
    run(i);
    EXPECT_EQ(sprites[i].strength, 55);   // not its own parent; the full list took nothing
    EXPECT_EQ(players[0].weapon_pickup_count, 16);
    EXPECT_EQ(players[0].weapon_pickups[15], 1);

    SetUp();
    compile("ifgotweaponce 0 strength 77 else strength 55");
    i = make_actor();
    players_in_game = 2;
    game_type = 1;
    players[0].weapon_pickup_count = 2;
    players[0].weapon_pickups[1] = TEST_TILE;
    run(i);
    EXPECT_EQ(sprites[i].strength, 77);
    // With operand 0 the list is searched, and just the first weapon_pickup_count entries count:
    // the tile sits in slot 1, so it is found with a count of 2 and no longer with 1, although the
    // entry itself is still there.
    players[0].weapon_pickup_count = 1;
    run(i);
    EXPECT_EQ(sprites[i].strength, 55);
}

} // namespace
