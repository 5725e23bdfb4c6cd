// Demos on the bundled first level: a recording replays tick for tick through
// the attract loop however often it draws, the bundled demos still replay to
// the hashes they were recorded with, and the attract loop plays them in turn.
#include <SDL.h>
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <unistd.h>
#include <vector>

#include "actors/actors.h"
#include "level/level.h"
#include "script/script.h"
#include "shell/shell.h"
#include "tests/bundled_game.h"

namespace {

namespace fs = std::filesystem;

// The game started in the content folder, then a scratch folder made the
// current one: recordings land there and shadow nothing of the content.
struct DemoGame {
    fs::path scratch;
    bool started = false;
    DemoGame()
    {
        fs::path dir = test_content_dir();
        if (!fs::exists(dir / "vask3d.grp"))
            return;
        if (chdir(dir.c_str()) != 0 || !test_start_first_level(true))
            return;
        char name[] = "/tmp/quorin-demo-XXXXXX";
        scratch = mkdtemp(name);
        started = chdir(scratch.c_str()) == 0;
    }
    ~DemoGame()
    {
        std::error_code ec;
        if (!scratch.empty())
            fs::remove_all(scratch, ec);
    }
};

// the frame steps a test follows: the clock advanced by the test at each frame
struct AttractRun {
    int32_t clock_step = 4;
    // frame -> what the menu does then: open itself (MODE_MENU) or start a game (MODE_IN_GAME)
    std::map<int, uint8_t> menu_at;
    std::vector<uint8_t> modes;         // the game-mode byte at each frame
    std::vector<uint64_t> hashes;       // after every tick
    std::vector<int> opens;
    int frames = 0;
};
AttractRun *run_now;

// Every monster of the level awake from the first tick, so that they walk,
// aim and draw on the generator all through the recording.
bool wake_monsters;
int woken;

void enter_level(uint8_t flags)
{
    level_load_and_start(flags);
    if (!wake_monsters)
        return;
    actor_walk_list(STAT_DORMANT, [](int16_t i) {
        if (script_actor_header_of(sprites[i].tile) != 0) {
            eng_relink_sprite_status(i, STAT_ACTIVE);
            woken++;
        }
    });
}

bool attract_trace(const char *step, int arg)
{
    AttractRun &r = *run_now;
    if (!std::strcmp(step, "level_load_and_start")) {
        enter_level(uint8_t(arg));
        return false;
    }
    if (!std::strcmp(step, "attract_frame")) {
        r.frames++;
        game_clock.fetch_add(r.clock_step);
        r.modes.push_back(players[my_player].game_mode);
        auto m = r.menu_at.find(r.frames);
        if (m != r.menu_at.end())
            players[my_player].game_mode = m->second == MODE_MENU ? players[my_player].game_mode | MODE_MENU : m->second;
    } else if (!std::strcmp(step, "demo_tick") && arg > 0) {
        r.hashes.push_back(game_state_hash());   // the state the last tick left
    } else if (!std::strcmp(step, "demo_open_playback")) {
        r.opens.push_back(arg);
    }
    return true;
}

int32_t attract(AttractRun &r)
{
    run_now = &r;
    shell_trace_hook = attract_trace;
    players[my_player].game_mode = 0;
    input_sampling_on = 0;
    int32_t result = game_attract_loop();
    if (demo_state == 2 || ticks_executed > 0)
        r.hashes.push_back(game_state_hash());
    shell_trace_hook = nullptr;
    return result;
}

// The test's own input: walking and turning along the player's facing, firing
// now and then; the level's monsters and the shots draw on the generator.
PlayerInput scripted_input(int t)
{
    PlayerInput in{};
    int32_t forward = t % 90 < 60 ? 40 : 0;
    int32_t side = t % 120 < 30 ? -20 : 0;
    input_rotate_movement(&in, players[0].angle, forward, side);
    in.turn = int8_t(t % 50 < 10 ? 12 : 0);
    in.pitch = int8_t(t % 70 < 5 ? 3 : 0);
    in.bits = (t % 40 < 8 ? uint32_t(INPUT_FIRE) : 0u) | (t % 150 == 100 ? uint32_t(INPUT_JUMP) : 0u);
    return in;
}

std::vector<uint64_t> record_ticks(int ticks)
{
    pending_demo_state = 1;
    level_begin_game(0, 0, 2);
    enter_level(ENTRY_NEW_GAME);
    std::vector<uint64_t> hashes;
    for (int t = 0; t < ticks; t++) {
        tick_input_queue[input_queue_end[0] & (INPUT_QUEUE_TICKS - 1)][0] = scripted_input(t);
        input_queue_end[0]++;
        game_tick();
        hashes.push_back(game_state_hash());
    }
    demo_close_record();
    return hashes;
}

std::vector<uint8_t> file_bytes(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

uint32_t u32_at(const std::vector<uint8_t> &b, size_t at)
{
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

TEST(DemoGameTest, ARecordingReplaysTickForTickHoweverOftenTheLoopDraws)
{
    DemoGame game;
    if (!game.started)
        GTEST_SKIP() << "no built content";
    std::snprintf(player_names[0], sizeof(player_names[0]), "RECORDER");
    config.run_mode = 1;
    players[0].game_mouse_aiming = 0x1A5;   // the header keeps the low byte
    const int ticks = 300;
    wake_monsters = true;
    std::vector<uint64_t> recorded = record_ticks(ticks);
    ASSERT_GT(woken, 0);
    EXPECT_EQ(demo_state, 0);
    EXPECT_EQ(pending_demo_state, 0);

    std::vector<uint8_t> file = file_bytes("demo1.dmo");
    ASSERT_GT(file.size(), size_t(DEMO_HEADER_SIZE + 1));
    EXPECT_EQ(u32_at(file, 0), uint32_t(ticks));
    EXPECT_EQ(file[4], 116);
    EXPECT_EQ(file[5], 0);              // episode, level, skill
    EXPECT_EQ(file[6], 0);
    EXPECT_EQ(file[7], 2);
    EXPECT_EQ(file[10] | file[11] << 8, 1);
    EXPECT_STREQ(reinterpret_cast<const char *>(&file[30]), "RECORDER");
    EXPECT_EQ(u32_at(file, 542), 1u);
    EXPECT_EQ(file[546], 0);            // no user map
    EXPECT_EQ(file[674], 0xA5);
    EXPECT_EQ(std::memcmp(&file[675], "QPAK", 4), 0);

    // the loop drawing after every tick, then after every third
    for (int32_t step : {4, 12}) {
        SCOPED_TRACE(step);
        demo_number = 1;
        AttractRun r;
        r.clock_step = step;
        EXPECT_EQ(attract(r), 1);       // played to its end with no menu open
        ASSERT_EQ(r.hashes.size(), recorded.size());
        for (size_t t = 0; t < recorded.size(); t++)
            ASSERT_EQ(r.hashes[t], recorded[t]) << "the replay parts at tick " << t + 1;
        EXPECT_EQ(r.opens, std::vector<int>{1});
        EXPECT_EQ(config.run_mode, 0);  // playback runs with run mode off
        EXPECT_NEAR(r.frames, ticks * 4 / step, 2);
        EXPECT_EQ(demo_handle, -1);
    }
    wake_monsters = false;
}

// the checkpoints the recorder wrote for each bundled demo
std::vector<std::vector<uint64_t>> recorded_hashes()
{
    std::vector<std::vector<uint64_t>> out;
    std::ifstream in(QUORIN_DEMO_HASHES);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string name, hex;
        words >> name;
        std::vector<uint64_t> hashes;
        while (words >> hex)
            hashes.push_back(std::stoull(hex, nullptr, 16));
        out.push_back(hashes);
    }
    return out;
}

TEST(DemoGameTest, TheBundledDemosReplayToTheirRecordedHashesInsideTheMap)
{
    DemoGame game;
    if (!game.started)
        GTEST_SKIP() << "no built content";
    std::vector<std::vector<uint64_t>> expected = recorded_hashes();
    ASSERT_EQ(expected.size(), 3u);
    for (int n = 1; n <= 3; n++) {
        SCOPED_TRACE(n);
        ASSERT_EQ(demo_open_playback(n), 1);
        demo_state = 2;
        level_load_and_start(ENTRY_DEMO_PLAYBACK);
        std::vector<uint64_t> hashes;
        int tick = 0;
        while (demo_feed_tick()) {
            game_tick();
            tick++;
            ASSERT_GE(players[0].sector, 0) << "off the map at tick " << tick;
            ASSERT_LT(players[0].sector, num_sectors);
            if (tick % 25 == 0)
                hashes.push_back(game_state_hash());
        }
        if (tick % 25 != 0)
            hashes.push_back(game_state_hash());
        demo_close_playback();
        EXPECT_GE(tick, 250);
        EXPECT_EQ(hashes, expected[n - 1]);
        EXPECT_GT(sprites[players[0].sprite].strength, 0);
    }
}

TEST(DemoGameTest, TheAttractLoopPlaysTheDemosInTurnAndStartsOverAtAMissingOne)
{
    DemoGame game;
    if (!game.started)
        GTEST_SKIP() << "no built content";
    demo_number = 1;
    AttractRun r;
    r.clock_step = 400;                 // a hundred ticks a frame
    for (int pass = 0; pass < 4; pass++)
        EXPECT_EQ(attract(r), 1);
    // the group holds demos 1-3: 4 is missing, so the cycle starts over
    EXPECT_EQ(r.opens, (std::vector<int>{1, 2, 3, 4, 1}));
    EXPECT_EQ(demo_number, 2);

    // a menu opened during demo 2 keeps the loop going into demo 3 behind
    // it; a game started from the menu ends the loop
    AttractRun m;
    m.clock_step = 400;
    m.menu_at = {{2, MODE_MENU}, {8, MODE_IN_GAME}};
    EXPECT_EQ(attract(m), 0);
    EXPECT_EQ(m.opens, (std::vector<int>{2, 3}));
    EXPECT_EQ(demo_handle, -1);
    EXPECT_TRUE(m.modes.back() & MODE_MENU);

    // no demo at all: the menu over the backdrop, open from the first frame
    std::snprintf(demo_file_name, sizeof(demo_file_name), "none.dmo");
    demo_number = 1;
    AttractRun none;
    none.menu_at = {{3, MODE_IN_GAME}};
    EXPECT_EQ(attract(none), 0);
    EXPECT_EQ(none.opens, std::vector<int>{1});
    EXPECT_EQ(none.frames, 3);
    EXPECT_EQ(none.modes[0], MODE_MENU);
    demo_file_name[0] = '\0';
}

} // namespace
