// One hash over everything a tick can change, so that two runs can be
// compared tick by tick. A table that joins the simulation is added here.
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
        {sprites, sizeof(sprites)},
        {&num_sectors, sizeof(num_sectors)},
        {&num_walls, sizeof(num_walls)},
        {&sector_links, sizeof(sector_links)},
        {&status_links, sizeof(status_links)},
        {&random_seed, sizeof(random_seed)},
        // the game's records
        {players, sizeof(players)},
        {actors, sizeof(actors)},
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
        // moving values: their targets are addresses into the world block,
        // which stay the same within a run
        {&moving_values.moving_count, sizeof(moving_values.moving_count)},
        {moving_values.moving_sector, sizeof(moving_values.moving_sector)},
        {moving_values.moving_value, sizeof(moving_values.moving_value)},
        {moving_values.moving_goal, sizeof(moving_values.moving_goal)},
        {moving_values.moving_speed, sizeof(moving_values.moving_speed)},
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
    return hash;
}
