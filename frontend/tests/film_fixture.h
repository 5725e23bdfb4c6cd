#pragma once
// Films built in code for the film player's tests: a writer of the animation
// file that takes records as they are, so tests can put any bytes in them.
#include <gtest/gtest.h>
#include <cstring>
#include <memory>
#include <vector>

#include "frontend/frontend.h"

using FilmBytes = std::vector<uint8_t>;
using FilmRecord = std::vector<uint8_t>;   // prefix and commands

inline void film_put16(FilmBytes &out, size_t at, uint32_t v)
{
    out[at] = uint8_t(v);
    out[at + 1] = uint8_t(v >> 8);
}

// one large page per entry of pages; palette entry c is (c, c / 2, 255 - c)
// as blue, green, red unless the test changes it
inline FilmBytes film_file(const std::vector<std::vector<FilmRecord>> &pages)
{
    FilmBytes out(ANIM_FIRST_PAGE, 0);
    uint32_t records = 0;
    for (const auto &p : pages)
        records += uint32_t(p.size());
    film_put16(out, 6, uint32_t(pages.size()));
    film_put16(out, 8, records & 0xFFFF);
    film_put16(out, 10, records >> 16);
    for (int32_t c = 0; c < 256; c++) {
        out[ANIM_PALETTE + 4 * c] = uint8_t(c);
        out[ANIM_PALETTE + 4 * c + 1] = uint8_t(c / 2);
        out[ANIM_PALETTE + 4 * c + 2] = uint8_t(255 - c);
    }
    uint32_t first = 0;
    for (size_t k = 0; k < pages.size(); k++) {
        uint32_t data = 0;
        for (const FilmRecord &r : pages[k])
            data += uint32_t(r.size());
        size_t d = ANIM_PAGE_TABLE + 6 * k;
        film_put16(out, d, first);
        film_put16(out, d + 2, uint32_t(pages[k].size()));
        film_put16(out, d + 4, data);
        size_t start = out.size();
        out.resize(start + 8 + 2 * pages[k].size(), 0);
        std::memcpy(&out[start], &out[d], 6);
        for (size_t r = 0; r < pages[k].size(); r++)
            film_put16(out, start + 8 + 2 * r, uint32_t(pages[k][r].size()));
        for (const FilmRecord &r : pages[k])
            out.insert(out.end(), r.begin(), r.end());
        if (k + 1 < pages.size())
            out.resize(start + ANIM_PAGE_BYTES, 0);
        first += uint32_t(pages[k].size());
    }
    return out;
}

// a record of commands after a plain prefix, closed by the end mark
inline FilmRecord film_record(std::vector<uint8_t> commands)
{
    FilmRecord r = {0, 0, 0, 0};
    r.insert(r.end(), commands.begin(), commands.end());
    r.insert(r.end(), {128, 0, 0});
    return r;
}

// the whole picture in one colour (long runs), with a pixel of another at pos
inline FilmRecord film_paint(uint8_t colour, int32_t pos = -1, uint8_t mark = 0)
{
    FilmRecord r = {0, 0, 0, 0};
    auto run = [&r](int32_t n, uint8_t v) {
        for (; n > 0; n -= 16383) {
            int32_t k = n < 16383 ? n : 16383;
            r.insert(r.end(), {128, uint8_t((49152 + k) & 0xFF), uint8_t((49152 + k) >> 8), v});
        }
    };
    if (pos < 0) {
        run(64000, colour);
    } else {
        run(pos, colour);
        r.insert(r.end(), {1, mark});
        run(63999 - pos, colour);
    }
    r.insert(r.end(), {128, 0, 0});
    return r;
}

// long skips from the start of the picture to pos, then the given commands
inline std::vector<uint8_t> film_skip_to(int32_t pos, std::vector<uint8_t> then)
{
    std::vector<uint8_t> out;
    for (; pos > 0; pos -= 32767) {
        int32_t k = pos < 32767 ? pos : 32767;
        out.insert(out.end(), {128, uint8_t(k & 0xFF), uint8_t(k >> 8)});
    }
    out.insert(out.end(), then.begin(), then.end());
    return out;
}

// a change of one pixel: skip to pos, copy one byte
inline FilmRecord film_dot(int32_t pos, uint8_t colour)
{
    return film_record(film_skip_to(pos, {1, colour}));
}

// the player's state lives in a block of its own, as in the cache
inline std::unique_ptr<AnimPlayerState> film_state()
{
    return std::make_unique<AnimPlayerState>();
}
