// Commands that change the actor, the player and the sector.
#include "interp_fixture.h"

#include <functional>

#include "screen/screen.h"
#include <vector>

namespace {

// Runs short scripts on one actor and checks what each command leaves in the actor, player 0, the
// sector or the random seed. Simple commands go through table(), which takes CommandRow entries
// and for each one resets the world, compiles, makes the actor, applies setup, runs and then calls
// check; tile matters where a command treats some tiles differently. The longer tests follow the
// same order by hand with their own Row structs. The state is global, so SetUp comes again before
// each new case.
struct CommandRow {
    const char *code;
    std::function<void(int16_t actor)> setup;
    std::function<void(int16_t actor)> check;
    int16_t tile = TEST_TILE;
};

class InterpCommandTest : public InterpTest {
protected:
    // Googletest has already called SetUp once when the test body starts; calling it again for
    // each row keeps one row's leftovers from deciding the next. setup comes after make_actor, so
    // its values win over the defaults.
    void table(const std::vector<CommandRow> &rows)
    {
        for (const CommandRow &r : rows) {
            SetUp();
            // killit keeps the move after the script out of the picture
            compile(std::string(r.code) + " killit", "", r.tile);
            int16_t i = make_actor(r.tile);
            r.setup(i);
            run(i);
            SCOPED_TRACE(r.code);
            r.check(i);
        }
    }
    // Both ends of the range count. Inserting at the front turns the list round, so pieces come
    // back in order of creation: made as 7, 8, 9, walked as 9, 8, 7, returned as 7, 8, 9.
    std::vector<int16_t> effects_of_tile(int16_t from, int16_t to)
    {
        std::vector<int16_t> out;
        actor_walk_list(STAT_EFFECT, [&](int16_t j) {
            if (sprites[j].tile >= from && sprites[j].tile <= to)
                out.insert(out.begin(), j);   // the list holds the newest first
        });
        return out;
    }
};

TEST_F(InterpCommandTest, ActorFieldsAndAnimationWords)
{
    auto &p = players[0];
    // Script numbers can be wider than the field they land in, and the rows pin the wrap: 70000 -
    // 65536 gives 4464 in 16 bits, 65535 reads back as -1, and 300 - 256 gives 44 in a byte. A
    // refused number shows as no change, as with cactor 9216. Tile 1405 differs: spritepal saves
    // no old palette, getlastpal takes the colour of the player numbered in vel_y, and pkick does
    // nothing.
    table({
        {"count 70000", [](int16_t) {}, [](int16_t i) { EXPECT_EQ(actors[i].t[0], 4464); }},
        {"count 65535", [](int16_t) {}, [](int16_t i) { EXPECT_EQ(actors[i].t[0], -1); }},
        {"resetcount", [](int16_t i) { actors[i].t[0] = 9; }, [](int16_t i) { EXPECT_EQ(actors[i].t[0], 0); }},
        {"resetactioncount", [](int16_t i) { actors[i].t[2] = 9; },
         [](int16_t i) { EXPECT_EQ(actors[i].t[2], 0); }},
        {"sleeptime 300", [](int16_t) {}, [](int16_t i) { EXPECT_EQ(actors[i].sleep_ticks, 300); }},
        {"strength 70000", [](int16_t) {}, [](int16_t i) { EXPECT_EQ(sprites[i].strength, 4464); }},
        {"addstrength -15", [](int16_t) {}, [](int16_t i) { EXPECT_EQ(sprites[i].strength, -5); }},
        {"cstat 257", [](int16_t) {}, [](int16_t i) { EXPECT_EQ(sprites[i].cstat, 257); }},
        {"cstator 256", [](int16_t i) { sprites[i].cstat = 1; },
         [](int16_t i) { EXPECT_EQ(sprites[i].cstat, 257); }},
        {"clipdist 300", [](int16_t) {}, [](int16_t i) { EXPECT_EQ(sprites[i].radius, 44); }},
        {"sizeat 300 20", [](int16_t) {},
         [](int16_t i) {
             EXPECT_EQ(sprites[i].size_x, 44);
             EXPECT_EQ(sprites[i].size_y, 20);
         }},
        {"cactor 3001", [](int16_t) {}, [](int16_t i) { EXPECT_EQ(sprites[i].tile, 3001); }},
        {"cactor 9216", [](int16_t) {}, [](int16_t i) { EXPECT_EQ(sprites[i].tile, TEST_TILE); }},
        {"spritepal 9", [](int16_t i) { sprites[i].pal = 5; },
         [](int16_t i) {
             EXPECT_EQ(sprites[i].pal, 9);
             // The replaced palette is kept in temp_word for getlastpal, which takes just the low
             // byte back (0x105 gives 5) and then clears the word.
             EXPECT_EQ(actors[i].temp_word, 5);
         }},
        {"spritepal 9", [](int16_t i) { sprites[i].pal = 5; },
         [](int16_t i) {
             EXPECT_EQ(sprites[i].pal, 9);
             EXPECT_EQ(actors[i].temp_word, 0);
         },
         1405},
        {"getlastpal", [](int16_t i) { sprites[i].pal = 9; actors[i].temp_word = 0x105; },
         [](int16_t i) {
             EXPECT_EQ(sprites[i].pal, 5);
             EXPECT_EQ(actors[i].temp_word, 0);
         }},
        {"getlastpal", [](int16_t i) { sprites[i].vel_y = 3; players[3].colour = 12; },
         [](int16_t i) { EXPECT_EQ(sprites[i].pal, 12); }, 1405},
        {"getlastpal", [](int16_t i) { sprites[i].pal = 7; sprites[i].vel_y = 99; },
         [](int16_t i) { EXPECT_EQ(sprites[i].pal, 7); }, 1405},
        {"palfrom 300 1 2 3", [](int16_t) {},
         [&](int16_t) {
             EXPECT_EQ(p.flash_level, 44);
             EXPECT_EQ(p.flash_r, 1);
             EXPECT_EQ(p.flash_g, 2);
             EXPECT_EQ(p.flash_b, 3);
         }},
        {"addkills 3", [](int16_t i) { actors[i].stay_sector = 0; },
         [&](int16_t i) {
             EXPECT_EQ(p.enemies_killed, 3);
             EXPECT_EQ(actors[i].stay_sector, -1);
         }},
        {"endofgame 52", [](int16_t) { episode_ended = 0; },
         [&](int16_t) {
             EXPECT_EQ(p.exit_countdown, 52);
             EXPECT_EQ(p.exit_sound, -1);
             EXPECT_EQ(episode_ended, 1);
         }},
        {"tip", [](int16_t) {}, [&](int16_t) { EXPECT_EQ(p.tip_ticks, 26); }},
        {"pkick", [](int16_t) {}, [&](int16_t) { EXPECT_EQ(p.kick_ticks, 14); }},
        {"pkick", [&](int16_t) { p.kick_ticks = 3; }, [&](int16_t) { EXPECT_EQ(p.kick_ticks, 3); }},
        {"pkick", [](int16_t) {}, [&](int16_t) { EXPECT_EQ(p.kick_ticks, 0); }, 1405},
        {"pstomp", [](int16_t) {},
         [&](int16_t i) {
             EXPECT_EQ(p.stomp_ticks, 1);
             EXPECT_EQ(p.weapon_switch, -1);
         }},
        {"pstomp", [&](int16_t) { sprites[p.sprite].size_x = 39; },
         [&](int16_t) { EXPECT_EQ(p.stomp_ticks, 0); }},
        // numbers from the script or sprite fields that would index a table
        {"tossweapon mikesnd quote 5000 sound 450 soundonce -1 stopsound 9999 globalsound 450",
         [](int16_t i) { sprites[i].vel_y = -7; }, [](int16_t i) { EXPECT_EQ(sprites[i].strength, 10); }},
    });
}

TEST_F(InterpCommandTest, StompTakesTheActorAsTarget)
{
    compile("pstomp");
    int16_t i = make_actor();
    run(i);
    EXPECT_EQ(players[0].stomp_target, i);
}

TEST_F(InterpCommandTest, AiAndMoveSetTheirWordsAndTakeARandomAngleOnAsk)
{
    const std::string before = "action AWALK 0 4 5 1 12\nmove MWALK 80 10\nai AIWALK AWALK MWALK 9\n";
    compile("ai AIWALK killit", before);
    int16_t i = make_actor();
    for (int k : {0, 1, 2, 3})
        actors[i].t[k] = 5;
    // 0x1234 | 0xF000 is 0xF234. An angle keeps the low 11 bits, so the actor must end up facing
    // 0x234, which is 564; the high bits prove that the draw is masked.
    random_seed = seed_for_draw(0x1234 | 0xF000);
    run(i);
    auto label = [](const char *name) { return script_label_values[script_find_label(name)]; };
    EXPECT_EQ(actors[i].t[5], label("AIWALK"));
    EXPECT_EQ(actors[i].t[4], label("AWALK"));
    EXPECT_EQ(actors[i].t[1], label("MWALK"));
    EXPECT_EQ(sprites[i].hitag, 9);
    EXPECT_EQ(actors[i].t[0], 0);
    EXPECT_EQ(actors[i].t[3], 0);
    EXPECT_EQ(sprites[i].angle, 0xF234 & 2047);

    SetUp();
    // 65537 - 65536 = 1, so hitag ends as 1. With flags 1 instead of 9 no angle is drawn: the
    // actor keeps 77 and random_seed stands still, since a stray draw would shift later random
    // results. move restarts t[0] but leaves t[2] at 5.
    compile("move MWALK 65537 killit", before);
    i = make_actor();
    actors[i].t[0] = actors[i].t[2] = 5;
    sprites[i].angle = 77;
    uint32_t seed = random_seed;
    run(i);
    EXPECT_EQ(actors[i].t[1], label("MWALK"));
    EXPECT_EQ(actors[i].t[0], 0);
    EXPECT_EQ(actors[i].t[2], 5);
    EXPECT_EQ(sprites[i].hitag, 1);
    EXPECT_EQ(sprites[i].angle, 77);
    EXPECT_EQ(random_seed, seed);
}

// Gains stop at 100, or at 200 for tile 100, and losses stop at 0: 30 - 50 gives 0, while 250 - 10
// = 240 is still cut to 200. last_health follows the new health on a credited gain; the rows
// expect 0 there for losses, for the dead, for a player already above the limit and under the
// cheat.
TEST_F(InterpCommandTest, AddPlayerHealth)
{
    struct Row {
        int32_t n;
        int16_t health, tile;
        uint8_t cheat;
        int16_t want, want_last;
    } rows[] = {
        {10, 100, TEST_TILE, 0, 100, 100},   // full: stays full
        {-10, 100, TEST_TILE, 0, 90, 0},
        {10, 120, TEST_TILE, 0, 120, 0},     // above full: nothing more
        {10, 95, TEST_TILE, 0, 100, 100},
        {10, 0, TEST_TILE, 0, 0, 0},         // the dead stay dead
        {-50, 30, TEST_TILE, 0, 0, 0},
        {150, 100, 100, 0, 200, 200},        // the double-health pickup
        {-10, 250, 100, 0, 200, 0},
        {10, 20, TEST_TILE, 0, 30, 30},      // past a quarter
        {10, 50, TEST_TILE, 1, 50, 0},       // invulnerable
    };
    for (const Row &r : rows) {
        SetUp();
        compile("addphealth " + std::to_string(r.n), "", r.tile);
        int16_t i = make_actor(r.tile);
        sprites[body].strength = r.health;
        cheat_invulnerable = r.cheat;
        run(i);
        EXPECT_EQ(sprites[body].strength, r.want) << r.n << " at " << r.health;
        EXPECT_EQ(players[0].last_health, r.want_last) << r.n << " at " << r.health;
    }
}

// Leaving the camera doesn't depend on health being given: the cheat blocks the gain, yet position
// and angle come back from the prev_ fields. The sector is found afresh from the restored point,
// because x 9000 lies in sector 1 and not in the actor's sector 0.
TEST_F(InterpCommandTest, HealthBringsThePlayerBackFromACamera)
{
    compile("addphealth 10");
    int16_t i = make_actor();
    int16_t screen = eng_alloc_sprite(0, STAT_ACTIVE);
    sprites[screen].tile = 621;
    sprites[screen].vel_y = 4;
    PlayerState &p = players[0];
    p.camera_sprite = 3;
    p.prev_x = 9000;
    p.prev_y = 2000;
    p.prev_z = -5000;
    p.prev_angle = 512;
    cheat_invulnerable = 1;
    run(i);
    EXPECT_EQ(p.camera_sprite, -1);
    EXPECT_EQ(p.x, 9000);
    EXPECT_EQ(p.z, -5000);
    EXPECT_EQ(p.angle, 512);
    EXPECT_EQ(p.sector, 1);
    EXPECT_EQ(sprites[screen].vel_y, 0);
}

TEST_F(InterpCommandTest, AddWeaponAndInventory)
{
    // The weapon is owned and its ammo already equals the limit, so there is nothing to gain. The
    // addstrength behind it is a probe: strength 11 would mean that the script went on.
    max_ammo_table[3] = 50;
    compile("addweapon 3 10 addstrength 1");
    int16_t i = make_actor();
    players[0].has_weapon[3] = 1;
    players[0].ammo[3] = 50;
    run(i);
    EXPECT_EQ(sprites[i].strength, 10);   // full: the run stops there

    // Numbers that name no weapon are ignored by both commands and, unlike the full case, do not
    // end the run, so strength goes from 10 to 11.
    for (int32_t w : {-1, 12, 40000}) {
        SetUp();
        compile("addweapon " + std::to_string(w) + " 10 addammo " + std::to_string(w) + " 5 addstrength 1");
        i = make_actor();
        run(i);
        EXPECT_EQ(sprites[i].strength, 11) << w;
    }

    auto &p = players[0];
    struct Row {
        int32_t kind, amount;
        std::function<int32_t()> value;
        int32_t want, selected;
    } rows[] = {
        {0, 400, [&] { return p.steroids_amount; }, 400, 2},
        {1, 30, [&] { return p.armour; }, 100, 0},
        {2, 6400, [&] { return p.scuba_amount; }, 6400, 6},
        {3, 2400, [&] { return p.holo_amount; }, 2400, 3},
        {4, 1600, [&] { return p.jetpack_amount; }, 1600, 4},
        {6, 0, [&] { return p.key_cards; }, 2, 0},
        {7, 1200, [&] { return p.night_vision_amount; }, 1200, 5},
        {9, 100, [&] { return p.medkit_amount; }, 100, 1},
        {10, 200, [&] { return p.boots_left; }, 200, 7},
        {8, 200, [&] { return p.boots_left; }, 0, 0},
    };
    // Armour adds to what is held: 90 + 30 = 120, cut to 100. Kind 6 takes its key from the
    // actor's pal, where 21 gives bit 2, so its amount of 0 does not matter. Kind 8 leaves both
    // the boots and the selected item at 0.
    for (const Row &r : rows) {
        SetUp();
        compile("addinventory " + std::to_string(r.kind) + " " + std::to_string(r.amount));
        i = make_actor();
        sprites[i].pal = 21;
        p.armour = 90;
        run(i);
        EXPECT_EQ(r.value(), r.want) << "kind " << r.kind;
        EXPECT_EQ(p.selected_item, r.selected) << "kind " << r.kind;
    }
}

// Alone, resetplayer ends the run, so addstrength never gets its turn and strength stays 10,
// though the actor is not freed. In these rows game_mode becomes 1 with save slot 3 and demo_state
// 0; slot -1 or demo_state 2 gives 0x20.
TEST_F(InterpCommandTest, ResetPlayerAlone)
{
    struct Row {
        int16_t slot;
        int32_t demo;
        uint8_t want_mode;
    } rows[] = {{-1, 0, 0x20}, {3, 0, 1}, {3, 2, 0x20}};
    for (const Row &r : rows) {
        SetUp();
        compile("resetplayer addstrength 1");
        int16_t i = make_actor();
        last_save_slot = r.slot;
        demo_state = r.demo;
        run(i);
        EXPECT_EQ(players[0].game_mode, r.want_mode) << r.slot << " " << r.demo;
        EXPECT_EQ(sprites[i].strength, 10);
        EXPECT_FALSE(freed(i));
    }
    // The loop set these globals by hand, so they go back to neutral values for the tests that
    // follow.
    demo_state = 0;
    last_save_slot = -1;
}

// In a match the script runs on the player's own sprite and goes on after the reset: strength is
// refilled to 100 and addstrength makes it 101. Stale values such as armour 3 and hit_damage 7 are
// planted first, so a field the reset misses would show.
TEST_F(InterpCommandTest, ResetPlayerInAMatch)
{
    compile("resetplayer addstrength 1", "", 1405);
    players_in_game = 2;
    start_armour = 25;
    int16_t i = body;
    PlayerState &p = players[0];
    p.x = 2000;
    p.y = 3000;
    p.z = -9000;
    p.colour = 9;
    p.armour = 3;
    p.weapon_pickup_count = 4;
    actors[i].stay_sector = 0;
    actors[i].hit_damage = 7;
    sprites[i].strength = 0;
    chase_distance = 65536;
    run(i);
    EXPECT_EQ(sprites[i].strength, 101);   // the run goes on
    EXPECT_EQ(sprites[i].cstat, 257);
    EXPECT_EQ(sprites[i].size_x, 42);
    EXPECT_EQ(sprites[i].size_y, 36);
    EXPECT_EQ(sprites[i].pal, 9);
    EXPECT_EQ(sprites[i].x, 2000);
    EXPECT_EQ(sprites[i].z, -9000 + 9728);
    EXPECT_EQ(p.prev_x, 2000);
    EXPECT_EQ(p.bob_y, 3000);
    EXPECT_EQ(actors[i].prev_z, -9000);
    EXPECT_EQ(p.last_health, 100);
    EXPECT_EQ(p.armour, 25);
    EXPECT_EQ(p.weapon_pickup_count, 0);
    EXPECT_EQ(actors[i].stay_sector, -1);
    EXPECT_EQ(actors[i].hit_damage, -1);
    EXPECT_EQ(actors[i].hit_owner, body);
    EXPECT_EQ(chase_distance, 0);
}

// In the air a run adds 176 to vel_z, or 29 under water, and moves by the new speed, so 100
// becomes 276. The cap of 6144 comes after the move: 6100 still travels 6276. A landing stops the
// actor 256 above the floor at 0; on water it sinks 6144 further, to 5888, unless it is a swimmer.
// A hard landing hits an enemy of strength 1, but neither one of strength 2 nor a prop, and pal 1
// takes the hit without the burst.
TEST_F(InterpCommandTest, Fall)
{
    struct Row {
        const char *what;
        int16_t tile, lotag, vel_z, strength;
        int32_t z;
        uint8_t pal;
        int32_t want_z;
        int16_t want_vel_z, want_hit;
        bool burst;
    } rows[] = {
        {"in the air", TEST_TILE, 0, 100, 10, -10000, 0, -10000 + 276, 276, -1, false},
        {"capped after the move", TEST_TILE, 0, 6100, 10, -20000, 0, -20000 + 6276, 6144, -1, false},
        {"under water", TEST_TILE, 2, 100, 10, -10000, 0, -10000 + 129, 129, -1, false},
        {"hard landing", ENEMY_TILE, 0, 3085, 1, 0, 0, -256, 0, 1, true},
        {"hard landing, pal 1", ENEMY_TILE, 0, 3085, 1, 0, 1, -256, 0, 1, false},
        {"hard landing, strong", ENEMY_TILE, 0, 3085, 2, 0, 0, -256, 0, -1, false},
        {"a prop lands", TEST_TILE, 0, 3085, 1, 0, 0, -256, 0, -1, false},
        {"a thump", ENEMY_TILE, 0, 2100, 10, 0, 0, -256, 0, -1, false},
        {"onto water", ENEMY_TILE, 1, 0, 10, 0, 0, -256 + 6144, 0, -1, false},
        {"onto water, a swimmer", 1880, 1, 0, 10, 0, 0, -256, 0, -1, false},
    };
    for (const Row &r : rows) {
        SetUp();
        compile("fall", "", r.tile);
        int16_t i = make_actor(r.tile);
        sectors[0].lotag = r.lotag;
        sprites[i].vel_z = r.vel_z;
        sprites[i].strength = r.strength;
        sprites[i].z = r.z;
        sprites[i].pal = r.pal;
        sprites[i].offset_x = 3;
        run(i);
        EXPECT_EQ(sprites[i].z, r.want_z) << r.what;
        EXPECT_EQ(sprites[i].vel_z, r.want_vel_z) << r.what;
        EXPECT_EQ(actors[i].hit_damage, r.want_hit) << r.what;
        EXPECT_EQ(sprites[i].offset_x, 0) << r.what;
        if (r.want_hit == 1) {
            EXPECT_EQ(actors[i].hit_tile, 2595) << r.what;
        }
        // The burst is a sprite of its own, so the whole table is searched; free slots are skipped
        // so that a leftover tile number in one cannot count.
        bool burst = false;
        for (int16_t j = 0; j < ENG_MAX_SPRITES; j++)
            burst |= sprites[j].status != ENG_FREE_LIST && sprites[j].tile == 1226;
        EXPECT_EQ(burst, r.burst) << r.what;
    }
}

TEST_F(InterpCommandTest, FallProbesHeightsOnSlopesEveryTick)
{
    compile("fall");
    int16_t i = make_actor();
    sprites[i].z = -20000;
    actors[i].floor_ticks = 3;
    actors[i].floor_z = 5000;
    run(i);
    EXPECT_EQ(actors[i].floor_ticks, 2);
    EXPECT_EQ(actors[i].floor_z, 5000);

    // On the flat floor the counter went from 3 to 2 and the planted floor_z of 5000 stayed, so
    // nothing was probed. On a slope the height changes with position, so both runs probe again:
    // floor_z becomes the real 0 and the counter returns to 6 instead of dropping to 5.
    sectors[0].floor_flags = SURF_SLOPED;
    run(i);
    EXPECT_EQ(actors[i].floor_ticks, 6);
    EXPECT_EQ(actors[i].floor_z, 0);
    run(i);
    EXPECT_EQ(actors[i].floor_ticks, 6);
}

TEST_F(InterpCommandTest, SizeTo)
{
    const int16_t height = tile_size_y[TEST_TILE], body_height = tile_size_y[1405];
    tile_size_y[TEST_TILE] = tile_size_y[1405] = 32;
    struct Row {
        int16_t tile;
        uint8_t size_y;
        int32_t gap, to_y;
        uint8_t want_y;
    } rows[] = {
        {TEST_TILE, 20, 3200, 30, 20},   // fills the gap: no growing
        {TEST_TILE, 20, 3201, 30, 21},
        {TEST_TILE, 20, 3200, 10, 19},   // shrinking is never refused
        {TEST_TILE, 20, 3200, 20, 20},
        {1405, 30, 100, 40, 31},         // a small body always grows
        {1405, 36, 100, 40, 36},
    };
    // Sizes move one step per run: 39 to 40, and 20 to 21 or 19. Growing in size_y needs room,
    // judged with the tile height of 32 set above: at size 20 a gap of 3200 refuses and 3201
    // allows. Tile 1405 at size 30 grows even in a gap of 100, but at 36 it does not.
    for (const Row &r : rows) {
        SetUp();
        compile("sizeto 40 " + std::to_string(r.to_y), "", r.tile);
        int16_t i = make_actor(r.tile);
        sprites[i].size_x = 39;
        sprites[i].size_y = r.size_y;
        actors[i].floor_z = 0;
        actors[i].ceiling_z = -r.gap;
        run(i);
        EXPECT_EQ(sprites[i].size_x, 40);
        EXPECT_EQ(sprites[i].size_y, r.want_y) << r.tile << " " << int(r.size_y) << " gap " << r.gap;
    }
    tile_size_y[TEST_TILE] = height;
    tile_size_y[1405] = body_height;
}

TEST_F(InterpCommandTest, DebrisDrawsInItsOrder)
{
    compile("debris 2400 0", "", 3400);
    int16_t i = make_actor(3400);
    run(i);
    EXPECT_TRUE(effects_of_tile(2400, 2402).empty());

    SetUp();
    compile("debris 2400 3", "", 3400);
    i = make_actor(3400);
    sprites[i].pal = 4;
    random_seed = 777;
    run(i);
    std::vector<int16_t> pieces = effects_of_tile(2400, 2402);
    ASSERT_EQ(pieces.size(), 3u);
    // Starting again from the same seed lets the test repeat the draws by hand. A piece takes
    // eight of them, vel_z first and x last, so one added, dropped or reordered in the command
    // breaks the match from there on.
    random_seed = 777;
    const int16_t speeds[3] = {42, 22, 23};   // table entries 2, 1, 0
    for (int k = 0; k < 3; k++) {
        const SpriteRecord &s = sprites[pieces[k]];
        // Declarators are initialised from left to right, which fixes the order of the calls;
        // draws written as arguments of one call would have no fixed order.
        int32_t vel_z = eng_rand(), vel_x = eng_rand(), angle = eng_rand(), size_y = eng_rand();
        int32_t size_x = eng_rand(), z = eng_rand(), y = eng_rand(), x = eng_rand();
        EXPECT_EQ(s.tile, 2400);
        EXPECT_EQ(s.vel_z, -(vel_z & 2047));
        EXPECT_EQ(s.vel_x, (vel_x & 127) + 32);
        EXPECT_EQ(s.angle, angle & 2047);
        EXPECT_EQ(s.size_y, (size_y & 15) + 32);
        EXPECT_EQ(s.size_x, (size_x & 15) + 32);
        EXPECT_EQ(s.z, -2048 - (z & 8191));
        EXPECT_EQ(s.y, 4096 + (y & 255) - 128);
        EXPECT_EQ(s.x, 4096 + (x & 255) - 128);
        EXPECT_EQ(s.vel_y, speeds[k]);
        EXPECT_EQ(s.pal, 4);
    }

    SetUp();
    compile("debris 2400 2");
    i = make_actor();
    random_seed = 777;
    run(i);
    pieces = effects_of_tile(2400, 2402);
    ASSERT_EQ(pieces.size(), 2u);
    random_seed = 777;
    // For this actor's tile the first draw picks the piece: its remainder by 3 gives 2400, 2401 or
    // 2402, and vel_y is -1 instead of a table speed.
    int32_t r = eng_rand() % 3;
    EXPECT_EQ(sprites[pieces[0]].tile, 2400 + r);
    EXPECT_EQ(sprites[pieces[0]].vel_y, -1);
}

// Bad tile numbers must spawn nothing. Debris refuses 9215 as well, because a piece can lie up to
// two tiles further on, at 9217, beyond the 9216 that spawn already refuses. Counting the used
// slots catches a sprite made in any list.
TEST_F(InterpCommandTest, SpawnAndDebrisRefuseTilesOutsideTheTable)
{
    compile("spawn 9216 spawn -1 debris 9215 2 guts 20000 3 shoot -4");
    int16_t i = make_actor();
    int count = 0;
    run(i);
    for (int16_t j = 0; j < ENG_MAX_SPRITES; j++)
        count += sprites[j].status != ENG_FREE_LIST;
    EXPECT_EQ(count, 2);   // the body and the actor
}

} // namespace
