// palette.dat and tables.dat, shade tables per palette number, the
// brightness curve.
#include "engine/engine.h"

#include <cstring>
#include <vector>

// Loads the base palette, shade tables, translucency table, fonts and angle tables, and derives
// further colour tables from them. Each loader checks its whole file before changing a global, so
// a refused file leaves the earlier data in place. eng_make_shade_table reads the base palette,
// the shade count and the base shades, so eng_load_palette has to come first. Brightness is
// separate and works only on the arrays passed to it.
int32_t eng_shade_levels = 1;
uint8_t eng_palette_shades[ENG_MAX_SHADES * 256];
uint8_t *eng_pal_shade_tables[ENG_MAX_PALETTES] = {eng_palette_shades};
uint8_t eng_translucency[256 * 256];
uint8_t eng_font_8x8[256 * 8];
uint8_t eng_font_4x6[256 * 6];
uint8_t eng_palette_sent[256 * 4];

namespace {

// An 8-byte head, two 16-bit angle tables and two fonts, 11786 bytes in all; eng_load_tables
// accepts no other size.
constexpr int32_t TABLES_SIZE = 8 + 2048 * 2 + 2049 * 2 + 256 * 8 + 256 * 6;

// Index 255 is left out of the search and so is never returned. On a tie the lowest index wins.
uint8_t nearest_colour(int32_t r, int32_t g, int32_t b)
{
    int32_t best = 0, best_d = INT32_MAX;
    for (int32_t c = 0; c < 255; c++) {
        int32_t dr = eng_base_palette[c * 3] - r, dg = eng_base_palette[c * 3 + 1] - g,
                db = eng_base_palette[c * 3 + 2] - b;
        int32_t d = dr * dr + dg * dg + db * db;
        if (d < best_d) {
            best_d = d;
            best = c;
        }
    }
    return uint8_t(best);
}

} // namespace

int32_t eng_load_palette(const char *name)
{
    std::vector<uint8_t> d;
    eng_file_read_whole(name, &d);
    // The size test comes first because the fields up to offset 777 are read next; a file that
    // yielded no data fails here too.
    if (d.size() < 778 || std::memcmp(d.data(), "QPAL", 4) != 0 || int32_t(eng_get_u32(&d[4])) != 1) {
        std::printf("Palette file %s is missing or damaged.\n", name);
        return -1;
    }
    // Read as signed, so a count of 32768 or more turns negative and is refused below. With one
    // level the file must be 778 + 256 + 65536 = 66570 bytes.
    int32_t levels = int16_t(eng_get_u16(&d[776]));
    if (levels < 1 || levels > ENG_MAX_SHADES || d.size() != 778 + size_t(levels) * 256 + 65536) {
        std::printf("Palette file %s is damaged.\n", name);
        return -1;
    }
    for (int32_t i = 0; i < 768; i++)
        if (d[8 + size_t(i)] > 63) {
            std::printf("Palette file %s has a colour above 63.\n", name);
            return -1;
        }
    std::memcpy(eng_base_palette, &d[8], 768);
    eng_shade_levels = levels;
    std::memcpy(eng_palette_shades, &d[778], size_t(levels) * 256);
    std::memcpy(eng_translucency, &d[778 + size_t(levels) * 256], 65536);
    eng_pal_shade_tables[0] = eng_palette_shades;
    return 0;
}

int32_t eng_load_tables(const char *name)
{
    std::vector<uint8_t> d;
    eng_file_read_whole(name, &d);
    if (d.size() != TABLES_SIZE || std::memcmp(d.data(), "QTAB", 4) != 0 || int32_t(eng_get_u32(&d[4])) != 1) {
        std::printf("Table file %s is missing or damaged.\n", name);
        return -1;
    }
    // The pointer moves through both angle tables and ends at the fonts, so the order of these
    // reads is the file's layout. The values replace the ones built at startup.
    const uint8_t *p = &d[8];
    for (int32_t i = 0; i < 2048; i++, p += 2)
        sine_table[i] = int16_t(eng_get_u16(p));
    for (int32_t i = 0; i <= 2048; i++, p += 2)
        atan_table[i] = int16_t(eng_get_u16(p));
    std::memcpy(eng_font_8x8, p, sizeof eng_font_8x8);
    std::memcpy(eng_font_4x6, p + sizeof eng_font_8x8, sizeof eng_font_4x6);
    return 0;
}

void eng_make_shade_table(int32_t pal, const uint8_t *remap, int32_t red, int32_t green,
                          int32_t blue, int32_t flag)
{
    if (pal < 0 || pal >= ENG_MAX_PALETTES || !remap)
        return;
    // A palette still sharing the base shades gets its own table, since writing there would alter
    // the rows being read below. It has room for the maximum number of levels and is reused by
    // later calls.
    if (!eng_pal_shade_tables[pal] || eng_pal_shade_tables[pal] == eng_palette_shades)
        eng_pal_shade_tables[pal] = new uint8_t[ENG_MAX_SHADES * 256];
    uint8_t *table = eng_pal_shade_tables[pal];
    int32_t levels = eng_shade_levels;
    bool fog = red || green || blue;
    for (int32_t k = 0; k < levels; k++)
        for (int32_t c = 0; c < 256; c++) {
            uint8_t src = remap[c];
            uint8_t out;
            if (!fog || k == 0) {
                out = eng_palette_shades[k * 256 + src];
            } else {
                // darken toward the fog colour instead of black
                int32_t r = eng_base_palette[src * 3], g = eng_base_palette[src * 3 + 1],
                        b = eng_base_palette[src * 3 + 2];
                int32_t den = levels > 1 ? levels - 1 : 1;
                // Moves in equal steps and reaches the fog colour on the last level: with 5
                // levels, 40 fading to 0 gives 30 at k = 1.
                out = nearest_colour(r + (red - r) * k / den, g + (green - g) * k / den,
                                     b + (blue - b) * k / den);
            }
            // Tests the index before remapping, so column 255 stays 255 whatever remap holds for
            // it.
            if ((flag & 1) && c == 255)
                out = 255;
            table[k * 256 + c] = out;
        }
}

// Output stays in six bits, with blue first and red third. At level 15 a value of 31 gains 32 * 31
// * 15 / 1512 = 9 and becomes 40; level 0 changes nothing.
void eng_build_brightness_palette(int32_t level, const uint8_t *palette, uint8_t *bgrx)
{
    if (level < 0)
        level = 0;
    if (level > 15)
        level = 15;
    for (int32_t c = 0; c < 256; c++)
        for (int32_t k = 0; k < 3; k++) {
            int32_t v = palette[c * 3 + k] & 63;
            // lifts the dark and middle values, keeps 0 and 63 in place
            v += (63 - v) * v * level / (63 * 24);
            bgrx[c * 4 + 2 - k] = uint8_t(v > 63 ? 63 : v);
        }
    for (int32_t c = 0; c < 256; c++)
        bgrx[c * 4 + 3] = 0;
}
