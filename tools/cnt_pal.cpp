// The palette from its ramp design, its shade and translucency tables, the
// remaps and extra palettes of lookup.dat, and tables.dat.
//
// Design lines (colours in 8-bit values, stored as 6-bit):
//   ramp FIRST COUNT R G B R G B       colours FIRST.. blend from one to the other
//   colour INDEX R G B
//   shades N
//   remap PAL tint R G B               by brightness, toward a colour
//   remap PAL ramp RAMP                by brightness, onto one ramp
//   remap PAL dark PERCENT             every colour darkened
//   remap PAL swap RAMP RAMP [...]     colours of one ramp become the other's
//   palette NAME base|mix R G B PERCENT|tint R G B    NAME: water nightvision title logo ending
#include <algorithm>
#include <cmath>
#include <cstring>

#include "tools/content.h"

namespace {

// The position here is the slot in CntPalette::extra, and pal_serialise_lookup writes the slots in
// this order without names, so reordering changes the file.
const char *const EXTRA_NAMES[5] = {"water", "nightvision", "title", "logo", "ending"};
const int32_t RAMP_SIZE = 16;

// Ramps are kept in design order; that position is the number by which remap lines refer to them.
struct Ramp {
    int32_t first, count;
};

// Scales 0..255 to 0..63 with rounding, so 128 becomes 32. The clamp covers results outside that
// range.
int32_t six(double eight) { return std::clamp(int32_t(std::lround(eight * 63.0 / 255.0)), 0, 63); }

// Takes 6-bit channels and gives 0 for black to 1 for full white, as the weights add up to 1.
double luminance(const uint8_t *rgb6) { return (rgb6[0] * 0.30 + rgb6[1] * 0.59 + rgb6[2] * 0.11) / 63.0; }

}  // namespace

// Channels are compared on the 6-bit scale, with green differences weighing most. Colour 255 is
// left out and so is never the answer; on a tie the lowest index wins.
int32_t pal_nearest(const uint8_t rgb[768], int32_t r, int32_t g, int32_t b) {
    int32_t best = 0, best_d = INT32_MAX;
    for (int32_t c = 0; c < 255; c++) {
        int32_t dr = rgb[c * 3] - r, dg = rgb[c * 3 + 1] - g, db = rgb[c * 3 + 2] - b;
        int32_t d = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
        if (d < best_d) {
            best_d = d;
            best = c;
        }
    }
    return best;
}

// Reads the design in two passes, then derives the shade and translucency tables from the finished
// colours. After a failure the palette is only partly filled.
bool pal_build(const std::string &path, CntPalette *palette, std::string *error) {
    std::vector<CntLine> lines;
    if (!cnt_read_text(path, &lines, error)) return false;
    CntPalette &p = *palette;
    p = CntPalette();
    std::vector<Ramp> ramps;
    std::vector<bool> extra_done(5, false);
    auto fail = [&](const CntLine &line, const std::string &m) {
        *error = cnt_where(path, line.number) + m;
        return false;
    };
    // Reads count whole numbers, each within low..high inclusive. It does not notice surplus
    // words, so callers compare the line's word count themselves, and out may be partly written
    // when it fails.
    auto ints = [&](const CntLine &line, size_t from, size_t count, int64_t low, int64_t high,
                    int64_t *out) -> bool {
        if (line.words.size() < from + count) return false;
        for (size_t i = 0; i < count; i++)
            if (!cnt_parse_int(line.words[from + i], &out[i]) || out[i] < low || out[i] > high) return false;
        return true;
    };
    // colours first: remaps and extra palettes read the finished palette
    for (int pass = 0; pass < 2; pass++)
        for (const CntLine &line : lines) {
            const std::string &key = line.words[0];
            int64_t v[8];
            if (key == "ramp") {
                if (pass) continue;
                // FIRST + COUNT may reach 255 but not pass it, which keeps colour 255 out of
                // ramps: 240 with 15 ends at 254, while 240 with 16 is refused.
                if (line.words.size() != 9 || !ints(line, 1, 2, 0, 254, v) || !ints(line, 3, 6, 0, 255, v + 2) ||
                    v[1] < 1 || v[0] + v[1] > 255)
                    return fail(line, "expected \"ramp FIRST COUNT R G B R G B\" within colours 0..254");
                for (int32_t i = 0; i < v[1]; i++) {
                    // Runs from 0 to 1 with both end colours included. A ramp of one colour takes
                    // the first end and avoids dividing by zero. Blending is done in 8-bit values
                    // and rounded once: halfway from 0 to 255 is 127.5, stored as 32.
                    double t = v[1] == 1 ? 0 : double(i) / double(v[1] - 1);
                    for (int k = 0; k < 3; k++) p.rgb[(v[0] + i) * 3 + k] = uint8_t(six(v[2 + k] + (v[5 + k] - v[2 + k]) * t));
                }
                ramps.push_back(Ramp{int32_t(v[0]), int32_t(v[1])});
            } else if (key == "colour") {
                if (pass) continue;
                if (line.words.size() != 5 || !ints(line, 1, 1, 0, 254, v) || !ints(line, 2, 3, 0, 255, v + 1))
                    return fail(line, "expected \"colour INDEX R G B\", index 0..254");
                // Lines apply in order, so a colour line below a ramp replaces that entry, while
                // one above it is overwritten.
                for (int k = 0; k < 3; k++) p.rgb[v[0] * 3 + k] = uint8_t(six(double(v[1 + k])));
            } else if (key == "shades") {
                if (pass) continue;
                if (line.words.size() != 2 || !ints(line, 1, 1, 1, ENG_MAX_SHADES, v))
                    return fail(line, "expected \"shades N\" with N 1..64");
                p.shade_levels = int32_t(v[0]);
            } else if (key == "remap") {
                if (!pass) continue;
                if (line.words.size() < 3 || !ints(line, 1, 1, 0, 255, v)) return fail(line, "expected \"remap PAL KIND ...\"");
                for (const CntPalette::Remap &r : p.remaps)
                    if (r.pal == v[0]) return fail(line, "palette number remapped twice");
                CntPalette::Remap r;
                r.pal = int32_t(v[0]);
                // Starts as the identity, so colours a swap does not name stay as they are. None
                // of the kinds changes entry 255.
                for (int32_t c = 0; c < 256; c++) r.table[c] = uint8_t(c);
                const std::string &kind = line.words[2];
                if (kind == "tint") {
                    if (line.words.size() != 6 || !ints(line, 3, 3, 0, 255, v + 1)) return fail(line, "expected \"tint R G B\"");
                    for (int32_t c = 0; c < 255; c++) {
                        // Brightness is raised by a quarter and capped, so colours from 0.8 up get
                        // the full tint.
                        double l = std::min(1.0, luminance(&p.rgb[c * 3]) * 1.25);
                        r.table[c] = uint8_t(pal_nearest(p.rgb, six(v[1] * l), six(v[2] * l), six(v[3] * l)));
                    }
                } else if (kind == "ramp") {
                    // The size is made signed before the subtraction: with no ramps the upper
                    // limit is -1 and any number is refused, instead of wrapping to a huge limit.
                    if (line.words.size() != 4 || !ints(line, 3, 1, 0, int64_t(ramps.size()) - 1, v + 1))
                        return fail(line, "expected \"ramp RAMP\" with a ramp of this design");
                    const Ramp &to = ramps[v[1]];
                    for (int32_t c = 0; c < 255; c++) {
                        double l = std::min(1.0, luminance(&p.rgb[c * 3]) * 1.25);
                        // Black lands on the ramp's first colour and full brightness on its last.
                        // For 16 colours starting at 32, a brightness of 0.5 gives 32 + 8 = 40.
                        r.table[c] = uint8_t(to.first + std::lround(l * (to.count - 1)));
                    }
                } else if (kind == "dark") {
                    if (line.words.size() != 4 || !ints(line, 3, 1, 0, 100, v + 1)) return fail(line, "expected \"dark PERCENT\"");
                    for (int32_t c = 0; c < 255; c++)
                        r.table[c] = uint8_t(pal_nearest(p.rgb, int32_t(p.rgb[c * 3] * v[1] / 100),
                                                         int32_t(p.rgb[c * 3 + 1] * v[1] / 100),
                                                         int32_t(p.rgb[c * 3 + 2] * v[1] / 100)));
                } else if (kind == "swap") {
                    if (line.words.size() < 5 || (line.words.size() - 3) % 2 != 0)
                        return fail(line, "expected \"swap RAMP RAMP\" pairs");
                    // Each pair works one way, so a true exchange of ramps 0 and 1 needs "swap 0 1
                    // 1 0". Pairs do not chain, because targets come from the ramps and not from
                    // the table.
                    for (size_t k = 3; k + 1 < line.words.size(); k += 2) {
                        int64_t a, b;
                        if (!cnt_parse_int(line.words[k], &a) || !cnt_parse_int(line.words[k + 1], &b) || a < 0 ||
                            b < 0 || a >= int64_t(ramps.size()) || b >= int64_t(ramps.size()))
                            return fail(line, "ramp number out of range (ramps count from 0 in design order)");
                        const Ramp &from = ramps[a], &to = ramps[b];
                        for (int32_t i = 0; i < from.count; i++)
                            r.table[from.first + i] = uint8_t(to.first + i * to.count / from.count);
                    }
                } else {
                    return fail(line, "unknown remap kind \"" + kind + "\"");
                }
                p.remaps.push_back(r);
            } else if (key == "palette") {
                if (!pass) continue;
                if (line.words.size() < 3) return fail(line, "expected \"palette NAME KIND ...\"");
                int32_t which = -1;
                for (int32_t k = 0; k < 5; k++)
                    if (line.words[1] == EXTRA_NAMES[k]) which = k;
                if (which < 0) return fail(line, "extra palettes are water, nightvision, title, logo, ending");
                if (extra_done[which]) return fail(line, "palette given twice");
                extra_done[which] = true;
                uint8_t *out = p.extra[which];
                const std::string &kind = line.words[2];
                // Kind, word count and number ranges are tested together, so a mistake in any of
                // them ends in the one message below.
                if (kind == "base" && line.words.size() == 3) {
                    memcpy(out, p.rgb, 768);
                } else if (kind == "mix" && line.words.size() == 7 && ints(line, 3, 3, 0, 255, v) &&
                           ints(line, 6, 1, 0, 100, v + 3)) {
                    // The given colour is brought to 6 bits before mixing. A channel of 40 mixed
                    // with 255 at 25 percent gives (40 * 75 + 63 * 25) / 100 = 45.
                    for (int32_t c = 0; c < 256; c++)
                        for (int k = 0; k < 3; k++)
                            out[c * 3 + k] = uint8_t((p.rgb[c * 3 + k] * (100 - v[3]) + six(double(v[k])) * v[3]) / 100);
                } else if (kind == "tint" && line.words.size() == 6 && ints(line, 3, 3, 0, 255, v)) {
                    for (int32_t c = 0; c < 256; c++) {
                        // Unlike a remap, this stores colours and not indices, so the result need
                        // not exist in the base palette.
                        double l = std::min(1.0, luminance(&p.rgb[c * 3]) * 1.4);
                        for (int k = 0; k < 3; k++) out[c * 3 + k] = uint8_t(six(v[k] * l));
                    }
                } else {
                    return fail(line, "expected \"base\", \"mix R G B PERCENT\" or \"tint R G B\"");
                }
            } else if (!pass) {
                return fail(line, "unknown keyword \"" + key + "\"");
            }
        }
    // The lookup file has five fixed slots with no marker for an absent one, so a design must fill
    // them all.
    for (int32_t k = 0; k < 5; k++)
        if (!extra_done[k]) {
            *error = path + ": palette \"" + EXTRA_NAMES[k] + "\" is not given";
            return false;
        }
    p.rgb[765] = p.rgb[766] = p.rgb[767] = 0;

    // shade levels darken toward black; level 0 is the palette itself
    int32_t n = p.shade_levels;
    p.shades.assign(size_t(n) * 256, 0);
    // Level k keeps (n - k) / n of each channel: with 32 levels, a channel of 60 becomes 30 at
    // level 16 and 1 at level 31.
    for (int32_t k = 0; k < n; k++)
        for (int32_t c = 0; c < 256; c++) {
            uint8_t out;
            // Colour 255 maps to itself at each level. Level 0 skips the search, which would merge
            // equal colours into the lowest index.
            if (c == 255) out = 255;
            else if (k == 0) out = uint8_t(c);
            else
                out = uint8_t(pal_nearest(p.rgb, p.rgb[c * 3] * (n - k) / n, p.rgb[c * 3 + 1] * (n - k) / n,
                                          p.rgb[c * 3 + 2] * (n - k) / n));
            p.shades[size_t(k) * 256 + c] = out;
        }
    // a third of the picture over two thirds of the background
    p.translucency.assign(65536, 0);
    // The row a is the picture and the column b the background. Adding 1 before dividing by 3
    // rounds to nearest: 62 over 30 gives 123 / 3 = 41.
    for (int32_t a = 0; a < 256; a++)
        for (int32_t b = 0; b < 256; b++) {
            uint8_t out;
            // Colour 255 counts as see-through: it yields the other colour, and 255 only where
            // both are 255.
            if (a == 255) out = uint8_t(b);
            else if (b == 255) out = uint8_t(a);
            else
                out = uint8_t(pal_nearest(p.rgb, (p.rgb[a * 3] + 2 * p.rgb[b * 3] + 1) / 3,
                                          (p.rgb[a * 3 + 1] + 2 * p.rgb[b * 3 + 1] + 1) / 3,
                                          (p.rgb[a * 3 + 2] + 2 * p.rgb[b * 3 + 2] + 1) / 3));
            p.translucency[a * 256 + b] = out;
        }
    return true;
}

// Expects a palette finished by pal_build, whose shade table holds 256 bytes per level;
// pal_parse_palette derives the file length from the level count.
void pal_serialise_palette(const CntPalette &palette, std::vector<uint8_t> *bytes) {
    bytes->clear();
    cnt_put_text(*bytes, "QPAL");
    cnt_put32(*bytes, 1);
    cnt_put_bytes(*bytes, palette.rgb, 768);
    cnt_put16(*bytes, uint32_t(palette.shade_levels));
    cnt_put_bytes(*bytes, palette.shades.data(), palette.shades.size());
    cnt_put_bytes(*bytes, palette.translucency.data(), palette.translucency.size());
}

// Returns only the 768 colour bytes. The shade and translucency tables are checked by length
// alone, and rgb is written last, so a failure leaves it untouched.
bool pal_parse_palette(const std::string &path, const std::vector<uint8_t> &bytes, uint8_t rgb[768],
                       std::string *error) {
    if (bytes.size() < 778 || memcmp(bytes.data(), "QPAL", 4) != 0 || cnt_get32(&bytes[4]) != 1) {
        *error = path + ": not a palette file";
        return false;
    }
    uint32_t n = cnt_get16(&bytes[776]);
    // The count is tested before it sizes the file. For 32 levels the length must be 778 + 8192 +
    // 65536 = 74506 bytes.
    if (n < 1 || n > uint32_t(ENG_MAX_SHADES) || bytes.size() != 778 + n * 256 + 65536) {
        *error = path + ": palette file has the wrong length for its shade count";
        return false;
    }
    for (int32_t i = 0; i < 768; i++) {
        if (bytes[8 + i] > 63) {
            *error = path + ": palette colour " + std::to_string(i / 3) + " holds a value above 63";
            return false;
        }
    }
    memcpy(rgb, &bytes[8], 768);
    return true;
}

// Each remap is its palette number followed by 256 indices, in design order. The extra palettes
// follow directly, so a reader finds them only by way of the remap count.
void pal_serialise_lookup(const CntPalette &palette, std::vector<uint8_t> *bytes) {
    bytes->clear();
    cnt_put8(*bytes, uint32_t(palette.remaps.size()));
    for (const CntPalette::Remap &r : palette.remaps) {
        cnt_put8(*bytes, uint32_t(r.pal));
        cnt_put_bytes(*bytes, r.table, 256);
    }
    for (int32_t k = 0; k < 5; k++) cnt_put_bytes(*bytes, palette.extra[k], 768);
}

void pal_serialise_tables(const CntFont &font_8x8_source, const CntFont &font_4x6_source,
                          std::vector<uint8_t> *bytes) {
    bytes->clear();
    cnt_put_text(*bytes, "QTAB");
    cnt_put32(*bytes, 1);
    // One full turn of sine in 2048 steps, scaled to 16384: entry 512 holds 16384 and entry 1536
    // holds -16384, both within 16 signed bits.
    for (int32_t i = 0; i < 2048; i++) cnt_put16(*bytes, uint16_t(int16_t(std::lround(16384.0 * std::sin(2 * M_PI * i / 2048)))));
    // Arctangent of ratios 0 to 1 in the same 2048-step turn. The end is included, giving 2049
    // entries, so a ratio of exactly 1 finds 256, an eighth of a turn.
    for (int32_t i = 0; i <= 2048; i++) cnt_put16(*bytes, uint16_t(std::lround(std::atan(i / 2048.0) * 1024.0 / M_PI)));
    // These are true arrays, so sizeof below gives their full 2048 and 1536 bytes; as pointers
    // they would be written short.
    uint8_t f8[256 * 8], f4[256 * 6];
    font_make_8x8(font_8x8_source, f8);
    font_make_4x6(font_4x6_source, f4);
    cnt_put_bytes(*bytes, f8, sizeof f8);
    cnt_put_bytes(*bytes, f4, sizeof f4);
}
