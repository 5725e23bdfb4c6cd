/*
 * Feeds made-up SDL events to the driver's event pump and checks the input grab, the full-screen
 * switch and the exit on window close, then tests the clock timer against real time. The Events
 * fixture opens a 320x200 mode first; a test then queues events and runs sdl_pump_events, directly
 * or through sdl_present_frame. Entries of sdl_calls are replaced by recorders and stubs, and the
 * base fixture's TearDown puts SDL's own back.
 */
#include "buildsource/tests/driver_fixture.h"
#include "launcher/launcher.h"
#include <cstring>
#include <unistd.h>

namespace {

std::vector<int> grab_calls;
SDL_GrabMode recorded_grab = SDL_GRAB_OFF;

SDL_GrabMode record_grab(SDL_GrabMode mode)
{
    // A query is answered from the last recorded mode and left out of grab_calls, so the list
    // holds changes only.
    if (mode == SDL_GRAB_QUERY)
        return recorded_grab;
    grab_calls.push_back(mode);
    recorded_grab = mode;
    return mode;
}

void push_key(Uint8 type, SDLKey sym, int mod)
{
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = type;
    e.key.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = SDLMod(mod);
    // SDL copies the event into its queue, so the local may go out of scope.
    SDL_PushEvent(&e);
}

class Events : public Driver {
protected:
    void SetUp() override
    {
        Driver::SetUp();
        grab_calls.clear();
        recorded_grab = SDL_GRAB_OFF;
        // Installed before the mode set, since screen setup applies the grab through this entry.
        sdl_calls.grab_input = record_grab;
        grab_input = 0;
        ASSERT_EQ(sdl_enter_graphics_mode(0, 320, 200), 0);
        // Forgets the grab call made by the mode set, leaving the test to count only its own.
        grab_calls.clear();
    }
};

TEST_F(Events, CtrlGTogglesTheGrab)
{
    push_key(SDL_KEYDOWN, SDLK_g, KMOD_LCTRL);
    sdl_pump_events();
    EXPECT_EQ(grab_input, 1);
    push_key(SDL_KEYDOWN, SDLK_g, KMOD_RCTRL);
    sdl_present_frame();   // the page flip pumps the events
    EXPECT_EQ(grab_input, 0);
    EXPECT_EQ(grab_calls, (std::vector<int>{SDL_GRAB_ON, SDL_GRAB_OFF}));

    // Three near misses that must not toggle: G without Ctrl, a release of G with Ctrl, and
    // another key with Ctrl.
    push_key(SDL_KEYDOWN, SDLK_g, 0);
    push_key(SDL_KEYUP, SDLK_g, KMOD_LCTRL);
    push_key(SDL_KEYDOWN, SDLK_h, KMOD_LCTRL);
    sdl_pump_events();
    EXPECT_EQ(grab_input, 0);
    EXPECT_EQ(grab_calls.size(), 2u);
}

// wm_available stays SDL's own here, and the dummy video driver has no window manager, so both
// Enter keys must be ignored.
TEST_F(Events, AltEnterWithoutWindowManagerChangesNothing)
{
    uint32_t flags = sdl_mode_flags;
    push_key(SDL_KEYDOWN, SDLK_RETURN, KMOD_LALT);
    push_key(SDL_KEYDOWN, SDLK_KP_ENTER, KMOD_RALT);
    sdl_pump_events();
    EXPECT_EQ(sdl_mode_flags, flags);
    EXPECT_EQ(eng_frame_ptr, frame_buffer);
}

// Returning 0 reports that SDL could not toggle in place, which forces the driver to set the mode
// again.
int no_toggle(SDL_Surface *) { return 0; }
int with_wm() { return 1; }

TEST_F(Events, AltEnterRecreatesTheSurfaceKeepingPictureAndPalette)
{
    sdl_calls.toggle_fullscreen = no_toggle;
    sdl_calls.wm_available = with_wm;
    // The second pass starts from the flags left by the first, so the switch is tested in both
    // directions.
    for (SDLKey key : {SDLK_RETURN, SDLK_KP_ENTER}) {
        SCOPED_TRACE(key);
        uint8_t *pixels = static_cast<uint8_t *>(sdl_surface->pixels);
        for (int y = 0; y < 200; y++)
            for (int x = 0; x < 320; x++)
                pixels[y * sdl_surface->pitch + x] = uint8_t(x ^ y);
        // Changes a colour behind the engine's back. The check below then tells a palette sent
        // again by the engine from one copied off the old surface.
        SDL_Color odd = {1, 2, 3, 0};
        SDL_SetColors(sdl_surface, &odd, 0, 1);
        SDL_Rect clip = {10, 20, 30, 40};
        SDL_SetClipRect(sdl_surface, &clip);
        uint32_t flags = sdl_mode_flags;

        push_key(SDL_KEYDOWN, key, KMOD_LALT);
        sdl_pump_events();

        EXPECT_EQ(sdl_mode_flags, flags ^ SDL_FULLSCREEN);
        ASSERT_NE(sdl_surface, nullptr);
        // The surface may have been replaced, so the old pixel pointer must not be reused.
        pixels = static_cast<uint8_t *>(sdl_surface->pixels);
        for (int y = 0; y < 200; y++)
            for (int x = 0; x < 320; x++)
                ASSERT_EQ(pixels[y * sdl_surface->pitch + x], uint8_t(x ^ y)) << x << "," << y;
        EXPECT_TRUE(same_colours(surface_palette(), sent_palette()));
        SDL_Rect now;
        SDL_GetClipRect(sdl_surface, &now);
        EXPECT_EQ(now.x, 10);
        EXPECT_EQ(now.h, 40);
        EXPECT_EQ(eng_frame_ptr, frame_buffer);   // the game's frame buffer stays
    }
}

int mode_sets;
SDL_Surface *only_first_mode_set(int w, int h, int bpp, Uint32 flags)
{
    if (mode_sets++ == 0)
        return SDL_SetVideoMode(w, h, bpp, flags);
    SDL_SetError("mode gone");
    return nullptr;
}

using EventsDeath = Events;

TEST_F(EventsDeath, AltEnterLeavingNoSurfaceIsFatal)
{
    sdl_calls.toggle_fullscreen = no_toggle;
    sdl_calls.wm_available = with_wm;
    // Starting at 1 makes the stub refuse the very next mode set; the fixture has already opened
    // the window.
    mode_sets = 1;
    sdl_calls.set_video_mode = only_first_mode_set;
    push_key(SDL_KEYDOWN, SDLK_RETURN, KMOD_LALT);
    EXPECT_EXIT(sdl_pump_events(), ::testing::ExitedWithCode(13),
                "^BUILDSDL: Failed to set 320x200 video mode!\nBUILDSDL: SDL_Error\\(\\) says \\[mode gone\\]\\.\n$");
}

TEST_F(EventsDeath, WindowCloseEndsWithZeroAtThePageFlip)
{
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
    // The quit event is handled by the pump inside the page flip, before any drawing.
    EXPECT_EXIT(sdl_present_frame(), ::testing::ExitedWithCode(0), "");
}

SDL_TimerID refuse_timer(Uint32, SDL_NewTimerCallback, void *)
{
    SDL_SetError("no timers left");
    return nullptr;
}

using DriverDeath = Driver;

TEST_F(DriverDeath, TickerFailureExitsWith2)
{
    sdl_calls.add_timer = refuse_timer;
    EXPECT_EXIT(sdl_install_ticker(), ::testing::ExitedWithCode(2),
                "^BUILDSDL: -ERROR- Problem initializing primary timer!\nBUILDSDL:  Reason: \\[no timers left\\]\n$");
}

TEST_F(Driver, ClockTimerAdvancesTheGameClockBesideTheKeyboardPoll)
{
    game_clock.store(0);
    sdl_install_ticker();
    KB_Startup();   // must not cancel the clock timer
    usleep(300000);
    int32_t ticks = game_clock_read();
    EXPECT_GT(ticks, 5);
    // The upper bound rules out a clock counting milliseconds, which would read about 300 here.
    EXPECT_LT(ticks, 100);
    sdl_remove_ticker();
    EXPECT_EQ(clock_timer_id, nullptr);
    // Gives a callback already under way time to finish before the baseline is read; the check
    // below still allows one late tick.
    usleep(30000);
    int32_t stopped = game_clock_read();
    usleep(100000);
    EXPECT_LE(game_clock_read() - stopped, 1);
}

}   // namespace
