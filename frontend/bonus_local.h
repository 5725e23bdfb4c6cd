#pragma once
// What the end-of-level and end-of-episode screens share: fades, pictures,
// texts, the waits and the sound stops.  Texts and sounds also go through the
// shell's trace hook, so tests can follow what a screen shows and plays.
#include "frontend/frontend.h"
#include "level/level.h"
#include "screen/screen.h"
#include "shell/shell.h"
#include "sound/sound.h"
#include <thread>

constexpr int32_t BONUS_PERMANENT = 218;   // 320x200, no window clip, top-left, opaque, permanent
constexpr int32_t BONUS_PLAIN = 90;        // the same, not permanent
constexpr int32_t BONUS_CENTRED = 10;      // placed by the picture's centre and offsets

inline void bonus_fade(int32_t level)
{
    game_palette_fade(0, 0, 0, level);
}

// levels 0, s, 2s, ... up to 63 at most
inline void bonus_fade_out(int32_t s)
{
    for (int32_t level = 0; level <= 63; level += s)
        bonus_fade(level);
}

// levels 63, 63 - s, ... down to end
inline void bonus_fade_in(int32_t s, int32_t end)
{
    for (int32_t level = 63; level >= end; level -= s)
        bonus_fade(level);
}

inline void bonus_picture(int16_t tile, int32_t x, int32_t y, int32_t flags, int32_t shade = 0)
{
    scene_engine.draw_screen_tile(x << 16, y << 16, 65536, 0, tile, shade, 0, flags, 0, 0,
                                  eng_screen_width - 1, eng_screen_height - 1);
}

inline void bonus_fill()
{
    eng_fill_window(0);
}

inline void bonus_flip()
{
    shell_trace("eng_page_flip", 0);
    eng_page_flip();
}

inline void bonus_whole_window()
{
    scene_engine.set_window(0, 0, eng_screen_width - 1, eng_screen_height - 1);
}

inline void bonus_play(int16_t sound)
{
    if (shell_trace("sound_play", sound))
        sound_play(sound);
}

inline void bonus_film(const char *name, uint8_t type)
{
    if (shell_trace("anim_play_file", type))
        anim_play_file(name, type);
}

inline void bonus_stop_all()
{
    if (shell_trace("sound_stop_all", 0))
        stub_one();                     // the sound driver's stop-all
    sound_release_locks();
}

inline void bonus_stop_music()
{
    if (shell_trace("music_stop_midi", 0))
        music_stop_midi();
}

inline void bonus_base_palette()
{
    players[my_player].palette = PLAYER_PALETTE_BASE;
}

inline void bonus_text_big(int32_t x, int32_t y, const char *text, int32_t shade)
{
    shell_trace(text, y);
    hud_text_big(x, y, text, shade, 26);
}

inline void bonus_text_small(int32_t x, int32_t y, const char *text, int32_t palette)
{
    shell_trace(text, y);
    hud_text_small(x, y, text, palette, 154);
}

inline void bonus_text_menu(int32_t x, int32_t y, const char *text)
{
    shell_trace(text, y);
    menu_draw_text(x, y, 0, 0, text);
}

// A wait with no time limit of its own: it ends on a new key press.
inline void bonus_wait_for_key()
{
    while (!frontend_key_pressed()) {
        net_poll_packets();
        shell_trace("bonus_wait", 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

inline int32_t bonus_clock()
{
    return game_clock.load(std::memory_order_relaxed);
}

inline void bonus_set_clock(int32_t value)
{
    game_clock.store(value, std::memory_order_relaxed);
}

// F12 takes a picture of the screen (the driver's capture does nothing)
inline void bonus_screenshot_key()
{
    if (kb_test_key_once(0x58)) {
        kb_clear_key(0x58);
        stub_noop("vask0000.pcx", 0);   // screencapture
    }
}

void bonus_ending(int32_t volume);
