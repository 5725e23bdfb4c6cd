/*
 * Checks tile art loading from loose files and from an archive, with small art files built in
 * memory. Each test writes its files to a temporary directory and loads them by the first file's
 * name; tests that go on to fetch pixels set up the cache first, then read the engine's global
 * tile tables.
 */
#include "engine/tests/fixture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct Tile {
    int16_t sx, sy;
    int32_t anim;
    uint8_t fill;
};

std::string art_file(int32_t first, const std::vector<Tile> &tiles)
{
    std::string out = "QART";
    put32(out, 1);
    put32(out, first);
    // The last number is inclusive: three tiles from 0 give 2, one tile at 9215 gives 9215.
    put32(out, first + int32_t(tiles.size()) - 1);
    for (const Tile &t : tiles)
        put16(out, t.sx);
    for (const Tile &t : tiles)
        put16(out, t.sy);
    for (const Tile &t : tiles)
        put32(out, t.anim);
    for (const Tile &t : tiles)
        for (int i = 0; i < t.sx * t.sy; i++)
            out += char(t.fill + i);   // column by column
    return out;
}

} // namespace

TEST(EngineArt, HeadersThenPixelsOnDemand)
{
    TempDir dir;
    eng_cache_init(1 << 20);
    write_file("tiles000.art", art_file(0, {{4, 3, 0x00FE0500, 10}, {0, 0, 0, 0}, {2, 2, 0, 50}}));
    write_file("tiles001.art", art_file(9215, {{1, 5, 0, 90}}));
    ASSERT_EQ(eng_load_art("tiles000.art"), 0);
    EXPECT_EQ(tile_size_x[0], 4);
    EXPECT_EQ(tile_size_y[0], 3);
    // Both offsets are signed bytes of anim: 0x00FE0500 holds 05 in bits 8 to 15 and FE, which is
    // -2, in bits 16 to 23.
    EXPECT_EQ(eng_tile_offset_x(0), 5);
    EXPECT_EQ(eng_tile_offset_y(0), -2);
    EXPECT_EQ(tile_size_y[9215], 5);
    EXPECT_EQ(tile_size_x[3], 0);
    EXPECT_EQ(tile_pixels[0], nullptr);

    int32_t before = cache_object_count;
    eng_fetch_tile(1);   // empty: legal, allocates nothing
    EXPECT_EQ(tile_pixels[1], nullptr);
    EXPECT_EQ(cache_object_count, before);

    // A lock of 200 keeps the cache from evicting the block, so the pointer comparison further
    // down holds.
    tile_lock[0] = 200;
    eng_fetch_tile(0);
    ASSERT_NE(tile_pixels[0], nullptr);
    EXPECT_EQ(tile_pixels[0][0], 10);
    EXPECT_EQ(tile_pixels[0][3], 13);   // column 1, row 0
    eng_fetch_tile(9215);
    EXPECT_EQ(tile_pixels[9215][4], 94);

    // a picture drawn over is restored by fetching it again, in the same block
    uint8_t *block = tile_pixels[0];
    std::memset(block, 7, 12);
    eng_fetch_tile(0);
    EXPECT_EQ(tile_pixels[0], block);
    EXPECT_EQ(block[11], 21);
    // Numbers just outside 0 to 9215 must be ignored; returning without a crash is the whole
    // check.
    eng_fetch_tile(-1);
    eng_fetch_tile(9216);
}

TEST(EngineArt, ArtInsideTheArchive)
{
    TempDir dir;
    eng_cache_init(1 << 20);
    write_file("main.grp", group_bytes({{"TILES000.ART", art_file(100, {{2, 3, 0, 40}})}}));
    ASSERT_EQ(eng_group_open("main.grp"), 0);
    ASSERT_EQ(eng_load_art("tiles000.art"), 0);
    tile_lock[100] = 200;
    eng_fetch_tile(100);
    ASSERT_NE(tile_pixels[100], nullptr);
    EXPECT_EQ(tile_pixels[100][5], 45);
    // the game may give a loaded tile other sizes; fetching restores the art's
    tile_size_x[100] = 0;
    // A fetch going by the current width of 0 would take the tile for an empty one, so the sizes
    // must come from the art.
    eng_fetch_tile(100);
    EXPECT_EQ(tile_size_x[100], 2);
    EXPECT_EQ(tile_pixels[100][0], 40);
}

TEST(EngineArt, DamagedArtIsRefused)
{
    TempDir dir;
    std::string good = art_file(10, {{2, 2, 0, 1}});
    std::string overlap = art_file(10, {{1, 1, 0, 1}});
    for (const std::string &bad : {good.substr(0, good.size() - 1), good + "x",
                                   art_file(9216, {{1, 1, 0, 0}}), std::string("QART")}) {
        write_file("tiles000.art", bad);
        EXPECT_EQ(eng_load_art("tiles000.art"), -1);
    }
    write_file("tiles000.art", good);
    write_file("tiles001.art", overlap);
    // Each file loads on its own terms, but both claim tile 10, so the load as a whole fails.
    EXPECT_EQ(eng_load_art("tiles000.art"), -1);
    std::remove("tiles000.art");
    EXPECT_EQ(eng_load_art("tiles000.art"), -1);
}
