// The warp at start-up enters the first bundled level through level entry,
// and a restart and the next level enter through the same road.
#include "level/level.h"
#include "actors/actors.h"
#include "launcher/launcher.h"
#include "player/player.h"
#include "script/script.h"
#include "shell/shell.h"
#include "tests/bundled_game.h"
#include <SDL.h>
#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace {

void expect_standing_on_the_start_spot()
{
    const PlayerState &p = players[0];
    ASSERT_GE(p.sprite, 0);
    const SpriteRecord &body = sprites[p.sprite];
    EXPECT_EQ(body.tile, 1405);
    EXPECT_EQ(body.status, STAT_PLAYER);
    EXPECT_EQ(p.x, body.x);
    EXPECT_EQ(p.y, body.y);
    EXPECT_EQ(start_spots.spot[0].x, body.x);
    EXPECT_EQ(start_spots.spot[0].y, body.y);
    EXPECT_GE(p.sector, 0);
    EXPECT_EQ(p.sector, body.sector);
    EXPECT_TRUE(p.game_mode & MODE_IN_GAME);
    EXPECT_EQ(level_entered_mark, current_level + 1);

    // the first frame is drawn from the start spot: nothing interpolates from
    // where the player or the actors were before the entry
    EXPECT_EQ(p.prev_x, p.x);
    EXPECT_EQ(p.prev_y, p.y);
    EXPECT_EQ(p.prev_z, p.z);
    EXPECT_EQ(p.angle, start_spots.spot[0].angle);
    EXPECT_EQ(p.prev_angle, p.angle);
    EXPECT_EQ(p.prev_horizon, p.horizon);
    // the opening look round turns the head a quarter, alternating by level
    EXPECT_EQ(p.head_turn, current_level % 2 == 0 ? 512 : -512);
    for (int16_t i = 0; i < ENG_MAX_SPRITES; i++) {
        if (sprites[i].status == ENG_FREE_LIST)
            continue;
        SCOPED_TRACE(i);
        EXPECT_EQ(actors[i].prev_x, sprites[i].x);
        EXPECT_EQ(actors[i].prev_y, sprites[i].y);
    }
}

// leaves the player's and the actors' saved positions where an earlier
// level would have left them
void stir_saved_positions()
{
    PlayerState &p = players[0];
    p.prev_x += 3000;
    p.prev_y -= 1700;
    p.prev_z += 900;
    p.prev_angle = int16_t((p.angle + 700) & 2047);
    p.prev_horizon = 37;
    for (ActorExtraRecord &a : actors) {
        a.prev_x += 513;
        a.prev_y -= 257;
    }
}

// One test: the start-up runs once per process.
TEST(BundledLevelTest, TheWarpEntersTheFirstLevel)
{
    std::filesystem::path dir = test_content_dir();
    if (!std::filesystem::exists(dir / "vask3d.grp"))
        GTEST_SKIP() << "no built content";
    ASSERT_EQ(chdir(dir.c_str()), 0);
    ASSERT_TRUE(test_start_first_level());

    EXPECT_EQ(current_volume, 0);
    EXPECT_EQ(current_level, 0);
    expect_standing_on_the_start_spot();
    // the map's monsters and pickups wait in the dormant list
    int dormant = 0;
    for (int16_t i = status_links.head[STAT_DORMANT]; i >= 0; i = status_links.next[i])
        dormant++;
    EXPECT_GT(dormant, 0);
    EXPECT_GT(players[0].enemies_total, 0);
    // the lookups are loaded: the extra palettes hold colours, the last one black
    bool any = false;
    for (uint8_t c : water_palette)
        any |= c != 0;
    EXPECT_TRUE(any);
    EXPECT_EQ(water_palette[765], 0);

    int32_t start_x = players[0].x;
    stir_saved_positions();
    players[0].game_mode = MODE_RESTART_LEVEL;
    level_load_and_start(players[0].game_mode);
    expect_standing_on_the_start_spot();
    EXPECT_EQ(players[0].x, start_x);
    EXPECT_EQ(status_links.head[STAT_PLAYER], players[0].sprite);

    if (level_file_names[1][0] != '\0') {
        current_level = 1;
        stir_saved_positions();
        players[0].game_mode = MODE_LEVEL_FINISHED;
        level_load_and_start(players[0].game_mode);
        expect_standing_on_the_start_spot();
        // the second level's hall has a mirror with its room behind
        ASSERT_EQ(mirrors.count, 1);
        EXPECT_EQ(sectors[mirrors.sector[0]].ceiling_tile, 560);
    }
}

} // namespace
