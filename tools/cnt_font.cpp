// Bitmap fonts from their drawn sources.
#include <cctype>

#include "tools/content.h"

// Reads a drawn font into one bit mask per glyph row, then measures glyphs or packs them into
// tables of one byte per row. A size line has to precede the glyphs, since their rows are checked
// against it. Masks are right-aligned, with the leftmost column in bit width - 1, and the
// measuring and both packers depend on that layout.
bool font_load(const std::string &path, CntFont *font, std::string *error) {
    std::vector<CntLine> lines;
    if (!cnt_read_text(path, &lines, error)) return false;
    *font = CntFont();
    for (const CntLine &line : lines) {
        const std::string &first = line.words[0];
        if (first == "size") {
            int64_t w, h;
            if (line.words.size() != 3 || !cnt_parse_int(line.words[1], &w) || !cnt_parse_int(line.words[2], &h) ||
                w < 1 || w > 16 || h < 1 || h > 16) {
                *error = cnt_where(path, line.number) + "expected \"size W H\" with 1..16";
                return false;
            }
            font->width = int32_t(w);
            font->height = int32_t(h);
            continue;
        }
        if (!font->width) {
            *error = cnt_where(path, line.number) + "\"size\" must come first";
            return false;
        }
        int64_t code;
        // A lone character stands for itself, so "7" is code 55, while a longer word such as "65"
        // is read as a number. The cast keeps bytes above 127 from becoming negative indices.
        if (first.size() == 1) code = uint8_t(first[0]);
        else if (!cnt_parse_int(first, &code) || code < 0 || code > 255) {
            *error = cnt_where(path, line.number) + "expected a character or its code, found \"" + first + "\"";
            return false;
        }
        if (font->present[code]) {
            *error = cnt_where(path, line.number) + "character drawn twice";
            return false;
        }
        // Fewer rows are accepted; the ones left out keep what the reset above gave them.
        if (int32_t(line.words.size()) - 1 > font->height) {
            *error = cnt_where(path, line.number) + "more rows than the font's height";
            return false;
        }
        for (size_t r = 1; r < line.words.size(); r++) {
            const std::string &row = line.words[r];
            if (int32_t(row.size()) != font->width) {
                *error = cnt_where(path, line.number) + "row " + std::to_string(r) + " is not " +
                         std::to_string(font->width) + " wide";
                return false;
            }
            uint16_t bits = 0;
            for (int32_t x = 0; x < font->width; x++) {
                // At width 5, "X..X." sets bits 4 and 1, giving 18.
                if (row[x] == 'X') bits |= uint16_t(1 << (font->width - 1 - x));
                else if (row[x] != '.') {
                    *error = cnt_where(path, line.number) + "rows hold only X and .";
                    return false;
                }
            }
            font->rows[code][r - 1] = bits;
        }
        font->present[code] = true;
    }
    // Reached with width 0 when the file held no lines; a size line without glyphs passes.
    if (!font->width) {
        *error = path + ": empty font";
        return false;
    }
    return true;
}

int32_t font_glyph_width(const CntFont &font, int32_t c) {
    uint16_t all = 0;
    // Merging the rows leaves a bit for each column inked anywhere. The width runs to the last
    // such column, so blank columns on the left count and a blank glyph gives 0.
    for (int32_t r = 0; r < font.height; r++) all |= font.rows[c & 255][r];
    int32_t width = 0;
    for (int32_t x = 0; x < font.width; x++)
        if (all & (1 << (font.width - 1 - x))) width = x + 1;
    return width;
}

// a glyph's source rows, capitals standing in for missing lower case
static const uint16_t *glyph_rows(const CntFont &font, int32_t c) {
    // The test against 128 keeps the locale's idea of lower case away from the upper codes. If the
    // capital is missing too, the glyph's own rows are used.
    if (!font.present[c] && c < 128 && islower(c) && font.present[toupper(c)]) return font.rows[toupper(c)];
    return font.rows[c];
}

void font_make_8x8(const CntFont &font, uint8_t out[256 * 8]) {
    for (int32_t c = 0; c < 256; c++) {
        const uint16_t *rows = glyph_rows(font, c);
        for (int32_t r = 0; r < 8; r++) {
            // Rows past the font's height come out blank. At width 5 the shift is 2, moving the
            // leftmost column from bit 4 to bit 6.
            uint32_t bits = r < font.height ? rows[r] : 0;
            // source column x lands on column 1 + x; bit 7 is column 0
            out[c * 8 + r] = uint8_t((bits << (7 - font.width)) & 0x7F);
        }
    }
}

void font_make_4x6(const CntFont &font, uint8_t out[256 * 6]) {
    for (int32_t c = 0; c < 256; c++) {
        const uint16_t *rows = glyph_rows(font, c);
        for (int32_t r = 0; r < 6; r++) {
            uint32_t bits = r < font.height ? rows[r] : 0;
            // The leftmost column lands on bit 7 and the mask keeps four columns: at width 5 the
            // shift is 3 and the fifth column is cut off.
            out[c * 6 + r] = uint8_t((bits << (8 - font.width)) & 0xF0);
        }
    }
}
