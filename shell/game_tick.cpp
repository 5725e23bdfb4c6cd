// The tick runner and the per-tick driver. The order of the steps is the
// game's determinism contract: demos and multiplayer games replay only when
// every machine runs the same movers in the same order with the same draws.
#include "shell/shell.h"
#include "player/player.h"
#include "actors/actors.h"
#include "level/level.h"
#include "screen/screen.h"
#include "sound/sound.h"
#include "frontend/frontend.h"
#include "script/script.h"
#include <cstdio>
#include <cstring>

// Runs the game in fixed steps from the input ring. game_run_queued_ticks first brings the
// prediction up to the local queue end and polls the network, then calls game_tick while the
// chained players have input and the local queue is further ahead than the jitter allowance.
// Within a step, save requests come first, then this tick's inputs are copied out, and only then
// do quits, the sync byte, the players and the movers run, since they read those inputs or the
// chain the quits leave. A return of 1 from either function means a saved game was loaded and the
// step was abandoned.
int16_t paused;
uint8_t tick_counter;
int16_t tick_random;

bool (*shell_trace_hook)(const char *step, int arg);

// Quote 122 is one shared buffer, overwritten on each call. The machine whose player asked shows
// own_text; the others show that player's name followed by other_text.
static void set_quote_122(int p, const char *own_text, const char *other_text)
{
    char *quote = quote_table[122];
    if (p == my_player)
        std::snprintf(quote, SCRIPT_QUOTE_LENGTH, "%s", own_text);
    else
        std::snprintf(quote, SCRIPT_QUOTE_LENGTH, "%s%s", player_names[p], other_text);
    player_show_quote(122, &players[my_player]);
}

// Save and load requests travel in the inputs; every machine carries them out
// in the same tick. Read before this tick's inputs replace the last ones.
static bool tick_save_requests()
{
    // The first save request ends the walk whether or not it worked, while a failed load lets the
    // walk go on to the next player's request.
    for (int p = player_chain_head; p >= 0; p = player_chain_next[p]) {
        uint32_t bits = tick_inputs[p].bits;
        if (!(bits & INPUT_SAVE_REQUEST))
            continue;
        save_request_state = 2;
        // These shifts mirror the packing in input_get_local: bit 18 tells save from load and the
        // four bits from 19 hold the slot. A save to slot 5 arrives as 1 << 18 | 5 << 19 and gives
        // back 1 and 5.
        save_request_is_save = (bits >> 18) & 1;
        save_request_slot = (bits >> 19) & 15;
        save_request_player = p;
        if (save_request_is_save) {
            int32_t written = save_write_game(save_request_slot);
            save_request_state = 0;
            if (written == 0) {
                set_quote_122(p, "MULTIPLAYER GAME SAVED", " SAVED A MULTIPLAYER GAME");
            } else {
                // the file is this machine's own: say so whoever asked
                std::snprintf(quote_table[122], SCRIPT_QUOTE_LENGTH, "GAME NOT SAVED");
                player_show_quote(122, &players[my_player]);
            }
            return false;
        }
        int r = save_read_game(save_request_slot);
        save_request_state = 0;
        if (r != 0)
            continue;
        set_quote_122(p, "MULTIPLAYER GAME LOADED", " LOADED A MULTIPLAYER GAME");
        return true;
    }
    return false;
}

static void tick_counters()
{
    if (earthquake_ticks > 0)
        earthquake_ticks--;
    if (remote_sound_ticks > 0)
        remote_sound_ticks--;

    // The redraw is asked for only on the tick where a counter falls from 1 to 0; a counter
    // already at 0 stays there and asks for nothing.
    for (int i = 0; i < 4; i++)
        if (message_ticks[i] > 0 && --message_ticks[i] == 0)
            border_redraw_pending = 1;
    // A gap of up to 16 closes by one unit per tick, so a gap of 5 takes five ticks. A gap of 17,
    // or a screen size above 8, makes the line jump.
    int32_t gap = message_target_y - message_y;
    if (gap >= -16 && gap <= 16 && config.screen_size <= 8)
        message_y += gap > 0 ? 1 : gap < 0 ? -1 : 0;
    else
        message_y = message_target_y;

    if (new_game_redraw_ticks > 0 && --new_game_redraw_ticks == 0) {
        status_bar_redraw = 1;
        border_redraw_pending = 1;
    }
}

// previous is the player before p in the chain, or -1 when p is the head; it decides which link is
// rewritten.
static void tick_quit(int p, int previous)
{
    demo_close_record();
    if (p == my_player)
        game_leave(" ");
    // Must be read before the unlinking below, which moves the head on.
    bool was_head = p == player_chain_head;
    if (p == display_player)
        display_player = player_chain_next[p] >= 0 ? player_chain_next[p] : player_chain_head;
    if (previous < 0)
        player_chain_head = player_chain_next[p];
    else
        player_chain_next[previous] = player_chain_next[p];
    // Several players on one machine share the one connection; it stays.
    if (connection_count > 1)
        connection_count--;
    players_in_game--;
    if (connection_count < 2)
        sound_play(177);
    border_redraw_pending = 1;
    status_bar_redraw = 1;
    game_set_screen_window();

    char text[128];
    std::snprintf(text, sizeof(text), "%s is history!", player_names[p]);
    player_kill(int16_t(p));
    eng_free_sprite(players[p].sprite);
    // The record no longer owns a body; nothing may reach the freed slot.
    players[p].sprite = -1;
    hud_push_message(text);

    if (was_head && net_mode == 0)
        game_leave(" \nThe 'MASTER/First player' just quit the game.  All\nplayers are returned from the game. This only happens in 5-8\nplayer mode as a different network scheme is used.");
}

static void tick_quits()
{
    // next is saved before the chain changes, and previous stays put after a removal. With 0, 1, 2
    // chained and both 1 and 2 quitting, player 0's link is set first to 2 and then to -1.
    int previous = -1;
    for (int p = player_chain_head; p >= 0;) {
        int next = player_chain_next[p];
        if (tick_inputs[p].bits & INPUT_QUIT)
            tick_quit(p, previous);
        else
            previous = p;
        p = next;
    }
}

static void tick_sync_byte()
{
    // ticks_executed has already been raised for this tick, so a byte is made when it reaches 7,
    // 15, 23 and so on.
    if (connection_count < 2 || (ticks_executed & 7) != 7)
        return;
    // Starting from the low byte of the random seed makes the result depend on the draws taken so
    // far as well as on where the players stand.
    uint8_t c = uint8_t(random_seed);
    for (int p = player_chain_head; p >= 0; p = player_chain_next[p]) {
        const PlayerState &s = players[p];
        // summed as wrapping 32-bit values: far places must not overflow
        uint32_t sum = uint32_t(s.x) + uint32_t(s.y) + uint32_t(s.z) + uint32_t(s.horizon) +
                       uint32_t(s.angle);
        c = uint8_t(c + uint8_t(sum));
    }
    sync_bytes[my_player][sync_head[my_player] & 255] = c;
    sync_head[my_player]++;
}

uint8_t game_tick()
{
    if (tick_save_requests())
        return 1;

    effector_camera_sprite = -1;
    tick_clock += 4;
    tick_counters();
    tick_counter++;

    // Must come before ticks_executed is raised, as the old value names the slot. The mask needs
    // INPUT_QUEUE_TICKS to be a power of two.
    for (int p = player_chain_head; p >= 0; p = player_chain_next[p])
        tick_inputs[p] = tick_input_queue[ticks_executed & (INPUT_QUEUE_TICKS - 1)][p];
    ticks_executed++;

    interp_save_old();
    tick_quits();
    tick_sync_byte();
    if (demo_state == 1)
        demo_record_tick();

    if (!paused) {
        tick_random = int16_t(eng_rand());
        if (shell_trace("actor_tick_player_dummies", -1))
            actor_tick_player_dummies();
    }

    for (int p = player_chain_head; p >= 0; p = player_chain_next[p]) {
        // Handled even while paused, since INPUT_PAUSE itself arrives among these bits. paused is
        // read again after the call, so a change made there counts at once.
        if (shell_trace("player_handle_action_bits", p))
            player_handle_action_bits(int16_t(p));
        if (paused)
            continue;
        if (shell_trace("player_process_tick", p))
            player_process_tick(int16_t(p));
        if (shell_trace("sector_check_player", p))
            sector_check_player(int16_t(p));
    }

    if (!paused) {
        // movers and mover_names are read with the same index, so an entry added or moved in one
        // needs the same change in the other.
        static void (*const movers[])() = {
            actor_tick_sleepers, actor_tick_projectiles, actor_tick_transporters,
            actor_tick_player_bodies, actor_tick_fallers, actor_tick_misc,
            actor_tick_active, sector_tick_effectors, actor_tick_props,
            sector_run_moving_values, actor_tick_sound_emitters,
        };
        static const char *const mover_names[] = {
            "actor_tick_sleepers", "actor_tick_projectiles", "actor_tick_transporters",
            "actor_tick_player_bodies", "actor_tick_fallers", "actor_tick_misc",
            "actor_tick_active", "sector_tick_effectors", "actor_tick_props",
            "sector_run_moving_values", "actor_tick_sound_emitters",
        };
        for (size_t i = 0; i < sizeof(movers) / sizeof(movers[0]); i++) {
            if (shell_trace(mover_names[i], -1))
                movers[i]();
        }
    }

    if (shell_trace("net_check_prediction", -1))
        net_check_prediction();

    // Every second tick, paused or not. The counter wraps from 255 to 0, which keeps odd and even
    // alternating.
    if ((tick_counter & 1) == 0) {
        if (shell_trace("sector_tick_wall_effects", -1))
            sector_tick_wall_effects();
        if (shell_trace("sector_tick_shade_cycles", -1))
            sector_tick_shade_cycles();
        if (shell_trace("sound_update_positions", -1))
            sound_update_positions();
    }
    return 0;
}

uint8_t game_run_queued_ticks()
{
    if (connection_count > 1)
        while (predict_position < input_queue_end[my_player])
            net_predict_step();
    net_poll_packets();
    if (connection_count < 2)
        jitter_allowance = 0;

    for (;;) {
        // With an allowance of 1, a local end of 10 and 8 ticks executed, one tick runs and the
        // next is held back. A single connection has an allowance of 0 and drains its queue.
        if (input_queue_end[my_player] - ticks_executed <= jitter_allowance)
            return 0;
        // A queue that ends at ticks_executed holds nothing for the coming tick, and a tick cannot
        // run with one player's input absent.
        for (int p = player_chain_head; p >= 0; p = player_chain_next[p])
            if (input_queue_end[p] == ticks_executed)
                return 0;
        if (game_tick())
            return 1;
    }
}
