#pragma once
// Tests on the built content: the game started headless as the launcher's
// warp into the first level starts it, with the clock timer stopped so that
// the test drives every tick itself.  The caller has entered the content folder.
#include <SDL.h>
#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "engine/engine.h"
#include "launcher/launcher.h"
#include "player/player.h"
#include "shell/shell.h"

// the built content: the test environment names it, else data/ below the
// build folder the tests run in
inline std::filesystem::path test_content_dir()
{
    if (const char *dir = std::getenv("QUORIN_CONTENT_DIR"))
        return dir;
    return std::filesystem::current_path() / "data";
}

// true when the start-up ran and the first level was entered; quiet keeps
// the start-up's console lines out of the test's output
inline bool test_start_first_level(bool quiet = false, int32_t width = 320, int32_t height = 200)
{
    SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER);
    launcher_choice = LauncherChoice{1, 0, 0, width, height};
    if (quiet)
        ::testing::internal::CaptureStdout();
    game_main_prepare(0, nullptr);
    if (quiet)
        ::testing::internal::GetCapturedStdout();
    bool entered = game_outer_pass() == 1;
    sdl_remove_ticker();
    return entered;
}

// Puts player 0 in front of a sprite, in its own sector, as far out along
// its facing as the room allows (a room's width at most).
inline void test_place_player_in_view_of(int16_t sprite)
{
    const SpriteRecord &t = sprites[sprite];
    PlayerState &p = players[0];
    p.x = t.x;
    p.y = t.y;
    for (int32_t away : {3072, 2048, 1024, 512}) {
        int16_t sector = t.sector;
        int32_t x = t.x + (eng_cos(t.angle) * away >> 14);
        int32_t y = t.y + (eng_sin(t.angle) * away >> 14);
        if (eng_find_sector(x, y, &sector) == t.sector) {
            p.x = x;
            p.y = y;
            break;
        }
    }
    eng_place_sprite(p.sprite, p.x, p.y, sprites[p.sprite].z);
    p.sector = sprites[p.sprite].sector;
}

// runs that many ticks through the tick driver, the state hash after each
inline std::vector<uint64_t> test_tick_hashes(int ticks)
{
    std::vector<uint64_t> hashes;
    for (int tick = 0; tick < ticks; tick++) {
        game_tick();
        hashes.push_back(game_state_hash());
    }
    return hashes;
}
