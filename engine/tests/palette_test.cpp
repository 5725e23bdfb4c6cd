/*
 * Writes small palette and table files whose bytes follow simple formulas, loads them and checks
 * chosen entries of the engine's global tables, so a wrong offset or stride gives a wrong number.
 * The shade-table checks build on the palette loaded just before them. The brightness check needs
 * no file and works on local arrays.
 */
#include "engine/tests/fixture.h"

#include <gtest/gtest.h>

namespace {

// Layout: tag, a 32-bit 1, 768 colour bytes, the 16-bit level count, 256 bytes per level, then
// 65536 blend bytes. Level l maps colour c to c + l, except 255, which stays 255.
std::string palette_file(int16_t levels)
{
    std::string out = "QPAL";
    put32(out, 1);
    for (int c = 0; c < 256; c++)
        for (int k = 0; k < 3; k++)
            out += char((c + k) & 63);
    put16(out, levels);
    for (int l = 0; l < levels; l++)
        for (int c = 0; c < 256; c++)
            out += char(c == 255 ? 255 : (c + l) & 0xFF);
    out += std::string(65536, '\x03');
    return out;
}

} // namespace

TEST(EnginePalette, LoadsPaletteAndBuildsShadeTables)
{
    TempDir dir;
    write_file("palette.dat", palette_file(4));
    // The name differs in case from the file written, so the lookup has to ignore case.
    ASSERT_EQ(eng_load_palette("PALETTE.DAT"), 0);
    EXPECT_EQ(eng_shade_levels, 4);
    EXPECT_EQ(eng_base_palette[3 * 10 + 2], 12);
    EXPECT_EQ(eng_palette_shades[2 * 256 + 10], 12);
    EXPECT_EQ(eng_translucency[1234], 3);
    uint8_t remap[256];
    for (int c = 0; c < 256; c++)
        remap[c] = uint8_t(255 - c);
    // The remap applies before the shading: 5 becomes 250, and level 3 then gives 253.
    eng_make_shade_table(4, remap, 0, 0, 0, 1);
    ASSERT_NE(eng_pal_shade_tables[4], nullptr);
    EXPECT_EQ(eng_pal_shade_tables[4][0 * 256 + 5], 250);        // level 0, remapped
    EXPECT_EQ(eng_pal_shade_tables[4][3 * 256 + 5], 253);        // level 3 of colour 250
    EXPECT_EQ(eng_pal_shade_tables[4][1 * 256 + 255], 255);      // transparency kept

    // with a fog colour the darkest level is the colour nearest the fog
    uint8_t identity[256];
    for (int c = 0; c < 256; c++)
        identity[c] = uint8_t(c);
    eng_make_shade_table(7, identity, 63, 63, 63, 1);
    EXPECT_EQ(eng_pal_shade_tables[7][0 * 256 + 100], 100);
    auto to_white = [](int c) {
        int d = 0;
        for (int k = 0; k < 3; k++)
            d += (63 - eng_base_palette[c * 3 + k]) * (63 - eng_base_palette[c * 3 + k]);
        return d;
    };
    uint8_t far = eng_pal_shade_tables[7][3 * 256 + 100];
    // Colour 100 is (36, 37, 38), at squared distance 729 + 676 + 625 = 2030 from white, so the
    // result must lie below 507.
    EXPECT_LT(to_white(far), to_white(100) / 4);
    EXPECT_EQ(eng_pal_shade_tables[7][3 * 256 + 255], 255);

    // The third file lacks its first 10 bytes, so it no longer starts with the tag.
    for (const std::string &bad : {palette_file(0), palette_file(65), palette_file(4).substr(10)}) {
        write_file("palette.dat", bad);
        EXPECT_EQ(eng_load_palette("palette.dat"), -1);
    }
}

TEST(EnginePalette, TablesFile)
{
    TempDir dir;
    std::string out = "QTAB";
    put32(out, 1);
    for (int i = 0; i < 2048; i++)
        put16(out, sine_table[i]);
    for (int i = 0; i <= 2048; i++)
        put16(out, atan_table[i]);
    std::string fonts(256 * 8 + 256 * 6, '\0');
    fonts['A' * 8] = char(0x81);
    fonts[256 * 8 + 'B' * 6 + 5] = char(0x90);
    write_file("tables.dat", out + fonts);
    ASSERT_EQ(eng_load_tables("tables.dat"), 0);
    EXPECT_EQ(eng_font_8x8['A' * 8], 0x81);
    EXPECT_EQ(eng_font_4x6['B' * 6 + 5], 0x90);
    EXPECT_EQ(eng_sin(512), 16384);
    // Without the fonts the file ends too early and must be refused.
    write_file("tables.dat", out);
    EXPECT_EQ(eng_load_tables("tables.dat"), -1);
}

TEST(EnginePalette, BrightnessCurve)
{
    uint8_t pal[768];
    for (int i = 0; i < 768; i++)
        pal[i] = uint8_t(i % 64);
    uint8_t out[1024];
    eng_build_brightness_palette(0, pal, out);
    // level 0 is the palette itself, as blue, green, red, 0
    EXPECT_EQ(out[10 * 4 + 2], pal[30]);
    EXPECT_EQ(out[10 * 4 + 1], pal[31]);
    EXPECT_EQ(out[10 * 4 + 0], pal[32]);
    EXPECT_EQ(out[10 * 4 + 3], 0);
    uint8_t bright[1024];
    eng_build_brightness_palette(15, pal, bright);
    for (int i = 0; i < 1024; i++) {
        EXPECT_GE(bright[i], out[i]);
        EXPECT_LE(bright[i], 63);
    }
    // Red of colour 10 is 30, with room to rise; a 63 could not.
    EXPECT_GT(bright[10 * 4 + 2], out[10 * 4 + 2]);   // middle values brighten
}
