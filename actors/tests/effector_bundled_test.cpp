// The bundled third level in the running game: its effectors are set up at
// entry, move under the tick driver, and a fixed-seed run repeats exactly.
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <unistd.h>
#include <vector>

#include "actors/actors.h"
#include "level/level.h"
#include "player/player.h"
#include "screen/screen.h"
#include "script/script.h"
#include "shell/shell.h"
#include "tests/bundled_game.h"

namespace {

PlayerState players_at_start[MAX_PLAYERS];

// the first effector of the type, in a sector of the given type unless it is -1
int16_t first_effector(int16_t type, int16_t sector_type = -1)
{
    for (int16_t i = status_links.head[STAT_EFFECTOR]; i >= 0; i = status_links.next[i])
        if (sprites[i].lotag == type && (sector_type < 0 || sectors[sprites[i].sector].lotag == sector_type))
            return i;
    return -1;
}

// the level entered afresh with the clocks and the seed fixed; the third
// level's ferry is called
std::vector<uint64_t> run_level(uint32_t seed, int ticks)
{
    std::memset(actors, 0, sizeof(actors));
    players[0].game_mode = MODE_RESTART_LEVEL;
    level_load_and_start(players[0].game_mode);
    std::memcpy(players, players_at_start, sizeof(players));
    ticks_executed = tick_clock = 0;
    tick_counter = 0;
    std::memset(tick_input_queue, 0, sizeof(tick_input_queue));
    std::memset(tick_inputs, 0, sizeof(tick_inputs));
    random_seed = seed;
    if (first_effector(30) >= 0)
        actors[first_effector(30)].t[4] = 1;
    return test_tick_hashes(ticks);
}

// One test: the start-up runs once per process.
TEST(EffectorBundledTest, TheThirdLevelsEffectorsMoveAndRepeat)
{
    std::filesystem::path dir = test_content_dir();
    if (!std::filesystem::exists(dir / "vask3d.grp"))
        GTEST_SKIP() << "no built content";
    ASSERT_EQ(chdir(dir.c_str()), 0);
    ASSERT_TRUE(test_start_first_level(true));
    ASSERT_NE(level_file_names[2][0], '\0');
    current_level = 2;
    players[0].game_mode = MODE_LEVEL_FINISHED;
    level_load_and_start(players[0].game_mode);
    std::memcpy(players_at_start, players, sizeof(players));

    std::map<int16_t, int> types;
    for (int16_t i = status_links.head[STAT_EFFECTOR]; i >= 0; i = status_links.next[i])
        types[sprites[i].lotag]++;
    const std::map<int16_t, int> expected = {
        {0, 2},  {1, 2},  {4, 1},  {5, 1},  {6, 1},  {10, 1}, {11, 1}, {12, 1}, {13, 1},
        {14, 1}, {15, 1}, {19, 1}, {20, 1}, {21, 1}, {24, 1}, {25, 1}, {26, 1}, {28, 1},
        {29, 1}, {30, 1}, {33, 1}, {35, 1}, {130, 1}};
    EXPECT_EQ(types, expected);
    EXPECT_EQ(light_cyclers.count, 1);
    EXPECT_GT(interp_list.count, 40);

    const int16_t platform = first_effector(0, 0), leader = first_effector(6), ferry = first_effector(30);
    const int32_t leader_x = sprites[leader].x, ferry_x = sprites[ferry].x;
    std::vector<uint64_t> first = run_level(99, 240);
    EXPECT_NE(actors[platform].t[2], 0);
    EXPECT_NE(sprites[leader].x, leader_x);
    EXPECT_GT(sprites[ferry].x, ferry_x + 1000);
    // the flames are spent; the moving step lifts 256 a tick and sets back every eighth
    EXPECT_LT(first_effector(130), 0);
    const int16_t step = first_effector(26);
    ASSERT_GE(step, 0);
    EXPECT_EQ(sectors[sprites[step].sector].floor_z, -256 * sprites[step].shade);

    std::vector<uint64_t> second = run_level(99, 240);
    ASSERT_EQ(second.size(), first.size());
    for (size_t k = 0; k < first.size(); k++)
        ASSERT_EQ(second[k], first[k]) << "the runs part at tick " << k + 1;

    // the crypt's canister goes up: its roof comes down and the sealed nook opens
    int16_t canister = -1;
    for (int16_t i = status_links.head[STAT_STANDABLE]; i >= 0; i = status_links.next[i])
        if (sprites[i].tile == 916)
            canister = i;
    ASSERT_GE(canister, 0);
    const int16_t crypt = sprites[canister].sector;
    const int16_t blast = first_effector(19), opening = first_effector(13);
    ASSERT_GE(blast, 0);
    ASSERT_GE(opening, 0);
    const int16_t nook = sprites[opening].sector;
    EXPECT_EQ(sectors[nook].floor_z, sectors[nook].ceiling_z);
    actors[canister].hit_damage = 50;
    actors[canister].hit_tile = 2605;
    actors[canister].hit_owner = players[0].sprite;
    for (int tick = 0; tick < 300; tick++)
        game_tick();
    EXPECT_EQ(sectors[crypt].ceiling_z, sectors[crypt].floor_z);
    EXPECT_LT(first_effector(19), 0);          // its work done, the blast effector is gone
    EXPECT_EQ(sectors[nook].ceiling_z, -768 * 16);
    EXPECT_EQ(sectors[nook].floor_z, 0);

    // used, the sliding block moves 16 a tick for 128 >> 3 ticks north, and the gate
    // draws its face back 8 a tick until its travel of 256 would be reached
    const int16_t slider = first_effector(15), gate = first_effector(20);
    ASSERT_GE(slider, 0);
    ASSERT_GE(gate, 0);
    const WallRecord &slider_wall = walls[sectors[sprites[slider].sector].first_wall];
    const WallRecord &gate_wall = walls[actors[gate].t[1]];
    const int32_t slider_y = slider_wall.y, gate_x = gate_wall.x;
    sector_actuate(sprites[slider].sector, players[0].sprite);
    sector_actuate(sprites[gate].sector, players[0].sprite);
    for (int tick = 0; tick < 60; tick++)
        game_tick();
    EXPECT_EQ(slider_wall.y, slider_y + 16 * (128 >> 3));
    EXPECT_EQ(actors[slider].t[4], 0);
    EXPECT_EQ(actors[gate].t[0], 0);
    EXPECT_EQ(gate_wall.x, gate_x - 8 * 31);
}

} // namespace
