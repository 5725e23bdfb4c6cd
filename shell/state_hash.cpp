// One hash over everything a tick can change, so that two runs can be
// compared tick by tick, a live game and the replay of its demo among them.
// A table that joins the simulation is added here.
#include "shell/shell.h"
#include "actors/actors.h"
#include "level/level.h"

namespace {

struct Block {
    const void *data;
    size_t size;
};

uint64_t fnv1a(uint64_t hash, const void *data, size_t size)
{
    const uint8_t *p = static_cast<const uint8_t *>(data);
    for (size_t i = 0; i < size; i++) {
        hash ^= p[i];
        hash *= 1099511628211ull;
    }
    return hash;
}

} // namespace

uint64_t game_state_hash()
{
    const Block blocks[] = {
        // the engine's world
        {&eng_world, sizeof(eng_world)},
        {&num_sectors, sizeof(num_sectors)},
        {&num_walls, sizeof(num_walls)},
        {&sector_links, sizeof(sector_links)},
        {&status_links, sizeof(status_links)},
        {&random_seed, sizeof(random_seed)},
        // the game's records: players and actors come below
        {spent_queue, sizeof(spent_queue)},
        {&spent_queue_next, sizeof(spent_queue_next)},
        // the level's tables, field by field so that no padding counts
        {light_cyclers.entry, sizeof(light_cyclers.entry)},
        {&light_cyclers.count, sizeof(light_cyclers.count)},
        {animated_walls.entry, sizeof(animated_walls.entry)},
        {&animated_walls.count, sizeof(animated_walls.count)},
        {mirrors.wall, sizeof(mirrors.wall)},
        {mirrors.sector, sizeof(mirrors.sector)},
        {&mirrors.count, sizeof(mirrors.count)},
        {start_spots.spot, sizeof(start_spots.spot)},
        {&start_spots.count, sizeof(start_spots.count)},
        {frag_table, sizeof(frag_table)},
        {&secret_exit_level, sizeof(secret_exit_level)},
        {&secret_return_level, sizeof(secret_return_level)},
        {effector_wall_offsets.x, sizeof(effector_wall_offsets.x)},
        {effector_wall_offsets.y, sizeof(effector_wall_offsets.y)},
        {&effector_wall_offsets.count, sizeof(effector_wall_offsets.count)},
        {&moving_values.moving_count, sizeof(moving_values.moving_count)},
        // ticks and their inputs
        {tick_input_queue, sizeof(tick_input_queue)},
        {input_queue_end, sizeof(input_queue_end)},
        {tick_inputs, sizeof(tick_inputs)},
        {&ticks_executed, sizeof(ticks_executed)},
        {&tick_clock, sizeof(tick_clock)},
        {&tick_counter, sizeof(tick_counter)},
        {&tick_random, sizeof(tick_random)},
        {&paused, sizeof(paused)},
        // the active settings play reads
        {&current_volume, sizeof(current_volume)},
        {&current_level, sizeof(current_level)},
        {&current_difficulty, sizeof(current_difficulty)},
        {&game_type, sizeof(game_type)},
        {&monsters_off, sizeof(monsters_off)},
        {&respawn_monsters, sizeof(respawn_monsters)},
        {&respawn_items, sizeof(respawn_items)},
        {&respawn_inventory, sizeof(respawn_inventory)},
        {&markers, sizeof(markers)},
        {&friendly_fire, sizeof(friendly_fire)},
        {&players_in_game, sizeof(players_in_game)},
        {&player_chain_head, sizeof(player_chain_head)},
        {player_chain_next, sizeof(player_chain_next)},
    };
    uint64_t hash = 14695981039346656037ull;
    for (const Block &b : blocks)
        hash = fnv1a(hash, b.data, b.size);

    // The players of the game, with only the game-mode bits a tick sets (a
    // demo's playback runs the same world without the menu and in-game bits)
    // and without the visibility, which the view eases back after a flash as
    // often as it draws. Records outside the chain and those of free sprite
    // slots keep what an earlier level left, which no tick reads.
    for (int p = player_chain_head; p >= 0 && p < MAX_PLAYERS; p = player_chain_next[p]) {
        PlayerState record = players[p];
        record.game_mode &= MODE_LEVEL_FINISHED | MODE_RESTART_LEVEL | MODE_LEAVE;
        record.visibility = 0;
        hash = fnv1a(hash, &p, sizeof(p));
        hash = fnv1a(hash, &record, sizeof(record));
    }
    // Two fields are the view's: the sprite pass writes each drawn actor's
    // drawn_tile and the player sprites' offset_y (which some effects copy)
    // as often as it draws, and no tick decides anything by them.
    for (int i = 0; i < ENG_MAX_SPRITES; i++) {
        SpriteRecord sprite = sprites[i];
        sprite.offset_y = 0;
        hash = fnv1a(hash, &sprite, sizeof(sprite));
    }
    for (int i = 0; i < ENG_MAX_SPRITES; i++)
        if (sprites[i].status != ENG_FREE_LIST) {
            ActorExtraRecord actor = actors[i];
            actor.drawn_tile = 0;
            hash = fnv1a(hash, &actor, sizeof(actor));
        }
    // Moving values in use, their targets as places in the world block: the
    // addresses themselves differ from one program to the next, and a demo
    // is recorded by one program and played by another.
    const MovingValueList &m = moving_values;
    for (int32_t i = 0; i < m.moving_count && i < MOVING_VALUE_SLOTS; i++) {
        int64_t target = reinterpret_cast<const char *>(m.moving_value[i]) -
                         reinterpret_cast<const char *>(&eng_world);
        hash = fnv1a(hash, &m.moving_sector[i], sizeof(m.moving_sector[i]));
        hash = fnv1a(hash, &target, sizeof(target));
        hash = fnv1a(hash, &m.moving_goal[i], sizeof(m.moving_goal[i]));
        hash = fnv1a(hash, &m.moving_speed[i], sizeof(m.moving_speed[i]));
    }
    return hash;
}
