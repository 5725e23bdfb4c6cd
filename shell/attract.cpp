// The attract loop between the title and a game: the numbered demos play in
// turn behind the main menu, or the menu shows over a plain backdrop.
#include "shell/shell.h"
#include "frontend/frontend.h"
#include "level/level.h"
#include "screen/screen.h"
#include "sound/sound.h"

// not yet in their modules' headers
void menu_run();
extern int16_t text_entry_length;
extern char chat_text[];

namespace {

// Level 0 is the fully lit picture; higher levels bring it closer to black.
void fade(int32_t level)
{
    game_palette_fade(0, 0, 0, level);
}

void stop_sounds_for_menu()
{
    stub_one();                         // the sound driver's stop-all
    sound_release_locks();
    players[my_player].game_mode |= MODE_MENU;
}

// the menu over the backdrop, faded in from black
void show_backdrop_menu()
{
    // Darkens the old picture first, so that the border and the menu are drawn and flipped in
    // while little can be seen. The second loop then brings the light back from 63 down to 7.
    for (int level = 0; level <= 56; level += 7)
        fade(level);
    scene_draw_border();
    menu_run();
    players[my_player].palette = PLAYER_PALETTE_BASE;
    eng_page_flip();
    for (int level = 63; level >= 7; level -= 7)
        fade(level);
    // the menu that follows is shown fully lit
    fade(0);
    demo_buffer_count = 0;
}

// the recorded ticks that are due by the clock
void play_due_ticks()
{
    // A tick becomes due when the clock is four counts past tick_clock. After a slow frame several
    // are run in a row until the demo has caught up.
    while (game_clock.load(std::memory_order_relaxed) >= tick_clock + 4) {
        shell_trace("demo_tick", ticks_executed);
        // With no recorded input to feed, the world must not advance, so the tick is skipped and
        // the frame goes on.
        if (!demo_feed_tick())
            return;
        game_tick();
    }
}

void draw_demo_frame()
{
    game_handle_key_commands();
    // Four counts make one tick and 4 << 14 is 65536, so the fraction says how far the frame lies
    // between two ticks: two counts give 32768, the middle. The shift is done in 64 bits because a
    // gap of 131072 counts would overflow 32. The limits cover a clock behind tick_clock and a
    // tick that is overdue.
    int64_t f = int64_t(game_clock.load(std::memory_order_relaxed) - tick_clock) << 14;
    int32_t fraction = f < 0 ? 0 : f > 65536 ? 65536 : int32_t(f);
    if (shell_trace("scene_render_player", fraction))
        scene_render_player(display_player, fraction);
    hud_draw_overlay(fraction);
    if (players_in_game > 1 && players[my_player].game_mode != 0)
        net_poll_packets();
}

} // namespace

// Each pass of the outer loop chooses a demo or the backdrop, and the inner loop runs its frames.
// Returns 1 when a demo ends with no menu showing, and 0 when the player's mode turns to leaving
// or to a game, or when input sampling is already on.
int32_t game_attract_loop()
{
    if (input_sampling_on)
        return 0;
    for (;;) {
        PlayerState &me = players[my_player];
        demo_was_menu = int8_t(me.game_mode & MODE_MENU);
        border_redraw_pending = 1;
        status_bar_redraw = 1;
        eng_clear_permanent_tiles();
        // With two or more machines connected the test stops at its first half and no demo is
        // opened.
        bool playing = connection_count < 2 && demo_open_playback(demo_number);

        if (!playing) {
            // A number that cannot be opened sends the series back to the first demo. If demo 1
            // fails too, the backdrop is shown, so this retry cannot go round for ever.
            if (demo_number > 1) {
                demo_number = 1;
                continue;
            }
            show_backdrop_menu();
        } else {
            demo_state = 2;
            // Moved on before the demo plays, so the next pass opens the following one; 9 is
            // followed by 1.
            demo_number = int8_t(demo_number + 1 == 10 ? 1 : demo_number + 1);
            if (shell_trace("level_load_and_start", ENTRY_DEMO_PLAYBACK))
                level_load_and_start(ENTRY_DEMO_PLAYBACK);
        }

        int32_t key = stub_zero();      // the key-press test
        // A menu that was up before the demo loaded is put up again, so it stays over the whole
        // series of demos.
        if (!playing || demo_was_menu || key || connection_count > 1)
            stop_sounds_for_menu();
        input_sampling_on = 0;
        kb_clear_typed_chars();         // the key queue is cleared

        bool next_pass = false;
        while (!next_pass) {
            shell_trace("attract_frame", demo_buffer_count);
            // The recording has run out. If the menu is showing, the next demo follows behind it;
            // otherwise the caller gets control.
            if (playing && demo_buffer_count <= 0) {
                demo_close_playback();
                if (!(me.game_mode & MODE_MENU))
                    return 1;
                next_pass = true;
                continue;
            }
            if (playing) {
                play_due_ticks();
                draw_demo_frame();
            } else {
                scene_draw_border();
            }
            if ((me.game_mode & MODE_MENU) && (me.game_mode & MODE_LEVEL_FINISHED)) {
                next_pass = true;
                continue;
            }

            if (kb_test_key_once(KB_ESCAPE)) {
                kb_clear_key(KB_ESCAPE);
                stop_sounds_for_menu();
                menu_set(0);
                sound_play_next_sample();
            }

            if (me.game_mode & MODE_TYPING_CHAT) {
                hud_chat_compose();
                // Composing has ended, so the mode goes back to the menu alone, dropping the other
                // bits.
                if (!(me.game_mode & MODE_TYPING_CHAT))
                    me.game_mode = MODE_MENU;
            } else {
                menu_run();
                if (players_in_game > 1) {
                    AnalogInput analog;
                    input_read_analog(&analog);
                    if (kb_button(KEY_SEND_MESSAGE)) {
                        stub_noop();    // the input mapping's release of the key
                        stub_noop();    // and of its button
                        // Assigned, not added: the menu bit goes too, and the next frame takes the
                        // composing branch with an empty line.
                        me.game_mode = MODE_TYPING_CHAT;
                        chat_text[0] = '\0';
                        text_entry_length = 0;
                    }
                }
            }

            hud_draw_messages();
            net_poll_packets();
            if (shell_trace("eng_page_flip", 0))
                eng_page_flip();

            // Compares the whole mode, so the loop goes on while another bit is set beside these.
            if (me.game_mode == MODE_LEAVE || me.game_mode == MODE_IN_GAME) {
                // Leaving in the middle of a demo has to close its file here, because the check
                // for its end will not be reached again.
                if (playing)
                    demo_close_playback();
                return 0;
            }
        }
    }
}
