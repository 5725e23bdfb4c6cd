#pragma once
// Actors: the game's record beside each sprite, the status lists and their
// movers, spawning, Sector Effectors and actor physics.
#include <cstddef>
#include <cstdint>

#include "engine/engine.h"

// What each status list holds; the per-tick driver runs their movers.
enum StatusList : int16_t {
    STAT_STATIC = 0,                    // no mover
    STAT_ACTIVE = 1,
    STAT_DORMANT = 2,
    STAT_EFFECTOR = 3,
    STAT_PROJECTILE = 4,
    STAT_EFFECT = 5,                    // also sprites being removed
    STAT_STANDABLE = 6,
    STAT_LOCATOR = 7,
    STAT_ACTIVATOR = 8,
    STAT_TRANSPORTER = 9,
    STAT_PLAYER = 10,
    STAT_EMITTER = 11,
    STAT_FALLER = 12,
    STAT_PLAYER_DOUBLE = 13,
    STAT_ROOM_OVER_ROOM = 15,           // no mover
};

// The game's record beside each sprite. Saved games store the array whole,
// with the script addresses in t as word indices into the code.
struct ActorExtraRecord {
    uint8_t floor_ticks;
    uint8_t unused_1;
    int16_t hit_tile;
    int16_t hit_angle;
    int16_t hit_damage;                 // -1: no hit pending, whatever hit_tile says
    int16_t hit_owner;
    int16_t move_result;
    int16_t temp_word;
    int16_t stay_sector;
    int16_t drawn_tile;
    int16_t sleep_ticks;
    int32_t floor_z;
    int32_t ceiling_z;
    int32_t seen_x;
    int32_t seen_y;
    int32_t prev_x;
    int32_t prev_y;
    int32_t prev_z;
    int32_t t[6];
};

extern ActorExtraRecord actors[ENG_MAX_SPRITES];

// The removal test at the head of each mover: a sprite meant to disappear gets
// size_x 0 and list 5. Only lists 1 and 5 remove by size, lists 4 and 6 only
// when the sprite has left the world, the others never.
bool actor_is_spent(int16_t sprite, int16_t status);

// Calls visit(sprite) for every sprite of a status list. The successor is read
// before the visit, so the visited sprite may be freed or moved to another
// list; a sprite added to the walked list during the walk is not visited.
template <typename Visit>
void actor_walk_list(int16_t status, Visit visit)
{
    int16_t i = status_links.head[status];
    while (i >= 0) {
        int16_t next = status_links.next[i];
        visit(i);
        i = next;
    }
}

// spent-sprite queue: bounds how many leftovers stay in the world
constexpr int SPENT_QUEUE_SIZE = 1024;
extern int16_t spent_queue[SPENT_QUEUE_SIZE];
extern int16_t spent_queue_next;
void actor_queue_spent(int16_t sprite);
void actor_reset_spent_queue();

// the world movers, in the order the per-tick driver runs them
void actor_tick_player_dummies();
void actor_tick_sleepers();
void actor_tick_projectiles();
void actor_tick_transporters();
void actor_tick_player_bodies();
void actor_tick_fallers();
void actor_tick_misc();
void actor_tick_active();
void sector_tick_effectors();
void actor_tick_props();
void actor_tick_sound_emitters();
void sector_tick_shade_cycles();
