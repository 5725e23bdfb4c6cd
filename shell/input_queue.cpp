// The tick input queue, the sampling clocks and the input hook that the engine
// calls from inside its drawing: it samples at most one tick per call.
#include "shell/shell.h"
#include "player/player.h"
#include "screen/screen.h"
#include <climits>

PlayerInput tick_input_queue[INPUT_QUEUE_TICKS][MAX_PLAYERS];
int32_t input_queue_end[MAX_PLAYERS];
PlayerInput tick_inputs[MAX_PLAYERS];
PlayerInput local_input;
int32_t acc_forward, acc_sideways, acc_turn, acc_pitch;
uint32_t acc_bits;

int32_t sample_clock;
int32_t tick_clock;
int32_t ticks_executed;
uint8_t input_sampling_on;

int32_t lag_min[MAX_PLAYERS];
int32_t lag_max;
int32_t jitter_allowance = 1;
int32_t clock_adjust;
uint8_t quick_exit_done;

static bool hook_running;

void level_reset_clocks()
{
    input_forward = input_sideways = input_turn = input_pitch = 0;
    game_clock.store(0, std::memory_order_relaxed);
    sample_clock = 0;
    tick_clock = 0;
    cloud_sky_pan_mark = 0;
    input_sampling_on = 1;
}

void input_hold_for_menu(int open)
{
    if (players_in_game >= 2 || demo_state == 2)
        return;
    input_sampling_on = open ? 0 : 1;
    game_clock.store(sample_clock, std::memory_order_relaxed);
}

// Every 32nd local tick the allowance follows the worst lag seen, and every
// player but the first of the chain pulls its clock toward the first one.
static void net_update_lag()
{
    int32_t local_end = input_queue_end[my_player];
    for (int p = player_chain_head; p >= 0; p = player_chain_next[p]) {
        if (p == my_player)
            continue;
        int32_t d = local_end - 1 - input_queue_end[p];
        if (d < lag_min[p])
            lag_min[p] = d;
        if (d > lag_max)
            lag_max = d;
    }
    if (((local_end - 1) & 31) != 0)
        return;

    int32_t h = lag_max - jitter_allowance;
    lag_max = 0;
    if (h > 0)
        jitter_allowance += (h + 3) >> 2;
    else if (h < 0)
        jitter_allowance -= (1 - h) >> 2;

    if (my_player != player_chain_head) {
        int first = player_chain_head;
        int32_t d = lag_min[first] - clock_adjust;
        if (d > 8 || d < -8)
            d >>= 1;
        else if (d > 2 || d < -2)
            d = d > 0 ? 1 : -1;
        else
            d = 0;
        game_clock.fetch_sub(4 * d, std::memory_order_relaxed);
        lag_min[first] -= d;
        clock_adjust += d;
        for (int32_t &m : lag_min)
            m = INT_MAX;
    }
    // the first player's minima go into its packet first; its sender resets them
}

void net_quick_exit_test()
{
    if (!quick_exit_done && kb_test_key_once(29) && kb_test_key_once(56) && kb_test_key_once(95)) {
        quick_exit_done = 1;
        game_leave("Quick Exit.");
    }
}

static void net_frame_hook_body()
{
    net_quick_exit_test();

    if (game_clock.load(std::memory_order_relaxed) < sample_clock + 4 || !input_sampling_on)
        return;
    sample_clock += 4;

    net_poll_packets();
    if (stub_zero() >= 16)              // the network layer's outgoing packet count
        return;

    int32_t local_end = input_queue_end[my_player];
    for (int p = player_chain_head; p >= 0; p = player_chain_next[p])
        if (p != my_player && input_queue_end[p] < local_end - 200)
            return;

    input_get_local(int16_t(my_player));
    shell_trace("local_input", my_player);
    acc_forward += local_input.move_x;
    acc_sideways += local_input.move_y;
    acc_turn += local_input.turn;
    acc_pitch += local_input.pitch;
    acc_bits |= local_input.bits;

    PlayerInput *slot = &tick_input_queue[local_end & (INPUT_QUEUE_TICKS - 1)][my_player];
    if (local_end & (packet_interval - 1)) {
        *slot = tick_input_queue[(local_end - 1) & (INPUT_QUEUE_TICKS - 1)][my_player];
        input_queue_end[my_player] = local_end + 1;
        return;
    }

    int32_t interval = packet_interval > 0 ? packet_interval : 1;
    *slot = PlayerInput{};
    slot->move_x = int16_t(acc_forward / interval);
    slot->move_y = int16_t(acc_sideways / interval);
    slot->turn = int8_t(acc_turn / interval);
    slot->pitch = int8_t(acc_pitch / interval);
    slot->bits = acc_bits;
    acc_forward = acc_sideways = acc_turn = acc_pitch = 0;
    acc_bits = 0;
    input_queue_end[my_player] = local_end + 1;

    if (connection_count < 2) {
        if (players_in_game > 1) {
            for (int p = player_chain_head; p >= 0; p = player_chain_next[p]) {
                if (p == my_player)
                    continue;
                if (player_ai) {
                    if (shell_trace("bot_build_input", p))
                        bot_build_input(int16_t(p), &tick_input_queue[input_queue_end[p] & (INPUT_QUEUE_TICKS - 1)][p]);
                }
                input_queue_end[p]++;
            }
        }
        return;
    }

    net_update_lag();
    net_send_input_packet();
}

void net_frame_hook()
{
    // The engine calls the hook from inside drawing; what the hook calls must
    // never bring it back in.
    if (hook_running)
        return;
    hook_running = true;
    net_frame_hook_body();
    hook_running = false;
}
