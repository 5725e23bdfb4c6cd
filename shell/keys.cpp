// The keys outside a player's tick input, once per frame: the function keys,
// the screen size and map keys, the view toggles, taunts and chat. A key
// function that acts once per press is released after use, so holding it
// does not repeat it every frame.
#include "shell/shell.h"
#include "engine/eng_render.h"
#include "engine/eng_screen.h"
#include "frontend/frontend.h"
#include "level/level.h"
#include "screen/screen.h"
#include "script/script.h"
#include "sound/sound.h"
#include <cstring>

// not yet in their modules' headers
extern int32_t menu_number;
extern int16_t text_entry_length;
extern char chat_text[];

int8_t map_mode_before;
int32_t map_zoom_clock;
int8_t show_opponent_arms;
int8_t remote_sound_ticks;
char taunt_texts[10][40];

namespace {

bool key_down(int32_t k) { return KeyboardState[k].load(std::memory_order_relaxed) != 0; }

bool shift_down() { return key_down(KB_LEFT_SHIFT) || key_down(KB_RIGHT_SHIFT); }
bool alt_down() { return key_down(KB_LEFT_ALT) || key_down(KB_RIGHT_ALT); }

// a scan-code key, once per press, cleared when used
bool key_pressed(int32_t k)
{
    if (!kb_test_key_once(k))
        return false;
    kb_clear_key(k);
    return true;
}

// a key function held, released once used
bool function_pressed(int32_t function)
{
    if (!kb_button(function))
        return false;
    kb_release_function(function);
    return true;
}

PlayerState &me() { return players[my_player]; }

void quote_me(int32_t quote) { player_show_quote(int16_t(quote), &me()); }

void quote_viewed(int32_t quote) { player_show_quote(int16_t(quote), &players[display_player]); }

// the song in play as an index into the level tables' music names
int32_t song_index() { return music_song_index >= 0 && music_song_index < SCRIPT_LEVELS ? music_song_index : 0; }

// a slave under the slowest packet rate leaves saving and loading to the master
bool refused_for_packet_rate() { return packet_interval == 4 && my_player != player_chain_head; }

void stop_sounds_and_hold()
{
    stub_one();                         // the sound driver's stop-all
    sound_release_locks();
    me().game_mode |= MODE_MENU;
}

void set_menu(int16_t menu)
{
    if (shell_trace("menu_set", menu))
        menu_set(menu);
}

void play(int16_t sound)
{
    if (shell_trace("sound_play", sound))
        sound_play(sound);
}

void open_menu(int16_t menu)
{
    set_menu(menu);
    stop_sounds_and_hold();
    input_hold_for_menu(1);
}

void send_to_others(const void *packet, int32_t length)
{
    for (int p = player_chain_head; p >= 0; p = player_chain_next[p])
        if (p != my_player)
            stub_noop(p, packet, length);   // the network send
}

bool dead() { return me().sprite < 0 || sprites[me().sprite].strength <= 0; }

// the local view drawn into the thumbnail picture and kept for the save screen
void take_thumbnail()
{
    save_thumbnail_request = 1;
    if (shell_trace("scene_render_player", VIEW_FULL))
        scene_render_player(my_player, VIEW_FULL);
    if (tile_pixels[ENG_THUMB_TILE])
        save_write_file("vask3d.tmp", tile_pixels[ENG_THUMB_TILE], THUMB_TILE_BYTES);
    save_thumbnail_request = 0;
}

// F2: the save list with a picture of the moment; false when refused
bool open_save_list()
{
    if (dead()) {
        quote_me(118);
        return false;
    }
    set_menu(350);
    take_thumbnail();
    stop_sounds_and_hold();
    if (players_in_game < 2) {
        input_sampling_on = 0;
        game_clock.store(sample_clock, std::memory_order_relaxed);
    }
    display_player = my_player;
    return true;
}

// F6 after a save: straight to typing the last slot's name
bool quick_save()
{
    if (last_save_slot < 0)
        return open_save_list();
    if (dead()) {
        quote_me(118);
        return false;
    }
    take_thumbnail();
    text_entry_length = int16_t(std::strlen(save_slot_names[last_save_slot]));
    menu_number = 360 + last_save_slot;
    menu_cursor_row = last_save_slot;
    stub_one();                         // the sound driver's stop-all
    sound_release_locks();
    eng_set_window(0, 0, eng_screen_width - 1, eng_screen_height - 1);
    me().game_mode |= MODE_MENU;
    input_hold_for_menu(1);
    return true;
}

void screen_size_keys()
{
    if (alt_down() || map_mode != 0)
        return;
    if (function_pressed(KEY_ENLARGE_SCREEN)) {
        if (config.screen_size > 0)
            play(158);
        config.screen_size -= 4;
        game_set_screen_window();
    }
    if (function_pressed(KEY_SHRINK_SCREEN)) {
        if (config.screen_size < 64)
            play(158);
        config.screen_size += 4;
        game_set_screen_window();
    }
}

void view_toggles()
{
    if ((game_type == 1 || demo_state == 2) && function_pressed(KEY_SEE_COOP_VIEW)) {
        int16_t next = player_chain_next[display_player];
        display_player = next >= 0 ? next : player_chain_head;
        palette_restore_pending = 1;
    }
    if (players_in_game > 1 && function_pressed(KEY_SHOW_OPPONENTS_WEAPON)) {
        show_opponent_arms = int8_t(!show_opponent_arms);
        quote_viewed(82 - show_opponent_arms);
    }
    if (function_pressed(KEY_TOGGLE_CROSSHAIR)) {
        config.crosshairs = !config.crosshairs;
        quote_viewed(21 - config.crosshairs);
    }
    if (map_mode != 0 && function_pressed(KEY_MAP_FOLLOW_MODE)) {
        map_scroll_mode = int8_t(!map_scroll_mode);
        if (map_scroll_mode) {
            const PlayerState &v = players[display_player];
            map_scroll_x = v.prev_x;
            map_scroll_y = v.prev_y;
            map_scroll_angle = v.prev_angle;
        }
        quote_me(83 + map_scroll_mode);
    }
}

// Shift or Alt with F1-F10: a taunt, the next song or a remote sound;
// true when one went out, which ends the frame's keys
bool taunt_keys(bool shift)
{
    int32_t n = 0;
    for (int32_t k = KB_F1; k <= KB_F10; k++)
        if (key_down(k)) {
            kb_clear_key(k);
            n = k - KB_F1 + 1;
        }
    if (n == 0)
        return false;

    if (shift) {
        if (n == 5 && me().quote_ticks > 0 && me().quote == 26) {
            music_song_index = int8_t(song_index() + 1 >= SCRIPT_LEVELS ? 0 : song_index() + 1);
            const char *song = level_music_names[music_song_index];
            std::snprintf(quote_table[26], SCRIPT_QUOTE_LENGTH, "PLAYING %.12s", song);
            if (shell_trace("music_start_song", music_song_index))
                music_start_song(song);
            quote_me(26);
            return true;
        }
        const char *text = taunt_texts[n - 1];
        hud_push_message(text);
        if (players_in_game > 1) {
            uint8_t packet[41];
            packet[0] = 4;
            int32_t length = int32_t(strnlen(text, sizeof(taunt_texts[0])));
            std::memcpy(packet + 1, text, size_t(length));
            send_to_others(packet, length + 1);
        }
        status_bar_redraw = 1;
        border_redraw_pending = 1;
        return true;
    }

    if (config.out != 0 || !config.sound_toggle || !config.voice_toggle || rts_sound_count() <= 0 ||
        remote_sound_ticks != 0)
        return false;
    // the driver's voice-file start for data that begins with 'C', else its
    // wave-file start; neither driver is here
    stub_one(RTS_GetSound(n - 1));
    remote_sound_ticks = 7;
    if (players_in_game > 1) {
        uint8_t packet[2] = {7, uint8_t(n)};
        send_to_others(packet, 2);
    }
    status_bar_redraw = 1;
    border_redraw_pending = 1;
    return true;
}

void help_keys()
{
    bool pressed = key_pressed(KB_F1);
    if (!pressed && help_page != 0)
        pressed = key_pressed(KB_SPACE) || key_pressed(KB_RETURN) || key_pressed(KB_KP_ENTER);
    if (!pressed)
        return;
    kb_clear_key(KB_F1);
    kb_clear_key(KB_SPACE);
    kb_clear_key(KB_KP_ENTER);
    kb_clear_key(KB_RETURN);
    help_page++;
    if (help_page > 2) {
        help_page = 0;
        input_hold_for_menu(0);
        game_set_screen_window();
    } else {
        eng_set_window(0, 0, eng_screen_width - 1, eng_screen_height - 1);
        input_hold_for_menu(1);
    }
}

// steps that need neither Shift nor Alt; false when one ends the frame's keys
bool plain_keys()
{
    if (players_in_game > 1 && function_pressed(KEY_SEND_MESSAGE)) {
        me().game_mode |= MODE_TYPING_CHAT;
        chat_text[0] = '\0';
        text_entry_length = 0;
    }
    help_keys();

    bool in_game = me().game_mode & MODE_IN_GAME;
    if (demo_state != 2 && key_pressed(KB_F1 + 1) && !refused_for_packet_rate() && !open_save_list())
        return false;
    if (key_pressed(KB_F1 + 2) && !refused_for_packet_rate()) {
        open_menu(300);
        display_player = my_player;
    }
    if (fx_device != 13 && key_pressed(KB_F1 + 3))
        open_menu(700);
    if (in_game && key_pressed(KB_F1 + 5) && !refused_for_packet_rate() && !quick_save())
        return false;
    if (key_pressed(KB_F1 + 6)) {
        PlayerState &p = me();
        p.third_person = int16_t(!p.third_person);
        if (p.third_person) {
            chase_distance = 0;
            chase_clock = game_clock.load(std::memory_order_relaxed);
        }
        quote_me(109 + p.third_person);
    }
    if (music_device != 13 && key_pressed(KB_F5)) {
        std::snprintf(quote_table[26], SCRIPT_QUOTE_LENGTH, "%.12s.  USE SHIFT-F5 TO CHANGE.",
                      level_music_names[song_index()]);
        quote_me(26);
    }
    if (key_pressed(KB_F1 + 7)) {
        config.messages = !config.messages;
        if (config.messages) {
            quote_me(23);
        } else {
            // the notice that messages are off is itself shown
            config.messages = 1;
            quote_me(24);
            config.messages = 0;
        }
    }
    if (in_game && key_pressed(KB_F1 + 8) && !refused_for_packet_rate())
        open_menu(last_save_slot >= 0 ? 15001 : 25000);
    if (key_pressed(KB_F10))
        open_menu(500);

    if (map_mode != 0) {
        int32_t now = game_clock.load(std::memory_order_relaxed);
        int32_t d = now - map_zoom_clock;
        map_zoom_clock = now;
        int32_t &zoom = me().map_zoom;
        int32_t step = int32_t((int64_t(d) * (zoom > 256 ? zoom : 256)) >> 6);
        if (kb_button(KEY_ENLARGE_SCREEN))
            zoom += step;
        if (kb_button(KEY_SHRINK_SCREEN))
            zoom -= step;
        zoom = zoom < 48 ? 48 : zoom > 2048 ? 2048 : zoom;
    }
    return true;
}

void map_and_brightness_keys(bool shift)
{
    // Escape hides the map only here; at other times the overlay takes it
    if (map_mode != 0 && me().camera_sprite == -1 && key_pressed(KB_ESCAPE)) {
        map_mode_before = map_mode;
        map_mode = 0;
        map_scroll_mode = 0;
        game_set_screen_window();
    }
    if (function_pressed(KEY_AUTORUN)) {
        config.run_mode = !config.run_mode;
        quote_me(85 + config.run_mode);
    }
    if (function_pressed(KEY_MAP)) {
        if (map_mode_before != 0 && map_mode_before != map_mode) {
            map_mode = map_mode_before;
            map_mode_before = 0;
        } else {
            map_mode = int8_t(map_mode + 1 == 3 ? 0 : map_mode + 1);
            map_mode_before = map_mode;
        }
        palette_restore_pending = 1;
        game_set_screen_window();
    }
    if (key_pressed(KB_F11)) {
        int32_t &gamma = config.screen_gamma;
        gamma += shift ? -4 : 4;
        if (gamma > 28)
            gamma = 0;
        else if (gamma < 0)
            gamma = 28;
        if (shell_trace("eng_apply_brightness", gamma >> 2))
            eng_apply_brightness(gamma >> 2, player_palette_colours(me().palette));
        quote_me(gamma < 20 ? 29 + (gamma >> 2) : 91 + (gamma >> 2));
    }
}

} // namespace

void game_handle_key_commands()
{
    if (key_pressed(KB_F12)) {
        if (shell_trace("screencapture", 0))
            screencapture("vask0000.pcx", 0);
        quote_me(103);
    }
    screen_size_keys();
    if (me().cheat_entry == 1 || (me().game_mode & (MODE_MENU | MODE_TYPING_CHAT)))
        return;

    view_toggles();
    bool shift = shift_down(), alt = alt_down();
    if ((shift || alt) && taunt_keys(shift))
        return;
    if (!shift && !alt && !plain_keys())
        return;
    map_and_brightness_keys(shift);
}
