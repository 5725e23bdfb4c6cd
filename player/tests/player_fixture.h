/*
 * Gives the player tests a clean world and the means to put players and enemies into it, run ticks
 * and read the outcome. SetUp resets the global state that the game code works on. A test then
 * adds sectors to world and builds it before placing anyone, because add_player and add_enemy ask
 * the built map for the floor height. A player is a body sprite plus a PlayerState that refer to
 * each other, and add_player fills both so that they agree. From there tick() writes one input and
 * runs one player tick.
 */
#pragma once
// Small worlds with one or two players in them, for the player tests.
#include <gtest/gtest.h>

#include <cstring>

#include "actors/actors.h"
#include "engine/tests/clip_fixture.h"
#include "level/level.h"
#include "screen/screen.h"
#include "player/player.h"
#include "script/script.h"
#include "shell/shell.h"

constexpr int16_t ENEMY_TILE = 1680;

struct PlayerWorld : ::testing::Test {
    WorldBuilder world;

    void SetUp() override
    {
        clip_reset_tiles();
        // The body tile 1405 and the enemy tile get their size after the tile reset, so that the
        // sprites placed below have an extent.
        tile_size_x[1405] = tile_size_y[1405] = 32;
        tile_size_x[ENEMY_TILE] = tile_size_y[ENEMY_TILE] = 32;
        // These are globals shared by all tests of the binary, so anything not reset here would
        // carry over into the next test.
        std::memset(players, 0, sizeof(players));
        std::memset(actors, 0, sizeof(actors));
        std::memset(tick_inputs, 0, sizeof(tick_inputs));
        std::memset(frag_table, 0, sizeof(frag_table));
        std::memset(player_names, 0, sizeof(player_names));
        for (int32_t &e : actor_script_table)
            e = 0;
        // The chain holds player 0 alone, with -1 as its end. A test with two players must also
        // link player_chain_next[0] to 1 and raise players_in_game.
        player_chain_head = 0;
        for (int16_t &n : player_chain_next)
            n = -1;
        my_player = display_player = 0;
        players_in_game = 1;
        game_type = 0;
        friendly_fire = 0;
        demo_state = 0;
        cheat_pass_walls = 0;
        cheat_invulnerable = 0;
        gravity = 176;
        // The share of speed kept per tick, out of 65536: about 0.8.
        player_friction = 52224;
        max_player_health = 100;
        current_level = pending_level = 0;
        secret_exit_level = secret_return_level = 0;
        random_seed = 1;
    }

    // builds the world and puts player p standing on the floor of sector s
    int16_t add_player(int16_t p, int16_t s, int32_t x, int32_t y, int16_t angle = 0)
    {
        int32_t floor = eng_floor_z_at(s, x, y);
        int16_t body = eng_alloc_sprite(s, STAT_PLAYER);
        SpriteRecord &b = sprites[body];
        // This wipes the whole record, including what the allocation wrote, so sector and status
        // must be set again below to the values it was allocated with.
        b = SpriteRecord{};
        b.x = x;
        b.y = y;
        b.z = floor;
        b.tile = 1405;
        b.cstat = 0x101;
        b.size_x = b.size_y = 42;
        b.radius = 32;
        b.strength = 100;
        // On a player's body vel_y holds the player number, not a speed.
        b.vel_y = p;
        b.sector = s;
        b.status = STAT_PLAYER;
        b.parent_sprite = body;
        // Only the fields named here are set. Others, such as vel_x or jump_counter, keep their
        // values when a test places the same player again.
        PlayerState &pl = players[p];
        pl.sprite = body;
        pl.x = pl.prev_x = pl.bob_x = x;
        pl.y = pl.prev_y = pl.bob_y = y;
        // The eye is 40 * 256 above the floor, and up is negative.
        pl.z = pl.prev_z = floor - 10240;
        pl.angle = angle;
        pl.sector = s;
        pl.horizon = 100;
        pl.last_health = 100;
        pl.standing_on_floor = 1;
        pl.weapon = 1;
        pl.has_weapon[1] = 1;
        pl.ammo[1] = 48;
        // 0 is a valid sprite or weapon number, so "none" has to be written as -1 over the zeros
        // from SetUp.
        pl.prev_weapon = pl.pending_weapon = pl.camera_sprite = pl.held_by_sprite = -1;
        pl.double_sprite = pl.stomp_target = pl.holo_sprite = pl.attacker_sprite = -1;
        pl.clinging_actor = pl.card_sprite = -1;
        pl.air_ticks = 390;
        pl.colour = 9;
        return body;
    }

    // a square room 8192 across around the origin with player 0 at the
    // centre facing +x; the body sprite
    int16_t build_box_room()
    {
        world.add({box(-4096, -4096, 4096, 4096)}, 0, -32768);
        world.build();
        return add_player(0, 0, 0, 0, 0);
    }

    // a list-1 enemy that blocks and takes hits
    int16_t add_enemy(int16_t s, int32_t x, int32_t y, int16_t status = STAT_ACTIVE)
    {
        int16_t e = eng_alloc_sprite(s, status);
        SpriteRecord &sp = sprites[e];
        sp = SpriteRecord{};
        sp.x = x;
        sp.y = y;
        sp.z = eng_floor_z_at(s, x, y);
        sp.tile = ENEMY_TILE;
        sp.cstat = 0x101;
        sp.size_x = sp.size_y = 32;
        sp.radius = 32;
        sp.strength = 10;
        sp.sector = s;
        sp.status = status;
        sp.parent_sprite = e;
        return e;
    }

    void tick(int16_t p, uint32_t bits = 0, int16_t move_x = 0, int16_t move_y = 0, int8_t turn = 0)
    {
        // Keys do not stay down between calls: to hold one, a test passes its bit on every tick.
        tick_inputs[p] = PlayerInput{};
        tick_inputs[p].bits = bits;
        tick_inputs[p].move_x = move_x;
        tick_inputs[p].move_y = move_y;
        tick_inputs[p].turn = turn;
        player_process_tick(p);
    }

    int16_t health(int16_t p) const { return sprites[players[p].sprite].strength; }

    static int count_tile(int16_t tile, int16_t status = -1)
    {
        int n = 0;
        // Free slots may still carry an old tile number, so they are skipped; a negative status
        // counts the tile on every other list.
        for (int i = 0; i < ENG_MAX_SPRITES; i++)
            if (sprites[i].status != ENG_FREE_LIST && sprites[i].tile == tile &&
                (status < 0 || sprites[i].status == status))
                n++;
        return n;
    }
};
