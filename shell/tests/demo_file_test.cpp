// The demo file: blocks cut on whole ticks, the count rewritten at the end,
// and damaged or hostile files refused or made harmless before play.
#include "shell_fixture.h"
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Runs the demo recorder and player on real files in a temporary directory of each test's own.
// record() writes a demo through the engine's open, tick and close calls; the tests then read the
// bytes back, or damage them with read_all() and write_all(), and play the result through
// demo_open_playback() and demo_feed_tick(), which fills tick_input_queue. File names are
// relative, so everything depends on the current directory set in SetUp(). Recording also needs
// demo_state at 1, and closing a recording puts it back to 0.
class DemoFileTest : public ShellTest {
protected:
    fs::path old_dir, dir;
    void SetUp() override
    {
        ShellTest::SetUp();
        old_dir = fs::current_path();
        // A writable array, because mkdtemp() puts the chosen name over the X's in place.
        char name[] = "/tmp/quorin-demofile-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir = name;
        fs::current_path(dir);
        // Both names steer playback: the first replaces the file name of demo 1, and the second
        // holds the user map a demo header may name.
        demo_file_name[0] = user_map_name[0] = '\0';
        current_volume = current_level = 0;
        demo_number = 1;
        pending_demo_state = demo_state = 1;
        held_steps = {"level_begin_game"};
    }
    void TearDown() override
    {
        demo_close_playback();
        // A test that stops on a failed ASSERT may leave a recording open; it is closed here,
        // before its directory goes.
        if (demo_file) {
            std::fclose(demo_file);
            demo_file = nullptr;
        }
        demo_state = pending_demo_state = 0;
        // The process must leave the directory before it is removed, and later tests need a
        // current directory that exists.
        fs::current_path(old_dir);
        fs::remove_all(dir);
        ShellTest::TearDown();
    }

    // n ticks of the chain's players, each record marked with its place
    void record(int ticks)
    {
        demo_open_record();
        for (int t = 0; t < ticks; t++) {
            for (int p = player_chain_head; p >= 0; p = player_chain_next[p]) {
                tick_inputs[p] = PlayerInput{};
                // The marks make records differ by tick and player: tick 3 of player 1 gets move_x
                // 3, move_y 1 and bits 94.
                tick_inputs[p].move_x = int16_t(t);
                tick_inputs[p].move_y = int16_t(p);
                tick_inputs[p].bits = uint32_t(t * 31 + p);
            }
            demo_record_tick();
        }
        demo_close_record();
    }

    // the element counts of the file's blocks, read back through the engine
    std::vector<int32_t> blocks(int32_t players_count)
    {
        std::vector<int32_t> counts;
        int32_t h = eng_file_open("demo1.dmo", 0);
        EXPECT_GE(h, 0);
        // One byte for each player follows the fixed header, and the first block starts right
        // after those.
        std::vector<uint8_t> head(size_t(DEMO_HEADER_SIZE + players_count));
        eng_file_read(h, head.data(), int32_t(head.size()));
        int32_t records = int32_t(head[0] | head[1] << 8 | head[2] << 16 | head[3] << 24);
        int32_t per_block = demo_records_per_block(players_count);
        static PlayerInput buffer[DEMO_BLOCK_RECORDS];
        for (int32_t left = records; left > 0;) {
            // A block is full except for the last. With 11 players and 300 ticks there are 3300
            // records: the first block takes 2519, which is 229 ticks, and the second the
            // remaining 781, which is 71.
            int32_t n = left < per_block ? left : per_block;
            int32_t element = players_count * 12;
            // One compressed element is a whole tick, 12 bytes for each player. A short read ends
            // the loop, so a damaged file gives a shorter list than the caller expects.
            if (eng_read_compressed(buffer, element, n / players_count, h) != element * (n / players_count))
                break;
            counts.push_back(n / players_count);
            left -= n;
        }
        eng_file_close(h);
        return counts;
    }
};

std::vector<uint8_t> read_all(const char *name)
{
    // A file that cannot be opened gives an empty vector, which the callers' size checks or
    // comparisons then catch.
    std::ifstream in(name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void write_all(const char *name, const std::vector<uint8_t> &bytes)
{
    // Opening truncates the old file, so a shorter version leaves no tail of the longer one.
    std::ofstream out(name, std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
}

TEST_F(DemoFileTest, BlocksHoldWholeTicksAndTheCountIsRewrittenAtTheEnd)
{
    // For one and two players a block holds 2520 records: 2520 ticks of one player or 1260 of two.
    struct Case {
        int players, ticks;
        std::vector<int32_t> elements;  // per block
    } cases[] = {
        {1, 2600, {2520, 80}},
        {2, 1300, {1260, 40}},          // 24-byte elements
        {11, 300, {229, 71}},           // 2519 records a block: no tick is split
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.players);
        set_chain(c.players, 1);
        // The recording of the previous case ended with both states at 0, and without this nothing
        // more would be recorded.
        pending_demo_state = demo_state = 1;
        record(c.ticks);
        std::vector<uint8_t> file = read_all("demo1.dmo");
        ASSERT_GT(file.size(), size_t(DEMO_HEADER_SIZE));
        // The header counts records, not ticks: 1300 ticks of two players give 2600.
        EXPECT_EQ(file[0] | file[1] << 8 | file[2] << 16 | file[3] << 24, c.ticks * c.players);
        EXPECT_EQ(file[10] | file[11] << 8, c.players);
        EXPECT_EQ(blocks(c.players), c.elements);
        EXPECT_EQ(demo_state, 0);
        EXPECT_EQ(pending_demo_state, 0);
    }
}

TEST_F(DemoFileTest, AFileThatCannotBeCreatedLeavesTheGameUnrecorded)
{
    fs::create_directory("demo1.dmo");   // in the way of the file
    demo_open_record();
    EXPECT_EQ(demo_file, nullptr);
    EXPECT_EQ(demo_state, 0);
    // With no file open, a tick and a close must both pass without effect, as the game goes on
    // calling them.
    tick_inputs[0].bits = 5;
    demo_record_tick();
    demo_close_record();
    EXPECT_TRUE(fs::is_directory("demo1.dmo"));
}

TEST_F(DemoFileTest, PlaybackTakesTheHeaderZeroExtendedAndFeedsTheTicksWithoutSaveRequests)
{
    set_chain(2, 1);
    std::snprintf(player_names[1], 32, "SECOND");
    // These values go into the header; after recording they are overwritten with others, so that
    // finding them again proves playback took them from the file.
    pending_respawn_items = 0x1234;
    players[1].game_mouse_aiming = 0x7F;
    current_volume = 0;
    current_level = 0;
    // a save request recorded in the second tick of player 1
    demo_open_record();
    for (int t = 0; t < 3; t++) {
        tick_inputs[0] = tick_inputs[1] = PlayerInput{};
        tick_inputs[0].move_x = int16_t(100 + t);
        if (t == 1)
            tick_inputs[1].bits = INPUT_SAVE_REQUEST | 1u << 18 | 3u << 19;
        demo_record_tick();
    }
    demo_close_record();

    // stale high bytes in what the header fills, and a mode that playback clears
    current_volume = 0x7F000000;
    // All bits are set here, so a read that filled only the low bytes would leave the high ones
    // behind and not give 0x1234.
    pending_respawn_items = -1;
    players_in_game = 5;
    // No terminator is left anywhere in the names, so the comparison with "SECOND" holds only if
    // playback ends the string itself.
    std::memset(player_names, 'x', sizeof(player_names));
    players[1].game_mouse_aiming = 0x5500;
    cheat_invulnerable = cheat_pass_walls = cheat_show_map = 1;
    map_mode = 2;
    ASSERT_EQ(demo_open_playback(1), 1);
    EXPECT_EQ(current_volume, 0);
    EXPECT_EQ(pending_respawn_items, 0x1234);
    EXPECT_EQ(players_in_game, 2);
    EXPECT_STREQ(player_names[1], "SECOND");
    EXPECT_EQ(players[1].game_mouse_aiming, 0x7F);
    EXPECT_EQ(cheat_invulnerable + cheat_pass_walls + cheat_show_map + map_mode, 0);
    // Opening already loads the first block: three ticks of two players make six records.
    EXPECT_EQ(demo_buffer_count, 6);

    // Feeding appends at each player's queue end, so starting from zero puts tick t in slot t and
    // leaves both ends at 3.
    std::memset(input_queue_end, 0, sizeof(input_queue_end));
    for (int t = 0; t < 3; t++)
        ASSERT_TRUE(demo_feed_tick());
    EXPECT_FALSE(demo_feed_tick());
    EXPECT_EQ(input_queue_end[0], 3);
    EXPECT_EQ(input_queue_end[1], 3);
    EXPECT_EQ(tick_input_queue[2][0].move_x, 102);
    // the request is gone; the bits it carried stay as they were
    EXPECT_EQ(tick_input_queue[1][1].bits, 1u << 18 | 3u << 19);
}

// A valid one-player header of a one-tick demo, changed by each case.
std::vector<uint8_t> good_demo()
{
    // The extra byte belongs to the single player. Byte 0 is the low byte of the record count,
    // byte 4 the version and byte 10 the low byte of the player count.
    std::vector<uint8_t> file(DEMO_HEADER_SIZE + 1, 0);
    file[0] = 1;
    file[4] = 116;
    file[10] = 1;
    // The compressor writes only to an open file, so the block goes through a scratch file in the
    // test's directory and is read back from there.
    FILE *f = std::fopen("block.tmp", "wb");
    PlayerInput in{};
    eng_write_compressed(&in, 12, 1, f);
    std::fclose(f);
    std::vector<uint8_t> block = read_all("block.tmp");
    file.insert(file.end(), block.begin(), block.end());
    return file;
}

TEST_F(DemoFileTest, DamagedAndHostileFilesAreRefusedBeforeAnythingChanges)
{
    // Each row breaks one rule of an otherwise valid file. For instance, 0x80 in byte 3 sets the
    // sign bit of the count, and three records for two players would leave half a tick.
    struct Case {
        const char *what;
        void (*change)(std::vector<uint8_t> &);
    } cases[] = {
        {"version 115", [](std::vector<uint8_t> &f) { f[4] = 115; }},
        {"no players", [](std::vector<uint8_t> &f) { f[10] = 0; }},
        {"17 players", [](std::vector<uint8_t> &f) { f[10] = 17; }},
        {"no records", [](std::vector<uint8_t> &f) { f[0] = 0; }},
        {"a negative count", [](std::vector<uint8_t> &f) { f[3] = 0x80; }},
        {"a tick cut in two", [](std::vector<uint8_t> &f) { f[0] = 3; f[10] = 2; }},
        {"a level past the tables", [](std::vector<uint8_t> &f) { f[5] = 4; }},
        {"a header cut short", [](std::vector<uint8_t> &f) { f.resize(600); }},
        {"a block cut short", [](std::vector<uint8_t> &f) { f.resize(f.size() - 3); }},
        {"a block altered", [](std::vector<uint8_t> &f) { f.back() ^= 0x40; }},
        {"a count past its block", [](std::vector<uint8_t> &f) { f[0] = 2; }},
    };
    std::vector<uint8_t> file = good_demo();
    // The unchanged file has to open first; otherwise the refusals below could come from a fault
    // in good_demo() itself.
    write_all("demo1.dmo", file);
    ASSERT_EQ(demo_open_playback(1), 1);
    demo_close_playback();

    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bad = good_demo();
        c.change(bad);
        write_all("demo1.dmo", bad);
        // The valid header would give one player, so 3 and 9 staying in place show that nothing
        // was taken over before the refusal.
        players_in_game = 3;
        current_volume = 9;
        // The playback that succeeded above may have logged a level start, which must not count
        // against this case.
        trace_log.clear();
        testing::internal::CaptureStdout();
        uint8_t opened = demo_open_playback(1);
        std::string said = testing::internal::GetCapturedStdout();
        EXPECT_EQ(opened, 0);
        EXPECT_EQ(players_in_game, 3);
        EXPECT_EQ(current_volume, 9);
        EXPECT_EQ(demo_handle, -1);
        EXPECT_TRUE(std::none_of(trace_log.begin(), trace_log.end(),
                                 [](const TraceEntry &e) { return e.step == "level_begin_game"; }));
        // another version is simply not ours; damage is said
        EXPECT_EQ(said.empty(), std::string(c.what) == "version 115") << said;
    }
}

TEST_F(DemoFileTest, ABlockMissingInTheMiddleEndsThePlaybackWhenItIsDue)
{
    pending_demo_state = demo_state = 1;
    // One player gives two blocks, a full one and one of 5 ticks. Only the first is read on
    // opening, so the damage in the second shows when the first runs out.
    record(DEMO_BLOCK_RECORDS + 5);
    std::vector<uint8_t> file = read_all("demo1.dmo");
    // the end of the second block goes (a block is 20 bytes or more): the first still plays
    file.resize(file.size() - 10);
    write_all("demo1.dmo", file);

    ASSERT_EQ(demo_open_playback(1), 1);
    int ticks = 0;
    // The capture has to span the feeding, since the refusal is printed when the second block is
    // due and not on opening.
    testing::internal::CaptureStdout();
    while (demo_feed_tick())
        ticks++;
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Demo demo1.dmo refused"), std::string::npos);
    EXPECT_EQ(ticks, DEMO_BLOCK_RECORDS);
    EXPECT_EQ(demo_buffer_count, 0);
}

TEST_F(DemoFileTest, AnUnterminatedMapNameIsCutToFitAndPlaysTheUserMap)
{
    std::vector<uint8_t> file = good_demo();
    // All 128 bytes of the name are filled, so the header has no terminator; 127 characters are
    // kept to leave room for one.
    for (int i = 0; i < 128; i++)
        file[DEMO_HEADER_MAP_NAME + i] = 'a';
    write_all("demo1.dmo", file);
    ASSERT_EQ(demo_open_playback(1), 1);
    EXPECT_EQ(std::strlen(user_map_name), 127u);
    EXPECT_EQ(pending_level, 7);
    EXPECT_EQ(pending_volume, 0);
    user_map_name[0] = '\0';
}

TEST_F(DemoFileTest, TheDemoNameFollowsItsNumberAndTheOptionNamesTheFirst)
{
    write_all("demo3.dmo", good_demo());
    // Demo 10 is written with an x in place of its number, which keeps the name as long as those
    // of demos 1 to 9.
    write_all("demox.dmo", good_demo());
    write_all("mine.dmo", good_demo());
    EXPECT_EQ(demo_open_playback(3), 1);
    EXPECT_EQ(demo_open_playback(10), 1);
    EXPECT_EQ(demo_open_playback(1), 0);
    // The option stands in for demo 1 alone: number 1 was refused just before for lack of a file
    // and now opens this one, while number 2 still looks for its own and fails.
    std::snprintf(demo_file_name, sizeof(demo_file_name), "mine.dmo");
    EXPECT_EQ(demo_open_playback(1), 1);
    EXPECT_EQ(demo_open_playback(2), 0);
}

} // namespace
