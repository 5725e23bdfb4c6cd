#pragma once
// The SDL video, event and timer driver: the only code that touches the display.
#include <cstdint>
#include <cstdio>
#include <SDL.h>

extern SDL_Surface *sdl_surface;
extern uint32_t sdl_mode_flags;       // starts as SDL_HWPALETTE
extern uint8_t *frame_buffer;
extern int32_t grab_input;
extern SDL_TimerID clock_timer_id;

// the SDL calls the driver makes where tests need another answer; sdl_reset_calls
// puts SDL's own back
struct SdlDriverCalls {
    SDL_Surface *(*set_video_mode)(int width, int height, int bpp, Uint32 flags);
    const SDL_VideoInfo *(*video_info)();
    SDL_Rect **(*list_modes)(SDL_PixelFormat *format, Uint32 flags);
    SDL_TimerID (*add_timer)(Uint32 interval, SDL_NewTimerCallback callback, void *param);
    int (*toggle_fullscreen)(SDL_Surface *surface);
    int (*wm_available)();
    SDL_GrabMode (*grab_input)(SDL_GrabMode mode);
};
extern SdlDriverCalls sdl_calls;
void sdl_reset_calls();

// informational lines ("BUILDSDL: ..."); dropped while no destination is set
extern FILE *sdl_log_file;
void sdl_log(const char *format, ...) __attribute__((format(printf, 1, 2)));

// mode list
extern int32_t sdl_mode_list_built;
void sdl_build_mode_list();
int sdl_parse_resolution(const char *text, int32_t *width, int32_t *height);
void sdl_add_mode(const char *kind, int32_t width, int32_t height);
void sdl_remove_mode(int32_t index, const char *reason);

// mode set, palette, page flip
extern uint32_t sdl_mode_set_ticks;
int sdl_enter_graphics_mode(int8_t option, int32_t width, int32_t height);
void sdl_open_video_mode(int8_t option, int32_t width, int32_t height);
void sdl_setup_screen_state(int8_t option);
void setvmode(int32_t mode);
void sdl_send_palette(int32_t first, int32_t count, const uint8_t *bgrx);
void sdl_convert_palette(int32_t count, const uint8_t *bgrx, SDL_Color *out);
void sdl_close_video();
void sdl_refresh_region(int32_t x, int32_t y, int32_t width, int32_t height);
void sdl_present_frame();
uint8_t *sdl_put_byte(uint8_t *address, uint8_t value);
int32_t screencapture(const char *filename, int32_t flag);
[[noreturn]] void sdl_fail_mode_set(int32_t width, int32_t height);

// events and the clock timer
void sdl_pump_events();
void sdl_dispatch_event(const SDL_Event *event);
void sdl_on_key(const SDL_KeyboardEvent *event);
int sdl_switch_fullscreen(SDL_Surface **surface, uint32_t *flags);
void sdl_install_ticker();
uint32_t sdl_on_tick(uint32_t interval, void *param);
void sdl_remove_ticker();
