// The engine's calls into the SDL video driver.
#include "engine/engine.h"

#include "buildsource/sdl_driver.h"

namespace {

void close_video_for_fatal() { setvmode(3); }

} // namespace

int32_t eng_enter_video_mode(int32_t mode, int32_t width, int32_t height)
{
    eng_fatal_video_close = close_video_for_fatal;
    return sdl_enter_graphics_mode(int8_t(mode), width, height);
}

void eng_apply_brightness(int32_t level, const uint8_t *palette)
{
    eng_call_frame_hook();
    if (level < 0)
        level = 0;
    if (level > 15)
        level = 15;
    eng_brightness = level;
    // built into the engine's own array: the caller's buffer may be temporary
    eng_build_brightness_palette(level, palette, eng_palette_sent);
    sdl_send_palette(0, 256, eng_palette_sent);
}
