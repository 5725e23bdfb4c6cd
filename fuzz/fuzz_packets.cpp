// Packets from a peer: the input is a stream of (sender u8, length u16, bytes)
// records that the network layer hands over one by one, read by a player in
// the middle of a four-player chain.
#include "fuzz/fuzz.h"
#include "shell/shell.h"
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

const uint8_t *stream;
size_t stream_left;

int32_t fetch_from_stream(int16_t *sender, uint8_t *buffer)
{
    while (stream_left >= 3) {
        int16_t from = int8_t(stream[0]);
        size_t length = size_t(stream[1] | stream[2] << 8);
        stream += 3;
        stream_left -= 3;
        if (length > stream_left)
            length = stream_left;
        if (length > size_t(NET_PACKET_MAX))
            length = NET_PACKET_MAX;
        const uint8_t *p = stream;
        stream += length;
        stream_left -= length;
        // leaving the game waits on the clock for keep-alives; those paths
        // are left to the tests
        if (length >= 1 && (p[0] == 255 || (p[0] == 6 && (length < 2 || p[1] != NET_VERSION))))
            continue;
        *sender = from;
        std::memcpy(buffer, p, length);
        return int32_t(length);
    }
    return 0;
}

// level entry and saved games are fuzzed by their own targets
bool hold_heavy_steps(const char *step, int)
{
    static const std::set<std::string> held = {"level_begin_game", "level_load_and_start", "save_read_game"};
    return held.count(step) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_setup();
    std::vector<uint8_t> copy(data, data + size);   // exactly its size
    stream = copy.data();
    stream_left = copy.size();
    connection_count = 2;
    players_in_game = 4;
    player_chain_head = 0;
    for (int i = 0; i < MAX_PLAYERS; i++)
        player_chain_next[i] = int16_t(i + 1 < 4 ? i + 1 : -1);
    my_player = 1;
    packet_interval = int8_t(1 << (size % 3));
    std::memset(input_queue_end, 0, sizeof input_queue_end);
    std::memset(player_present, 1, sizeof player_present);
    std::memset(sync_head, 0, sizeof sync_head);
    net_fetch_hook = fetch_from_stream;
    shell_trace_hook = hold_heavy_steps;
    net_send_hook = nullptr;
    return fuzz_run([&] { net_poll_packets(); });
}
