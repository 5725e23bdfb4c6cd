// The options, sound and parental-lock screens.  The values are the
// configuration values; all but the game options take effect at once.
#include "frontend/frontend.h"
#include "frontend/menu_local.h"

#include "engine/engine.h"
#include "level/level.h"
#include "screen/screen.h"
#include "script/script.h"
#include "shell/shell.h"
#include "sound/sound.h"

#include <cstring>

// Filled through the password entry, which is given a limit of 19 characters, leaving one byte for
// the terminator. It outlives the screen: turning adult mode on with a matching password empties
// it, as does the prompt opened from the first row, while the second row starts from what was left
// here.
static char lock_text[20];              // the password being typed

static const char *on_off(int32_t on) { return on ? "ON" : "OFF"; }

// A null value draws the label alone. The slider rows rely on this, since their control takes the
// place of the text.
static void row(int32_t y, const char *label, const char *value, bool greyed = false)
{
    menu_draw_text(40, y, 0, greyed ? 1 : 0, label);
    if (value)
        menu_draw_text(240, y, 0, greyed ? 1 : 0, value);
}

// a slider on an int32 setting
static void slider(int32_t x, int32_t y, int32_t *setting, int16_t step, bool active,
                   bool greyed = false)
{
    // The slider works on 16 bits, so the setting goes through a local copy and is written back
    // even when the slider is inactive or greyed. A setting must therefore fit an int16_t.
    int16_t v = int16_t(*setting);
    menu_slider(x, y, &v, step, active ? 1 : 0, 0, greyed ? 1 : 0);
    *setting = v;
}

void menu_options()
{
    menu_draw_tile(160, 100, TILE_MENU_BACKDROP, 16, 0, 74);
    menu_draw_tile(160, 10, TILE_MENU_TITLE_BAR, 16, 0, 10);
    menu_draw_text(160, 15, 0, 0, "OPTIONS");
    // Rows 3 to 5 hold the sliders. The mode is set before the cursor input runs, from the row the
    // cursor was left on, and it also keeps the switch below from acting on those rows.
    menu_slider_mode = menu_cursor_row >= 3 && menu_cursor_row <= 5 ? 1 : 0;
    // The rows start at y 31 and stand 15 apart, so row 9 falls on 31 + 9 * 15 = 166. The row()
    // calls below use the same numbers, and a new row has to change both.
    int16_t r = menu_cursor_input(46, 31, 15, 10);
    if (r == -1)
        menu_set(menu_in_game() ? 50 : 0);
    bool mouse = control_type == 1;
    if (menu_slider_mode == 0) {
        switch (r) {
        case 0: config.detail = 1 - config.detail; break;
        case 1: config.shadows = 1 - config.shadows; break;
        case 2: config.tilt = 1 - config.tilt; break;
        case 6:
            if (mouse)
                config.mouse_aiming_flipped = 1 - config.mouse_aiming_flipped;
            break;
        case 7: menu_set(700); break;
        case 8: menu_set(10000); break;
        case 9:
            if (menu_in_game())
                demo_close_record();    // a recording stops now
            else
                pending_demo_state = pending_demo_state == 0 ? 1 : 0;
            break;
        default: break;
        }
    }

    row(31, "DETAIL", config.detail ? "HIGH" : "LOW");
    row(46, "SHADOWS", on_off(config.shadows));
    static const char *const tilt[3] = {"OFF", "ON", "FULL"};
    // The range test guards the index into the three names. With a value outside 0 to 2 the row
    // shows only its label.
    row(61, "SCREEN TILTING", config.tilt >= 0 && config.tilt <= 2 ? tilt[config.tilt] : nullptr);
    row(76, "SCREEN SIZE", nullptr);
    slider(247, 76, &config.screen_size, -4, r == 3);   // Right shrinks the view
    row(91, "BRIGHTNESS", nullptr);
    slider(247, 91, &config.screen_gamma, 8, r == 4);
    // Runs on each frame that reports row 4, so a change is visible while the slider moves. The
    // setting is four times as fine as the brightness: one step of 8 changes the applied value by
    // 2.
    if (r == 4)
        eng_apply_brightness(config.screen_gamma >> 2,
                             player_palette_colours(menu_me().palette));
    row(106, "MOUSE SENSITIVITY", nullptr, !mouse);
    if (mouse) {
        int32_t sensitivity = stub_zero() >> 10;   // the input back-end's mouse sensitivity
        slider(247, 106, &sensitivity, 4, r == 5);
        stub_noop(sensitivity << 10);              // handed back to the input back-end
    } else {
        // Without the mouse a throwaway zero feeds the greyed slider, so its write-back touches no
        // setting.
        int32_t none = 0;
        slider(247, 106, &none, 4, false, true);
    }
    // Greyed under the same condition that makes case 6 ignore the row.
    row(121, "MOUSE AIMING FLIP", on_off(config.mouse_aiming_flipped), !mouse);
    row(136, "SOUNDS", nullptr);
    row(151, "PARENTAL LOCK", nullptr);
    if (menu_in_game() && pending_demo_state != 1)
        row(166, "RECORD", "OFF", true);
    else
        row(166, "RECORD", on_off(pending_demo_state == 1));
}

// a volume slider works on value / 4 and stores value * 4; true when it moved
static bool volume_slider(int32_t y, int32_t *volume, bool active, bool greyed)
{
    // The division drops a remainder, so a volume that is no multiple of 4 changes on its first
    // pass and counts as moved: 255 gives 63 steps and is stored as 252. After that it is stable.
    int32_t before = *volume;
    int32_t steps = *volume / 4;
    slider(247, y, &steps, 4, active, greyed);
    *volume = steps * 4;
    return *volume != before;
}

void menu_sound()
{
    menu_draw_title("SOUNDS");
    menu_slider_mode = menu_cursor_row == 2 || menu_cursor_row == 3 ? 1 : 0;
    int16_t r = menu_cursor_input(40, 50, 16, 7);
    bool no_fx = fx_device == 13;
    // Music also counts as absent in slow_uart_mode once there are two or more connections.
    bool no_music = music_device == 13 || (slow_uart_mode && connection_count >= 2);
    // Decides whether rows 4 to 6 respond. Case 0 can change the toggle afterwards, so the value
    // is worked out again before drawing.
    bool fx_on = config.sound_toggle && !no_fx;
    switch (r) {
    case -1:
        if (menu_in_game())
            menu_close();
        else
            menu_set(200);
        break;
    case 0:
        if (no_fx)
            break;
        config.sound_toggle = 1 - config.sound_toggle;
        // Only switching off needs more work here: the locks are released once the stop-all has
        // been called.
        if (config.sound_toggle == 0) {
            stub_one();                 // the sound driver's stop-all
            sound_release_locks();
        }
        break;
    case 1:
        if (no_music)
            break;
        config.music_toggle = 1 - config.music_toggle;
        if (config.music_toggle == 0) {
            stub_noop();                // the music driver's off
        } else {
            // The level's own song is picked in a running game, except in demo_state 2; otherwise
            // the first menu song plays.
            if (menu_in_game() && demo_state != 2)
                music_start_song(level_music_names[music_song_index]);
            else
                music_start_song(menu_music_names[0]);
            stub_noop();                // the music driver's continue
        }
        break;
    case 4:
        if (fx_on)
            config.voice_toggle = 1 - config.voice_toggle;
        break;
    case 5:
        if (fx_on)
            config.ambience_toggle = 1 - config.ambience_toggle;
        break;
    case 6:
        if (fx_on) {
            config.reverse_stereo = 1 - config.reverse_stereo;
            SoundDriverCall call{};
            // The call has the flag travel in its volume field.
            call.volume = config.reverse_stereo;
            sound_driver(SDRV_REVERSE_STEREO, -1, 0, call);
        }
        break;
    default: break;
    }
    // Results 2 and 3 keep the slider mode, and so does a result below -1; the other rows and a
    // cancel end it.
    if (r != 2 && r != 3 && r >= -1)
        menu_slider_mode = 0;

    fx_on = config.sound_toggle && !no_fx;
    bool fx_grey = no_fx || !config.sound_toggle;
    row(50, "SOUND", on_off(fx_on), no_fx);
    row(66, "MUSIC", on_off(config.music_toggle && !no_music), music_device == 13);
    row(82, "SOUND VOLUME", nullptr, fx_grey);
    // The driver is called only when the stored volume differs, not on each frame.
    if (volume_slider(82, &config.fx_volume, r == 2 && !no_fx, fx_grey)) {
        SoundDriverCall call{};
        call.volume = config.fx_volume;
        sound_driver(SDRV_SET_VOLUME, -1, 0, call);
    }
    bool music_grey = no_music || !config.music_toggle;
    row(98, "MUSIC VOLUME", nullptr, music_grey);
    if (volume_slider(98, &config.music_volume, r == 3 && !no_music, music_grey))
        stub_noop(config.music_volume); // the music driver's volume
    row(114, "VASK TALK", on_off(config.voice_toggle), fx_grey);
    row(130, "AMBIENCE", on_off(config.ambience_toggle), fx_grey);
    row(146, "FLIP STEREO", on_off(config.reverse_stereo), fx_grey);
}

void menu_lock_walls()
{
    // The list's count is capped by the array size and each wall index is checked before use.
    // Tiles 1289 and 1298 both become 268, so the tile alone cannot tell what to restore;
    // menu_unlock_walls reads aux instead.
    for (int32_t i = 0; i < animated_walls.count && i < MAX_ANIMATED_WALLS; i++) {
        int16_t w = animated_walls.entry[i].wall;
        if (w < 0 || w >= num_walls)
            continue;
        WallRecord &wall = walls[w];
        if (wall.tile == 1280)
            wall.tile = 1293;
        else if (wall.tile == 1289 || wall.tile == 1298)
            wall.tile = 268;
    }
}

// each lockable wall keeps its own picture in aux; the others hold -1
void menu_unlock_walls()
{
    for (int32_t i = 0; i < animated_walls.count && i < MAX_ANIMATED_WALLS; i++) {
        int16_t w = animated_walls.entry[i].wall;
        if (w < 0 || w >= num_walls)
            continue;
        WallRecord &wall = walls[w];
        // Tiles 357 to 359 keep their present picture even when aux holds one.
        if ((wall.tile < 357 || wall.tile > 359) && wall.aux >= 0)
            wall.tile = wall.aux;
    }
}

// a fresh entry: what was typed before it (the key that opened it) is dropped
static void start_password_entry()
{
    // The number is set directly, so the cursor stays on its row. The length restarts at 0 whether
    // or not lock_text was emptied.
    menu_number = 10001;
    text_entry_length = 0;
    kb_clear_typed_chars();
}

void menu_parental_lock()
{
    // Read before anything can change the number, so a prompt opened at the end of this frame is
    // first drawn on the next one.
    bool entry = menu_number == 10001;
    menu_draw_title("ADULT MODE");
    int16_t r = menu_cursor_input(60, 66, 16, 2);
    if (r == -1) {
        menu_set(200);
        return;
    }
    menu_draw_text(60, 66, 0, 0, "ADULT MODE");
    menu_draw_text(60, 82, 0, 0, "ENTER PASSWORD");
    // config.out is the reverse of what is shown: 1 means adult mode is off and the walls are
    // locked.
    menu_draw_text(260, 66, 0, 0, config.out ? "OFF" : "ON");

    if (entry) {
        hud_text_big(160, 102, "ENTER PASSWORD", 0, 26);
        if (hud_text_entry(160, 114, lock_text, 19, 998) != 0) {
            // With no password stored, or with adult mode on, the typed text becomes the new
            // password. Otherwise it has to match, and a mismatch changes nothing.
            if (config.password[0] == '\0' || config.out == 0) {
                // Copies by the size of the destination, so config.password must not be larger
                // than lock_text.
                std::memcpy(config.password, lock_text, sizeof config.password);
            } else if (std::strcmp(lock_text, config.password) == 0) {
                config.out = 0;
                lock_text[0] = '\0';
                text_entry_length = 0;
                menu_unlock_walls();
            }
            menu_number = 10000;        // the cursor stays
            // The press that ended the typing is dropped, or the next frame's cursor input could
            // take it as choosing a row.
            kb_clear_key(KB_RETURN);
            kb_clear_key(KB_KP_ENTER);
        }
        return;
    }
    if (r == 0) {
        if (config.out == 1) {
            if (config.password[0] == '\0') {
                config.out = 0;
                menu_unlock_walls();
            } else {
                lock_text[0] = '\0';
                start_password_entry();
            }
        } else {
            // Switching adult mode off asks for no password; only switching it back on does.
            config.out = 1;
            menu_lock_walls();
        }
    } else if (r == 1) {
        start_password_entry();         // the previous text stays in the entry
    }
}
