// Starting the bundled game without a window or a clock: the timer is
// removed, so the caller drives every tick itself.
#include "fuzz/fuzz_game.h"

#include <SDL.h>
#include <climits>
#include <cstdlib>
#include <unistd.h>

#include "launcher/launcher.h"
#include "shell/shell.h"

bool fuzz_game_start(const char *content_dir)
{
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    char here[PATH_MAX];
    if (!getcwd(here, sizeof here) || chdir(content_dir) != 0)
        return false;
    SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER);
    launcher_choice = LauncherChoice{1, 0, 0, 320, 200};
    game_main_prepare(0, nullptr);
    bool entered = game_outer_pass() == 1;
    sdl_remove_ticker();
    return chdir(here) == 0 && entered;
}

void fuzz_game_tick()
{
    tick_input_queue[ticks_executed & (INPUT_QUEUE_TICKS - 1)][my_player] = PlayerInput{};
    game_tick();
}
