// Runs 1000 game ticks of the bundled first level with every sleeper awake
// and prints the median time of one tick over several runs.
#include <SDL.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "actors/actors.h"
#include "launcher/launcher.h"
#include "level/level.h"
#include "player/player.h"
#include "script/script.h"
#include "shell/shell.h"

namespace {

bool enter_content_dir()
{
    std::vector<std::string> dirs;
    if (const char *dir = std::getenv("QUORIN_CONTENT_DIR"))
        dirs.push_back(dir);
    dirs.push_back(QUORIN_BUILD "/data");
    for (const std::string &dir : dirs)
        if (std::filesystem::exists(dir + "/vask3d.grp")) {
            std::filesystem::current_path(dir);
            return true;
        }
    return false;
}

// the start-up talks on standard output; the benchmark's figures go there alone
struct QuietStdout {
    int saved;
    QuietStdout()
    {
        std::fflush(stdout);
        saved = dup(1);
        FILE *null = std::fopen("/dev/null", "w");
        dup2(fileno(null), 1);
        std::fclose(null);
    }
    ~QuietStdout()
    {
        std::fflush(stdout);
        dup2(saved, 1);
        close(saved);
    }
};

PlayerState players_at_start[MAX_PLAYERS];

int restart_awake()
{
    players[0].game_mode = MODE_RESTART_LEVEL;
    level_load_and_start(players[0].game_mode);
    std::memcpy(players, players_at_start, sizeof(players));
    ticks_executed = tick_clock = 0;
    tick_counter = 0;
    std::memset(tick_input_queue, 0, sizeof(tick_input_queue));
    random_seed = 1;
    actor_walk_list(STAT_DORMANT, [](int16_t i) {
        if (script_actor_header_of(sprites[i].tile) != 0)
            eng_relink_sprite_status(i, STAT_ACTIVE);
    });
    int awake = 0;
    actor_walk_list(STAT_ACTIVE, [&](int16_t) { awake++; });
    return awake;
}

} // namespace

int main()
{
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (!enter_content_dir()) {
        std::fprintf(stderr, "bench_ticks: no built content (vask3d.grp) found\n");
        return 1;
    }
    int awake = 0;
    {
        QuietStdout quiet;
        SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER);
        launcher_choice = LauncherChoice{1, 0, 0, 320, 200};
        game_main_prepare(0, nullptr);
        if (game_outer_pass() != 1)
            return 1;
        sdl_remove_ticker();
        players[0].game_mode = MODE_RESTART_LEVEL;
        level_load_and_start(players[0].game_mode);
        std::memcpy(players_at_start, players, sizeof(players));
        awake = restart_awake();
    }

    const int ticks = 1000;
    const int runs = 5;
    std::vector<double> per_tick;
    for (int run = 0; run < runs; run++) {
        {
            QuietStdout quiet;
            restart_awake();
        }
        auto start = std::chrono::steady_clock::now();
        {
            QuietStdout quiet;
            for (int t = 0; t < ticks; t++)
                game_tick();
        }
        auto end = std::chrono::steady_clock::now();
        per_tick.push_back(std::chrono::duration<double, std::micro>(end - start).count() / ticks);
    }
    std::sort(per_tick.begin(), per_tick.end());
    std::printf("active_actors: %d actors\n", awake);
    std::printf("tick_us: %.2f us\n", per_tick[runs / 2]);
    return 0;
}
