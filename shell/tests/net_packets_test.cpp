// The packet protocol through a fake peer: one process plays both ends, so a
// packet written as one player is read back as another and the queues must
// come out as the sender had them.
#include "shell/tests/shell_fixture.h"
#include "sound/sound.h"
#include <climits>

namespace {

// Exercises packet writing and reading with both ends in one process. NetTest installs two hooks:
// record_send copies outgoing packets into sent, and fake_fetch hands out what a test put in
// inbox; feed() skips the fetch and gives bytes straight to net_handle_packet. A round trip sends
// as one player, sets the expected inputs aside, wipes the queues, switches my_player and reads
// the packets back. Both ends use the same globals, so the wipe has to come between sending and
// reading.
struct Sent {
    int16_t to;
    std::vector<uint8_t> bytes;
};
std::vector<Sent> sent;
void record_send(int16_t to, const uint8_t *data, int32_t length) { sent.push_back({to, {data, data + length}}); }

std::vector<std::pair<int16_t, std::vector<uint8_t>>> inbox;
int fetches;
// Hands packets out in the order they were queued and returns their length, or 0 when none is
// left. fetches counts the empty calls too.
int32_t fake_fetch(int16_t *sender, uint8_t *buffer)
{
    fetches++;
    if (inbox.empty())
        return 0;
    auto [from, bytes] = inbox.front();
    inbox.erase(inbox.begin());
    *sender = from;
    std::memcpy(buffer, bytes.data(), bytes.size());
    return int32_t(bytes.size());
}

// The queue is a ring of 256 ticks, so tick 256 shares a slot with tick 0.
PlayerInput &slot(int32_t tick, int p) { return tick_input_queue[tick & 255][p]; }

bool same(const PlayerInput &a, const PlayerInput &b)
{
    return a.turn == b.turn && a.pitch == b.pitch && a.move_x == b.move_x && a.move_y == b.move_y &&
           a.bits == b.bits;
}

// a different input for every player and tick
PlayerInput made_input(int p, int32_t t)
{
    PlayerInput in{};
    // The fields change at different rates: move_y stays 300 for odd players, while pitch flips
    // its sign around every fourth tick. The delta coding so meets both changed and unchanged
    // fields.
    in.move_x = int16_t(-1000 * p + 37 * t);
    in.move_y = int16_t(p & 1 ? 300 : -4000 - t);
    in.turn = int8_t(p * 7 - t);
    in.pitch = int8_t(t & 3 ? -p : p);
    // The quit bit is masked out because a bundle that carries it takes the player out of the
    // game.
    in.bits = (0x01020304u * uint32_t(p + 1) ^ uint32_t(t << 5)) & ~uint32_t(INPUT_QUIT);
    return in;
}

class NetTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        sent.clear();
        inbox.clear();
        fetches = 0;
        net_send_hook = record_send;
        net_fetch_hook = fake_fetch;
        std::memset(player_present, 1, sizeof player_present);
        std::memset(sync_head, 0, sizeof sync_head);
        std::memset(ready_counts, 0, sizeof ready_counts);
        sync_sent = master_sent = 0;
        remote_sound_ticks = 0;
        clock_adjust = 0;
        // INT_MAX means no lag measured since the last report; sending a report puts it back.
        for (int32_t &m : lag_min)
            m = INT_MAX;
        held_steps = {"level_begin_game", "level_load_and_start", "save_read_game"};
    }
    void TearDown() override
    {
        // Unhooked first, so a packet sent or fetched during the base TearDown would not touch
        // these lists.
        net_send_hook = nullptr;
        net_fetch_hook = nullptr;
        my_player = 0;
        ShellTest::TearDown();
    }
    // The vector is taken by value, so the caller's packet stays as it was whatever happens to the
    // buffer.
    void feed(int16_t from, std::vector<uint8_t> bytes) { net_handle_packet(from, bytes.data(), int32_t(bytes.size())); }
};

// The first byte flags the changed fields and only those follow: two bytes each for move_x and
// move_y, one each for turn and pitch, one per changed byte of bits. With all of them changed that
// makes 1 + 2 + 2 + 1 + 1 + 4 = 11 bytes.
TEST_F(NetTest, DeltaCodingSendsOnlyWhatChanged)
{
    PlayerInput prev = made_input(3, 9);
    struct Case {
        const char *name;
        std::function<void(PlayerInput &)> change;
        uint8_t flags;
        int32_t bytes;
    };
    const Case cases[] = {
        {"nothing", [](PlayerInput &) {}, 0x00, 1},
        {"turn only", [](PlayerInput &c) { c.turn = int8_t(c.turn + 5); }, 0x04, 2},
        {"bits byte 2 only", [](PlayerInput &c) { c.bits ^= 0x00400000u; }, 0x20, 2},
        {"movement, little-endian", [](PlayerInput &c) { c.move_x = -2; c.move_y = 0x1234; }, 0x03, 5},
        {"everything", [](PlayerInput &c) {
             c.move_x = 1; c.move_y = 2; c.turn = 3; c.pitch = 4; c.bits = ~c.bits; }, 0xFF, 11},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PlayerInput cur = prev;
        c.change(cur);
        uint8_t out[16];
        int32_t n = net_encode_input(out, prev, cur);
        EXPECT_EQ(out[0], c.flags);
        EXPECT_EQ(n, c.bytes);
        // The reader has to start from the same input the writer compared against, as unchanged
        // fields are not in the packet.
        PlayerInput back = prev;
        EXPECT_EQ(net_read_input_fields(out + 1, n - 1, out[0], &back), n - 1);
        EXPECT_TRUE(same(back, cur));
        if (n > 1) {
            // One byte less than the flags promise must give -1, not a partly filled success.
            EXPECT_EQ(net_read_input_fields(out + 1, n - 2, out[0], &back), -1);
        }
    }
    uint8_t out[16];
    PlayerInput cur = prev;
    cur.move_y = 0x1234;
    net_encode_input(out, prev, cur);
    EXPECT_EQ(out[1], 0x34);
    EXPECT_EQ(out[2], 0x12);
}

// every-player scheme: player 0's ticks read back at player 1, with the lag
// bytes on the 32nd tick and the sync bytes behind the input
TEST_F(NetTest, EveryPlayerInputRoundTrip)
{
    for (int players_count : {2, 16}) {
        SCOPED_TRACE(players_count);
        // The second round needs empty queues and counters again, as the first leaves 40 ticks
        // behind.
        SetUp();
        set_chain(players_count, 2);
        net_mode = 1;
        std::vector<std::vector<uint8_t>> packets;
        for (int32_t t = 0; t < 40; t++) {
            slot(t, 0) = made_input(0, t);
            input_queue_end[0] = t + 1;
            sync_bytes[0][sync_head[0]++ & 255] = uint8_t(t * 3);
            // Set on two ticks to pin down which packet carries it: tick 31 leaves the 200 alone,
            // tick 32 sends it as 127 and puts INT_MAX back.
            if (t == 31 || t == 32)
                lag_min[1] = 200;       // clamped to 127
            sent.clear();
            net_send_input_packet();
            ASSERT_EQ(sent.size(), size_t(players_count - 1));
            packets.push_back(sent[0].bytes);
            if (t == 31) {
                EXPECT_EQ(lag_min[1], 200);     // kept until the 32nd tick's packet takes it
            }
            if (t == 32) {
                EXPECT_EQ(lag_min[1], INT_MAX);
            }
        }
        EXPECT_EQ(packets[0][0], 16);
        EXPECT_EQ(packets[1][0], 17);
        // The lag byte comes right after the packet kind.
        EXPECT_EQ(packets[32][1], 127);

        // the peer: player 1, with nothing of player 0's yet
        std::vector<PlayerInput> want;
        // Both ends share tick_input_queue, so the sender's inputs are kept aside before the queue
        // is wiped for the reader.
        for (int32_t t = 0; t < 40; t++)
            want.push_back(slot(t, 0));
        std::memset(tick_input_queue, 0, sizeof tick_input_queue);
        input_queue_end[0] = 0;
        my_player = 1;
        clock_adjust = 0;
        for (auto &p : packets)
            inbox.push_back({0, p});
        net_poll_packets();
        EXPECT_EQ(input_queue_end[0], 40);
        for (int32_t t = 0; t < 40; t++)
            EXPECT_TRUE(same(slot(t, 0), want[size_t(t)])) << t;
        // Sending already brought sync_head[0] to 40 and the switch to the peer does not clear it;
        // it must come out as 40, not 80.
        EXPECT_EQ(sync_head[0], 40);
        EXPECT_EQ(sync_bytes[0][39], 39 * 3);
        // The sender's clamped lag byte arrives as the clock correction.
        EXPECT_EQ(clock_adjust, 127);
    }
}

// hub scheme: player 0 bundles every present player's tick; player 5 reads the bundle
TEST_F(NetTest, HubBundleRoundTripAndQuitBit)
{
    for (int players_count : {2, 16}) {
        SCOPED_TRACE(players_count);
        SetUp();
        set_chain(players_count, 2);
        net_mode = 0;
        // The last player reads: 1 of 2, then 15 of 16.
        const int reader = players_count - 1;
        for (int32_t t = 0; t < 3; t++)
            for (int p = 0; p < players_count; p++)
                slot(t, p) = made_input(p, t);
        slot(2, 1).bits |= INPUT_QUIT;
        for (int p = 0; p < players_count; p++)
            input_queue_end[p] = 3;
        // a player's input still missing: a keep-alive only
        input_queue_end[reader] = 0;
        // The hub sends a tick only once it has the input of all present players. With the
        // reader's queue at 0, just the one-byte 127 goes out.
        net_send_input_packet();
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent[0].bytes, std::vector<uint8_t>{127});
        input_queue_end[reader] = 3;
        sent.clear();
        net_send_input_packet();
        // A single call sends the ticks that are ready, here three, with one bundle per tick.
        EXPECT_EQ(master_sent, 3);
        EXPECT_EQ(player_present[1], 0);    // the quit bit of tick 2 took it out
        std::vector<std::vector<uint8_t>> bundles;
        for (const Sent &s : sent)
            if (s.to == reader)
                bundles.push_back(s.bytes);
        ASSERT_EQ(bundles.size(), 3u);

        std::vector<PlayerInput> want;
        for (int32_t t = 0; t < 3; t++)
            for (int p = 0; p < players_count; p++)
                want.push_back(slot(t, p));
        // Wiping these turns the same globals into the reader's side, which has no inputs yet and
        // still counts player 1 as present.
        std::memset(tick_input_queue, 0, sizeof tick_input_queue);
        std::memset(input_queue_end, 0, sizeof input_queue_end);
        std::memset(player_present, 1, sizeof player_present);
        master_sent = 0;
        my_player = int16_t(reader);
        for (auto &b : bundles)
            feed(0, b);
        EXPECT_EQ(master_sent, 3);
        EXPECT_EQ(player_present[1], reader == 1 ? 1 : 0);     // never the local player
        for (int p = 0; p < players_count; p++) {
            if (p == reader) {
                // The reader's own input is not queued from the bundle, so its end stays at 0.
                EXPECT_EQ(input_queue_end[p], 0);
                continue;
            }
            EXPECT_EQ(input_queue_end[p], 3) << p;
            for (int32_t t = 0; t < 3; t++)
                EXPECT_TRUE(same(slot(t, p), want[size_t(t * players_count + p)])) << p << " " << t;
        }
    }
}

// With an interval of 2, one packet stands for two ticks. Player 2's queue ends at 3, so tick 2
// goes out; at the hub it fills ticks 2 and 3 and moves the end from 2 to 4.
TEST_F(NetTest, HubInputFromAPlayerAndIntervalTwoFillsTwoTicks)
{
    set_chain(3, 2);
    net_mode = 0;
    packet_interval = 2;
    my_player = 2;
    slot(0, 2) = made_input(2, 0);
    slot(1, 2) = made_input(2, 0);
    slot(2, 2) = made_input(2, 2);
    input_queue_end[2] = 3;
    sync_head[2] = 2;
    sync_bytes[2][0] = 0xAB;
    sync_bytes[2][1] = 0xCD;
    net_send_input_packet();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].to, 0);
    EXPECT_EQ(sent[0].bytes[0], 1);

    // the first player has ticks 0 and 1 of player 2, as sent before
    my_player = 0;
    // Only ticks 2 and 3 are blanked. The packet is a delta, so the hub still needs the earlier
    // tick as its base.
    slot(2, 2) = slot(3, 2) = PlayerInput{};
    input_queue_end[2] = 2;
    feed(2, sent[0].bytes);
    EXPECT_EQ(input_queue_end[2], 4);
    EXPECT_TRUE(same(slot(2, 2), made_input(2, 2)));
    EXPECT_TRUE(same(slot(3, 2), made_input(2, 2)));
    // The two sync bytes go behind the two already counted: 0xAB lands at index 2 and 0xCD at 3.
    EXPECT_EQ(sync_head[2], 4);
    EXPECT_EQ(sync_bytes[2][3], 0xCD);
}

TEST_F(NetTest, StartUpExchange)
{
    set_chain(3, 2);
    for (int i = 0; i < 10; i++)
        weapon_order_table[0][i] = (i + 3) % 10;
    ready_counts[1] = ready_counts[2] = 1;  // the others are already at the barrier
    net_send_player_info();
    std::vector<uint8_t> kinds;
    for (const Sent &s : sent)
        if (s.to == 1)
            kinds.push_back(s.bytes[0]);
    // The ready mark 250 comes last, behind the name (6) and the weapon order (9), so a peer that
    // counts it has been sent those already.
    EXPECT_EQ(kinds, (std::vector<uint8_t>{6, 9, 10, 250}));
    EXPECT_EQ(sent[0].bytes, (std::vector<uint8_t>{6, 116, 0}));

    my_player = 1;
    std::vector<uint8_t> order = {9, 5, 4, 3, 2, 1, 0, 9, 8, 7, 6};
    feed(2, order);
    for (int i = 0; i < 10; i++)
        EXPECT_EQ(weapon_order_table[2][i], order[size_t(i + 1)]);
    feed(2, {6, 116, 'Z', 'e', 'n', 0});
    EXPECT_STREQ(player_names[2], "Zen");
    feed(2, {250});
    EXPECT_EQ(ready_counts[2], 2);
    connection_count = 1;               // leave without the keep-alive rounds
    // A second byte of 115 instead of 116 ends the process with code 1. EXPECT_EXIT runs the call
    // in a child process, so the test itself goes on.
    EXPECT_EXIT(feed(2, {6, 115, 'A', 0}), ::testing::ExitedWithCode(1), "");
}

TEST_F(NetTest, StartGameAndLoadRequests)
{
    set_chain(2, 2);
    my_player = 1;
    // Bytes 1 to 3 are level, volume and difficulty, and byte 4 turns monsters off. The first
    // three differ, so a swap would show.
    feed(0, {5, 3, 1, 2, 1, 0, 1, 1, 0, 1, 1});
    EXPECT_EQ(current_level, 3);
    EXPECT_EQ(current_volume, 1);
    EXPECT_EQ(current_difficulty, 2);
    EXPECT_EQ(monsters_off, 1);
    EXPECT_EQ(friendly_fire, 1);
    EXPECT_EQ(game_type, 0);
    auto begun = std::count(trace_log.begin(), trace_log.end(), TraceEntry{"level_load_and_start", 4});
    EXPECT_EQ(begun, 1);

    // The map name starts at byte 11 without a terminating zero, so the receiver has to end it
    // from the packet length. Byte 8 carries the game type.
    std::vector<uint8_t> user = {8, 0, 0, 1, 0, 0, 0, 0, 2, 0, 1};
    for (char c : std::string("MYMAP.MAP"))
        user.push_back(uint8_t(c));
    feed(0, user);
    EXPECT_STREQ(user_map_name, "MYMAP.MAP");
    EXPECT_EQ(game_type, 2);
    EXPECT_EQ(friendly_fire, 1);

    // Kind 126 asks to load the slot in byte 1. The load runs within the call, which leaves
    // save_request_state at 0.
    feed(0, {126, 7});
    EXPECT_EQ(save_request_player, 0);
    EXPECT_EQ(save_request_slot, 7);
    EXPECT_EQ(save_request_state, 0);
    EXPECT_EQ(std::count(trace_log.begin(), trace_log.end(), TraceEntry{"save_read_game", 7}), 1);
}

// Each malformed packet must be dropped whole: the checked texts, counters and settings keep their
// values and no held step runs. Known values go in first, so that even a partial write shows.
TEST_F(NetTest, HostilePacketsChangeNothing)
{
    set_chain(2, 2);
    my_player = 1;
    std::strcpy(user_map_name, "KEEP.MAP");
    std::strcpy(player_names[0], "KEEP");
    current_volume = 0;
    save_request_slot = -1;
    for (int i = 0; i < 12; i++)
        weapon_order_table[0][i] = i % 10;
    std::vector<uint8_t> long_order(40, 1);
    long_order[0] = 9;
    std::vector<uint8_t> climb = {8, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, '.', '.', '/', 'x'};
    std::vector<uint8_t> slash = {8, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 'a', '/', 'b'};
    struct Case {
        const char *name;
        int16_t from;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"weapon order longer than a row", 0, long_order},
        {"weapon order entry out of range", 0, {9, 1, 2, 200, 4, 5, 6, 7, 8, 9, 0}},
        {"user map climbing out of the folder", 0, climb},
        {"user map in another folder", 0, slash},
        {"user map without a name", 0, {8, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}},
        {"start on a volume that is not there", 0, {5, 0, 9, 1, 0, 0, 0, 0, 0, 0, 0}},
        {"start packet cut short", 0, {5, 0, 0, 1}},
        {"load slot out of range", 0, {126, 10}},
        {"load slot of 128 and up", 0, {126, 200}},
        {"load without a slot", 0, {126}},
        {"sender 20", 20, {250}},
        {"sender -1", -1, {255}},
        {"remote sound 0", 0, {7, 0}},
        {"remote sound with no lump file", 0, {7, 3}},
        {"hub input cut short", 0, {1, 0xFF, 1, 2}},
        {"bundle cut short", 0, {0, 0xFF}},
        {"kinds nobody handles", 0, {2, 3, 4}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        trace_log.clear();
        feed(c.from, c.bytes);
        EXPECT_STREQ(user_map_name, "KEEP.MAP");
        EXPECT_EQ(current_volume, 0);
        EXPECT_EQ(save_request_slot, -1);
        // The out-of-range order has its 200 at this entry and the overlong one a 1, so the old 2
        // shows that neither was stored.
        EXPECT_EQ(weapon_order_table[0][2], 2);
        EXPECT_EQ(input_queue_end[0], 0);
        EXPECT_EQ(remote_sound_ticks, 0);
        // Senders 20 and -1 are outside the player range, so their packets must not count as ready
        // for anyone.
        EXPECT_EQ(std::count(ready_counts, ready_counts + MAX_PLAYERS, 0), MAX_PLAYERS);
        EXPECT_TRUE(trace_log.empty());
    }

    // over-long texts are cut to their buffers and terminated
    std::vector<uint8_t> name(102, 'N');
    name[0] = 6, name[1] = 116;
    feed(0, name);
    // 100 letters follow the two leading bytes; the copy stops one short of the buffer to leave
    // room for the zero.
    EXPECT_EQ(std::strlen(player_names[0]), sizeof player_names[0] - 1);
    std::vector<uint8_t> chat(300, 'c');
    chat[0] = 4;
    feed(0, chat);
    EXPECT_EQ(std::strlen(chat_message), sizeof chat_message - 1);

    // an input packet shorter than its flags: a message, and the queue untouched
    input_queue_end[0] = 5;             // no lag bytes on this tick
    testing::internal::CaptureStdout();
    // Flags 0x03 promise both movement fields, 4 bytes, but only 2 follow. The tick is not added,
    // so the queue end stays at 5.
    feed(0, {17, 0x03, 1, 2});
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "INVALID GAME PACKET!!! (2 too many bytes)\n");
    EXPECT_EQ(input_queue_end[0], 5);
    connection_count = 1;
    EXPECT_EXIT(feed(0, {255}), ::testing::ExitedWithCode(0), "");
}

TEST_F(NetTest, OneConnectionNeverFetches)
{
    set_chain(1, 1);
    inbox.push_back({0, {250}});
    // A packet is waiting, but with a single connection the poll must not ask for it.
    net_poll_packets();
    EXPECT_EQ(fetches, 0);
    net_send_input_packet();
    EXPECT_TRUE(sent.empty());
    set_chain(2, 2);
    net_poll_packets();
    EXPECT_EQ(fetches, 2);              // the packet, then none left
    EXPECT_EQ(ready_counts[0], 1);
}

} // namespace
