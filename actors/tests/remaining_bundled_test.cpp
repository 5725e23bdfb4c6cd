// The bundled fourth level in the running game: its standables, transporters,
// clingers, drone, charges and shock core are set up at entry and carry the
// player through pads, water and a shaft; and a fixed-seed run of every
// bundled level with everything awake repeats exactly.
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
#include "script/script.h"
#include "shell/shell.h"
#include "tests/bundled_game.h"

namespace {

PlayerState players_at_start[MAX_PLAYERS];

void enter_level()
{
    std::memset(actors, 0, sizeof(actors));
    players[0].game_mode = MODE_RESTART_LEVEL;
    level_load_and_start(players[0].game_mode);
    std::memcpy(players, players_at_start, sizeof(players));
    ticks_executed = tick_clock = 0;
    tick_counter = 0;
    std::memset(tick_input_queue, 0, sizeof(tick_input_queue));
    std::memset(tick_inputs, 0, sizeof(tick_inputs));
}

int16_t first_of(int16_t tile, int16_t status)
{
    for (int16_t i = status_links.head[status]; i >= 0; i = status_links.next[i])
        if (sprites[i].tile == tile)
            return i;
    return -1;
}

// the transporter of the hitag standing on its sector's floor kind
int16_t transporter(int16_t hitag, int16_t sector_kind)
{
    for (int16_t i = status_links.head[STAT_TRANSPORTER]; i >= 0; i = status_links.next[i])
        if (sprites[i].hitag == hitag && sectors[sprites[i].sector].lotag == sector_kind)
            return i;
    return -1;
}

void put_player(int32_t x, int32_t y, int32_t z)
{
    PlayerState &p = players[0];
    p.x = p.prev_x = p.bob_x = x;
    p.y = p.prev_y = p.bob_y = y;
    p.z = p.prev_z = z;
    eng_place_sprite(p.sprite, x, y, z + 9728);
    p.sector = sprites[p.sprite].sector;
    p.transport_ticks = 0;
    p.jump_counter = 0;
    p.standing_on_floor = 1;
}

std::vector<uint64_t> run_awake(uint32_t seed, int ticks)
{
    enter_level();
    random_seed = seed;
    // everything asleep wakes at once, as it would with the player near
    for (int16_t i = status_links.head[STAT_DORMANT]; i >= 0;) {
        int16_t next = status_links.next[i];
        eng_relink_sprite_status(i, sprites[i].tile == 2566 ? STAT_STANDABLE : STAT_ACTIVE);
        i = next;
    }
    return test_tick_hashes(ticks);
}

// One test: the start-up runs once per process.
TEST(RemainingActorsBundledTest, TheFourthLevelsActorsPlayAndRepeat)
{
    std::filesystem::path dir = test_content_dir();
    if (!std::filesystem::exists(dir / "vask3d.grp"))
        GTEST_SKIP() << "no built content";
    ASSERT_EQ(chdir(dir.c_str()), 0);
    ASSERT_TRUE(test_start_first_level(true));
    ASSERT_EQ(std::strcmp(level_file_names[3], "E1L4.MAP"), 0);
    current_level = 3;
    players[0].game_mode = MODE_LEVEL_FINISHED;
    level_load_and_start(players[0].game_mode);
    std::memcpy(players_at_start, players, sizeof(players));

    // three pairs of transporters, each with the other as partner
    int transporters = 0;
    for (int16_t i = status_links.head[STAT_TRANSPORTER]; i >= 0; i = status_links.next[i]) {
        transporters++;
        int16_t partner = sprites[i].parent_sprite;
        ASSERT_GE(partner, 0);
        EXPECT_EQ(sprites[partner].parent_sprite, i);
        EXPECT_EQ(sprites[partner].hitag, sprites[i].hitag);
    }
    EXPECT_EQ(transporters, 6);
    for (int16_t tile : {1224, 3, 660, 916, 1079, 1247, 634, 4525})
        EXPECT_GE(first_of(tile, STAT_STANDABLE), 0) << tile;
    for (int16_t tile : {1960, 2370, 2566, 578})
        EXPECT_GE(first_of(tile, STAT_DORMANT), 0) << tile;

    // the pad in the yard sends the player to the vault
    enter_level();
    int16_t pad = -1;
    for (int16_t i = status_links.head[STAT_TRANSPORTER]; i >= 0; i = status_links.next[i])
        if (sprites[i].hitag == 1 && sprites[i].z == 0)
            pad = i;
    ASSERT_GE(pad, 0);
    int16_t vault_pad = sprites[pad].parent_sprite;
    put_player(sprites[pad].x, sprites[pad].y, sprites[pad].z - 9728);
    game_tick();
    EXPECT_EQ(players[0].sector, sprites[vault_pad].sector);
    EXPECT_EQ(players[0].x, sprites[vault_pad].x);

    // the player dives into the pool and arrives in the deep room under it
    enter_level();
    int16_t surface = transporter(2, 1), deep = transporter(2, 2);
    ASSERT_GE(surface, 0);
    ASSERT_GE(deep, 0);
    put_player(sprites[surface].x, sprites[surface].y, sprites[surface].z - 8704);
    for (auto &slot : tick_input_queue)
        slot[0].bits = INPUT_CROUCH;
    input_queue_end[0] = INPUT_QUEUE_TICKS - 1;
    bool dived = false;
    for (int k = 0; k < 60 && !dived; k++) {
        game_tick();
        dived = players[0].sector == sprites[deep].sector;
    }
    EXPECT_TRUE(dived);
    EXPECT_EQ(players[0].transport_ticks, -2);

    // falling into the pit drops the player into the vault
    enter_level();
    int16_t pit = -1;
    for (int16_t i = status_links.head[STAT_TRANSPORTER]; i >= 0; i = status_links.next[i])
        if (sprites[i].hitag == 3 && sprites[i].z == 16384)
            pit = i;
    ASSERT_GE(pit, 0);
    put_player(sprites[pit].x, sprites[pit].y, sprites[pit].z - 1000);
    players[0].standing_on_floor = 0;
    game_tick();
    EXPECT_EQ(players[0].sector, sprites[sprites[pit].parent_sprite].sector);
    EXPECT_EQ(players[0].z, sprites[sprites[pit].parent_sprite].z + 6144);

    // every bundled level, everything awake, runs the same twice from one seed
    for (int32_t level = 0; level < 11 && level_file_names[level][0] != '\0'; level++) {
        SCOPED_TRACE(level_file_names[level]);
        current_level = level;
        players[0].game_mode = MODE_LEVEL_FINISHED;
        level_load_and_start(players[0].game_mode);
        std::memcpy(players_at_start, players, sizeof(players));
        std::vector<uint64_t> first = run_awake(4321, 300);
        EXPECT_NE(first.front(), first.back());
        std::vector<uint64_t> second = run_awake(4321, 300);
        ASSERT_EQ(second.size(), first.size());
        for (size_t k = 0; k < first.size(); k++)
            ASSERT_EQ(second[k], first[k]) << "the runs part at tick " << k + 1;
    }
}

} // namespace
