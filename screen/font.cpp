// The two tile fonts: one picture per character, one line per call.  Each
// routine returns the x just past the line so callers can continue it.
#include "screen/screen.h"

#include "engine/engine.h"
#include "engine/eng_render.h"

#include <cctype>
#include <cstring>
#include <vector>

namespace {

constexpr int32_t BIG_FONT_BASE = 2789;     // picture of character c is c + this
constexpr int32_t SMALL_FONT_BASE = 3039;

bool font_printable(unsigned char c) { return c >= 33 && c <= 126; }

int32_t big_advance(unsigned char c)
{
    if (c == ' ')
        return 5;
    if (c >= '0' && c <= '9')
        return 8;
    return tile_size_x[c + BIG_FONT_BASE];
}

void font_draw(int32_t x, int32_t y, int32_t tile, int32_t shade, int32_t palette, int32_t flags)
{
    scene_engine.draw_screen_tile(x << 16, y << 16, 65536, 0, tile, shade, palette, flags, 0, 0,
                                  eng_screen_width - 1, eng_screen_height - 1);
}

int32_t big_line(int32_t x, int32_t y, const char *text, int32_t shade, int32_t palette,
                 int32_t flags)
{
    if (!text)
        return x;
    const unsigned char *s = reinterpret_cast<const unsigned char *>(text);
    if (x == 160) {
        int32_t width = 0;
        for (const unsigned char *c = s; *c == ' ' || font_printable(*c); c++)
            width += big_advance(*c);
        x = 160 - (width >> 1);
    }
    for (; *s == ' ' || font_printable(*s); s++) {
        if (*s != ' ')
            font_draw(x, y, *s + BIG_FONT_BASE, shade, palette, flags);
        x += big_advance(*s);
    }
    return x;
}

// Characters outside the font would pick pictures that are not letters, so
// they take a letter's room and draw nothing.
int32_t small_line(int32_t x, int32_t y, char *text, int32_t shade, int32_t palette,
                   int32_t flags)
{
    for (char *c = text; *c; c++) {
        unsigned char u = uint8_t(std::toupper(uint8_t(*c)));
        *c = char(u);
        if (u == ' ') {
            x += 5;
            continue;
        }
        if (font_printable(u))
            font_draw(x, y, u + SMALL_FONT_BASE, shade, palette, flags);
        x += 4;
    }
    return x;
}

}  // namespace

int32_t hud_text_big(int32_t x, int32_t y, const char *text, int32_t shade, int32_t flags)
{
    return big_line(x, y, text, shade, 0, flags);
}

int32_t hud_text_big_pal(int32_t x, int32_t y, const char *text, int32_t shade, int32_t palette)
{
    return big_line(x, y, text, shade, palette, 26);
}

int32_t hud_text_small(int32_t x, int32_t y, const char *text, int32_t palette, int32_t flags)
{
    if (!text)
        return x;
    std::vector<char> copy(text, text + std::strlen(text) + 1);
    return small_line(x, y, copy.data(), 0, palette, flags);
}

int32_t hud_text_small_inplace(int32_t x, int32_t y, char *text, int32_t shade, int32_t palette,
                               int32_t flags)
{
    if (!text)
        return x;
    return small_line(x, y, text, shade, palette, flags);
}
