// The bundled first level in the running game: a trooper's rocket flies
// through the tick driver until it meets something, and explodes there.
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

TEST(ProjectileBundledTest, ATroopersRocketFliesAndExplodes)
{
    const char *env = std::getenv("QUORIN_CONTENT_DIR");
    std::filesystem::path dir = env ? env : std::filesystem::current_path() / "data";
    if (!std::filesystem::exists(dir / "vask3d.grp"))
        GTEST_SKIP() << "no built content";
    // The working directory has to change before the start-up, which looks for the game content
    // there.
    ASSERT_EQ(chdir(dir.c_str()), 0);
    ASSERT_TRUE(test_start_first_level());
    players[0].game_mode = MODE_RESTART_LEVEL;
    level_load_and_start(players[0].game_mode);
    // Seeding after the load keeps whatever the load drew from the generator out of the flight.
    random_seed = 5;

    // The tile number comes from the script's labels, so the lookup has to wait until the start-up
    // has read the script.
    int32_t trooper_tile = script_label_values[script_find_label("TROOPER")];
    int16_t trooper = -1;
    for (int16_t i = 0; i < ENG_MAX_SPRITES && trooper < 0; i++)
        if (sprites[i].status != ENG_FREE_LIST && sprites[i].tile == trooper_tile)
            trooper = i;
    ASSERT_GE(trooper, 0) << "the first level holds a trooper";

    game_shoot(trooper, 2605);
    int16_t rocket = -1;
    // game_shoot's result is not used here, so the rocket is looked up by its tile in the
    // projectile list.
    actor_walk_list(STAT_PROJECTILE, [&](int16_t i) {
        if (sprites[i].tile == 2605)
            rocket = i;
    });
    ASSERT_GE(rocket, 0);
    int32_t x = sprites[rocket].x, y = sprites[rocket].y;
    int32_t travelled = 0;
    int tick = 0;
    // Both status and tile are checked because a freed slot can be taken by another sprite. The
    // distance is measured before each tick, so it holds the rocket's last live position and never
    // reads a reused slot; it exceeds 0 only if the rocket survives at least one tick.
    for (; tick < 300 && sprites[rocket].status == STAT_PROJECTILE && sprites[rocket].tile == 2605; tick++) {
        travelled = game_dist2d(sprites[rocket].x - x, sprites[rocket].y - y);
        game_tick();
    }
    EXPECT_LT(tick, 300) << "the rocket never met anything";
    EXPECT_GT(travelled, 0);
    int explosions = 0;
    for (const SpriteRecord &s : sprites)
        explosions += s.status != ENG_FREE_LIST && s.tile == 1890;
    EXPECT_GE(explosions, 1);

    // the explosion plays its frames and goes
    for (int t = 0; t < 120; t++)
        game_tick();
    explosions = 0;
    for (const SpriteRecord &s : sprites)
        explosions += s.status != ENG_FREE_LIST && s.tile == 1890;
    EXPECT_EQ(explosions, 0);
}

} // namespace
