// A saved game of the bundled first level in mid-play, written and restored
// through the game's own calls: the median time of one save and one load,
// and the size of the file.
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
#include "frontend/frontend.h"
#include "launcher/launcher.h"
#include "level/level.h"
#include "player/player.h"
#include "script/script.h"
#include "shell/shell.h"
#include "bench/bench_game.h"

// Starts the game without a window, plays the first level for 200 ticks and then times nine rounds
// of saving to slot 0 and loading it back. A figure covers one save and one load together, and the
// printed time is the fifth of the nine when sorted. The saves go to a temporary folder, which is
// removed after the file's size is read.
int main()
{
    // The 0 leaves a driver already set in the environment in place.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (!bench_enter_content_dir()) {
        std::fprintf(stderr, "bench_packed: no built content (vask3d.grp) found\n");
        return 1;
    }
    char work[] = "/tmp/quorin_bench_saves_XXXXXX";
    {
        BenchQuietStdout quiet;
        SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER);
        launcher_choice = LauncherChoice{1, 0, 0, 320, 200};
        game_main_prepare(0, nullptr);
        if (game_outer_pass() != 1)
            return 1;
        sdl_remove_ticker();
        players[0].game_mode = MODE_RESTART_LEVEL;
        level_load_and_start(players[0].game_mode);
        players[0].game_mode = MODE_IN_GAME;
        // everything that sleeps wakes, and the level plays a while
        actor_walk_list(STAT_DORMANT, [](int16_t i) {
            // Only tiles with a script are woken; other dormant sprites stay asleep.
            if (script_actor_header_of(sprites[i].tile) != 0)
                eng_relink_sprite_status(i, STAT_ACTIVE);
        });
        for (int t = 0; t < 200; t++)
            game_tick();
    }
    // Entered only after the set-up, which needs the content folder; the save file is then written
    // here.
    if (!mkdtemp(work) || chdir(work) != 0)
        return 1;

    const int runs = 9;
    std::vector<double> times;
    for (int run = 0; run < runs; run++) {
        // Made before the clock starts and undone at the end of each round, so redirecting the
        // output is not timed.
        BenchQuietStdout quiet;
        auto start = std::chrono::steady_clock::now();
        int32_t saved = save_write_game(0);
        int32_t loaded = save_read_game(0);
        auto end = std::chrono::steady_clock::now();
        if (saved != 0 || loaded != 0) {
            std::fprintf(stderr, "bench_packed: the round trip failed (%d, %d)\n", saved, loaded);
            return 1;
        }
        times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    long bytes = long(std::filesystem::file_size("game0.sav"));
    std::filesystem::remove_all(work);
    std::sort(times.begin(), times.end());
    std::printf("save_roundtrip_ms: %.2f ms\n", times[runs / 2]);
    std::printf("save_file_bytes: %ld bytes\n", bytes);
    return 0;
}
