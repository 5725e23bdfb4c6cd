// The bundled first level in the running game: the player's pistol shot
// reaches the sleeping trooper, wakes it, and its script takes the damage.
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

namespace {

// One test: the start-up runs once per process.
TEST(HitBundledTest, ThePistolShotHurtsTheFirstLevelsTrooper)
{
    std::filesystem::path dir = test_content_dir();
    if (!std::filesystem::exists(dir / "vask3d.grp"))
        GTEST_SKIP() << "no built content";
    ASSERT_EQ(chdir(dir.c_str()), 0);
    ASSERT_TRUE(test_start_first_level());
    players[0].game_mode = MODE_RESTART_LEVEL;
    level_load_and_start(players[0].game_mode);
    random_seed = 77;

    int16_t trooper = -1;
    int32_t trooper_tile = script_label_values[script_find_label("TROOPER")];
    actor_walk_list(STAT_DORMANT, [&](int16_t i) {
        if (sprites[i].tile == trooper_tile && trooper < 0)
            trooper = i;
    });
    ASSERT_GE(trooper, 0) << "the first level holds a sleeping trooper";
    const SpriteRecord &t = sprites[trooper];
    int16_t health = t.strength;
    ASSERT_GT(health, 0);

    // the player a short way in front of the trooper, facing it
    PlayerState &p = players[0];
    for (int32_t away : {2048, 1024, 512}) {
        int16_t sector = t.sector;
        int32_t x = t.x + (eng_cos(t.angle) * away >> 14);
        int32_t y = t.y + (eng_sin(t.angle) * away >> 14);
        if (eng_find_sector(x, y, &sector) == t.sector) {
            p.x = x;
            p.y = y;
            break;
        }
    }
    int32_t floor = eng_floor_z_at(t.sector, p.x, p.y);
    eng_place_sprite(p.sprite, p.x, p.y, floor);
    p.sector = sprites[p.sprite].sector;
    p.z = floor - 9728;   // eye height
    p.angle = int16_t(eng_angle_of(t.x - p.x, t.y - p.y));
    sprites[p.sprite].angle = p.angle;
    p.horizon = 100;
    p.horizon_offset = 0;

    game_shoot(p.sprite, 2595);
    EXPECT_EQ(actors[trooper].hit_tile, 2595);
    EXPECT_GT(actors[trooper].hit_damage, 0);
    EXPECT_EQ(t.status, STAT_ACTIVE) << "a hit wakes the trooper";

    for (int tick = 0; tick < 4 && actors[trooper].hit_damage >= 0; tick++)
        game_tick();
    EXPECT_EQ(actors[trooper].hit_damage, -1) << "the trooper's script never took the hit";
    EXPECT_TRUE(t.status == ENG_FREE_LIST || t.strength < health) << "the trooper lost no health";
}

}  // namespace
