// The first bundled level loads every picture it shows before its first
// tick: the first hundred ticks of play, drawn frame by frame, read no
// picture from the group file.
#include "level/level.h"

#include "engine/engine.h"
#include "player/player.h"
#include "shell/shell.h"
#include "tests/bundled_game.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

TEST(PrecacheBundledTest, TheFirstHundredTicksLoadNoPicture)
{
    const char *env = std::getenv("QUORIN_CONTENT_DIR");
    std::filesystem::path content = env ? env : "";
    if (!std::filesystem::exists(content / "vask3d.grp"))
        GTEST_SKIP() << "no built content";
    ASSERT_EQ(chdir(content.c_str()), 0);
    ASSERT_TRUE(test_start_first_level(true));

    bool was_loaded[ENG_MAX_TILES];
    for (int32_t t = 0; t < ENG_MAX_TILES; t++)
        was_loaded[t] = tile_pixels[t] != nullptr;
    // turning round once on the spot shows the whole of the start room
    players[0].angle = 0;
    game_clock.store(0);
    for (int32_t tick = 0; tick < 100; tick++) {
        game_clock.fetch_add(4);
        ASSERT_EQ(game_frame(), FRAME_NEXT);
        players[0].angle = int16_t((players[0].angle + 21) & 2047);
    }
    std::string late;
    for (int32_t t = 0; t < ENG_MAX_TILES; t++)
        if (tile_pixels[t] && !was_loaded[t] && t != ENG_VIEW_TILE && t != ENG_THUMB_TILE)
            late += " " + std::to_string(t);
    EXPECT_EQ(late, "") << "pictures loaded in play";
}

}  // namespace
