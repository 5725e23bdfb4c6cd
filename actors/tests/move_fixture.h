#pragma once
// Small worlds for the movement tests: rooms built in code, a player standing
// in the first, and actors of tiles with realistic heights.
#include <gtest/gtest.h>

#include "actors/actors.h"
#include "engine/tests/clip_fixture.h"
#include "player/player.h"
#include "script/script.h"
#include "shell/shell.h"

constexpr int16_t ENEMY = 1680;          // a built-in enemy with no special movement
constexpr int16_t PROP = 3000;           // no class of its own
constexpr int32_t MOVE_REF = 10;         // where the test move record lies in the code

class MoveTest : public ::testing::Test {
protected:
    int16_t body = -1;

    // rooms side by side along x, each 8192 square, floor 0, ceiling -32768
    void rooms(int count)
    {
        WorldBuilder world;
        for (int k = 0; k < count; k++)
            world.add({box(k * 8192, 0, (k + 1) * 8192, 8192)}, 0, -32768);
        build(world);
    }

    void build(const WorldBuilder &world)
    {
        world.build();
        script_reset_tables();
        script_code[0] = 100;
        clip_reset_tiles();
        for (int16_t t : {ENEMY, int16_t(1550), int16_t(1880), int16_t(1920), int16_t(2120),
                          int16_t(2360), int16_t(2630), int16_t(2710), int16_t(1267), int16_t(901)})
            tile_size_x[t] = tile_size_y[t] = 32;
        tile_size_x[PROP] = tile_size_y[PROP] = 16;
        tile_size_x[1405] = 32;
        tile_size_y[1405] = 64;
        for (auto &a : actors)
            a = ActorExtraRecord{};
        for (auto &p : players)
            p = PlayerState{};
        players_in_game = 1;
        current_difficulty = 1;
        player_friction = 52224;
        gravity = 176;
        random_seed = 1234;
        monster_cheat_state = 0;
        player_chain_head = 0;
        player_chain_next[0] = -1;

        body = eng_alloc_sprite(0, STAT_PLAYER);
        SpriteRecord &b = sprites[body];
        b.tile = 1405;
        b.x = b.y = 4096;
        b.size_x = b.size_y = 42;
        b.strength = 100;
        PlayerState &p = players[0];
        p.sprite = body;
        p.x = p.y = 4096;
        p.z = -9728;
        p.holo_sprite = p.camera_sprite = p.stomp_target = -1;
        current_player = 0;
    }

    void place_player(int32_t x, int32_t y)
    {
        players[0].x = sprites[body].x = x;
        players[0].y = sprites[body].y = y;
        eng_place_sprite(body, x, y, 0);
    }

    int16_t actor(int16_t tile, int32_t x, int32_t y, int16_t status = STAT_ACTIVE, int16_t sector = 0)
    {
        int16_t i = eng_alloc_sprite(sector, status);
        SpriteRecord &s = sprites[i];
        s.x = x;
        s.y = y;
        s.z = 0;
        s.tile = tile;
        s.size_x = s.size_y = 32;
        s.radius = 32;
        s.strength = 10;
        s.parent_sprite = i;
        ActorExtraRecord &a = actors[i];
        a = ActorExtraRecord{};
        a.floor_z = 0;
        a.ceiling_z = -32768;
        a.stay_sector = -1;
        a.hit_damage = -1;
        a.prev_x = x;
        a.prev_y = y;
        return i;
    }

    // the actor runs the move record (h, v) with these flags
    void give_move(int16_t i, int32_t horizontal, int32_t vertical, int16_t flags)
    {
        script_code[MOVE_REF] = horizontal;
        script_code[MOVE_REF + 1] = vertical;
        actors[i].t[1] = MOVE_REF;
        sprites[i].hitag = flags;
    }

    // the move after the script, as the interpreter calls it
    void move_after_script(int16_t i, int32_t distance = 100000)
    {
        current_actor = i;
        current_player = 0;
        player_distance = distance;
        actor_move_by_flags();
    }
};
