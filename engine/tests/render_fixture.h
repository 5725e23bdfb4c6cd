#pragma once
// Small worlds, pictures and a screen built in code for the renderer tests.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/tests/fixture.h"

using RPoint = Point;

// sectors from loops (first outer, then holes); walls are paired by shared edges
struct RenderWorld {
    struct Sector {
        std::vector<std::vector<RPoint>> loops;
        int32_t floor_z, ceiling_z;
    };
    std::vector<Sector> list;
    int16_t add(std::vector<std::vector<RPoint>> loops, int32_t floor_z, int32_t ceiling_z);
    void build() const;   // fills the engine's arrays; every wall shows tile 1, floors 2, ceilings 3
};

inline std::vector<RPoint> rbox(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    return box(x1, y1, x2, y2);
}

// the wall of sector s from point (x1, y1) to (x2, y2), or -1
int16_t find_wall(int16_t s, int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// identity shading, a plain blend table and a screen of w x h
struct RenderScreen {
    std::vector<uint8_t> pixels;
    int32_t width, height;
    RenderScreen(int32_t w, int32_t h);
    uint8_t at(int32_t x, int32_t y) const { return pixels[size_t(y) * width + x]; }
    void clear(uint8_t c) { pixels.assign(pixels.size(), c); }
};

// pictures owned by the tests; tile_pixels points into them
void set_tile(int32_t tile, int32_t w, int32_t h, uint8_t colour);
void set_tile_pattern(int32_t tile, int32_t w, int32_t h, uint8_t (*f)(int32_t u, int32_t v));
void clear_tiles();

// golden images live in tests/golden/<name>.pgm (plain text); with
// QUORIN_UPDATE_GOLDEN set the test writes them instead of comparing
::testing::AssertionResult matches_golden(const std::string &name, const uint8_t *pixels,
                                          int32_t width, int32_t height, int32_t pitch);
