// The packet writers: the queued local input in either scheme, the start-up
// exchange of names and settings, and the keep-alives of a leaving player.
#include "shell/shell.h"

#include "level/level.h"
#include <chrono>
#include <climits>
#include <thread>
#include <cctype>
#include <cstring>

// Builds the outgoing packets and hands each one, receiver by receiver, to net_send_packet; the
// receivers come from a walk of the player chain that skips the local player.
// net_send_input_packet picks the scheme from net_mode and from whether the local player heads the
// chain. An input travels as a flag byte and the fields changed since the tick before, followed by
// the sync bytes not sent yet. The handlers behind net_handle_packet parse the same layouts, so
// both sides must change together.
void net_send_to_others(const uint8_t *data, int32_t length)
{
    for (int16_t p = player_chain_head; p >= 0; p = player_chain_next[p])
        if (p != my_player)
            net_send_packet(p, data, length);
}

static const PlayerInput &queued(int32_t tick, int p)
{
    // The mask needs INPUT_QUEUE_TICKS to be a power of two. It also makes tick -1, asked for when
    // tick 0 is encoded, the last slot of the ring.
    return tick_input_queue[tick & (INPUT_QUEUE_TICKS - 1)][p];
}

static int8_t lag_byte(int p)
{
    // A player with no measurement since lag_min_reset still holds INT_MAX and goes out as 127.
    int32_t v = lag_min[p];
    return int8_t(v < -128 ? -128 : v > 127 ? 127 : v);
}

static void lag_min_reset()
{
    for (int32_t &m : lag_min)
        m = INT_MAX;
}

// the own sync bytes not sent yet; the ring holds 256, so never more than that
static int32_t put_unsent_sync(uint8_t *out)
{
    int32_t head = sync_head[my_player];
    // Older bytes are given up when too many wait: with head 400 and sync_sent 100, sending
    // resumes at 145 and 255 bytes go out.
    if (head - sync_sent > 255)
        sync_sent = head - 255;
    int32_t n = 0;
    while (sync_sent < head)
        out[n++] = sync_bytes[my_player][sync_sent++ & 255];
    return n;
}

// every-player scheme: kind 17, or 16 for the first tick of a game
static void send_to_every_player()
{
    int32_t t = input_queue_end[my_player] - 1;
    uint8_t *out = packet_in;
    int32_t j = 1;
    out[0] = t == 0 ? 16 : 17;
    // Only the first player of the chain adds lag bytes, and only on ticks divisible by 32. The
    // receiver works out their presence from its own tick count, as nothing in the packet marks
    // them.
    if (my_player == player_chain_head && (t & 31) == 0) {
        for (int p = player_chain_next[player_chain_head]; p >= 0; p = player_chain_next[p])
            out[j++] = uint8_t(lag_byte(p));
        lag_min_reset();
    }
    j += net_encode_input(out + j, queued(t - 1, my_player), queued(t, my_player));
    j += put_unsent_sync(out + j);
    net_send_to_others(out, j);
}

// hub scheme, a player other than the first: kind 1 to the first
static void send_to_hub()
{
    int32_t t = input_queue_end[my_player] - 1;
    uint8_t *out = packet_in;
    out[0] = 1;
    // Encoded against the tick before, so the first player must already hold that tick to rebuild
    // this one.
    int32_t j = 1 + net_encode_input(out + 1, queued(t - 1, my_player), queued(t, my_player));
    j += put_unsent_sync(out + j);
    net_send_packet(player_chain_head, out, j);
}

// hub scheme, the first player: a bundle for each tick every present player has sent
static void send_bundles()
{
    for (int p = player_chain_head; p >= 0; p = player_chain_next[p])
        if (input_queue_end[p] <= master_sent) {
            // A player's queue has not reached the next tick to bundle, so a single byte goes out
            // instead, which net_handle_packet ignores.
            const uint8_t keep_alive = 127;
            net_send_to_others(&keep_alive, 1);
            return;
        }
    // its own queue bounds the loop even when nobody else is present any more
    while (master_sent < input_queue_end[my_player]) {
        for (int p = player_chain_head; p >= 0; p = player_chain_next[p])
            if (player_present[p] && input_queue_end[p] <= master_sent)
                return;
        int32_t t = master_sent;
        uint8_t *out = packet_in;
        int32_t j = 1;
        out[0] = 0;
        if ((t & 31) == 0) {
            for (int p = player_chain_next[player_chain_head]; p >= 0; p = player_chain_next[p])
                if (player_present[p])
                    out[j++] = uint8_t(lag_byte(p));
            lag_min_reset();
        }
        // The flag bytes of the present players stand together ahead of the fields, so the reader
        // can add up the whole size before it queues an input.
        int32_t flags_at = j;
        for (int p = player_chain_head; p >= 0; p = player_chain_next[p])
            if (player_present[p])
                j++;
        int32_t k = 0;
        for (int p = player_chain_head; p >= 0; p = player_chain_next[p]) {
            if (!player_present[p])
                continue;
            uint8_t f = net_input_flags(queued(t - 1, p), queued(t, p));
            out[flags_at + k++] = f;
            j += net_write_input_fields(out + j, f, queued(t, p));
        }
        j += put_unsent_sync(out + j);
        for (int p = player_chain_head; p >= 0; p = player_chain_next[p])
            if (p != my_player && player_present[p])
                net_send_packet(int16_t(p), out, j);
        // Presence is cleared only after the send, so the bundle with the quit bit still counts
        // the leaving player and still reaches that player. Readers clear it at the same tick,
        // which keeps their byte counts equal to the hub's.
        for (int p = player_chain_head; p >= 0; p = player_chain_next[p])
            if (queued(t, p).bits & INPUT_QUIT)
                player_present[p] = 0;
        // Each input stands for packet_interval ticks: with 2, the bundles carry ticks 0, 2, 4. An
        // interval of 0 must count as 1 or the loop would not advance.
        master_sent += packet_interval > 0 ? packet_interval : 1;
    }
}

void net_send_input_packet()
{
    if (connection_count < 2)
        return;
    if (net_mode == 1)
        send_to_every_player();
    else if (my_player != player_chain_head)
        send_to_hub();
    else
        send_bundles();
}

void net_send_player_info()
{
    // the configuration holds no name of the player, so the name is empty
    const char *name = "";
    char *mine = player_names[my_player];
    size_t n = std::strlen(name);
    // Leaves room for the closing zero, both in the table and in the packet.
    if (n > sizeof player_names[0] - 1)
        n = sizeof player_names[0] - 1;
    std::memset(mine, 0, sizeof player_names[0]);
    for (size_t i = 0; i < n; i++)
        mine[i] = char(std::toupper(static_cast<unsigned char>(name[i])));
    if (connection_count < 2)
        return;

    uint8_t *out = packet_out;
    out[0] = 6;
    out[1] = NET_VERSION;
    std::memcpy(out + 2, mine, n);
    out[2 + n] = 0;
    net_send_to_others(out, int32_t(n + 3));

    out[0] = 9;
    for (int i = 0; i < 10; i++) {
        // The local settings are taken from slot 0 into the player's own slot; for player 0 this
        // changes nothing.
        weapon_order_table[my_player][i] = weapon_order_table[0][i];
        out[1 + i] = uint8_t(weapon_order_table[my_player][i]);
    }
    net_send_to_others(out, 11);

    players[my_player].game_mouse_aiming = players[0].game_mouse_aiming;
    out[0] = 10;
    out[1] = uint8_t(players[my_player].game_mouse_aiming);
    net_send_to_others(out, 2);

    net_poll_packets();
    level_wait_for_all_players();
}

void net_quit_wait()
{
    input_sampling_on = 0;
    const uint8_t keep_alive = 127;
    for (int i = 0; i < 8; i++) {
        // Eight rounds of 4 clock ticks make 32 at most. The clock must be advanced from
        // elsewhere, or the inner loop does not end.
        int32_t until = game_clock.load(std::memory_order_relaxed) + 4;
        while (game_clock.load(std::memory_order_relaxed) < until) {
            net_poll_packets();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (kb_test_key_once(1))
            return;
        net_send_to_others(&keep_alive, 1);
    }
}
