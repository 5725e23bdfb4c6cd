// The title sequence: logo film, logo picture, then the title picture with its
// pieces zooming in to their sounds.
#include "shell/shell.h"
#include "frontend/frontend.h"
#include "level/level.h"
#include "screen/screen.h"
#include "script/script.h"
#include "sound/sound.h"
#include <thread>

// Level 0 shows the picture fully lit and 63 is black. The hook's answer is ignored, so a fade can
// be watched but not held back.
static void fade(int8_t level)
{
    shell_trace("title_fade", level);
    game_palette_fade(0, 0, 0, level);
}

// The pictures come up from black to the last step above 0, which is 7.
static void fade_in()
{
    for (int level = 63; level > 0; level -= 7)
        fade(int8_t(level));
}

// Ten steps; 63 is a multiple of 7, so the last one lands exactly on black.
static void fade_out()
{
    for (int level = 0; level <= 63; level += 7)
        fade(int8_t(level));
}

// The fades show the local player's palette.
static void set_palette(int32_t palette)
{
    players[my_player].palette = palette;
}

static void draw_full(int16_t tile)
{
    eng_draw_screen_tile(0, 0, 65536, 0, tile, 0, 0, 2 + 8 + 16 + 64, 0, 0,
                         eng_screen_width - 1, eng_screen_height - 1);
}

// Position is given in whole units and shifted to 16.16 fixed point. Zoom is already in that form:
// the 61440 used for pieces at rest is 15/16 of the 65536 in draw_full.
static void draw_centred(int32_t x, int32_t y, int32_t zoom, int16_t tile)
{
    eng_draw_screen_tile(x << 16, y << 16, zoom, 0, tile, 0, 0, 2 + 8, 0, 0,
                         eng_screen_width - 1, eng_screen_height - 1);
}

static void play(int16_t sound)
{
    if (shell_trace("sound_play", sound))
        sound_play(sound);
}

static void fill_and_flip()
{
    eng_fill_window(0);
    eng_page_flip();
}

// Waits poll packets and would end on a key, but the key-press test reports
// none, so they run their full time.
static void wait_clock(int32_t until)
{
    // The limit is an absolute clock value, so the caller sets the clock to 0 first. Something
    // else has to advance the clock, or the wait does not end.
    while (game_clock.load(std::memory_order_relaxed) < until) {
        net_poll_packets();
        if (stub_zero())                // the key-press test
            break;
        shell_trace("title_wait", until);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

static void draw_final_pieces()
{
    draw_centred(160, 104, 61440, 2497);
    draw_centred(160, 129, 61440, 2498);
    draw_centred(160, 151, 61440, 2502);
}

void game_title_sequence()
{
    // Sampling stays off for the whole sequence and is not switched on again here.
    input_sampling_on = 0;
    kb_clear_typed_chars();             // the key queue is cleared
    eng_set_window(0, 0, eng_screen_width - 1, eng_screen_height - 1);
    eng_fill_window(0);
    fade(63);
    eng_clear_permanent_tiles();
    eng_page_flip();
    music_stop_midi();

    if (!stub_zero() && !attract_demo_played) {
        net_poll_packets();
        if (shell_trace("anim_play_file", 5))
            anim_play_file("logo.anm", 5);
        // The film may leave its own colours behind, so the screen goes black again. This also
        // runs when the hook holds the film back.
        fade(63);
        kb_clear_typed_chars();         // the key queue is cleared
    }

    fill_and_flip();
    if (shell_trace("music_play_midi", 0))
        music_play_midi(menu_music_names[0], 0);

    fade_out();
    // The palette changes while the screen is black, and the fade after it applies black to the
    // new palette. The picture is then drawn and flipped unseen before it comes up.
    set_palette(PLAYER_PALETTE_LOGO);
    fade(63);
    draw_full(2492);
    eng_page_flip();
    fade_in();
    // Reset after the fade, so the 840 counts from when the picture is up.
    game_clock.store(0, std::memory_order_relaxed);
    wait_clock(840);

    fade_out();
    fill_and_flip();
    set_palette(PLAYER_PALETTE_TITLE);
    eng_clear_permanent_tiles();
    draw_full(2493);
    kb_clear_typed_chars();             // the key queue is cleared
    eng_page_flip();
    fade_in();

    game_clock.store(0, std::memory_order_relaxed);
    // Counts the sounds already started, so each plays once although its time window spans many
    // frames. A sound also needs the one before it to have played.
    int stage = 0;
    for (;;) {
        // Read once per frame, so all pieces are placed for the same moment.
        int32_t c = game_clock.load(std::memory_order_relaxed);
        if (c >= 980)
            break;
        shell_trace("title_frame", c);
        draw_full(2493);
        if (c > 120 && c < 180) {
            if (stage == 0) {
                play(14);
                stage = 1;
            }
            // Grows from almost nothing: 30720 at clock 150 and 60416 at 179. At 180 the formula
            // would give 61440, the resting size, so there is no jump.
            draw_centred(160, 104, (c - 120) << 10, 2497);
        } else if (c >= 180) {
            draw_centred(160, 104, 61440, 2497);
        }
        if (c > 220 && c < 250) {
            if (stage == 1) {
                play(14);
                stage = 2;
            }
            draw_centred(160, 104, 61440, 2497);
            // Twice the growth per clock unit over half the time: 59392 at 249, then the resting
            // 61440 from 250.
            draw_centred(160, 129, (c - 220) << 11, 2498);
        } else if (c >= 250) {
            draw_centred(160, 129, 61440, 2498);
        }
        if (c >= 280 && c < 395) {
            // This piece shrinks into place instead, from 532480 at 280 to 65536 at 394; 395 would
            // give exactly 61440.
            draw_centred(160, 151, (410 - c) << 12, 2502);
            if (stage == 2) {
                play(244);
                stage = 3;
            }
        } else if (c >= 395) {
            // Marks the landing: the sound starts on the first frame at 395 or later, with the
            // piece at rest.
            if (stage == 3) {
                play(14);
                stage = 4;
            }
            draw_centred(160, 151, 61440, 2502);
        }
        net_poll_packets();
        eng_page_flip();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    if (players_in_game > 1) {
        // The finished picture is drawn again with the message and flipped before the wait below,
        // so it is what stays on screen meanwhile.
        draw_full(2493);
        draw_final_pieces();
        hud_text_big(160, 190, "WAITING FOR PLAYERS", 14, 2);
        eng_page_flip();
    }
    level_wait_for_all_players();

    eng_clear_permanent_tiles();
    // Blanked before the palette changes, so the title picture is not seen in the base colours.
    fill_and_flip();
    set_palette(PLAYER_PALETTE_BASE);
    play(213);
    fade(0);
    eng_fill_window(0);
}
