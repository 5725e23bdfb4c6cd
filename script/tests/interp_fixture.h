/*
 * Puts the script and game globals into one known state, builds two adjoining sectors with a
 * player sprite in the first, and offers helpers to compile an actor, spawn a sprite for it and
 * run its script. A test calls compile, then make_actor with the same tile, then run. All state
 * sits in global tables, so a test may call SetUp again to start over, and then has to compile and
 * spawn again.
 */
#pragma once
// One-actor worlds for the interpreter tests: two rooms side by side, a
// player standing in the first, and a script compiled from text.
#include <gtest/gtest.h>
#include <string>

#include "actors/actors.h"
#include "engine/tests/fixture.h"
#include "level/level.h"
#include "player/player.h"
#include "script/script.h"
#include "script_support.h"
#include "shell/shell.h"

constexpr int16_t TEST_TILE = 3000;
constexpr int16_t ENEMY_TILE = 1680;

class InterpTest : public ::testing::Test {
protected:
    int16_t body = -1;

    void SetUp() override
    {
        script_test_reset();
        WorldBuilder world;
        world.add({box(0, 0, 8192, 8192)}, 0, -32768);
        world.add({box(8192, 0, 16384, 8192)}, 0, -32768);
        world.build();
        for (auto &a : actors)
            a = ActorExtraRecord{};
        for (auto &p : players)
            p = PlayerState{};
        for (auto &c : script_fault_counts)
            c = 0;
        players_in_game = 1;
        game_type = 0;
        display_player = 0;
        respawn_monsters = respawn_items = respawn_inventory = 0;
        cheat_invulnerable = 0;
        last_save_slot = -1;
        demo_state = 0;
        max_player_health = 100;
        start_armour = 0;
        gravity = 176;
        random_seed = 1234;
        tick_inputs[0] = PlayerInput{};

        body = eng_alloc_sprite(0, STAT_PLAYER);
        // Blanking the record also clears the sector and status, so both are set again to match
        // the allocation.
        sprites[body] = SpriteRecord{};
        sprites[body].sector = 0;
        sprites[body].status = STAT_PLAYER;
        sprites[body].tile = 1405;
        sprites[body].x = sprites[body].y = 1024;
        sprites[body].z = 0;
        sprites[body].size_x = sprites[body].size_y = 42;
        sprites[body].strength = 100;
        PlayerState &p = players[0];
        p.sprite = body;
        p.x = p.y = 1024;
        p.z = -9728;
        p.sector = 0;
        p.holo_sprite = p.camera_sprite = p.stomp_target = -1;
    }

    // compiles the text (states and actions before the actor) and the actor's body
    void compile(const std::string &body_text, const std::string &before = "",
                 int16_t tile = TEST_TILE)
    {
        // The compiler drops the last two bytes of the main text. The closing CR LF is there to be
        // lost; with a bare LF the last letter of "enda" would go too.
        std::string text = before + "\nactor " + std::to_string(tile) + " 0\n" + body_text + "\nenda\r\n";
        std::string out = compile_text(text);
        // A failed ASSERT leaves just this helper, and the calling test still goes on.
        ASSERT_EQ(script_error_count, 0) << out;
    }

    int16_t make_actor(int16_t tile = TEST_TILE, int16_t status = STAT_ACTIVE, int16_t sector = 0)
    {
        int16_t i = eng_alloc_sprite(sector, status);
        SpriteRecord &s = sprites[i];
        s = SpriteRecord{};
        s.sector = sector;
        s.status = status;
        s.tile = tile;
        s.x = 4096 + sector * 8192;
        s.y = 4096;
        s.z = 0;
        s.size_x = s.size_y = 32;
        s.strength = 10;
        s.parent_sprite = i;
        actors[i] = ActorExtraRecord{};
        actors[i].hit_damage = -1;
        actors[i].floor_z = 0;
        actors[i].ceiling_z = -32768;
        return i;
    }

    void run(int16_t i, int32_t distance = 4096, int ticks = 1)
    {
        for (int k = 0; k < ticks; k++)
            script_run_actor(i, 0, distance);
    }

    bool freed(int16_t i) const { return sprites[i].status == ENG_FREE_LIST; }
};

// a seed whose next eng_rand draw is the given value
inline uint32_t seed_for_draw(int32_t draw)
{
    // inverse of the generator's multiplier modulo 2^32
    uint32_t a = 27584621u, inv = a;
    // Newton's step doubles the correct low bits. An odd number is its own inverse modulo 8, so 3
    // bits grow to 6, 12, 24 and 48.
    for (int k = 0; k < 5; k++)
        inv *= 2 - a * inv;
    // The multiplied state has the draw in its upper 16 bits and 0x7FFF below, far from a carry
    // into the draw.
    return ((uint32_t(draw) << 16) + 0x7FFFu) * inv;
}
