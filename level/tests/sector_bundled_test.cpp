// The first bundled level's mechanisms through the use key: the ceiling door,
// the switch that opens the exit door through its activator, the lift and the
// exit sector.
#include "level/level.h"
#include "engine/engine.h"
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

int16_t sector_at(int32_t x, int32_t y)
{
    int16_t s = 0;
    return eng_find_sector(x, y, &s);
}

// player 0 at (x, y), eye 40 units over the floor, facing angle
void stand(int32_t x, int32_t y, int16_t angle)
{
    PlayerState &p = players[0];
    int16_t s = sector_at(x, y);
    ASSERT_GE(s, 0);
    int32_t floor = eng_floor_z_at(s, x, y);
    p.x = p.prev_x = x;
    p.y = p.prev_y = y;
    p.z = p.prev_z = floor - (40 << 8);
    p.angle = p.prev_angle = angle;
    p.sector = s;
    ASSERT_EQ(eng_place_sprite(p.sprite, x, y, floor), 0);
}

void use()
{
    tick_inputs[0].bits = 0;
    sector_check_player(0);
    tick_inputs[0].bits = INPUT_OPEN;
    sector_check_player(0);
    tick_inputs[0].bits = 0;
}

// a press of the use key through the tick driver, as the game runs it
void use_in_game()
{
    for (uint32_t bits : {0u, uint32_t(INPUT_OPEN), 0u}) {
        PlayerInput &in = tick_input_queue[ticks_executed & (INPUT_QUEUE_TICKS - 1)][0];
        in = PlayerInput{};
        in.bits = bits;
        input_queue_end[0] = ticks_executed + 1;
        ASSERT_EQ(game_tick(), 0);
    }
}

void run_until_still()
{
    for (int i = 0; i < 2000 && moving_values.moving_count > 0; i++)
        sector_run_moving_values();
    EXPECT_EQ(moving_values.moving_count, 0);
}

// One test: the start-up runs once per process.
TEST(SectorBundledTest, TheFirstLevelsDoorSwitchLiftAndExitWork)
{
    std::filesystem::path dir = test_content_dir();
    if (!std::filesystem::exists(dir / "vask3d.grp"))
        GTEST_SKIP() << "no built content";
    ASSERT_EQ(chdir(dir.c_str()), 0);
    ASSERT_TRUE(test_start_first_level());
    ASSERT_EQ(current_level, 0);
    display_player = 0;

    // the ceiling door at the top of the ramp opens to the ramp's ceiling
    const int16_t door = sector_at(4224, 512), ramp = sector_at(3600, 512);
    ASSERT_GE(door, 0);
    ASSERT_EQ(sectors[door].lotag, 20);
    stand(3600, 512, 0);
    use();
    EXPECT_TRUE(sectors[door].lotag & SECTOR_OPEN);
    run_until_still();
    EXPECT_EQ(sectors[door].ceiling_z, sectors[ramp].ceiling_z);

    // the pump hall's switch opens the exit door through its activator
    const int16_t exit_door = sector_at(8064, 1280);
    ASSERT_GE(exit_door, 0);
    const int32_t closed = sectors[exit_door].ceiling_z;
    ASSERT_EQ(closed, sectors[exit_door].floor_z);
    // level entry put the door's activator in its list, hidden
    int16_t activator = -1;
    for (int16_t i = sector_links.head[exit_door]; i >= 0; i = sector_links.next[i])
        if (sprites[i].tile == 2)
            activator = i;
    ASSERT_GE(activator, 0);
    EXPECT_EQ(sprites[activator].status, STAT_ACTIVATOR);
    EXPECT_EQ(sprites[activator].cstat, CSTAT_INVISIBLE);
    const int16_t switch_wall = sectors[sector_at(5248, 400)].first_wall + 1;
    ASSERT_EQ(walls[switch_wall].tile, 132);
    // facing the switch at a slant from the east: 1288 along the view is out
    // of reach, 1272 within it (the player is a little off the line, so the
    // margins stay clear of the engine's rounding)
    int32_t c = -eng_cos(1408), n = -eng_sin(1408);
    stand(5248 + int32_t((int64_t(1288) * c) >> 14), int32_t((int64_t(1288) * n) >> 14), 1408);
    use_in_game();
    EXPECT_EQ(walls[switch_wall].tile, 132) << "a switch out of reach";
    EXPECT_EQ(sector_find_moving_value(&sectors[exit_door].ceiling_z), -1);
    stand(5248 + int32_t((int64_t(1272) * c) >> 14), int32_t((int64_t(1272) * n) >> 14), 1408);
    use_in_game();
    EXPECT_EQ(walls[switch_wall].tile, 133);
    ASSERT_GE(sector_find_moving_value(&sectors[exit_door].ceiling_z), 0);
    run_until_still();
    EXPECT_LT(sectors[exit_door].ceiling_z, closed);

    // the lift goes down to the hall's floor, then up to the upper room's
    const int16_t lift = sector_at(6656, 1280), pumps = sector_at(6000, 1280),
                  upper = sector_at(7400, 1280);
    stand(6656, 1280, 1536);
    use();
    run_until_still();
    EXPECT_EQ(sectors[lift].floor_z, sectors[pumps].floor_z);
    use();
    run_until_still();
    EXPECT_EQ(sectors[lift].floor_z, sectors[upper].floor_z);

    // the exit ends the level and leads on to the second
    stand(8448, 1280, 0);
    sector_check_player(0);
    EXPECT_TRUE(players[0].game_mode & MODE_LEVEL_FINISHED);
    EXPECT_EQ(current_level, 1);
    EXPECT_EQ(pending_level, 1);
}

}  // namespace
