#pragma once
// Tests on the built content: the game started headless as the launcher's
// warp into the first level starts it, with the clock timer stopped so that
// the test drives every tick itself.  The caller has entered the content folder.
#include <SDL.h>
#include <gtest/gtest.h>

#include "launcher/launcher.h"
#include "shell/shell.h"

// true when the start-up ran and the first level was entered; quiet keeps
// the start-up's console lines out of the test's output
inline bool test_start_first_level(bool quiet = false)
{
    SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER);
    launcher_choice = LauncherChoice{1, 0, 0, 320, 200};
    if (quiet)
        ::testing::internal::CaptureStdout();
    game_main_prepare(0, nullptr);
    if (quiet)
        ::testing::internal::GetCapturedStdout();
    bool entered = game_outer_pass() == 1;
    sdl_remove_ticker();
    return entered;
}
