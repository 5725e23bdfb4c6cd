#pragma once
// The bundled first level, entered the way the game enters it, for the
// player tests that play on it; each binary enters it once.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include "actors/actors.h"
#include "launcher/launcher.h"
#include "level/level.h"
#include "player/player.h"
#include "script/script.h"
#include "shell/shell.h"
#include "tests/bundled_game.h"

inline std::filesystem::path bundled_content_dir()
{
    if (const char *dir = std::getenv("QUORIN_CONTENT_DIR"))
        return dir;
    return std::filesystem::current_path() / "data";
}

// false when there is no built content to play on
inline bool bundled_have_content()
{
    return std::filesystem::exists(bundled_content_dir() / "vask3d.grp");
}

// starts the game at the first level; run it under ASSERT_NO_FATAL_FAILURE
inline void bundled_enter_first_level()
{
    ASSERT_EQ(chdir(bundled_content_dir().c_str()), 0);
    ASSERT_TRUE(test_start_first_level());
}
