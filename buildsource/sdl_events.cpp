// Window events at the page flip (quit, Ctrl+G, Alt+Enter) and the 10 ms clock.
#include "buildsource/sdl_driver.h"
#include "engine/engine.h"
#include "launcher/launcher.h"
#include <cstdlib>
#include <cstring>

// Drains SDL's event queue, hands key presses to the game and acts on two shortcuts itself, one of
// which may replace the screen surface and must then carry its state over. Separately, an SDL
// timer drives the game clock. The timer's id is shared by installing and removing, and is zero
// while no timer is set.
SDL_TimerID clock_timer_id;

void sdl_pump_events()
{
    SDL_Event event;
    while (SDL_PollEvent(&event))
        sdl_dispatch_event(&event);
}

void sdl_dispatch_event(const SDL_Event *event)
{
    switch (event->type) {
    case SDL_KEYDOWN:
        // The game gets the key first, so it also sees the presses that make up a shortcut.
        // Releases go to sdl_on_key alone, which ignores them.
        kb_on_key_down(event->key.keysym.sym, event->key.keysym.unicode);
        sdl_on_key(&event->key);
        break;
    case SDL_KEYUP:
        sdl_on_key(&event->key);
        break;
    case SDL_QUIT:
        SDL_Quit();
        std::exit(0);
    case SDL_MOUSEMOTION:
    case SDL_JOYBALLMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        break;   // no mouse or joystick input in this game
    default:
        break;
    }
}

void sdl_on_key(const SDL_KeyboardEvent *event)
{
    int32_t sym = event->keysym.sym;
    int32_t mod = event->keysym.mod;
    if (event->state != SDL_PRESSED)
        return;
    if (sym == SDLK_g && (mod & KMOD_CTRL)) {
        grab_input = !grab_input;
        sdl_calls.grab_input(grab_input ? SDL_GRAB_ON : SDL_GRAB_OFF);
    } else if ((sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && (mod & KMOD_ALT)) {
        // This has to be found out before the switch, after which the old pixels may be gone. A
        // frame pointer into some other buffer is left alone.
        int32_t on_surface = sdl_surface && eng_frame_ptr == sdl_surface->pixels;
        sdl_switch_fullscreen(&sdl_surface, &sdl_mode_flags);
        if (on_surface)
            eng_frame_ptr = static_cast<uint8_t *>(sdl_surface->pixels);
    }
}

// The pitches differ because surface rows may be padded: with 320-byte rows and a pitch of 384,
// row 1 starts at byte 384 in the surface but at 320 in the packed copy.
static void copy_rows(uint8_t *dst, int32_t dst_pitch, const uint8_t *src, int32_t src_pitch,
                      int32_t row_bytes, int32_t rows)
{
    for (int32_t y = 0; y < rows; y++)
        std::memcpy(dst + y * dst_pitch, src + y * src_pitch, size_t(row_bytes));
}

// Lets the window manager toggle first and otherwise sets the mode again, carrying pixels, clip,
// palette, grab and cursor across. Returns 0 if nothing was changed. It also returns 1 when the
// old mode had to be restored, so *flags tells which mode is in force.
int sdl_switch_fullscreen(SDL_Surface **surface, uint32_t *flags)
{
    SDL_GrabMode grab = sdl_calls.grab_input(SDL_GRAB_QUERY);
    int cursor = SDL_ShowCursor(SDL_QUERY);
    if (!*surface)
        return 0;
    if (sdl_calls.toggle_fullscreen(*surface)) {
        *flags ^= SDL_FULLSCREEN;
        sdl_log("Toggled full screen through the window manager.");
        return 1;
    }
    if (!sdl_calls.wm_available()) {
        sdl_log("No window manager: full screen stays as it is.");
        return 0;
    }

    // Everything needed from the old surface is read now, since setting a mode invalidates it.
    SDL_Surface *old = *surface;
    int32_t w = old->w, h = old->h, bpp = old->format->BitsPerPixel;
    uint32_t old_flags = old->flags;
    SDL_Rect clip;
    SDL_GetClipRect(old, &clip);
    int32_t row_bytes = w * old->format->BytesPerPixel;
    uint8_t *pixels = nullptr;
    // An OpenGL surface has no pixels to save here; pixels stays null and the copy back is
    // skipped.
    if (!(old_flags & SDL_OPENGL)) {
        pixels = static_cast<uint8_t *>(std::malloc(size_t(row_bytes) * size_t(h)));
        if (!pixels)
            return 0;
        if (SDL_MUSTLOCK(old))
            SDL_LockSurface(old);
        copy_rows(pixels, row_bytes, static_cast<uint8_t *>(old->pixels), old->pitch, row_bytes, h);
        if (SDL_MUSTLOCK(old))
            SDL_UnlockSurface(old);
    }
    // Grab and cursor are released for the change and put back at the end.
    if (grab == SDL_GRAB_ON)
        sdl_calls.grab_input(SDL_GRAB_OFF);
    SDL_ShowCursor(1);

    SDL_Surface *fresh = sdl_calls.set_video_mode(w, h, bpp, *flags ^ SDL_FULLSCREEN);
    if (fresh) {
        *flags ^= SDL_FULLSCREEN;
    } else {
        fresh = sdl_calls.set_video_mode(w, h, bpp, old_flags);
        if (!fresh) {
            // no window is left to draw into: the same end as a failed mode set
            std::free(pixels);
            *surface = nullptr;
            // Does not return, so fresh is not null below.
            sdl_fail_mode_set(w, h);
        }
    }
    *surface = fresh;
    if (pixels) {
        if (SDL_MUSTLOCK(fresh))
            SDL_LockSurface(fresh);
        copy_rows(static_cast<uint8_t *>(fresh->pixels), fresh->pitch, pixels, row_bytes, row_bytes, h);
        if (SDL_MUSTLOCK(fresh))
            SDL_UnlockSurface(fresh);
        std::free(pixels);
    }
    // The palette has to be sent again for the new surface.
    eng_apply_brightness(eng_brightness, eng_base_palette);
    SDL_SetClipRect(fresh, &clip);
    if (grab == SDL_GRAB_ON)
        sdl_calls.grab_input(SDL_GRAB_ON);
    SDL_ShowCursor(cursor);
    sdl_log("Re-created the %dx%d surface for the full-screen toggle.", w, h);
    return 1;
}

uint32_t sdl_on_tick(uint32_t interval, void *param)
{
    game_clock_tick();
    // SDL takes the result as the next interval; 0 would stop the clock.
    return 1;   // SDL raises this to its 10 ms resolution
}

void sdl_install_ticker()
{
    // Clears an older error, so that the reason printed below belongs to this call.
    SDL_ClearError();
    clock_timer_id = sdl_calls.add_timer(10, sdl_on_tick, nullptr);
    if (!clock_timer_id) {
        std::fprintf(stderr, "BUILDSDL: -ERROR- Problem initializing primary timer!\n");
        std::fprintf(stderr, "BUILDSDL:  Reason: [%s]\n", SDL_GetError());
        SDL_Quit();
        std::exit(2);
    }
}

void sdl_remove_ticker()
{
    if (clock_timer_id) {
        SDL_RemoveTimer(clock_timer_id);
        // A second call then does nothing.
        clock_timer_id = 0;
    }
}
