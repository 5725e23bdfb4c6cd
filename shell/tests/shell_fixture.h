/*
 * Puts the shell's globals into a known state before each test and installs a hook that lets a
 * test follow and steer the traced steps. A step is logged first, then shown to the test's own
 * callback if there is one, and the hook's answer tells the caller whether to carry it out. The
 * log, the callback and the held names are inline variables, so every source file of one test
 * program shares them.
 */
#pragma once
// Shared set-up for the shell's tests: one local player, empty queues, the
// clock stopped at 0, and a recorder for the game's traced steps.
#include "shell/shell.h"
#include "actors/actors.h"
#include "frontend/frontend.h"
#include "level/level.h"
#include "screen/screen.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

struct TraceEntry {
    std::string step;
    int arg;
    bool operator==(const TraceEntry &) const = default;
};

inline std::vector<TraceEntry> trace_log;
inline std::function<void(const char *, int)> trace_extra;

// Steps that call into other parts of the game which a test holds back.
inline std::set<std::string> held_steps;

inline bool record_trace(const char *step, int arg)
{
    trace_log.push_back({step, arg});
    if (trace_extra)
        trace_extra(step, arg);
    // False asks the caller to skip the step; it has been logged either way.
    return held_steps.count(step) == 0;
}

inline std::vector<std::string> traced_steps()
{
    std::vector<std::string> out;
    for (const TraceEntry &e : trace_log)
        out.push_back(e.step);
    return out;
}

inline void set_chain(int players_count, int connections)
{
    players_in_game = players_count;
    connection_count = int16_t(connections);
    my_player = 0;
    display_player = 0;
    player_chain_head = 0;
    // Links the players in index order and ends with -1: three players give 0, 1, 2, -1, and the
    // unused entries are -1 as well.
    for (int i = 0; i < MAX_PLAYERS; i++)
        player_chain_next[i] = int16_t(i + 1 < players_count ? i + 1 : -1);
}

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::memset(tick_input_queue, 0, sizeof(tick_input_queue));
        std::memset(input_queue_end, 0, sizeof(input_queue_end));
        std::memset(tick_inputs, 0, sizeof(tick_inputs));
        std::memset(players, 0, sizeof(players));
        local_input = PlayerInput{};
        acc_forward = acc_sideways = acc_turn = acc_pitch = 0;
        acc_bits = 0;
        game_clock.store(0);
        sample_clock = tick_clock = ticks_executed = 0;
        input_sampling_on = 1;
        packet_interval = 1;
        player_ai = 0;
        paused = 0;
        tick_counter = 0;
        demo_state = 0;
        jitter_allowance = 0;
        quick_exit_done = 0;
        set_chain(1, 1);
        trace_log.clear();
        trace_extra = nullptr;
        held_steps.clear();
        shell_trace_hook = record_trace;
    }
    void TearDown() override
    {
        shell_trace_hook = nullptr;
        // A callback may refer to a test's local variables, so it must not outlive the test.
        trace_extra = nullptr;
    }
};
