// The game's own entry: start-up, then the outer loop (one pass per start of
// the title or of a game) around the frame loop (one pass per drawn frame).
#include "shell/shell.h"
#include "frontend/frontend.h"
#include "level/level.h"
#include "screen/screen.h"
#include "sound/sound.h"
#include <cstdio>
#include <thread>

// Starts the game and then drives it through two nested loops. game_main calls game_main_prepare
// once; game_outer_pass then chooses between the title and a level, and game_frame repeats until
// it answers FRAME_OUTER. A frame runs queued ticks first, then deals with a finished or restarted
// level, and otherwise handles keys and draws. The steps talk to each other through start_mode,
// the pending_ values and the local player's game_mode bits. game_main has no return; leaving goes
// through game_leave, which ends the process.
uint8_t start_mode;
uint8_t attract_demo_played;
// Stays 0 unless start-up finds more than one player; game_leave tests it before showing the bonus
// screens.
uint8_t banner_players;
int32_t video_mode, video_width, video_height;
int32_t players_in_game;
int16_t display_player;
uint8_t episode_ended;

// A wait with no time limit of its own ends on a real key press.
static void wait_for_key_press()
{
    while (!kb_test_any_key()) {
        // Packets are still handled during the wait, and the short sleep keeps the loop from
        // taking a whole processor core.
        net_poll_packets();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void game_main_prepare(int argc, char **argv)
{
    eng_frame_hook = net_frame_hook;
    if (shell_trace("setvmode", 3))
        setvmode(3);
    char blanks[81];
    for (int i = 0; i < 80; i++)
        blanks[i] = ' ';
    blanks[80] = '\0';
    con_print_banner_line(0, 0, blanks, 80);
    // The title is 35 characters long, so it starts in column 40 - 17 = 23 and stands centred in
    // 80 columns.
    con_print_banner_line(0, 40 - 35 / 2, "Vask Horle 3D v1.4 - Veyric Edition", 80);
    // Set before the options are read, so that /q can raise it.
    players_in_game = 1;
    std::printf("\n\n");

    // Where the answer of shell_trace is tested, as here, zero skips the step it announces.
    if (shell_trace("eng_group_open", 0))
        eng_group_open("vask3d.grp");
    cmdline_read_options(argc, argv);
    game_startup();

    if (slow_uart_mode && connection_count > 1 && music_device != 13) {
        std::printf("\n=========================================================================\n");
        std::printf("WARNING: 8250 UART detected.\n");
        std::printf("Music is being disabled and lower quality sound is being set.  We apologize\n");
        std::printf("for this, but it is necessary to maintain high frame rates while trying to\n");
        std::printf("play the game on an 8250.  We suggest upgrading to a 16550 or better UART\n");
        std::printf("for maximum performance.  Press any key to continue.\n");
        std::printf("=========================================================================\n\n");
        wait_for_key_press();
    }

    // Real connections replace a player count given by /q, and they also keep a user map from
    // being selected here.
    if (connection_count > 1) {
        players_in_game = connection_count;
        stub_noop();                    // the network layer's player set-up
    } else if (user_map_name[0]) {
        pending_level = 7;
        pending_volume = 0;
        start_mode = 1;
    }

    if (shell_trace("net_send_player_info", 0))
        net_send_player_info();
    if (players_in_game > 1) {
        banner_players = uint8_t(players_in_game);
        if (start_mode == 0) {
            pending_monsters_off = 1;
            pending_difficulty = 0;
        }
    }

    level_entered_mark = -1;
    if (shell_trace("rts_open_file", 0))
        rts_open_file("vask3d.rts");
    if (rts_sound_count() >= 0)
        std::printf("Using .RTS file:%s\n", "vask3d.rts");
    // No control library reports a joystick, so the calibration prompts stay unused.

    std::printf("Loading palette/lookups.\n");
    video_mode = 0;
    video_width = launcher_choice.width;
    video_height = launcher_choice.height;
    shell_trace("eng_enter_video_mode", video_width);
    // A negative answer means the mode was not entered. The fallback is stored in the globals,
    // because game_leave uses them to enter the mode again after the bonus screens.
    if (eng_enter_video_mode(video_mode, video_width, video_height) < 0) {
        std::printf("\nVESA driver for ( %i * %i ) not found/supported!\n", eng_screen_width, eng_screen_height);
        video_mode = 2;
        video_width = 320;
        video_height = 200;
        eng_enter_video_mode(video_mode, video_width, video_height);
    }

    if (shell_trace("level_read_lookup_file", 0))
        level_read_lookup_file();
    if (shell_trace("eng_apply_brightness", config.screen_gamma >> 2))
        eng_apply_brightness(config.screen_gamma >> 2, player_palette_colours(players[my_player].palette));

    // The single blank counts as a normal quit, with exit code 0. The call does not return.
    if (kb_test_key_once(KB_ESCAPE))
        game_leave(" ");

    stub_one();                         // the sound driver's stop-all
    sound_release_locks();

    if (start_mode > 1 && players_in_game < 2) {
        eng_fill_window(0);
        players[my_player].palette = PLAYER_PALETTE_BASE;
        game_palette_fade(0, 0, 0, 0);
        // Position and scale have 16 fraction bits: 160 << 16 is 160 and 65536 is a scale of 1.
        eng_draw_screen_tile(160 << 16, 100 << 16, 65536, 0, 3281, 0, 0, 2 + 8 + 64, 0, 0,
                             eng_screen_width - 1, eng_screen_height - 1);
        menu_draw_text(160, 105, 0, 0, "LOADING SAVED GAME...");
        eng_page_flip();
        // Anything but zero means the slot could not be loaded, and the start mode falls back to
        // the title.
        if (save_read_game(int8_t(start_mode - 2)) != 0)
            start_mode = 0;
    }
}

// Returns 1 when the frame loop should run, and 0 when the attract loop asks for a fresh outer
// pass straight away.
int game_outer_pass()
{
    // Decided anew on each pass, so with warp set every return to the outer loop starts the chosen
    // level again.
    start_mode = uint8_t(launcher_choice.warp ? 1 : 0);
    if (launcher_choice.warp) {
        pending_level = launcher_choice.level;
        pending_volume = launcher_choice.episode;
    }

    if (start_mode == 0) {
        game_title_sequence();
    } else if (start_mode == 1) {
        if (shell_trace("level_begin_game", pending_volume * 100 + pending_level))
            level_begin_game(int8_t(pending_volume), int8_t(pending_level), int8_t(pending_difficulty));
        if (shell_trace("level_load_and_start", 4))
            level_load_and_start(4);
    } else {
        game_set_screen_window();
    }

    int32_t run_mode = config.run_mode;
    if (start_mode == 0 && game_attract_loop()) {
        stub_one();                     // the sound driver's stop-all
        sound_release_locks();
        attract_demo_played = 1;
        return 0;
    }
    config.run_mode = run_mode;
    start_mode = 0;
    return 1;
}

int32_t game_smoothing_fraction()
{
    uint8_t mode = players[my_player].game_mode;
    // In a one-player game the help page and the menu stop the ticks, so the view is held at the
    // full fraction instead of following the clock.
    bool held = players_in_game < 2 && demo_state != 2 && (help_page || (mode & MODE_MENU));
    if (held)
        return 65536;
    // a long stall must not shift the difference out of range
    int64_t f = int64_t(game_clock.load(std::memory_order_relaxed) - sample_clock) << 14;
    // Four clock steps make a full 65536: one gives 16384, two give 32768, and six would give
    // 98304, which is cut to 65536. A clock behind the sample gives 0.
    return f < 0 ? 0 : f > 65536 ? 65536 : int32_t(f);
}

FrameResult game_frame()
{
    uint8_t mode = players[my_player].game_mode;
    if (mode & MODE_LEAVE)
        game_leave(" ");

    // With several players or a demo running, ticks go on behind a menu or help page; otherwise
    // either one halts them.
    if ((demo_state == 2 || players_in_game > 1 || (!help_page && !(mode & MODE_MENU))) && (mode & MODE_IN_GAME)) {
        if (shell_trace("game_run_queued_ticks", 0) && game_run_queued_ticks())
            return FRAME_NEXT;
    }

    // The ticks just run may have changed the mode, so the earlier copy is no longer good enough.
    mode = players[my_player].game_mode;
    if (mode & (MODE_LEVEL_FINISHED | MODE_RESTART_LEVEL)) {
        if (mode & MODE_LEVEL_FINISHED) {
            demo_close_record();
            input_sampling_on = 0;
            int32_t screen_size = config.screen_size;
            // The window is set up at size 0 for the bonus screens, then the player's own size
            // goes back into the settings without being applied yet.
            config.screen_size = 0;
            game_set_screen_window();
            config.screen_size = screen_size;
            if (shell_trace("game_bonus_screens", 0))
                game_bonus_screens(0);
            if (episode_ended) {
                // Cleared here, or the next finished level would count as the end of an episode
                // too. One player returns to the menu, while several go on at level 0.
                episode_ended = 0;
                if (players_in_game < 2) {
                    players[my_player].game_mode = MODE_MENU;
                    menu_set(0);
                    menu_cursor_row = 0;
                    return FRAME_OUTER;
                }
                pending_level = 0;
                current_level = 0;
            }
        }
        input_sampling_on = 0;
        // In a network game the finished and restart bits are dropped before loading; otherwise
        // they are passed on as they stand.
        if (connection_count > 1)
            players[my_player].game_mode = MODE_IN_GAME;
        if (shell_trace("level_load_and_start", players[my_player].game_mode))
            level_load_and_start(players[my_player].game_mode);
        return FRAME_NEXT;
    }

    cheat_check_typed();
    game_handle_key_commands();
    int32_t fraction = game_smoothing_fraction();
    if (shell_trace("scene_render_player", fraction))
        scene_render_player(display_player, fraction);
    hud_draw_overlay(fraction);
    // During demo playback the frame loop stops here, before this function flips the page.
    if (players[my_player].game_mode & MODE_DEMO_PLAYBACK)
        return FRAME_OUTER;
    if (cache_readout_on)
        diag_show_cache_locks();
    net_show_sync_warnings();
    if (shell_trace("eng_page_flip", 0))
        eng_page_flip();
    return FRAME_NEXT;
}

int game_main(int argc, char **argv)
{
    game_main_prepare(argc, argv);
    for (;;) {
        if (!game_outer_pass())
            continue;
        while (game_frame() == FRAME_NEXT) {
        }
    }
}
