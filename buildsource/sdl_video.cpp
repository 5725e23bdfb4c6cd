// Mode setting, palette upload and the page flip of the 8-bit window.
#include "buildsource/sdl_driver.h"
#include "engine/engine.h"
#include <cstdlib>
#include <cstring>

// Null while no mode is set; the palette upload, the region refresh and the page flip test it
// before touching SDL. SDL owns the surface, so nothing here frees it.
SDL_Surface *sdl_surface;
uint32_t sdl_mode_flags = SDL_HWPALETTE;
// One block for both uses: the picture followed by two work tables of 16 bytes per row or, when
// the engine draws into the surface, the tables alone.
uint8_t *frame_buffer;
int32_t grab_input;
uint32_t sdl_mode_set_ticks;

static int32_t frame_buffer_cached;       // 1: the block came from the engine cache
static uint8_t frame_buffer_lock = 255;   // permanent cache lock

static SDL_Surface *sdl_real_set_video_mode(int w, int h, int bpp, Uint32 flags)
{
    return SDL_SetVideoMode(w, h, bpp, flags);
}
static int sdl_real_wm_available()
{
    const SDL_VideoInfo *info = SDL_GetVideoInfo();
    // A null answer from SDL counts as having no window manager.
    return info && info->wm_available;
}

static constexpr SdlDriverCalls sdl_real_calls = {
    sdl_real_set_video_mode, SDL_GetVideoInfo,        SDL_ListModes,   SDL_AddTimer,
    SDL_WM_ToggleFullScreen, sdl_real_wm_available,   SDL_WM_GrabInput,
};
// The driver makes these SDL calls through this writable copy, so a test can replace a single
// entry and leave the rest real.
SdlDriverCalls sdl_calls = sdl_real_calls;

void sdl_reset_calls()
{
    sdl_calls = sdl_real_calls;
}

// Does not return. sdl_open_video_mode depends on that, since it reads the surface's fields right
// after the check. The message comes before SDL_Quit so that it still carries SDL's reason.
void sdl_fail_mode_set(int32_t width, int32_t height)
{
    std::fprintf(stderr, "BUILDSDL: Failed to set %dx%d video mode!\nBUILDSDL: SDL_Error() says [%s].\n",
                 width, height, SDL_GetError());
    SDL_Quit();
    std::exit(13);
}

// Gives the block back the way it was obtained, then clears the pointer and the flag, so a second
// call does nothing.
static void release_frame_buffer()
{
    if (!frame_buffer)
        return;
    if (frame_buffer_cached)
        eng_cache_release(&frame_buffer);
    else
        std::free(frame_buffer);
    frame_buffer = nullptr;
    frame_buffer_cached = 0;
}

static void alloc_frame_buffer(int32_t bytes)
{
    frame_buffer = static_cast<uint8_t *>(std::malloc(size_t(bytes)));
    frame_buffer_cached = 0;
    if (!frame_buffer) {
        // Fallback when malloc fails. The cache is given the address of frame_buffer, and
        // release_frame_buffer passes that same address when it hands the block back.
        eng_cache_alloc(&frame_buffer, bytes, &frame_buffer_lock);
        frame_buffer_cached = 1;
    }
}

// Grows the table but never shrinks it, so going back to a smaller mode costs nothing. One entry
// more than the rows is needed: 200 rows take 201 entries.
static void size_row_table(int32_t height)
{
    if (eng_row_offsets_count >= height + 1)
        return;
    int32_t *table = static_cast<int32_t *>(std::realloc(eng_row_offsets, sizeof(int32_t) * size_t(height + 1)));
    if (!table) {
        std::fprintf(stderr, "BUILDSDL: No memory for a %d-row screen.\n", height);
        SDL_Quit();
        std::exit(13);
    }
    eng_row_offsets = table;
    eng_row_offsets_count = height + 1;
}

// Rebuilds the engine's screen globals from sdl_surface, which must be set by now. With option -1
// the engine draws into the surface itself; with other options it draws into frame_buffer and the
// page flip copies the picture across.
void sdl_setup_screen_state(int8_t option)
{
    if (sdl_surface) {
        sdl_calls.grab_input(grab_input ? SDL_GRAB_ON : SDL_GRAB_OFF);
        SDL_ShowCursor(0);
    }
    SDL_WM_SetCaption("Quorin", "Quorin");

    eng_screen_width = sdl_surface->w;
    eng_screen_height = sdl_surface->h;
    eng_bytes_per_line = sdl_surface->w;
    // Holds the surface height only until sdl_enter_graphics_mode overwrites it with 200. After
    // setvmode(0x13) it stays at 600.
    eng_graphics_mode = sdl_surface->h;
    eng_frame_ptr = static_cast<uint8_t *>(sdl_surface->pixels);

    release_frame_buffer();
    if (option != -1) {
        int32_t size;
        switch (eng_video_option) {
        case 1:
            size = eng_screen_width * eng_screen_height;
            break;
        case 2:
        case 6:
            // These options fix the picture at 320x200 whatever the surface measures;
            // copy_frame_to_surface copies only the part both have.
            eng_screen_width = eng_bytes_per_line = 320;
            eng_screen_height = 200;
            size = eng_video_option == 2 ? 64000 : 131072;
            break;
        default:
            std::fprintf(stderr, "BUILDSDL: Video option %d is not supported.\n", eng_video_option);
            SDL_Quit();
            std::exit(13);
        }
        // At 640x480 the picture takes 307200 bytes and the tables 15360 more, so they start at
        // offsets 307200 and 314880.
        alloc_frame_buffer(size + eng_screen_height * 32);
        eng_frame_ptr = frame_buffer;
        eng_work_tables[0] = frame_buffer + size;
        eng_work_tables[1] = frame_buffer + size + eng_screen_height * 16;
    } else {
        // the engine draws into the surface itself, row by row at its pitch;
        // the work tables still need a home of their own
        eng_bytes_per_line = sdl_surface->pitch;
        // eng_frame_ptr keeps pointing at the surface's pixels here. For 600 rows the block is
        // 19200 bytes, with the second table at 9600.
        alloc_frame_buffer(eng_screen_height * 32);
        eng_work_tables[0] = frame_buffer;
        eng_work_tables[1] = frame_buffer + eng_screen_height * 16;
    }

    size_row_table(eng_screen_height);
    // Runs one past the last row, so the final entry is the offset where the picture ends: 64000
    // for 200 rows of 320 bytes.
    for (int32_t i = 0; i <= eng_screen_height; i++)
        eng_row_offsets[i] = i * eng_bytes_per_line;
    eng_height_x2 = eng_screen_height * 2;
    for (int32_t &key : eng_projection_keys)
        key = -1;
    eng_set_line_pitch(eng_bytes_per_line);

    // When drawing into the surface, this function leaves the engine's window and the pixels as
    // they are. The clear comes after the row table and pitch, which must already match the new
    // mode.
    if (option != -1) {
        eng_set_window(0, 0, eng_screen_width - 1, eng_screen_height - 1);
        eng_clear_all_pages(0);
    }
    eng_apply_brightness(eng_brightness, eng_base_palette);

    // Taken at the first mode set only; later modes keep these values. The window edges are
    // inclusive, hence the + 1: 0 to 639 gives a half width of 320.
    if (!eng_ref_recorded) {
        eng_ref_half_width = (eng_window_x2 - eng_window_x1 + 1) >> 1;
        eng_ref_half_height = (eng_window_y2 - eng_window_y1 + 1) >> 1;
        eng_ref_recorded = 1;
    }
}

void sdl_open_video_mode(int8_t option, int32_t width, int32_t height)
{
    // Must come before the mode set, because building the list can drop SDL_FULLSCREEN from
    // sdl_mode_flags.
    sdl_build_mode_list();
    // Drops any older error, so a failure message quotes the reason for this attempt.
    SDL_ClearError();
    SDL_Surface *surface = sdl_calls.set_video_mode(width, height, 8, sdl_mode_flags);
    if (!surface)
        sdl_fail_mode_set(width, height);
    sdl_surface = surface;
    SDL_EnableUNICODE(1);   // typed characters come from the key-down events
    sdl_log("Set %dx%d video mode: %d bits, pitch %d, flags 0x%x.", surface->w, surface->h,
            surface->format->BitsPerPixel, surface->pitch, unsigned(surface->flags));
    sdl_setup_screen_state(option);
}

int sdl_enter_graphics_mode(int8_t option, int32_t width, int32_t height)
{
    sdl_open_video_mode(option, width, height);
    // Has to follow the setup, which stores the surface height here. sdl_present_frame copies the
    // picture only when this is 200.
    eng_graphics_mode = 200;
    sdl_mode_set_ticks = SDL_GetTicks();
    return 0;
}

void sdl_close_video()
{
    // nothing may keep pointing at the surface's pixels once SDL has freed them
    if (sdl_surface && eng_frame_ptr == sdl_surface->pixels)
        eng_frame_ptr = nullptr;
    // SDL frees the surface with the video subsystem. frame_buffer stays allocated until the next
    // mode set replaces it.
    sdl_surface = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void setvmode(int32_t mode)
{
    if (mode == 3) {
        sdl_close_video();
        return;
    }
    if (mode == 0x13) {
        sdl_open_video_mode(-1, 800, 600);
        return;
    }
    std::fprintf(stderr, "setvmode(0x%x) is unsupported in SDL driver.\n", unsigned(mode));
    SDL_Quit();
    std::exit(13);
}

// Reads four bytes per entry in the order blue, green, red, spare. Only the low six bits of a
// colour count, scaled so that 63 becomes 255; 32 gives 32 * 255 / 63 = 129, rounded down.
void sdl_convert_palette(int32_t count, const uint8_t *bgrx, SDL_Color *out)
{
    for (int32_t i = 0; i < count; i++) {
        const uint8_t *c = bgrx + i * 4;
        out[i].r = uint8_t((c[2] & 63) * 255 / 63);
        out[i].g = uint8_t((c[1] & 63) * 255 / 63);
        out[i].b = uint8_t((c[0] & 63) * 255 / 63);
        out[i].unused = c[3];
    }
}

void sdl_send_palette(int32_t first, int32_t count, const uint8_t *bgrx)
{
    // A bad range is refused whole, not clipped: first 250 with count 10 would end at 260, so
    // nothing is uploaded.
    if (first < 0 || count < 0 || first + count > 256) {
        std::fprintf(stderr, "BUILDSDL: Palette entries %d..%d are out of range.\n", first,
                     first + count - 1);
        return;
    }
    if (!sdl_surface || count == 0)
        return;
    SDL_Color colours[256];
    sdl_convert_palette(count, bgrx, colours);
    SDL_SetColors(sdl_surface, colours, first, count);
}

void sdl_refresh_region(int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (!sdl_surface)
        return;
    // Moving the left edge to 0 must also shorten the width: x -5 with width 2000 becomes x 0 with
    // 1995, then is cut to the surface.
    if (x < 0)
        width += x, x = 0;
    if (y < 0)
        height += y, y = 0;
    if (x + width > sdl_surface->w)
        width = sdl_surface->w - x;
    if (y + height > sdl_surface->h)
        height = sdl_surface->h - y;
    // An empty region must not reach SDL_UpdateRect, which takes four zeros to mean the whole
    // surface.
    if (width <= 0 || height <= 0)
        return;
    SDL_UpdateRect(sdl_surface, x, y, Uint32(width), Uint32(height));
}

static void copy_frame_to_surface()
{
    // When the engine draws into the surface itself, the picture is already in place.
    if (!eng_frame_ptr || eng_frame_ptr == sdl_surface->pixels)
        return;
    int32_t w = eng_screen_width < sdl_surface->w ? eng_screen_width : sdl_surface->w;
    int32_t h = eng_screen_height < sdl_surface->h ? eng_screen_height : sdl_surface->h;
    // If the lock fails, this frame's copy is skipped. The pixel pointer is read only after
    // locking, as SDL requires for such surfaces.
    if (SDL_MUSTLOCK(sdl_surface) && SDL_LockSurface(sdl_surface) < 0)
        return;
    // the surface's rows may be longer than the picture's
    uint8_t *dst = static_cast<uint8_t *>(sdl_surface->pixels);
    for (int32_t y = 0; y < h; y++)
        std::memcpy(dst + y * sdl_surface->pitch, eng_frame_ptr + y * eng_bytes_per_line, size_t(w));
    if (SDL_MUSTLOCK(sdl_surface))
        SDL_UnlockSurface(sdl_surface);
}

void sdl_present_frame()
{
    // Events come first because handling them can replace the surface, as Alt+Enter does, so
    // sdl_surface is read only afterwards.
    sdl_pump_events();
    if (!sdl_surface)
        return;
    if (eng_graphics_mode == 200)
        copy_frame_to_surface();
    SDL_UpdateRect(sdl_surface, 0, 0, 0, 0);
    SDL_Flip(sdl_surface);
}

uint8_t *sdl_put_byte(uint8_t *address, uint8_t value)
{
    *address = value;
    return address;
}

int32_t screencapture(const char *filename, int32_t flag)
{
    std::fprintf(stderr, "screencapture() is a stub in the SDL driver.\n");
    return 0;
}
