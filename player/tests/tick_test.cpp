// The per-tick player routine: level ends, exits, death and frags, and a
// determinism check; the small player operations.
#include "player/tests/player_fixture.h"

#include <cstring>

// Bodies are placed in a small box world, a counter or health value is set just short of an edge,
// and tick is run until the edge is crossed. Level counters lead to game_mode, current_level and
// pending_level, and a death leads through last_hurt_by to the frag counts and messages. The later
// tests call weapon choice, armour, ammunition and palette routines directly. A world must be
// built before bodies are added, and a player other than 0 is reached from player 0 only through
// player_chain_next and players_in_game.
struct TickTest : PlayerWorld {
    void build_room()
    {
        world.add({box(-4096, -4096, 4096, 4096)}, 0, -32768);
        world.build();
    }
};

TEST_F(TickTest, NextLevelRules)
{
    // exit_level counts from 1 with 0 for none, so 6 leads to level 5. return_level holds the
    // level after the one that was left, 3 + 1 = 4, and 0 when no return is due. A return takes
    // precedence over the plain step to the next level and clears itself. Rule A wraps 10 to 0,
    // while rule B goes on to 11.
    struct Case {
        const char *what;
        bool after_end;                     // rule A, else rule B
        int32_t level;
        uint8_t secret_exit;
        int16_t exit_level, return_level;
        int32_t want_level;
        int16_t want_return;
    } cases[] = {
        {"end of level 10 wraps", true, 10, 0, 0, 0, 0, 0},
        {"end of level 4", true, 4, 0, 0, 0, 5, 0},
        {"exit of level 10 does not wrap", false, 10, 0, 0, 0, 11, 0},
        {"secret exit from 3 to level 6", true, 3, 1, 6, 0, 5, 4},
        {"end of the secret level returns", true, 5, 0, 6, 4, 4, 0},
        {"secret exit with no secret level stays", true, 3, 1, 0, 0, 3, 4},
        {"exit of a secret level returns", false, 5, 0, 0, 4, 4, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        current_level = c.level;
        // No row expects -1, so pending_level must have been written by the call.
        pending_level = -1;
        players[0].secret_exit = c.secret_exit;
        secret_exit_level = c.exit_level;
        secret_return_level = c.return_level;
        if (c.after_end)
            player_next_level_after_end(0);
        else
            player_next_level_after_exit();
        EXPECT_EQ(current_level, c.want_level);
        EXPECT_EQ(pending_level, c.want_level);
        EXPECT_EQ(secret_return_level, c.want_return);
    }
}

TEST_F(TickTest, TheEndOfLevelCounterFinishesTheLevelForEveryPlayer)
{
    build_room();
    add_player(0, 0, 0, 0);
    add_player(1, 0, 1000, 0);
    // Only player 0 is ticked, so player 1's mode can change only if the finish follows this
    // chain.
    player_chain_next[0] = 1;
    players_in_game = 2;
    // The menu flag is set as well to show that finishing replaces the whole mode instead of
    // adding a bit.
    players[0].game_mode = players[1].game_mode = MODE_IN_GAME | MODE_MENU;
    current_level = 2;
    // The first tick makes this 28 and raises flash_level to 48, one of which is gone by the end
    // of that tick. Fourteen more bring 42 with the mode unchanged; the next tick finishes the
    // level and zeroes the counter.
    players[0].level_end_ticks = 27;
    tick(0);
    EXPECT_EQ(players[0].flash_level, 48 - 1);
    for (int k = 0; k < 14; k++)
        tick(0);
    EXPECT_EQ(players[0].level_end_ticks, 42);
    EXPECT_EQ(players[0].game_mode, MODE_IN_GAME | MODE_MENU);
    tick(0);
    EXPECT_EQ(players[0].game_mode, MODE_LEVEL_FINISHED);
    EXPECT_EQ(players[1].game_mode, MODE_LEVEL_FINISHED);
    EXPECT_EQ(players[0].level_end_ticks, 0);
    EXPECT_EQ(current_level, 3);
    EXPECT_EQ(pending_level, 3);
}

TEST_F(TickTest, TheExitCountdownEndsTheLevelAndWaitsWhileDead)
{
    build_room();
    add_player(0, 0, 0, 0);
    current_level = 10;
    players[0].exit_countdown = 208;
    players[0].exit_sound = 5;
    // 208 - 78 = 130, a point in the middle of the countdown at which to test the pause.
    for (int k = 0; k < 78; k++)
        tick(0);
    EXPECT_EQ(players[0].exit_countdown, 130);
    // a dead player's countdown stands still
    sprites[players[0].sprite].strength = 0;
    tick(0);
    tick(0);
    EXPECT_EQ(players[0].exit_countdown, 130);
    sprites[players[0].sprite].strength = 50;
    // Health and its remembered value are set alike, so the revived player's next tick sees no
    // loss to share with the armour.
    players[0].last_health = 50;
    // 130 - 128 = 2 is the last value at which the level still runs. The level ends as the counter
    // reaches 1, not 0, and by the exit rule 10 becomes 11.
    for (int k = 0; k < 128; k++)
        tick(0);
    EXPECT_EQ(players[0].exit_countdown, 2);
    EXPECT_EQ(players[0].game_mode, 0);
    tick(0);
    EXPECT_EQ(players[0].exit_countdown, 1);
    EXPECT_EQ(players[0].game_mode, MODE_LEVEL_FINISHED);
    EXPECT_EQ(current_level, 11);
    EXPECT_EQ(pending_level, 11);
}

TEST_F(TickTest, DeathCountsFragsOnceWithTheKillMessage)
{
    build_room();
    add_player(0, 0, 0, 0);
    add_player(1, 0, 1000, 0);
    player_chain_next[0] = 1;
    players_in_game = 2;

    players[0].last_hurt_by = 1;
    sprites[players[0].sprite].strength = 0;
    tick(0);
    EXPECT_EQ(players[1].frags, 1);
    // The first index is the killer and the second the victim; the other death below lands in
    // [0][1].
    EXPECT_EQ(frag_table[1][0], 1);
    // Without a name the player is shown by number counted from 1, so index 1 reads as 2.
    EXPECT_STREQ(quote_table[115], "KILLED BY PLAYER 2");
    EXPECT_EQ(players[0].last_hurt_by, 0);
    EXPECT_NE(players[0].death_angle, 0);
    EXPECT_EQ(players[0].horizon, 100);
    // Health is still 0 in these ticks, yet the death must not count again. As last_hurt_by is now
    // 0, the player's own index, a second count would show up as a suicide.
    for (int k = 0; k < 5; k++)
        tick(0);
    EXPECT_EQ(players[1].frags, 1);
    EXPECT_EQ(players[0].suicides, 0);

    // a named killer, seen from the killer's side
    std::strcpy(player_names[0], "ANNA");
    std::strcpy(player_names[1], "BORIS");
    players[1].last_hurt_by = 0;
    sprites[players[1].sprite].strength = 0;
    tick(1);
    EXPECT_STREQ(quote_table[116], "KILLED BORIS");
    EXPECT_EQ(frag_table[0][1], 1);

    // one's own death
    players[0] = PlayerState{};
    eng_init_sprite_lists();
    add_player(0, 0, 0, 0);
    players[0].last_hurt_by = 0;
    sprites[players[0].sprite].strength = 0;
    tick(0);
    tick(0);
    EXPECT_EQ(players[0].suicides, 1);
}

TEST_F(TickTest, AFrozenBodyCountsItsDeathOnceWhenItBreaks)
{
    build_room();
    add_player(0, 0, 0, 0);
    add_player(1, 0, 1000, 0);
    player_chain_next[0] = 1;
    players_in_game = 2;
    SpriteRecord &b = sprites[players[0].sprite];
    // Palette 1 together with zero health makes a frozen body, whose death is held back while it
    // is still visible.
    b.pal = 1;
    b.strength = 0;
    players[0].last_hurt_by = 1;
    tick(0);
    EXPECT_EQ(players[1].frags, 0);         // frozen and whole: not yet
    // Invisibility is what tells the tick that the body has broken. Of the four ticks that follow,
    // only one may count the frag.
    b.cstat |= CSTAT_INVISIBLE;
    for (int k = 0; k < 4; k++)
        tick(0);
    EXPECT_EQ(players[1].frags, 1);
    EXPECT_EQ(players[0].suicides, 0);
}

TEST_F(TickTest, AStompedTargetFreedMeanwhileIsNotFreedAgain)
{
    build_room();
    add_player(0, 0, 0, 0);
    int16_t victim = add_enemy(0, 300, 0);
    players[0].stomp_target = victim;
    // From 15 a single tick reaches the end of the stomp, where the target is either freed and
    // counted as a kill or, if already free, merely forgotten.
    players[0].stomp_ticks = 15;
    eng_free_sprite(victim);                  // its own mover freed it meanwhile
    // Freeing a sprite a second time would link it into the free list again, and the changed head
    // would show it.
    int32_t free_head = status_links.head[ENG_FREE_LIST];
    tick(0);
    EXPECT_EQ(status_links.head[ENG_FREE_LIST], free_head);
    EXPECT_EQ(players[0].stomp_ticks, 0);
    EXPECT_EQ(players[0].stomp_target, -1);
    EXPECT_EQ(players[0].enemies_killed, 0);

    // a living target within reach is done away with
    int16_t e = add_enemy(0, 300, 0);
    players[0].stomp_target = e;
    players[0].stomp_ticks = 15;
    tick(0);
    EXPECT_EQ(sprites[e].status, ENG_FREE_LIST);
    EXPECT_EQ(players[0].enemies_killed, 1);
}

TEST_F(TickTest, TheSameInputGivesTheSameStateAfter1000Ticks)
{
    auto run = [&]() {
        // every byte the hash reads starts the same
        std::memset(players, 0, sizeof(players));
        std::memset(actors, 0, sizeof(actors));
        std::memset(sprites, 0, sizeof(sprites));
        std::memset(&eng_world, 0, sizeof(eng_world));
        // The queue lies outside the blocks cleared above and would otherwise carry sprite numbers
        // from the first run into the second.
        actor_reset_spent_queue();
        world.list.clear();
        world.add({box(-8192, -8192, 8192, 8192)}, 0, -32768);
        world.add({box(8192, -2048, 16384, 2048)}, 2048, -40000);
        world.build();
        sectors[1].lotag = 1;
        sectors[0].floor_tile = 200;
        add_player(0, 0, 0, 0);
        add_enemy(0, 4000, 3000);
        random_seed = 1234;
        // The input has its own generator, apart from random_seed, so the keys pressed do not
        // depend on how many draws the game makes.
        uint32_t lcg = 99;
        for (int k = 0; k < 1000; k++) {
            lcg = lcg * 1103515245u + 12345u;
            uint32_t bits = (lcg >> 8) & (INPUT_JUMP | INPUT_CROUCH | INPUT_RUN | INPUT_LOOK_UP |
                                          INPUT_AIM_DOWN | INPUT_LOOK_LEFT);
            // Six bits give 0 to 63, shifted to -32 to 31. The cast to a signed type comes before
            // the subtraction, which would wrap round in unsigned arithmetic.
            int16_t mx = int16_t(int32_t((lcg >> 16) & 63) - 32);
            int16_t my = int16_t(int32_t((lcg >> 22) & 63) - 32);
            tick(0, bits, mx, my, int8_t(int32_t((lcg >> 4) & 15) - 8));
            // Shots fall at k = 0, 50 and so on to 950, twenty in all, which brings projectiles
            // and their random draws into the hashed state.
            if (k % 50 == 0)
                game_shoot(players[0].sprite, 2595);
        }
        // Two runs in which nothing happened would also hash alike, so movement and shots are
        // confirmed first.
        EXPECT_TRUE(players[0].x != 0 || players[0].y != 0);
        EXPECT_GT(count_tile(2595), 0);
        return game_state_hash();
    };
    uint64_t first = run();
    uint64_t second = run();
    EXPECT_EQ(first, second);
}

TEST_F(TickTest, PickNextWeapon)
{
    build_room();
    add_player(0, 0, 0, 0);
    PlayerState &p = players[0];
    // An order entry of 0 leads to weapon 9 and an entry of 1 to weapon 0, which is also the
    // fallback when nothing is usable. A change sets weapon_switch to -1, or to 10 if the weapon
    // was holstered. When the weapon in hand is pending or still loaded, nothing is switched.
    struct Case {
        const char *what;
        int16_t pending, weapon;
        bool has9;
        int16_t ammo9, ammo_in_hand;
        int32_t first_order;
        uint8_t holstered;
        int16_t want_weapon, want_switch;
    } cases[] = {
        {"all-zero order, 9 usable", -1, 3, true, 5, 0, 0, 0, 9, -1},
        {"all-zero order, nothing usable", -1, 3, false, 0, 0, 0, 0, 0, -1},
        {"order entry 1 is the kick", -1, 3, true, 5, 0, 1, 0, 0, -1},
        {"pending for the weapon in hand", 3, 3, true, 5, 0, 0, 0, 3, 7},
        {"weapon in hand still loaded", -1, 3, true, 5, 4, 0, 0, 3, 7},
        {"holstered raises the new one", -1, 3, true, 5, 0, 0, 1, 9, 10},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::memset(p.has_weapon, 0, sizeof(p.has_weapon));
        std::memset(p.ammo, 0, sizeof(p.ammo));
        std::memset(weapon_order_table, 0, sizeof(weapon_order_table));
        weapon_order_table[0][0] = c.first_order;
        p.pending_weapon = c.pending;
        p.weapon = c.weapon;
        // Weapon 3 is owned in each case, so only its ammunition or a pending choice decides
        // whether it stays.
        p.has_weapon[3] = 1;
        p.ammo[3] = c.ammo_in_hand;
        p.has_weapon[9] = c.has9;
        p.ammo[9] = c.ammo9;
        p.holstered = c.holstered;
        // 7 is neither of the values a change writes, so finding it again means the switch was
        // left alone.
        p.weapon_switch = 7;
        p.prev_weapon = -1;
        player_pick_next_weapon(0);
        EXPECT_EQ(p.weapon, c.want_weapon);
        EXPECT_EQ(p.weapon_switch, c.want_switch);
        if (c.want_switch != 7) {
            EXPECT_EQ(p.prev_weapon, c.weapon);
        }
        EXPECT_EQ(p.holstered, 0);
    }
}

TEST_F(TickTest, ArmourAbsorbsPartOfALoss)
{
    build_room();
    add_player(0, 0, 0, 0);
    PlayerState &p = players[0];
    SpriteRecord &b = sprites[p.sprite];
    // find a seed whose draw is 10 modulo 30 (a 30 percent share)
    uint32_t seed = 1;
    // The share the armour takes is random, so a seed with a known draw is searched for instead of
    // writing down one that depends on the generator.
    for (;; seed++) {
        random_seed = seed;
        if (eng_rand() % 30 == 10)
            break;
    }
    p.last_health = 100;
    b.strength = 60;
    p.armour = 5;
    // The search used up the draw, so the same seed is set again for the call.
    random_seed = seed;
    player_armour_absorb(0);
    // The loss is 100 - 60 = 40, of which 30 percent is 12. Only 5 armour is left, so it takes 5,
    // the body loses 35 and the armour ends at 0, not below.
    EXPECT_EQ(b.strength, 100 - 35);
    EXPECT_EQ(p.armour, 0);

    // no loss: the drowning damage waits
    p.last_health = 65;
    b.strength = 65;
    p.drown_damage = 200;
    player_armour_absorb(0);
    EXPECT_EQ(p.drown_damage, 200);
    EXPECT_EQ(b.strength, 65);
    // 256 units make one point of health, so 200 stayed in store, while 256 takes 65 down to 64
    // and empties the counter.
    p.drown_damage = 256;
    player_armour_absorb(0);
    EXPECT_EQ(b.strength, 64);
    EXPECT_EQ(p.drown_damage, 0);
}

TEST_F(TickTest, WeaponsAndAmmoStayInsideTheirSlots)
{
    build_room();
    add_player(0, 0, 0, 0);
    PlayerState &p = players[0];
    PlayerState before = p;
    player_add_weapon(0, 12);
    player_add_weapon(0, -1);
    // The slot comes first and the player second here, the reverse of player_add_weapon. Slots run
    // from 0 to 11, so 12 and the negative numbers must be turned away before they index the
    // arrays.
    player_add_ammo(12, 0, 5);
    player_add_ammo(-3, 0, 5);
    EXPECT_EQ(std::memcmp(&before, &p, sizeof(p)), 0);

    // Weapon 6 brings slot 11 with it, and the newly added weapon is taken in hand at once, with
    // the old one remembered in prev_weapon.
    player_add_weapon(0, 6);
    EXPECT_EQ(p.has_weapon[6], 1);
    EXPECT_EQ(p.has_weapon[11], 1);
    EXPECT_EQ(p.weapon, 6);
    EXPECT_EQ(p.prev_weapon, 1);
    EXPECT_EQ(p.weapon_switch, -1);

    max_ammo_table[3] = 50;
    p.ammo[3] = 40;
    // 40 + 1000000 does not fit the 16-bit slot, so the limit of 50 must be applied before the sum
    // is stored.
    player_add_ammo(3, 0, 1000000);
    EXPECT_EQ(p.ammo[3], 50);
    // The limit works upwards only: 50 - 70 is stored as -20.
    player_add_ammo(3, 0, -70);
    EXPECT_EQ(p.ammo[3], -20);
}

TEST_F(TickTest, PaletteFollowsNightVisionAndWater)
{
    world.add({box(-4096, -4096, 4096, 4096)}, 0, -32768);
    world.add({box(4096, -4096, 12288, 4096)}, 0, -32768);
    world.build();
    add_player(0, 0, 0, 0);
    PlayerState &p = players[0];
    // This ceiling tile alone gives the night vision palette in sector 0, even with the goggles
    // off.
    sectors[0].ceiling_tile = 201;
    sectors[1].lotag = 2;
    // Night vision wins over water in sector 1. Sector -1 must be tested before it is used as an
    // index, and then leaves only the night vision flag to choose by.
    struct Case {
        int16_t sector;
        uint8_t night_vision;
        int32_t want;
    } cases[] = {
        {0, 0, PLAYER_PALETTE_NIGHT_VISION}, {1, 0, PLAYER_PALETTE_WATER},
        {1, 1, PLAYER_PALETTE_NIGHT_VISION}, {-1, 0, PLAYER_PALETTE_BASE},
        {-1, 1, PLAYER_PALETTE_NIGHT_VISION},
    };
    for (const Case &c : cases) {
        p.sector = c.sector;
        p.night_vision_on = c.night_vision;
        // Cleared for each case, so the 1 checked below comes from this call and not from the one
        // before.
        palette_restore_pending = 0;
        player_update_palette(0);
        EXPECT_EQ(p.palette, c.want) << c.sector << " " << int(c.night_vision);
        EXPECT_EQ(palette_restore_pending, 1);
    }
}
