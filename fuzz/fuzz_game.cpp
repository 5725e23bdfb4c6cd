// Starting the bundled game without a window or a clock: the timer is
// removed, so the caller drives every tick itself.
#include "fuzz/fuzz_game.h"

#include <SDL.h>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "launcher/launcher.h"
#include "shell/shell.h"

namespace {

// with the timer removed the clock stands still, so a film or a title that
// waits for it moves it on at once instead of waiting for ever
bool clock_hook(const char *step, int arg)
{
    if (!std::strcmp(step, "anim_wait") || !std::strcmp(step, "title_wait"))
        game_clock.store(arg, std::memory_order_relaxed);
    return true;
}

}  // namespace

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
    shell_trace_hook = clock_hook;
    return chdir(here) == 0 && entered;
}

void fuzz_game_tick()
{
    tick_input_queue[ticks_executed & (INPUT_QUEUE_TICKS - 1)][my_player] = PlayerInput{};
    game_tick();
}
