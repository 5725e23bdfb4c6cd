#pragma once
// Operations of other modules that level entry and spawning call before
// those modules' headers declare them; each line goes once its owner's
// header has it.
#include <cstdint>

// view and overlay
extern int8_t palette_restore_pending;

// sound and music
void music_start_song(const char *name);
int8_t sound_lock_byte(int16_t sound);

// tile-font text with a palette
int32_t hud_text_big_pal(int32_t x, int32_t y, const char *text, int32_t shade, int32_t palette);
