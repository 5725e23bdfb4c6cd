#pragma once
// Common set-up of the driver tests: SDL video on the dummy driver, a known
// base palette and the driver's SDL calls back to SDL's own afterwards.
#include <gtest/gtest.h>
#include "buildsource/sdl_driver.h"
#include "engine/engine.h"
#include <vector>

class Driver : public ::testing::Test {
protected:
    void SetUp() override
    {
        // SDL's timer thread runs beside the test: death tests re-run the binary
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER), 0) << SDL_GetError();
        for (int i = 0; i < 768; i++)
            eng_base_palette[i] = uint8_t((i * 5 + i / 3) & 63);
        eng_brightness = 0;
    }
    void TearDown() override
    {
        sdl_remove_ticker();
        sdl_close_video();
        sdl_reset_calls();
        SDL_Quit();
    }
    // the surface's palette as SDL holds it
    static std::vector<SDL_Color> surface_palette()
    {
        SDL_Palette *p = sdl_surface->format->palette;
        return std::vector<SDL_Color>(p->colors, p->colors + p->ncolors);
    }
    // what the engine last sent, converted as the driver converts it
    static std::vector<SDL_Color> sent_palette()
    {
        std::vector<SDL_Color> c(256);
        sdl_convert_palette(256, eng_palette_sent, c.data());
        return c;
    }
    static bool same_colours(const std::vector<SDL_Color> &a, const std::vector<SDL_Color> &b)
    {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); i++)
            if (a[i].r != b[i].r || a[i].g != b[i].g || a[i].b != b[i].b)
                return false;
        return true;
    }
};
