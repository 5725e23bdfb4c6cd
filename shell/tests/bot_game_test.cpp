// Multiplayer games on the bundled first level.  Computer players: three
// players, two of them driven by their own input, for 5000 ticks through the
// input hook; they stay on the map, get about and fight, and the same start
// gives the same game.  Two machines: the program forks, and the two halves
// play one game through pipes with different inputs on each side, in both
// packet schemes, and must reach the same state every tick.
#include <SDL.h>
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "actors/actors.h"
#include "level/level.h"
#include "shell/shell.h"
#include "tests/bundled_game.h"

namespace {

namespace fs = std::filesystem;

bool started()
{
    static int state = -1;
    if (state < 0) {
        fs::path dir = test_content_dir();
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

// ---------------------------------------------------------------------------
// two machines through pipes: records of (length low, length high, bytes)

int pipe_in = -1, pipe_out = -1;
std::vector<uint8_t> pending_in;

void pipe_send(int16_t to, const uint8_t *data, int32_t length)
{
    uint8_t head[2] = {uint8_t(length), uint8_t(length >> 8)};
    if (write(pipe_out, head, 2) != 2 || write(pipe_out, data, size_t(length)) != length)
        std::_Exit(3);
}

int32_t pipe_fetch(int16_t *sender, uint8_t *buffer)
{
    uint8_t chunk[4096];
    ssize_t n;
    while ((n = read(pipe_in, chunk, sizeof chunk)) > 0)
        pending_in.insert(pending_in.end(), chunk, chunk + n);
    if (pending_in.size() < 2)
        return 0;
    size_t length = size_t(pending_in[0] | pending_in[1] << 8);
    if (pending_in.size() < 2 + length)
        return 0;
    std::memcpy(buffer, pending_in.data() + 2, length);
    pending_in.erase(pending_in.begin(), pending_in.begin() + 2 + long(length));
    *sender = int16_t(1 - my_player);
    return int32_t(length);
}

std::vector<uint64_t> *lockstep_hashes;

// what the ticks decide: the world's random sequence, both players (without
// the game-mode bits and the level statistics, which each machine keeps for
// itself), every sprite and the actors in use; the clocks are each machine's own
uint64_t machine_state_hash()
{
    uint64_t h = 14695981039346656037ull;
    auto mix = [&](const void *data, size_t n) {
        for (size_t i = 0; i < n; i++)
            h = (h ^ static_cast<const uint8_t *>(data)[i]) * 1099511628211ull;
    };
    mix(&random_seed, sizeof random_seed);
    mix(tick_inputs, sizeof tick_inputs);
    for (int p = 0; p < 2; p++) {
        PlayerState r = players[p];
        r.game_mode = 0;
        r.visibility = 0;
        r.enemies_total = r.enemies_killed = r.secrets_total = r.secrets_found = 0;
        mix(&r, sizeof r);
    }
    for (int i = 0; i < ENG_MAX_SPRITES; i++) {
        SpriteRecord sprite = sprites[i];
        sprite.offset_y = 0;
        mix(&sprite, sizeof sprite);
        if (sprite.status != ENG_FREE_LIST) {
            ActorExtraRecord a = actors[i];
            a.drawn_tile = 0;
            mix(&a, sizeof a);
        }
    }
    mix(sectors, sizeof(SectorRecord) * size_t(num_sectors));
    return h;
}

bool lockstep_trace(const char *step, int)
{
    if (!std::strcmp(step, "local_input")) {
        // each machine its own scripted input
        int32_t t = input_queue_end[my_player];
        local_input = PlayerInput{};
        local_input.move_x = int16_t(my_player == 0 ? (t % 80 < 50 ? 1200 : -300) : (t % 60 < 20 ? -900 : 700));
        local_input.move_y = int16_t(my_player == 0 ? 400 : (t % 33 < 10 ? 1100 : -200));
        local_input.turn = int8_t(my_player == 0 ? (t % 40 < 8 ? 10 : 0) : (t % 25 < 5 ? -14 : 3));
        local_input.bits = (t % (my_player ? 23 : 31) < 4 ? uint32_t(INPUT_FIRE) : 0u) |
                           (t % 97 == 50 ? uint32_t(INPUT_JUMP) : 0u);
    } else if (!std::strcmp(step, "net_check_prediction") && lockstep_hashes) {
        lockstep_hashes->push_back(machine_state_hash());
    }
    return std::strcmp(step, "anim_play_file") != 0 && std::strcmp(step, "game_bonus_screens") != 0;
}

// one machine's half of the game; the hashes after every tick
std::vector<uint64_t> lockstep_half(int16_t me, int ticks, int done_fd)
{
    std::vector<uint64_t> hashes;
    connection_count = 2;
    players_in_game = 2;
    player_ai = 0;
    my_player = display_player = me;
    player_chain_head = 0;
    for (int16_t &n : player_chain_next)
        n = -1;
    player_chain_next[0] = 1;
    net_send_hook = pipe_send;
    net_fetch_hook = pipe_fetch;
    shell_trace_hook = lockstep_trace;
    for (int16_t p = 0; p < 2; p++) {
        player_reset_weapon_state(p);
        player_reset_item_amounts(p);
    }
    random_seed = 17;
    level_begin_game(0, 0, 2);
    level_load_and_start(ENTRY_NEW_GAME);
    lockstep_hashes = &hashes;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (ticks_executed < ticks && std::chrono::steady_clock::now() < until) {
        if (input_queue_end[my_player] - ticks_executed < 8) {
            game_clock.fetch_add(4);
            net_frame_hook();
        }
        game_run_queued_ticks();
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    lockstep_hashes = nullptr;
    // the hub keeps relaying, as it would every frame, until the other
    // machine has played its ticks too
    pollfd done = {done_fd, POLLIN, 0};
    while (done_fd >= 0 && poll(&done, 1, 1) == 0 && std::chrono::steady_clock::now() < until) {
        net_poll_packets();
        if (net_mode == 0)
            net_send_input_packet();
    }
    shell_trace_hook = nullptr;
    return hashes;
}

void lockstep(int8_t mode)
{
    int to_child[2], to_parent[2], results[2];
    ASSERT_EQ(pipe(to_child), 0);
    ASSERT_EQ(pipe(to_parent), 0);
    ASSERT_EQ(pipe(results), 0);
    net_mode = mode;
    std::fflush(stdout);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    const int ticks = 500;
    if (child == 0) {
        pipe_in = to_child[0], pipe_out = to_parent[1];
        fcntl(pipe_in, F_SETFL, O_NONBLOCK);
        std::vector<uint64_t> h = lockstep_half(1, ticks, -1);
        uint32_t n = uint32_t(h.size());
        if (write(results[1], &n, 4) != 4 || write(results[1], h.data(), n * 8) != ssize_t(n * 8))
            std::_Exit(4);
        std::_Exit(0);
    }
    pipe_in = to_parent[0], pipe_out = to_child[1];
    fcntl(pipe_in, F_SETFL, O_NONBLOCK);
    std::vector<uint64_t> mine = lockstep_half(0, ticks, results[0]);
    uint32_t n = 0;
    ASSERT_EQ(read(results[0], &n, 4), 4);
    std::vector<uint64_t> theirs(n);
    size_t got = 0;
    while (got < n * 8) {
        ssize_t r = read(results[0], reinterpret_cast<uint8_t *>(theirs.data()) + got, n * 8 - got);
        ASSERT_GT(r, 0);
        got += size_t(r);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    for (int fd : {to_child[0], to_child[1], to_parent[0], to_parent[1], results[0], results[1]})
        close(fd);
    pending_in.clear();
    net_send_hook = nullptr;
    net_fetch_hook = nullptr;
    connection_count = 1;
    players_in_game = 1;
    my_player = display_player = 0;

    ASSERT_GE(mine.size(), size_t(ticks));
    ASSERT_GE(theirs.size(), size_t(ticks));
    for (int t = 0; t < ticks; t++)
        ASSERT_EQ(mine[size_t(t)], theirs[size_t(t)]) << "the machines part at tick " << t;
    EXPECT_NE(mine[10], mine[400]);     // the game went on
}

TEST(TwoMachines, EveryPlayerSchemeStaysInStep)
{
    if (!started())
        GTEST_SKIP() << "no built content";
    lockstep(1);
}

TEST(TwoMachines, HubSchemeStaysInStep)
{
    if (!started())
        GTEST_SKIP() << "no built content";
    lockstep(0);
}

} // namespace
