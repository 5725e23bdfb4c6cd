// The bundled first level in the running game: its trooper sleeps until the
// player comes into view, then wakes and runs; a fixed-seed run repeats.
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

struct TrooperRun {
    std::vector<uint64_t> hashes;
    int16_t trooper = -1;
    int woke_at = -1;           // tick the trooper left the dormant list
    int16_t woke_into = -1;     // and the list it went to
};

// The level entered afresh with the clocks and the seed fixed (a restart
// keeps the last hit in a sprite's record, so the records start cleared as
// at program start); the player then stands a room's width in front of the
// level's trooper.
TrooperRun run_near_trooper(uint32_t seed, int ticks)
{
    std::memset(actors, 0, sizeof(actors));
    players[0].game_mode = MODE_RESTART_LEVEL;
    level_load_and_start(players[0].game_mode);
    std::memcpy(players, players_at_start, sizeof(players));
    ticks_executed = tick_clock = 0;
    tick_counter = 0;
    std::memset(tick_input_queue, 0, sizeof(tick_input_queue));
    std::memset(tick_inputs, 0, sizeof(tick_inputs));
    random_seed = seed;
    // the bundled levels have no open space: nobody dies of the sky here
    for (int16_t k = 0; k < num_sectors; k++)
        EXPECT_FALSE(sector_ceiling_in_space(k)) << "sector " << k;

    TrooperRun run;
    int32_t trooper_tile = script_label_values[script_find_label("TROOPER")];
    actor_walk_list(STAT_DORMANT, [&](int16_t i) {
        if (sprites[i].tile == trooper_tile && run.trooper < 0)
            run.trooper = i;
    });
    if (run.trooper < 0)
        return run;
    test_place_player_in_view_of(run.trooper);
    for (int tick = 1; tick <= ticks; tick++) {
        game_tick();
        run.hashes.push_back(game_state_hash());
        if (run.woke_at < 0 && sprites[run.trooper].status != STAT_DORMANT) {
            run.woke_at = tick;
            run.woke_into = sprites[run.trooper].status;
        }
    }
    return run;
}

// One test: the start-up runs once per process.
TEST(DormantBundledTest, TheFirstLevelsTrooperWakesWhenThePlayerComesIntoView)
{
    std::filesystem::path dir = test_content_dir();
    if (!std::filesystem::exists(dir / "vask3d.grp"))
        GTEST_SKIP() << "no built content";
    ASSERT_EQ(chdir(dir.c_str()), 0);
    ASSERT_TRUE(test_start_first_level());
    players[0].game_mode = MODE_RESTART_LEVEL;
    level_load_and_start(players[0].game_mode);
    std::memcpy(players_at_start, players, sizeof(players));

    TrooperRun first = run_near_trooper(4321, 300);
    ASSERT_GE(first.trooper, 0) << "the first level holds a sleeping trooper";
    ASSERT_GE(first.woke_at, 1) << "the trooper never woke";
    EXPECT_LT(first.woke_at, 120);
    EXPECT_EQ(first.woke_into, STAT_ACTIVE);

    TrooperRun second = run_near_trooper(4321, 300);
    EXPECT_EQ(second.woke_at, first.woke_at);
    ASSERT_EQ(second.hashes.size(), first.hashes.size());
    for (size_t k = 0; k < first.hashes.size(); k++)
        ASSERT_EQ(second.hashes[k], first.hashes[k]) << "the runs part at tick " << k + 1;
}

} // namespace
