/*
 * Puts the renderer's global state into a known, simple form for tests: sectors and walls,
 * pictures, and a memory buffer as the screen. The engine's pointers lead into storage owned here
 * or by the RenderScreen, so that storage has to outlive any drawing that uses it. A finished
 * buffer can also be compared with a stored text image.
 */
#include <gtest/gtest.h>

#include "engine/tests/render_fixture.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/eng_render.h"

// The returned index is the sector's number in the list, counted from 0 in order of adding.
int16_t RenderWorld::add(std::vector<std::vector<RPoint>> loops, int32_t floor_z, int32_t ceiling_z)
{
    list.push_back({std::move(loops), floor_z, ceiling_z});
    return int16_t(list.size() - 1);
}

void RenderWorld::build() const
{
    WorldBuilder b;
    for (const Sector &s : list)
        b.add(s.loops, s.floor_z, s.ceiling_z);
    b.build();
    for (int16_t s = 0; s < num_sectors; s++) {
        sectors[s].floor_tile = 2;
        sectors[s].ceiling_tile = 3;
    }
    for (int16_t w = 0; w < num_walls; w++) {
        walls[w].tile = 1;
        walls[w].over_tile = 0;
    }
}

// Direction matters: the ends must match in the wall's own order, so swapping the two points does
// not find the same wall.
int16_t find_wall(int16_t s, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    for (int16_t w = sectors[s].first_wall; w < sectors[s].first_wall + sectors[s].wall_count; w++) {
        const WallRecord &a = walls[w], &b = walls[a.next_point];
        if (a.x == x1 && a.y == y1 && b.x == x2 && b.y == y2)
            return w;
    }
    return -1;
}

namespace {
// Owns the pixels behind tile_pixels; adding a tile to the map does not move the vectors of the
// others.
std::map<int32_t, std::vector<uint8_t>> tile_store;
}

// The engine draws straight into this vector. A copy of the object is only a snapshot, since
// eng_frame_ptr still leads to the first one's pixels.
RenderScreen::RenderScreen(int32_t w, int32_t h) : pixels(size_t(w) * h, 0), width(w), height(h)
{
    eng_frame_ptr = pixels.data();
    eng_screen_width = w;
    eng_screen_height = h;
    eng_bytes_per_line = w;
    eng_shade_levels = 1;
    for (int32_t c = 0; c < 256; c++)
        eng_palette_shades[c] = uint8_t(c);
    for (int32_t p = 0; p < ENG_MAX_PALETTES; p++)
        eng_pal_shade_tables[p] = nullptr;
    // The first index weighs one third, the second two thirds: 33 over 90 gives (33 + 180) / 3 =
    // 71.
    for (int32_t a = 0; a < 256; a++)
        for (int32_t b = 0; b < 256; b++)
            eng_translucency[a * 256 + b] = uint8_t((a + 2 * b) / 3);
    eng_visibility = 0;
    eng_restore_target();
    eng_set_window(0, 0, w - 1, h - 1);
    eng_set_zoom_aspect(65536, eng_natural_aspect(w, h));
    // Permanent pictures queued earlier would otherwise be drawn again on this screen.
    eng_clear_permanent_tiles();
    std::memset(drawn_tiles, 0, sizeof drawn_tiles);
}

void set_tile(int32_t tile, int32_t w, int32_t h, uint8_t colour)
{
    std::vector<uint8_t> &p = tile_store[tile];
    // This may move the pixels, so tile_pixels is set again below; an empty picture gets a null
    // pointer.
    p.assign(size_t(w) * h, colour);
    tile_size_x[tile] = int16_t(w);
    tile_size_y[tile] = int16_t(h);
    tile_anim[tile] = 0;
    tile_pixels[tile] = p.empty() ? nullptr : p.data();
}

// Pixels are stored column by column: in an 8 x 4 picture, texel (2, 1) is at 2 * 4 + 1 = 9.
void set_tile_pattern(int32_t tile, int32_t w, int32_t h, uint8_t (*f)(int32_t u, int32_t v))
{
    set_tile(tile, w, h, 0);
    for (int32_t u = 0; u < w; u++)
        for (int32_t v = 0; v < h; v++)
            tile_pixels[tile][u * h + v] = f(u, v);
}

void clear_tiles()
{
    // The engine's pointers are cleared before the store frees the pixels they lead to.
    for (auto &e : tile_store) {
        tile_pixels[e.first] = nullptr;
        tile_size_x[e.first] = tile_size_y[e.first] = 0;
    }
    tile_store.clear();
}

::testing::AssertionResult matches_golden(const std::string &name, const uint8_t *pixels,
                                          int32_t width, int32_t height, int32_t pitch)
{
    const char *src = std::getenv("QUORIN_SOURCE_DIR");
    std::string path = std::string(src ? src : ".") + "/tests/golden/" + name + ".pgm";
    // Update mode compares nothing and reports success once it has written the image.
    if (std::getenv("QUORIN_UPDATE_GOLDEN")) {
        std::ofstream out(path);
        out << "P2\n" << width << " " << height << "\n255\n";
        for (int32_t y = 0; y < height; y++) {
            for (int32_t x = 0; x < width; x++)
                out << int(pixels[size_t(y) * pitch + x]) << (x + 1 < width ? " " : "\n");
        }
        return ::testing::AssertionSuccess();
    }
    std::ifstream in(path);
    std::string magic;
    int32_t w = 0, h = 0, maxval = 0;
    if (!(in >> magic >> w >> h >> maxval) || magic != "P2")
        return ::testing::AssertionFailure() << "no golden image " << path;
    if (w != width || h != height)
        return ::testing::AssertionFailure() << name << ": golden is " << w << "x" << h;
    int32_t differ = 0, first_x = -1, first_y = -1;
    for (int32_t y = 0; y < h; y++)
        for (int32_t x = 0; x < w; x++) {
            // When the file ends early v stays -1, which no pixel equals, so missing values count
            // as differences.
            int v = -1;
            in >> v;
            if (v != pixels[size_t(y) * pitch + x]) {
                if (differ++ == 0) {
                    first_x = x;
                    first_y = y;
                }
            }
        }
    if (differ)
        return ::testing::AssertionFailure() << name << ": " << differ << " pixels differ, first at ("
                                             << first_x << ", " << first_y << ")";
    return ::testing::AssertionSuccess();
}
