// The diagnostic readouts' texts and places through a recording renderer.
#include "screen/tests/view_fixture.h"

#include "sound/sound.h"

namespace {

// Swaps the engine for a recorder, calls a readout after setting the globals it reads, and
// compares the recorded texts and draw arguments. SetUp gives that shared state known values,
// among them zeroed clock and sync rings and a chain of players 0 and 1. TearDown puts the real
// engine back for later tests. The records pile up from call to call, so clear empties them where
// a test looks at one call alone.
struct DiagnosticsTest : ::testing::Test {
    void SetUp() override
    {
        scene_calls.clear();
        scene_texts.clear();
        scene_engine = scene_engine_recorder;
        eng_screen_width = 320;
        eng_screen_height = 200;
        eng_window_x1 = 12;
        eng_window_y1 = 7;
        std::memset(fps_clock_ring, 0, sizeof fps_clock_ring);
        fps_ring_index = 0;
        std::memset(sync_bytes, 0, sizeof sync_bytes);
        std::memset(sync_head, 0, sizeof sync_head);
        sync_check_index = 0;
        out_of_sync = 0;
        net_missed_packet = 0;
        player_chain_head = 0;
        player_chain_next[0] = 1;
        player_chain_next[1] = -1;
        game_type = 0;
        players_in_game = 2;
        game_clock.store(0);
    }
    void TearDown() override
    {
        scene_engine = scene_engine_real;
        net_missed_packet = 0;
    }
    void clear()
    {
        scene_calls.clear();
        scene_texts.clear();
    }
};

TEST_F(DiagnosticsTest, FrameRateOverTheLastSixteenFrames)
{
    std::vector<std::string> shown;
    // The readout measures against the clock 16 frames back. In this first round the ring still
    // holds 0, so the gap grows from 8 to 128.
    for (int32_t k = 1; k <= 16; k++) {
        game_clock.store(8 * k);
        diag_show_fps();
    }
    EXPECT_EQ(scene_texts.front(), "240");   // 1920 / 8: the ring started at clock 0
    EXPECT_EQ(scene_texts.back(), "15");     // 1920 / 128
    EXPECT_EQ(scene_calls[0].args, (std::vector<int32_t>{12, 7, 31, -21, 1}));
    EXPECT_EQ(fps_ring_index, 0);
    // The ring is back at slot 0, so these frames meet the stored clocks 8, 16 and 24: 1920 / (200
    // - 8) is 10. The middle gap is 0, which cannot be divided by, so no text is expected.
    struct Frame {
        int32_t clock;
        const char *text;               // null: nothing printed
    } frames[] = {
        {200, "10"},                    // 16 frames back the clock was 8
        {16, nullptr},                  // the same clock as 16 frames back
        {344, "6"},                     // 1920 / (344 - 24)
    };
    for (const Frame &f : frames) {
        clear();
        game_clock.store(f.clock);
        diag_show_fps();
        if (f.text) {
            ASSERT_EQ(scene_texts.size(), 1u) << f.clock;
            EXPECT_EQ(scene_texts[0], f.text);
        } else {
            EXPECT_TRUE(scene_texts.empty()) << f.clock;
        }
    }
    // Three steps on from 0: the frame that printed nothing advanced the ring too.
    EXPECT_EQ(fps_ring_index, 3);
}

TEST_F(DiagnosticsTest, PositionReadoutLinesBelowTheFrags)
{
    PlayerState &p = players[1];
    p = PlayerState{};
    p.x = -1234;
    p.y = 5678;
    p.z = -9000;
    p.angle = 1500;
    p.vel_z = -77;
    p.standing_on_floor = 1;
    p.ammo[11] = 42;
    p.weapon_swap_target = 3;
    p.transport_ticks = 9;
    p.sector = 0;
    WorldBuilder world;
    world.add({box(0, 0, 1024, 1024)});
    world.build();
    sectors[0].lotag = 17;
    random_seed = 31337;
    diag_show_position(1);
    std::vector<std::string> texts{"X= -1234", "Y= 5678", "Z= -9000", "A= 1500", "ZV= -77",
                                   "OG= 1",    "AM= 42",  "LFW= 3",   "SECTL= 17", "SEED= 31337",
                                   "THOLD= 9"};
    EXPECT_EQ(scene_texts, texts);
    std::vector<int32_t> ys;
    for (const SceneCall &c : scene_calls) {
        EXPECT_EQ(c.args[0], 250);
        EXPECT_EQ(c.args[3], -1);
        EXPECT_EQ(c.args[4], 1);
        ys.push_back(c.args[1]);
    }
    // Two players put the first line at 8. Lines are 7 apart, except for a step of 8 between OG
    // and AM.
    EXPECT_EQ(ys, (std::vector<int32_t>{8, 15, 22, 29, 36, 43, 51, 58, 65, 72, 79}));

    // The first line makes room for the frag rows, 8 units each: none for game type 1 or a lone
    // player, one for two or four players, two for five.
    struct Case {
        int32_t type, players, y0;
    } cases[] = {{1, 6, 0}, {0, 1, 0}, {0, 2, 8}, {2, 4, 8}, {0, 5, 16}};
    for (const Case &k : cases) {
        clear();
        game_type = k.type;
        players_in_game = k.players;
        diag_show_position(1);
        EXPECT_EQ(scene_calls[0].args[1], k.y0) << k.type << " " << k.players;
    }
}

TEST_F(DiagnosticsTest, SyncWarnings)
{
    // Both rings get the same bytes, which leaves the bit flipped below as the one difference.
    for (int16_t p : {0, 1})
        for (int32_t i = 0; i < 256; i++)
            sync_bytes[p][i] = uint8_t(i * 7);
    sync_bytes[1][5] ^= 1;
    sync_head[0] = 10;
    sync_head[1] = 9;                   // player 1 is a byte behind
    net_show_sync_warnings();
    EXPECT_EQ(out_of_sync, 1);
    // Comparing stops at the slower head: positions 0 to 8 are checked, which takes in the
    // difference at 5.
    EXPECT_EQ(sync_check_index, 9);
    EXPECT_EQ(scene_texts, (std::vector<std::string>{"Out Of Sync - Please restart game",
                                                     "RUN VH3DHELP.EXE for information."}));
    EXPECT_EQ(scene_calls[0].args, (std::vector<int32_t>{4, 130, 31, 0, 0}));
    EXPECT_EQ(scene_calls[1].args, (std::vector<int32_t>{4, 138, 31, 0, 0}));

    // nothing new to compare: the verdict stands
    clear();
    net_show_sync_warnings();
    EXPECT_EQ(out_of_sync, 1);
    // new bytes that agree clear it, also across the ring's end
    sync_check_index = 254;
    // Positions 254 to 257 fall on ring bytes 254, 255, 0 and 1, so the differing byte 5 is not
    // met.
    sync_head[0] = sync_head[1] = 258;
    net_show_sync_warnings();
    EXPECT_EQ(out_of_sync, 0);
    EXPECT_EQ(sync_check_index, 258);
    sync_bytes[0][1] ^= 2;              // position 257 of the ring
    // Setting the index back makes position 257 count as new again, and its ring byte 1 now
    // differs.
    sync_check_index = 257;
    net_show_sync_warnings();
    EXPECT_EQ(out_of_sync, 1);

    // alone in the game there is nobody to differ from
    player_chain_next[0] = -1;
    clear();
    net_show_sync_warnings();
    EXPECT_EQ(out_of_sync, 0);
    EXPECT_TRUE(scene_texts.empty());
    net_missed_packet = 1;
    net_show_sync_warnings();
    EXPECT_EQ(scene_texts, (std::vector<std::string>{"Missed Network packet!",
                                                     "RUN VH3DHELP.EXE for information."}));
    // The missed packet line has its own y of 160, while the help line stays at 138.
    EXPECT_EQ(scene_calls[0].args, (std::vector<int32_t>{4, 160, 31, 0, 0}));
    EXPECT_EQ(scene_calls[1].args, (std::vector<int32_t>{4, 138, 31, 0, 0}));
}

TEST_F(DiagnosticsTest, LockedCacheBlocksAndRemoteSounds)
{
    eng_cache_init(1 << 16);
    static uint8_t *blocks[4];
    // Static because the cache keeps the addresses of these bytes. The values sit around the
    // limit: 255 and 200 are listed, 199 and 1 are not.
    static uint8_t locks[4] = {255, 199, 200, 1};
    for (int32_t i = 0; i < 4; i++)
        eng_cache_alloc(&blocks[i], 100 + i, &locks[i]);
    std::memset(remote_sound_locks, 0, sizeof remote_sound_locks);
    remote_sound_locks[0] = 255;        // entry 0 is not listed
    // The same limit holds here: entries 3 and 10 are listed, entry 4 with 199 is not.
    remote_sound_locks[3] = 200;
    remote_sound_locks[10] = 201;
    remote_sound_locks[4] = 199;
    diag_show_cache_locks();
    std::vector<std::string> texts;
    std::vector<int32_t> ys;
    // Block numbers and lengths are read from the cache's own table, so the test does not depend
    // on where a block lands or how its size is stored.
    for (int32_t i = 0; i < cache_object_count; i++)
        if (cache_objects[i].lock == &locks[0] || cache_objects[i].lock == &locks[2]) {
            char line[80];
            std::snprintf(line, sizeof line, "Locked- %d: Leng:%d, Lock:%d", int(i),
                          int(cache_objects[i].length), int(*cache_objects[i].lock));
            texts.push_back(line);
        }
    ASSERT_EQ(texts.size(), 2u);
    texts.push_back("RTS Locked 3:");
    texts.push_back("RTS Locked 10:");
    EXPECT_EQ(scene_texts, texts);
    for (const SceneCall &c : scene_calls)
        ys.push_back(c.args[1]);
    // Lines are 6 apart, with 12 left empty between the cache blocks and the remote sounds.
    EXPECT_EQ(ys, (std::vector<int32_t>{0, 6, 18, 24}));
    // Pins the order: the block with lock 255 is listed first.
    EXPECT_NE(scene_texts[0].find("Lock:255"), std::string::npos);
    // The blocks refer to this test's lock bytes, so the cache is set up anew before other tests
    // use it.
    eng_cache_init(1 << 16);
}

}  // namespace
