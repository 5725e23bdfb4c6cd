// The bundled first level: its script actors run their code each tick.
#include <SDL.h>
#include <gtest/gtest.h>
#include <cstdlib>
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

TEST(InterpBundledTest, ScriptActorsOfTheFirstLevelRunEachTick)
{
    std::filesystem::path dir = test_content_dir();
    if (!std::filesystem::exists(dir / "vask3d.grp"))
        GTEST_SKIP() << "no built content";
    ASSERT_EQ(chdir(dir.c_str()), 0);
    ASSERT_TRUE(test_start_first_level());

    // wake the map's sleepers the way the dormant mover does once a player is near
    std::vector<int16_t> woken;
    actor_walk_list(STAT_DORMANT, [&](int16_t i) {
        if (script_actor_header_of(sprites[i].tile) != 0) {
            eng_relink_sprite_status(i, STAT_ACTIVE);
            woken.push_back(i);
        }
    });
    ASSERT_FALSE(woken.empty());
    int trooper_label = script_find_label("TROOPER");
    ASSERT_GE(trooper_label, 0);
    int16_t trooper = -1;
    for (int16_t i : woken)
        if (sprites[i].tile == script_label_values[trooper_label])
            trooper = i;
    ASSERT_GE(trooper, 0) << "the first level holds a trooper";
    // the player steps right up to it
    PlayerState &p = players[0];
    p.x = sprites[trooper].x;
    p.y = sprites[trooper].y;
    eng_place_sprite(p.sprite, p.x, p.y, sprites[p.sprite].z);
    p.sector = sprites[p.sprite].sector;

    for (int tick = 0; tick < 4; tick++)
        game_tick();
    for (int16_t i : woken) {
        if (sprites[i].status == ENG_FREE_LIST)
            continue;   // a pickup taken
        EXPECT_NE(actors[i].floor_ticks, 0) << "tile " << sprites[i].tile << " did not fall";
    }
    EXPECT_EQ(actors[trooper].t[5], script_label_values[script_find_label("AITROOPSEEK")]);
    EXPECT_EQ(actors[trooper].t[4], script_label_values[script_find_label("ATROOPWALK")]);

    // and walks: its speed eases up to the move's and a move is made (it may
    // meet a wall with the player standing right on it)
    int32_t x = sprites[trooper].x, y = sprites[trooper].y;
    for (int tick = 0; tick < 30; tick++)
        game_tick();
    EXPECT_GT(sprites[trooper].vel_x, 0);
    EXPECT_TRUE(sprites[trooper].x != x || sprites[trooper].y != y || actors[trooper].move_result != 0);
}

} // namespace
