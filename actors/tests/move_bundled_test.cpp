// The bundled first level with every actor awake: monsters move, stay in the
// world and on their floors, and a fixed-seed run repeats exactly.
#include <SDL.h>
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <unistd.h>
#include <vector>

#include "actors/actors.h"
#include "launcher/launcher.h"
#include "level/level.h"
#include "player/player.h"
#include "script/script.h"
#include "shell/shell.h"
#include "tests/bundled_game.h"

namespace {

PlayerState players_at_start[MAX_PLAYERS];

// The level entered afresh, its sleepers woken, the clocks and the seed
// fixed. A restart keeps some of the player's last state (its heights, the
// weapon sway), so every run starts from the records of the first entry.
void restart_awake(uint32_t seed)
{
    players[0].game_mode = MODE_RESTART_LEVEL;
    level_load_and_start(players[0].game_mode);
    std::memcpy(players, players_at_start, sizeof(players));
    ticks_executed = tick_clock = 0;
    tick_counter = 0;
    std::memset(tick_input_queue, 0, sizeof(tick_input_queue));
    std::memset(tick_inputs, 0, sizeof(tick_inputs));
    random_seed = seed;
    actor_walk_list(STAT_DORMANT, [](int16_t i) {
        if (script_actor_header_of(sprites[i].tile) != 0)
            eng_relink_sprite_status(i, STAT_ACTIVE);
    });
}

std::vector<uint64_t> run_hashes(uint32_t seed, int ticks)
{
    restart_awake(seed);
    return test_tick_hashes(ticks);
}

// One test: the start-up runs once per process.
TEST(MoveBundledTest, AwakeMonstersOfTheFirstLevelMoveAndRepeatExactly)
{
    std::filesystem::path dir = test_content_dir();
    if (!std::filesystem::exists(dir / "vask3d.grp"))
        GTEST_SKIP() << "no built content";
    ASSERT_EQ(chdir(dir.c_str()), 0);
    ASSERT_TRUE(test_start_first_level());
    players[0].game_mode = MODE_RESTART_LEVEL;
    level_load_and_start(players[0].game_mode);
    std::memcpy(players_at_start, players, sizeof(players));

    std::vector<uint64_t> first = run_hashes(777, 400);
    std::vector<uint64_t> second = run_hashes(777, 400);
    ASSERT_EQ(first.size(), second.size());
    for (size_t t = 0; t < first.size(); t++)
        ASSERT_EQ(first[t], second[t]) << "the runs part at tick " << t + 1;
    EXPECT_NE(run_hashes(778, 400).back(), first.back());

    // the monsters went somewhere and every one stays in the world, between its floor and ceiling
    restart_awake(777);
    std::vector<int16_t> enemies;
    std::vector<int32_t> start_x, start_y;
    actor_walk_list(STAT_ACTIVE, [&](int16_t i) {
        if (actor_is_enemy(i)) {
            enemies.push_back(i);
            start_x.push_back(sprites[i].x);
            start_y.push_back(sprites[i].y);
        }
    });
    ASSERT_FALSE(enemies.empty());
    // the player steps into the first one's view, a room's width away
    test_place_player_in_view_of(enemies[0]);
    for (int t = 0; t < 400; t++)
        game_tick();
    int moved = 0;
    for (size_t k = 0; k < enemies.size(); k++) {
        const SpriteRecord &s = sprites[enemies[k]];
        if (s.status == ENG_FREE_LIST)
            continue;
        SCOPED_TRACE(::testing::Message() << "sprite " << enemies[k] << " tile " << s.tile);
        ASSERT_GE(s.sector, 0);
        ASSERT_LT(s.sector, num_sectors);
        EXPECT_TRUE(eng_point_in_sector(s.x, s.y, s.sector));
        int32_t ceiling = 0, floor = 0;
        eng_ceiling_floor_z_at(s.sector, s.x, s.y, &ceiling, &floor);
        EXPECT_LE(s.z, floor);
        EXPECT_GT(s.z, ceiling);
        moved += s.x != start_x[k] || s.y != start_y[k];
    }
    EXPECT_GT(moved, 0);
}

} // namespace
