// Computer players on the bundled first level: three players, two of them
// driven by their own input, for 5000 ticks through the input hook.  They stay
// on the map, get about and fight, leave the world's random sequence to the
// world, and the same start gives the same game.
#include <SDL.h>
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <unistd.h>
#include <vector>

#include "level/level.h"
#include "shell/shell.h"
#include "tests/bundled_game.h"

namespace {

namespace fs = std::filesystem;

fs::path content_dir()
{
    if (const char *dir = std::getenv("QUORIN_CONTENT_DIR"))
        return dir;
    return fs::current_path() / "data";
}

bool started()
{
    static int state = -1;
    if (state < 0) {
        fs::path dir = content_dir();
        state = fs::exists(dir / "vask3d.grp") && chdir(dir.c_str()) == 0 && test_start_first_level(true);
    }
    return state == 1;
}

// the players and the sprites in use: free slots keep what the earlier game
// left, which the whole-state hash sees and no tick reads
uint64_t live_hash()
{
    uint64_t h = 14695981039346656037ull;
    auto mix = [&](int64_t v) {
        for (int i = 0; i < 8; i++)
            h = (h ^ uint8_t(v >> (8 * i))) * 1099511628211ull;
    };
    for (int p = player_chain_head; p >= 0; p = player_chain_next[p])
        mix(players[p].x), mix(players[p].y), mix(players[p].z), mix(players[p].angle),
            mix(players[p].weapon), mix(players[p].frags);
    for (int i = 0; i < ENG_MAX_SPRITES; i++)
        if (sprites[i].status != ENG_FREE_LIST)
            mix(i), mix(sprites[i].x), mix(sprites[i].y), mix(sprites[i].z), mix(sprites[i].tile),
                mix(sprites[i].strength), mix(sprites[i].status);
    return h;
}

struct BotRun {
    uint64_t hash = 0;
    std::vector<uint64_t> hashes;
    int64_t travelled[3] = {};
    int fire_ticks = 0;
    int lowest_health = 100;
};

BotRun play(int ticks)
{
    BotRun r;
    std::memset(bot_states, 0, sizeof bot_states);
    bot_random_seed = 12345;
    random_seed = 17;                   // the world's own sequence, the same start each run
    players_in_game = 3;
    player_ai = 1;
    for (int16_t p = 0; p < 3; p++) {   // as the game's set-up starts a new game
        player_reset_weapon_state(p);
        player_reset_item_amounts(p);
    }
    level_begin_game(0, 0, 2);
    level_load_and_start(ENTRY_NEW_GAME);
    int32_t last_x[3], last_y[3];
    for (int p = 0; p < 3; p++)
        last_x[p] = players[p].x, last_y[p] = players[p].y;
    for (int t = 0; t < ticks; t++) {
        game_clock.fetch_add(4);
        net_frame_hook();               // the local input and the computer players' input
        for (int p = 1; p < 3; p++)
            if (tick_input_queue[(input_queue_end[p] - 1) & 255][p].bits & INPUT_FIRE)
                r.fire_ticks++;
        game_run_queued_ticks();
        r.hashes.push_back(live_hash());
        for (int p = 0; p < 3; p++) {
            EXPECT_GE(players[p].sector, 0) << "player " << p << " off the map at tick " << t;
            EXPECT_LT(players[p].sector, num_sectors);
            if (p > 0) {
                r.travelled[p] += std::abs(players[p].x - last_x[p]) + std::abs(players[p].y - last_y[p]);
                int h = sprites[players[p].sprite].strength;
                if (h < r.lowest_health)
                    r.lowest_health = h;
            }
            last_x[p] = players[p].x, last_y[p] = players[p].y;
        }
        if (testing::Test::HasFailure())
            break;
    }
    r.hash = live_hash();
    return r;
}

TEST(BotGame, ComputerPlayersRoamFightAndRepeatFromTheSameStart)
{
    if (!started())
        GTEST_SKIP() << "no built content";
    BotRun a = play(5000);
    ASSERT_FALSE(testing::Test::HasFailure());
    EXPECT_GT(a.travelled[1], 20000);
    EXPECT_GT(a.travelled[2], 20000);
    EXPECT_GT(a.fire_ticks, 0);
    EXPECT_LT(a.lowest_health, 100);    // somebody got hurt
    EXPECT_EQ(player_chain_next[2], -1);
    BotRun b = play(5000);
    EXPECT_EQ(a.hash, b.hash);
    for (size_t i = 0; i < a.hashes.size(); i++)
        if (a.hashes[i] != b.hashes[i]) {
            ADD_FAILURE() << "the runs part at tick " << i;
            break;
        }
    player_ai = 0;
    players_in_game = 1;
}

} // namespace
