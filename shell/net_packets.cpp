// The packet reader: every kind a peer can send, each checked for length and
// ranges before anything is changed.  A peer's packet is outside input, so a
// malformed one is dropped whole; none is read past its end.
#include "shell/shell.h"

#include "frontend/frontend.h"
#include "level/level.h"
#include "screen/screen.h"
#include "script/script.h"
#include "sound/sound.h"
#include <cstring>

// Holds the packet buffers and the per-player network state, and turns received packets into game
// state. net_poll_packets drains the network into packet_in and net_handle_packet picks a reader
// by the first byte. The input readers extend a player's run in tick_input_queue and append the
// rest of the packet to that player's ring of sync bytes. Inputs are deltas against the tick
// before, so they must be applied in order, and the readers must track presence and tick numbers
// exactly as the writers do to find the fields.
uint8_t packet_in[NET_PACKET_MAX];
uint8_t packet_out[NET_PACKET_MAX];
uint8_t scratch_buffer[NET_PACKET_MAX];

char player_names[MAX_PLAYERS][32];
uint8_t ready_counts[MAX_PLAYERS];
uint8_t sync_bytes[MAX_PLAYERS][256];
// Counts the bytes ever appended and is masked only when indexing, so head minus sync_sent gives
// the number still to send.
int32_t sync_head[MAX_PLAYERS];
int32_t sync_sent;
int32_t master_sent;
uint8_t player_present[MAX_PLAYERS];

// When set, it replaces the engine's fetch in net_poll_packets: it fills in the sender and the
// buffer and returns the length, with 0 or less for nothing waiting.
int32_t (*net_fetch_hook)(int16_t *sender, uint8_t *buffer);

// ---------------------------------------------------------------------------
// delta-coded input

uint8_t net_input_flags(const PlayerInput &prev, const PlayerInput &cur)
{
    uint8_t f = 0;
    if (cur.move_x != prev.move_x) f |= 0x01;
    if (cur.move_y != prev.move_y) f |= 0x02;
    if (cur.turn != prev.turn) f |= 0x04;
    // The four bytes of the button bits are compared one by one. Going from 0x00000001 to
    // 0x00000101 changes only byte 1, which sets flag 0x10.
    for (int b = 0; b < 4; b++)
        if (((cur.bits ^ prev.bits) >> (8 * b)) & 0xFF)
            f |= uint8_t(0x08 << b);
    if (cur.pitch != prev.pitch) f |= 0x80;
    return f;
}

int32_t net_input_fields_size(uint8_t flags)
{
    int32_t n = 0;
    for (int b = 0; b < 8; b++)
        if (flags & (1 << b))
            n += b < 2 ? 2 : 1;
    return n;
}

int32_t net_write_input_fields(uint8_t *out, uint8_t flags, const PlayerInput &cur)
{
    // Fields go out in the order of their flag bits, low byte first. net_read_input_fields relies
    // on this order, and net_input_fields_size on the widths.
    int32_t j = 0;
    if (flags & 0x01) { out[j++] = uint8_t(cur.move_x); out[j++] = uint8_t(uint16_t(cur.move_x) >> 8); }
    if (flags & 0x02) { out[j++] = uint8_t(cur.move_y); out[j++] = uint8_t(uint16_t(cur.move_y) >> 8); }
    if (flags & 0x04) out[j++] = uint8_t(cur.turn);
    for (int b = 0; b < 4; b++)
        if (flags & (0x08 << b))
            out[j++] = uint8_t(cur.bits >> (8 * b));
    if (flags & 0x80) out[j++] = uint8_t(cur.pitch);
    return j;
}

int32_t net_encode_input(uint8_t *out, const PlayerInput &prev, const PlayerInput &cur)
{
    uint8_t f = net_input_flags(prev, cur);
    out[0] = f;
    // An unchanged input costs one byte, a zero flag byte.
    return 1 + net_write_input_fields(out + 1, f, cur);
}

int32_t net_read_input_fields(const uint8_t *in, int32_t available, uint8_t flags, PlayerInput *io)
{
    int32_t need = net_input_fields_size(flags);
    // Tested before the first write, so on -1 the input in io is untouched.
    if (need > available)
        return -1;
    int32_t j = 0;
    if (flags & 0x01) { io->move_x = int16_t(in[j] | in[j + 1] << 8); j += 2; }
    if (flags & 0x02) { io->move_y = int16_t(in[j] | in[j + 1] << 8); j += 2; }
    if (flags & 0x04) io->turn = int8_t(in[j++]);
    for (int b = 0; b < 4; b++)
        if (flags & (0x08 << b)) {
            // Swaps one byte and keeps the other three: bits 0x00000101 with flag 0x10 and byte
            // 0x02 become 0x00000201.
            io->bits = (io->bits & ~(0xFFu << (8 * b))) | uint32_t(in[j++]) << (8 * b);
        }
    if (flags & 0x80) io->pitch = int8_t(in[j++]);
    return j;
}

// ---------------------------------------------------------------------------
// helpers of the receivers

static PlayerInput &queue_slot(int32_t tick, int p)
{
    return tick_input_queue[tick & (INPUT_QUEUE_TICKS - 1)][p];
}

static bool player_number_valid(int32_t p) { return p >= 0 && p < MAX_PLAYERS; }

static void sync_append(int p, const uint8_t *data, int32_t count)
{
    for (int32_t i = 0; i < count; i++) {
        // The ring keeps the latest 256 bytes; appending more overwrites the oldest.
        sync_bytes[p][sync_head[p] & 255] = data[i];
        sync_head[p]++;
    }
}

// the player's input of the next tick: last tick's with the present fields replaced
static void queue_next_input(int p, uint8_t flags, const uint8_t *fields)
{
    int32_t t = input_queue_end[p];
    // Fields without a flag keep the value from tick t - 1. For t = 0 that is the last slot of the
    // ring, the same one the sender encoded against.
    PlayerInput in = queue_slot(t - 1, p);
    // The size passed as available is the one the flags ask for, so this call cannot fail. Callers
    // must have checked that the packet really holds that many bytes.
    net_read_input_fields(fields, net_input_fields_size(flags), flags, &in);
    queue_slot(t, p) = in;
    input_queue_end[p] = t + 1;
}

// a received input stands for packet_interval ticks
static void queue_repeat(int p)
{
    // Starts at 1 because queue_next_input has already filled the first tick: an interval of 3
    // adds two copies, and 0 or 1 adds none.
    for (int i = 1; i < packet_interval; i++) {
        int32_t t = input_queue_end[p];
        queue_slot(t, p) = queue_slot(t - 1, p);
        input_queue_end[p] = t + 1;
    }
}

static int32_t chain_count(bool present_only, bool skip_first)
{
    int32_t n = 0;
    for (int p = player_chain_head; p >= 0; p = player_chain_next[p]) {
        if (skip_first && p == player_chain_head)
            continue;
        if (!present_only || player_present[p])
            n++;
    }
    return n;
}

// the lag bytes: one per player after the first; the local player's is its clock adjustment
static void read_lag_bytes(const uint8_t *at, bool present_only)
{
    int32_t i = 0;
    for (int p = player_chain_next[player_chain_head]; p >= 0; p = player_chain_next[p]) {
        if (present_only && !player_present[p])
            continue;
        // The other players' bytes are stepped over, but they still count, since the position
        // alone tells whose byte it is.
        if (p == my_player)
            clock_adjust = int8_t(at[i]);
        i++;
    }
}

// ---------------------------------------------------------------------------
// the kinds

// the hub's bundle, at a player other than the first
static void net_read_bundle(int16_t sender, const uint8_t *data, int32_t length)
{
    int first = player_chain_head;
    if (first < 0 || sender != first || my_player == first)
        return;
    int32_t j = 1;
    // The first player's queue end is the tick this bundle carries. It must be read before
    // queue_next_input moves it on.
    bool with_lag = (input_queue_end[first] & 31) == 0;
    if (with_lag)
        j += chain_count(true, true);
    int32_t flags_at = j;
    int32_t present = chain_count(true, false);
    j += present;
    // The flag bytes must lie inside the packet before the loop below reads them to size the
    // fields.
    if (j > length)
        return;
    int32_t fields_at = j;
    {
        int32_t k = 0;
        for (int p = first; p >= 0; p = player_chain_next[p])
            if (player_present[p])
                fields_at += net_input_fields_size(data[flags_at + k++]);
    }
    if (fields_at > length)
        return;

    if (with_lag)
        read_lag_bytes(data + 1, true);
    int32_t k = 0;
    for (int p = first; p >= 0; p = player_chain_next[p]) {
        if (!player_present[p])
            continue;
        uint8_t f = data[flags_at + k++];
        // The local queue already holds the player's own input, so here its fields are only
        // skipped. Its flags still matter, because the next player's fields start after them.
        if (p != my_player) {
            queue_next_input(p, f, data + j);
            if (queue_slot(input_queue_end[p] - 1, p).bits & INPUT_QUIT)
                player_present[p] = 0;
        }
        j += net_input_fields_size(f);
    }
    // The bytes left over are the hub's sync bytes. They go into the ring of every player but the
    // local one, because a bundle carries no others.
    for (int p = 0; p < MAX_PLAYERS; p++)
        if (p != my_player)
            sync_append(p, data + j, length - j);
    for (int p = first; p >= 0; p = player_chain_next[p])
        if (p != my_player)
            queue_repeat(p);
    // Keeps the count of bundled ticks in step with the hub, which advances by the same interval.
    master_sent += packet_interval;
}

// one player's input at the hub's first player
static void net_read_hub_input(int16_t sender, const uint8_t *data, int32_t length)
{
    if (sender == my_player || length < 2)
        return;
    uint8_t f = data[1];
    // Kind and flags take two bytes, then come the fields; whatever follows is sync data.
    int32_t end = 2 + net_input_fields_size(f);
    if (end > length)
        return;
    queue_next_input(sender, f, data + 2);
    sync_append(sender, data + end, length - end);
    queue_repeat(sender);
}

// every-player scheme: kinds 16 (first tick) and 17
static void net_read_peer_input(int16_t sender, const uint8_t *data, int32_t length)
{
    if (sender == my_player)
        return;
    // The first tick of a game restarts the counters. The sender's queue end must be 0 before the
    // lag test below, so that tick 0 counts as a multiple of 32.
    if (data[0] == 16) {
        predict_position = 0;
        master_sent = 0;
        ticks_executed = 0;
        input_queue_end[sender] = 0;
        sync_check_index = 0;
        sync_head[sender] = 0;
    }
    int32_t j = 1;
    bool with_lag = (input_queue_end[sender] & 31) == 0 && sender == player_chain_head;
    if (with_lag)
        j += chain_count(false, true);
    // The flag byte is read only if it lies inside the packet; otherwise need is already past the
    // length and the packet is dropped. From the first of two players at tick 32, j is 2, and
    // flags 0x05 add 3 bytes, so need is 6; a length of 8 leaves 2 sync bytes.
    int32_t need = j + 1 + (j < length ? net_input_fields_size(data[j]) : 0);
    if (need > length) {
        std::printf("INVALID GAME PACKET!!! (%ld too many bytes)\n", long(need - length));
        return;
    }
    if (with_lag)
        read_lag_bytes(data + 1, false);
    queue_next_input(sender, data[j], data + j + 1);
    sync_append(sender, data + need, length - need);
    queue_repeat(sender);
}

static void net_read_chat(const uint8_t *data, int32_t length)
{
    int32_t n = length - 1;
    if (n > int32_t(sizeof chat_message) - 1)
        n = int32_t(sizeof chat_message) - 1;
    std::memcpy(chat_message, data + 1, size_t(n));
    // The text is cut to fit and closed here, so the sender need not send a zero; a packet of only
    // the kind byte gives an empty message.
    chat_message[n] = 0;
    hud_push_message(chat_message);
    sound_play(243);
    status_bar_redraw = 1;
    border_redraw_pending = 1;
}

// a map file name from a peer: a plain name in the game folder, nothing else
static bool user_map_name_safe(const uint8_t *name, int32_t n)
{
    // A name as long as the buffer is refused as well, because net_read_start adds a closing zero.
    if (n <= 0 || n >= int32_t(sizeof user_map_name))
        return false;
    for (int32_t i = 0; i < n; i++)
        if (name[i] < 0x20 || name[i] >= 0x7F || name[i] == '/' || name[i] == '\\' || name[i] == ':')
            return false;
    // Only a leading pair of dots is refused; dots further on are allowed.
    return !(n >= 2 && name[0] == '.' && name[1] == '.');
}

// kinds 5 and 8: the options of the game to start, then the map's name for 8
static void net_read_start(const uint8_t *data, int32_t length)
{
    bool user_map = data[0] == 8;
    if (length < (user_map ? NET_START_BYTES + 1 : NET_START_BYTES))
        return;
    // The volume, level, difficulty and game type are checked before the first assignment, so a
    // refused packet leaves the running game's options alone.
    if (data[1] >= SCRIPT_LEVELS_PER_VOLUME || data[2] >= SCRIPT_VOLUMES || data[3] > 4 || data[8] > 2)
        return;
    if (user_map && !user_map_name_safe(data + NET_START_BYTES, length - NET_START_BYTES))
        return;

    current_level = pending_level = data[1];
    current_volume = pending_volume = data[2];
    current_difficulty = pending_difficulty = data[3];
    monsters_off = pending_monsters_off = data[4];
    respawn_monsters = pending_respawn_monsters = data[5];
    respawn_items = pending_respawn_items = data[6];
    respawn_inventory = pending_respawn_inventory = data[7];
    pending_game_type = data[8];
    if (user_map) {
        // For a user map the game type is already in force when level_begin_game runs. For kind 5
        // the old type stays until after that call.
        game_type = data[8];
        int32_t n = length - NET_START_BYTES;
        std::memcpy(user_map_name, data + NET_START_BYTES, size_t(n));
        user_map_name[n] = 0;
    }
    markers = pending_markers = data[9];
    friendly_fire = pending_friendly_fire = data[10];

    for (int16_t p = player_chain_head; p >= 0; p = player_chain_next[p]) {
        player_reset_weapon_state(p);
        player_reset_item_amounts(p);
    }
    if (shell_trace("level_begin_game", current_volume * 100 + current_level))
        level_begin_game(int8_t(current_volume), int8_t(current_level), int8_t(current_difficulty));
    if (!user_map)
        game_type = pending_game_type;
    if (shell_trace("level_load_and_start", 4))
        level_load_and_start(4);
}

static void net_read_player_name(int16_t sender, const uint8_t *data, int32_t length)
{
    if (length < 2)
        return;
    if (data[1] != NET_VERSION)
        game_leave("\nYou cannot play Vask with different versions.");
    char *name = player_names[sender];
    int32_t n = 0;
    // Stops at a zero, at the end of the packet or after 31 characters, whichever comes first.
    while (2 + n < length && data[2 + n] != 0 && n < int32_t(sizeof player_names[0]) - 1) {
        name[n] = char(data[2 + n]);
        n++;
    }
    // Clears the whole tail, so nothing of a longer earlier name remains and the name ends in a
    // zero.
    std::memset(name + n, 0, sizeof player_names[0] - size_t(n));
}

static void net_read_remote_sound(const uint8_t *data, int32_t length)
{
    if (length < 2)
        return;
    // Sounds are numbered from 1 in the packet, while the lookup takes n - 1.
    int32_t n = data[1];
    if (n < 1 || n > 10 || n > rts_sound_count())
        return;
    if (!config.sound_toggle || config.out == 1 || fx_device == 13)
        return;
    const uint8_t *sound = RTS_GetSound(n - 1);
    if (!sound)
        return;
    // the driver's voice-file start for data that begins with 'C', else its
    // wave-file start, pitch 0, volume 255, tag -n; neither driver is here
    stub_one(sound, 0, 255, -n);
    remote_sound_ticks = 7;
}

static void net_read_weapon_order(int16_t sender, const uint8_t *data, int32_t length)
{
    int32_t n = length - 1;
    if (n > 10)
        return;
    // All entries are checked before one is stored, so a bad entry cannot leave the order half
    // replaced. A shorter packet replaces just the leading entries.
    for (int32_t i = 0; i < n; i++)
        if (data[1 + i] > 9)
            return;
    for (int32_t i = 0; i < n; i++)
        weapon_order_table[sender][i] = data[1 + i];
}

static void net_read_load_request(int16_t sender, const uint8_t *data, int32_t length)
{
    if (length < 2 || data[1] >= 10)
        return;
    // The request state is 2 only while the load runs and is back at 0 afterwards, also when
    // shell_trace returns false and the load is skipped.
    save_request_state = 2;
    save_request_is_save = 0;
    save_request_player = sender;
    save_request_slot = data[1];
    if (shell_trace("save_read_game", data[1]))
        save_read_game(int8_t(data[1]));
    save_request_state = 0;
}

void net_handle_packet(int16_t sender, const uint8_t *data, int32_t length)
{
    // The readers use the sender as an array index and data[0] picks the reader, so both must be
    // in range before the switch.
    if (!player_number_valid(sender) || length < 1 || length > NET_PACKET_MAX)
        return;
    switch (data[0]) {
    case 0: net_read_bundle(sender, data, length); break;
    case 1: net_read_hub_input(sender, data, length); break;
    case 4: net_read_chat(data, length); break;
    case 5:
    case 8: net_read_start(data, length); break;
    case 6: net_read_player_name(sender, data, length); break;
    case 7: net_read_remote_sound(data, length); break;
    case 9: net_read_weapon_order(sender, data, length); break;
    case 16:
    case 17: net_read_peer_input(sender, data, length); break;
    case 126: net_read_load_request(sender, data, length); break;
    // The count is a byte and wraps to 0 after 255.
    case 250: ready_counts[sender]++; break;
    case 255: game_leave(" ");
    default: break;                     // 10, 127 and the rest: nothing to do
    }
}

void net_poll_packets()
{
    // Comes before the connection test, so it also runs in a game with one player.
    net_quick_exit_test();
    if (connection_count < 2)
        return;
    for (;;) {
        int16_t sender = -1;
        int32_t length = net_fetch_hook ? net_fetch_hook(&sender, packet_in)
                                        : eng_net_fetch_packet(&sender, packet_in);
        if (length <= 0)
            return;
        // The packet must be finished with when this returns, as the next fetch reuses packet_in.
        // The input writers build their packets in the same buffer.
        net_handle_packet(sender, packet_in, length);
    }
}
