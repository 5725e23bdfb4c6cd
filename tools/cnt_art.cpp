// Tile art from a manifest of generators.
//
//   colour NAME INDEX                 a name for a palette colour
//   tile N[-M] WxH|auto [offset X Y] LAYER [+ LAYER ...]
//
// Layers paint in order onto a picture that starts transparent (255):
//   solid C | checker C C CELL | bricks C MORTAR [W H] | noise C RANGE [SEED]
//   gradient C C [horizontal] | stripes C C WIDTH | border C [WIDTH]
//   disc C [RADIUS] | arrow C [ANGLE] | label TEXT INK [SHADOW [depth N]]
//   glyph big|small CHAR [scale S] [ink C] [ink2 C] [shadow C] [depth N] | image FILE | empty
//   figure FILE POSE [views N] [frame F] [yaw D] [pitch D] [scale S] [origin X Y] [mirror]
//          [swap RAMP RAMP ...]
//   panel C [BEVEL] | rivets C STEP | grate C C STEP | tiles C C CELL | planks C C WIDTH
//   wave C C [SEED] | rect C X Y W H | ring C RADIUS WIDTH | light C RADIUS
//   well|raised C X Y W H | text C X Y big|small TEXT [SHADOW] | stars C [SEED]
//   skyline C WINDOW [BASE [SEED]] | readout C [SEED]
// A figure (tools/cnt_figure.cpp, FILE beside the manifest) is drawn from its
// pose: in a range, tile k shows frame F + k / N at view k % N, the views
// turning the figure from facing the eye toward the picture's left (45
// degrees a step for 5 and 8 views, 30 for 7).  Its origin (the ground under
// it) sits at the picture point X Y, by default the middle of the bottom row.
// Colours are numbers, names, or NAME+K / NAME-K.  In a range, "%d" in a label
// becomes the tile number and a glyph's character counts up from CHAR.  Sizes
// "auto" come from the glyph or the image.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "tools/content.h"

namespace {

// A picture under construction, held row by row, so pixel x, y sits at y * w + x. art_build turns
// it into the column order of the finished tile once all layers are painted.
struct Canvas {
    int32_t w, h;
    std::vector<uint8_t> px;   // row by row while drawing
    // Points outside the picture are dropped silently, which lets the generators draw shapes that
    // hang over an edge without clipping them first. The colour is cut to a byte, so callers keep
    // it within 0..255; painting 255 makes the pixel transparent again.
    void set(int32_t x, int32_t y, int32_t c) {
        if (x >= 0 && y >= 0 && x < w && y < h) px[size_t(y) * w + x] = uint8_t(c);
    }
};

// Mixes three numbers into one well-scattered value with no state behind it, so the same manifest
// gives the same art on every run. Unsigned arithmetic makes the overflow in the multiplications
// well defined.
uint32_t hash3(uint32_t a, uint32_t b, uint32_t c) {
    uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u ^ (c + 0x165667B1u) * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return h;
}

// What the parsing and painting functions need while one manifest line is worked on. It is mostly
// references, so it must not outlive art_build's locals; a new one is made for each line so that
// errors carry the right line number.
struct Ctx {
    const std::string &path;
    const CntLine &line;
    std::string *error;
    const std::map<std::string, int32_t> &colours;
    const uint8_t *rgb;
    const CntFont &big, &small;
    std::string dir;
    std::map<std::string, CntFigure *> *figures;

    // Stores the message behind the file and line, and returns false so that a caller can write
    // "return c.fail(...)".
    bool fail(const std::string &m) {
        *error = cnt_where(path, line.number) + m;
        return false;
    }
};

// Resolves a colour word to a palette index: first as a plain number, then as a name with an
// optional offset. With "red" defined as 32, "red+3" gives 35. The offset is not held inside the
// ramp of 16, so "red+20" gives 52, which lies in the next one.
bool parse_colour(Ctx &c, const std::string &word, int32_t *out) {
    int64_t v;
    if (cnt_parse_int(word, &v)) {
        if (v < 0 || v > 255) return c.fail("colour " + word + " outside 0..255");
        *out = int32_t(v);
        return true;
    }
    // The name ends at the first plus or minus, so a colour whose own name contains either sign
    // cannot be looked up.
    size_t sign = word.find_first_of("+-");
    std::string name = word.substr(0, sign);
    int64_t delta = 0;
    // The sign stays in the text handed on, so "red-2" parses as -2 and can simply be added.
    if (sign != std::string::npos && !cnt_parse_int(word.substr(sign), &delta))
        return c.fail("bad colour offset in \"" + word + "\"");
    auto it = c.colours.find(name);
    if (it == c.colours.end()) return c.fail("unknown colour \"" + name + "\"");
    // The sum is made in 64 bits, so a large offset is caught by the range check instead of being
    // cut down first.
    int64_t value = it->second + delta;
    if (value < 0 || value > 255) return c.fail("colour \"" + word + "\" outside 0..255");
    *out = int32_t(value);
    return true;
}

// Reads a binary PPM into 8-bit RGB triples, row by row. The outputs are written after every check
// has passed, so a failure leaves them untouched.
bool read_ppm(Ctx &c, const std::string &file, int32_t *w, int32_t *h, std::vector<uint8_t> *rgb8) {
    std::vector<uint8_t> bytes;
    // An absolute path is taken as it stands; anything else is looked up beside the manifest.
    std::string path = file[0] == '/' ? file : c.dir + file;
    // The message from cnt_read_file is passed back through fail to gain the manifest position.
    // Reading and writing the same string is fine here, because the new text is complete before it
    // is assigned.
    if (!cnt_read_file(path, &bytes, c.error)) return c.fail(*c.error);
    // P6 header: magic, width, height, maximum, one blank, then the pixels
    size_t at = 0;
    std::vector<int64_t> fields;
    if (bytes.size() < 2 || bytes[0] != 'P' || bytes[1] != '6') return c.fail(file + ": not a binary PPM (P6)");
    at = 2;
    // Collects width, height and maximum. Blanks and # comments may stand before each number, and
    // a comment sends the loop round again because more blanks or comments may follow it.
    while (fields.size() < 3) {
        while (at < bytes.size() && isspace(bytes[at])) at++;
        if (at < bytes.size() && bytes[at] == '#') {
            while (at < bytes.size() && bytes[at] != '\n') at++;
            continue;
        }
        int64_t v = 0;
        // The digit loop below stops once the value reaches 100000, so a long run of digits cannot
        // overflow. Such a value is still far above the accepted limits and is refused after the
        // loop.
        size_t start = at;
        while (at < bytes.size() && isdigit(bytes[at]) && v < 100000) v = v * 10 + (bytes[at++] - '0');
        if (at == start) return c.fail(file + ": bad PPM header");
        fields.push_back(v);
    }
    // Exactly one blank separates the maximum from the pixels. Skipping more would eat pixel bytes
    // that happen to have the value of a blank.
    at++;
    if (fields[0] < 1 || fields[1] < 1 || fields[0] > 4096 || fields[1] > 4096 || fields[2] != 255)
        return c.fail(file + ": PPM must be 1..4096 wide and high with maximum 255");
    // With both sides at most 4096 this is at most 50331648 bytes, so the product cannot overflow.
    size_t need = size_t(fields[0] * fields[1] * 3);
    if (bytes.size() < at + need) return c.fail(file + ": PPM pixels cut short");
    *w = int32_t(fields[0]);
    *h = int32_t(fields[1]);
    // Bytes after the last needed pixel are ignored.
    rgb8->assign(bytes.begin() + at, bytes.begin() + at + need);
    return true;
}

// a glyph over its shadow; depth > 1 stacks the shadow into a solid edge
// a glyph over its shadow; depth > 1 stacks the shadow into a solid edge, and
// an ink2 (of the ink's ramp) shades the letters from top to bottom
void draw_glyph(Canvas &cv, const CntFont &font, int32_t ch, int32_t left, int32_t x0, int32_t y0, int32_t scale,
                int32_t ink, int32_t shadow, int32_t depth = 1, int32_t ink2 = -1) {
    if (ink2 < 0) ink2 = ink;
    // The last row number of the enlarged glyph, so that the shading ends exactly on ink2. A font
    // 8 high at scale 2 gives 15: row 0 is painted in ink and row 15 in ink2. The lower bound of 1
    // keeps the division below valid.
    int32_t rows = std::max(1, font.height * scale - 1);
    // Works from the deepest shadow copy up to the face at d = 0, so nearer copies cover those
    // behind. With depth 3 the copies land 3, 2 and 1 pixels right and down, then the face goes on
    // top; a negative shadow leaves just the face.
    for (int32_t d = shadow >= 0 ? depth : 0; d >= 0; d--)
        for (int32_t r = 0; r < font.height; r++)
            for (int32_t x = left; x < font.width; x++)
                if (font.rows[ch][r] & (1 << (font.width - 1 - x)))
                    for (int32_t a = 0; a < scale; a++)
                        for (int32_t b = 0; b < scale; b++) {
                            // The face colour moves in a straight line through the palette indices
                            // from ink to ink2, which is why both should lie on one ramp.
                            int32_t row = r * scale + b, face = ink + (ink2 - ink) * row / rows;
                            cv.set(x0 + (x - left) * scale + a + d, y0 + row + d, d ? shadow : face);
                        }
}

// Finds the leftmost column in which the character has a pixel, by merging all its rows. The
// highest of the font.width bits is the left column. A blank character gives 0.
int32_t first_column(const CntFont &font, int32_t ch) {
    uint16_t all = 0;
    for (int32_t r = 0; r < font.height; r++) all |= font.rows[ch][r];
    for (int32_t x = 0; x < font.width; x++)
        if (all & (1 << (font.width - 1 - x))) return x;
    return 0;
}

// text centred in the picture, lines split at '|', as large as fits
void draw_label(Canvas &cv, const CntFont &big, const CntFont &small, const std::string &text, int32_t ink,
                int32_t shadow, int32_t dx = 0, int32_t dy = 0) {
    std::vector<std::string> rows;
    size_t start = 0;
    // Runs one step past the end so that the last line is closed like the others. Even an empty
    // text yields one row, which keeps the division by the row count valid.
    for (size_t i = 0; i <= text.size(); i++)
        if (i == text.size() || text[i] == '|') {
            rows.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    size_t longest = 0;
    for (auto &r : rows) longest = std::max(longest, r.size());
    const CntFont *font = &big;
    int32_t cell_w = big.width + 1, cell_h = big.height + 1;
    // The largest whole scale at which the text fits with a pixel to spare on each side. If the
    // big font were 8 by 8, "AB" in a 64 by 64 picture would get min(62 / 18, 62 / 9) = 3.
    int32_t scale = std::min((cv.w - 2) / std::max<int32_t>(1, int32_t(longest) * cell_w),
                             (cv.h - 2) / (int32_t(rows.size()) * cell_h));
    // When the big font does not fit even once, the small font is used at scale 1 without a
    // further check, and whatever still hangs over the edge is clipped by Canvas::set.
    if (scale < 1) {
        font = &small;
        cell_w = small.width + 1;
        cell_h = small.height + 1;
        scale = 1;
    }
    scale = std::min(scale, 4);
    int32_t total_h = int32_t(rows.size()) * cell_h * scale;
    for (size_t r = 0; r < rows.size(); r++) {
        int32_t row_w = int32_t(rows[r].size()) * cell_w * scale;
        // Each cell ends in a blank column that is scale pixels wide. The shift by scale / 2
        // shares it between both sides, so the visible letters are centred.
        int32_t x = (cv.w - row_w) / 2 + scale / 2 + dx, y = (cv.h - total_h) / 2 + int32_t(r) * cell_h * scale + dy;
        for (unsigned char ch : rows[r]) {
            int32_t c = ch;
            // A font without lower-case letters shows capitals in their place.
            if (!font->present[c] && islower(c)) c = toupper(c);
            draw_glyph(cv, *font, c, 0, x, y, scale, ink, shadow);
            x += cell_w * scale;
        }
    }
}

// One generator with its arguments; words[0] is the generator's name. art_build refuses empty
// layers, so the painters may read it without checking.
struct Layer {
    std::vector<std::string> words;
};

// size of an "auto" picture, from its first layer
bool auto_size(Ctx &c, const Layer &layer, int32_t index, int32_t *w, int32_t *h) {
    const auto &a = layer.words;
    if (a[0] == "glyph" && a.size() >= 3) {
        const CntFont &font = a[1] == "small" ? c.small : c.big;
        // A single character stands for itself, so "5" means the digit five, while a longer word
        // is read as a character code. Both count up by index.
        int32_t ch = (a[2].size() == 1 ? uint8_t(a[2][0]) : 0) + index;
        int64_t v;
        if (a[2].size() != 1) {
            if (!cnt_parse_int(a[2], &v)) return c.fail("bad glyph character \"" + a[2] + "\"");
            ch = int32_t(v) + index;
        }
        int32_t scale = 1, depth = 1;
        bool shadow = false;
        // Picks out just the options that change the size. Unknown options and values out of range
        // pass here and are reported by paint; until then the clamp keeps the size within bounds.
        for (size_t k = 3; k + 1 < a.size(); k += 2) {
            if (a[k] == "scale" && cnt_parse_int(a[k + 1], &v)) scale = int32_t(std::clamp<int64_t>(v, 1, 8));
            if (a[k] == "depth" && cnt_parse_int(a[k + 1], &v)) depth = int32_t(std::clamp<int64_t>(v, 1, 8));
            if (a[k] == "shadow") shadow = true;
        }
        if (ch >= 0 && ch < 128 && !font.present[ch] && islower(ch)) ch = toupper(ch);
        if (ch < 0 || ch > 255 || !font.present[ch]) return c.fail("the font has no character " + std::to_string(ch));
        // The small font keeps its full cell width, while the big one is trimmed of its blank left
        // columns, matching the left margin that paint skips.
        int32_t gw = &font == &c.small ? font.width : std::max(1, font_glyph_width(font, ch) - first_column(font, ch));
        *w = gw * scale + (shadow ? depth : 0);
        *h = font.height * scale + (shadow ? depth : 0);
        return true;
    }
    if (a[0] == "image" && a.size() == 2) {
        // The pixels are read and thrown away; paint reads the file again when it draws the layer.
        std::vector<uint8_t> rgb8;
        return read_ppm(c, a[1], w, h, &rgb8);
    }
    return c.fail("\"auto\" size needs a glyph or an image as the first layer");
}

// surface materials; every pattern repeats seamlessly when its step divides the size
bool paint_material(Ctx &c, Canvas &cv, const std::vector<std::string> &a, int32_t tile) {
    const std::string &kind = a[0];
    auto colour = [&](size_t k, int32_t *out) -> bool {
        if (k >= a.size()) return c.fail("\"" + kind + "\" needs more colours");
        return parse_colour(c, a[k], out);
    };
    // A missing argument takes the fallback as it is, without the range check, which is what makes
    // trailing arguments optional.
    auto number = [&](size_t k, int64_t fallback, int64_t low, int64_t high, int64_t *out) -> bool {
        if (k >= a.size()) {
            *out = fallback;
            return true;
        }
        if (!cnt_parse_int(a[k], out) || *out < low || *out > high)
            return c.fail("\"" + kind + "\": bad number \"" + a[k] + "\"");
        return true;
    };
    // a colour moved along its ramp, kept inside it
    auto ramp = [](int32_t base, int32_t d) {
        // The colours below 240 form ramps of 16 shades, and those from 240 up are left alone. For
        // example ramp(37, 12) starts in the ramp at 32 with shade 5, and the shade stops at 15,
        // giving 47.
        if (base >= 240) return base;
        return (base & ~15) + std::clamp((base & 15) + d, 0, 15);
    };
    int32_t c1, c2;
    int64_t n1, n2, n3, n4;
    if (kind == "panel") {
        if (!colour(1, &c1) || !number(2, 2, 1, 32, &n1)) return false;
        for (int32_t y = 0; y < cv.h; y++)
            for (int32_t x = 0; x < cv.w; x++) {
                int32_t edge = int32_t(n1);
                // Light falls from the top left: the top and left edges are brightened, the bottom
                // and right ones darkened. Where they meet, the top right corner counts as light
                // and the bottom left as dark.
                bool top = y < edge || x < edge, low = y >= cv.h - edge || x >= cv.w - edge;
                cv.set(x, y, top && !(y >= cv.h - edge && x < edge) ? ramp(c1, 3) : low ? ramp(c1, -3) : c1);
            }
    } else if (kind == "rivets") {
        if (!colour(1, &c1) || !number(2, 16, 4, 4096, &n1)) return false;
        // Starting a quarter step in puts the rivets off the picture's edges. Each is two by two
        // pixels: bright top left, dark bottom right, plain between.
        for (int32_t y = int32_t(n1) / 4; y < cv.h; y += int32_t(n1))
            for (int32_t x = int32_t(n1) / 4; x < cv.w; x += int32_t(n1)) {
                cv.set(x, y, ramp(c1, 3));
                cv.set(x + 1, y, c1);
                cv.set(x, y + 1, c1);
                cv.set(x + 1, y + 1, ramp(c1, -3));
            }
    } else if (kind == "grate") {
        if (!colour(1, &c1) || !colour(2, &c2) || !number(3, 8, 3, 4096, &n1)) return false;
        for (int32_t y = 0; y < cv.h; y++)
            for (int32_t x = 0; x < cv.w; x++) {
                int32_t u = x % int32_t(n1), v = y % int32_t(n1);
                // Bars are two pixels wide, the first of them lighter. The smallest step of 3
                // therefore still leaves a hole one pixel wide.
                bool bar = u < 2 || v < 2;
                cv.set(x, y, bar ? (u == 0 || v == 0 ? ramp(c1, 2) : c1) : c2);
            }
    } else if (kind == "tiles") {
        if (!colour(1, &c1) || !colour(2, &c2) || !number(3, 16, 4, 4096, &n1)) return false;
        int32_t n = int32_t(n1);
        for (int32_t y = 0; y < cv.h; y++)
            for (int32_t x = 0; x < cv.w; x++) {
                int32_t u = x % n, v = y % n;
                // One tint of -1, 0 or 1 for the whole square, because the hash sees the square's
                // position and not the pixel's.
                int32_t tint = int32_t(hash3(uint32_t(x / n), uint32_t(y / n), uint32_t(tile)) % 3) - 1;
                // The order of the tests settles the corners: joint first, then light edge, then
                // dark edge. With a cell of 16, column 0 is the joint, 1 is lit and 15 is dark.
                int32_t k = u == 0 || v == 0 ? c2 : u == 1 || v == 1 ? ramp(c1, 2 + tint) : u == n - 1 || v == n - 1
                            ? ramp(c1, -2 + tint) : ramp(c1, tint);
                cv.set(x, y, k);
            }
    } else if (kind == "planks") {
        if (!colour(1, &c1) || !colour(2, &c2) || !number(3, 16, 4, 4096, &n1)) return false;
        int32_t n = int32_t(n1);
        for (int32_t y = 0; y < cv.h; y++)
            for (int32_t x = 0; x < cv.w; x++) {
                // Every plank has its own seed, which sets both its overall tint and where its
                // grain starts. The wander of the grain completes one cycle over the picture's
                // height, so the top and bottom edges meet.
                int32_t plank = x / n, u = x % n;
                uint32_t seed = hash3(uint32_t(plank), 7, uint32_t(tile));
                // grain: stripes along the plank that wander with the row
                double g = std::sin((u + 2.0 * std::sin((y + double(seed % 64)) * 2 * M_PI / cv.h)) * 1.7);
                int32_t k = u == 0 ? c2 : ramp(c1, int32_t(seed % 3) - 1 + (g > 0.6 ? 1 : g < -0.6 ? -1 : 0));
                cv.set(x, y, k);
            }
    } else if (kind == "wave") {
        if (!colour(1, &c1) || !colour(2, &c2) || !number(3, 0, 0, 1 << 30, &n1)) return false;
        // Whole numbers of cycles across the width and height make the waves join at all four
        // edges. The seed enters as a phase, so seeds that are 97 apart give the same picture.
        double px = 2 * M_PI / cv.w, py = 2 * M_PI / cv.h, ph = double(n1 % 97);
        for (int32_t y = 0; y < cv.h; y++)
            for (int32_t x = 0; x < cv.w; x++) {
                double t = std::sin(x * px * 2 + std::sin(y * py * 3 + ph) * 1.5) * 0.5 +
                           std::sin(y * py * 2 + std::sin(x * px + ph) * 2.0) * 0.5;
                // Brings the sum from -1..1 to 0..1, so that the colour stays between the two
                // given ones.
                t = (t + 1) / 2;
                cv.set(x, y, c1 + int32_t(std::lround((c2 - c1) * t)));
            }
    } else if (kind == "rect") {
        if (!colour(1, &c1) || !number(2, 0, -4096, 4096, &n1) || !number(3, 0, -4096, 4096, &n2) ||
            !number(4, 1, 1, 4096, &n3) || !number(5, 1, 1, 4096, &n4))
            return false;
        // The rectangle may start outside the picture or reach past it; Canvas::set drops those
        // pixels.
        for (int32_t y = int32_t(n2); y < n2 + n4; y++)
            for (int32_t x = int32_t(n1); x < n1 + n3; x++) cv.set(x, y, c1);
    } else if (kind == "ring") {
        if (!colour(1, &c1) || !number(2, 4, 1, 4096, &n1) || !number(3, 1, 1, 4096, &n2)) return false;
        // The centre lies between pixels when the side is even, for instance at 31.5 in a width of
        // 64, which keeps round shapes symmetric.
        double cx = (cv.w - 1) / 2.0, cy = (cv.h - 1) / 2.0;
        for (int32_t y = 0; y < cv.h; y++)
            for (int32_t x = 0; x < cv.w; x++) {
                double d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy));
                // The width is taken inward from the radius: radius 10 and width 2 cover distances
                // above 8 up to 10.
                if (d <= double(n1) && d > double(n1 - n2)) cv.set(x, y, c1);
            }
    } else if (kind == "light") {
        // a glow: the colour's ramp brightening toward the middle
        if (!colour(1, &c1) || !number(2, 8, 1, 4096, &n1)) return false;
        double cx = (cv.w - 1) / 2.0, cy = (cv.h - 1) / 2.0;
        for (int32_t y = 0; y < cv.h; y++)
            for (int32_t x = 0; x < cv.w; x++) {
                double d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy)) / double(n1);
                // Subtracting the colour's own shade makes the result depend on the distance
                // alone, so any colour of a ramp gives the same glow. The shade is 15 at the
                // middle and falls toward 0 at the radius. Colours from 240 up have no ramp and
                // give a flat disc.
                if (d < 1) cv.set(x, y, ramp(c1, int32_t(std::lround((1 - d) * 15)) - (c1 & 15)));
            }
    } else if (kind == "stars") {
        // stars C [SEED]: scattered points of light, a few brighter
        if (!colour(1, &c1) || !number(2, 0, 0, 1 << 30, &n1)) return false;
        for (int32_t y = 0; y < cv.h; y++)
            for (int32_t x = 0; x < cv.w; x++) {
                uint32_t r = hash3(uint32_t(x), uint32_t(y), uint32_t(n1 + 31 * tile));
                // About one pixel in 97 becomes a star. Higher bits of the same hash make it 0 to
                // 5 shades darker than the given colour; the rest of the picture is left as it
                // was.
                if (r % 97 == 0) cv.set(x, y, ramp(c1, -int32_t((r >> 8) % 6)));
            }
    } else if (kind == "skyline") {
        // skyline C WINDOW BASE [SEED]: towers standing on row BASE, ground below it,
        // a building edge at both sides so that panels join
        if (!colour(1, &c1) || !colour(2, &c2) || !number(3, cv.h / 2, 0, 4096, &n1) ||
            !number(4, 0, 0, 1 << 30, &n2))
            return false;
        int32_t base = int32_t(n1);
        for (int32_t y = base; y < cv.h; y++)
            for (int32_t x = 0; x < cv.w; x++) cv.set(x, y, c1);
        // Sets towers side by side until the width is used up, with k numbering them for the hash.
        for (int32_t x = 0, k = 0; x < cv.w; k++) {
            uint32_t r = hash3(uint32_t(k), uint32_t(n2), uint32_t(tile));
            // A tower is 10 to 33 pixels wide, and the last is cut to end at the right edge. Its
            // height is 8 plus at most two thirds of BASE: with BASE 60 it is 8 to 48.
            int32_t width = std::min(cv.w - x, 10 + int32_t(r % 24)), height = 8 + int32_t((r >> 8) % (base * 2 / 3 + 1));
            for (int32_t y = base - height; y < base; y++)
                for (int32_t u = 0; u < width; u++) {
                    // Windows can sit on every fourth column and every fifth row, counted from the
                    // tower's left side and foot. About a third of those places are lit, chosen by
                    // pixel position.
                    bool window = u % 4 == 2 && (base - y) % 5 == 3 && u < width - 1 &&
                                  hash3(uint32_t(x + u), uint32_t(y), uint32_t(n2)) % 3 == 0;
                    cv.set(x + u, y, window ? c2 : (u == 0 ? ramp(c1, 1) : c1));
                }
            x += width;
        }
    } else if (kind == "readout") {
        // readout C [SEED]: a computer screen's lines of figures and a bar chart
        if (!colour(1, &c1) || !number(2, 0, 0, 1 << 30, &n1)) return false;
        int32_t half = cv.w / 2;
        // The left half holds the lines of text, one every 4 rows, inside a margin.
        for (int32_t y = 6, row = 0; y + 2 < cv.h - 5; y += 4, row++) {
            uint32_t r = hash3(uint32_t(row), uint32_t(n1), uint32_t(tile));
            for (int32_t x = 6, word = 0; x < half - 2; word++) {
                // Words are 2 to 7 pixels long with 2 blank pixels between them. The row's hash
                // feeds each word's, so the lines differ from each other.
                int32_t len = 2 + int32_t(hash3(uint32_t(word), r, 5) % 6);
                for (int32_t u = 0; u < len && x + u < half - 2; u++) {
                    cv.set(x + u, y, c1);
                    if (u % 2 == 0) cv.set(x + u, y + 1, ramp(c1, -3));
                }
                x += len + 2;
            }
        }
        for (int32_t x = half + 4, bar = 0; x + 3 < cv.w - 5; x += 5, bar++) {
            // Bars stand on a common foot 6 pixels above the bottom. In a picture 64 high they are
            // 4 to 51 pixels tall, so the tallest starts at row 7 and keeps clear of the top.
            int32_t high = 4 + int32_t(hash3(uint32_t(bar), uint32_t(n1), uint32_t(tile)) % uint32_t(std::max(1, cv.h - 16)));
            for (int32_t y = cv.h - 6 - high; y < cv.h - 6; y++)
                for (int32_t u = 0; u < 3; u++) cv.set(x + u, y, u == 0 ? ramp(c1, 2) : ramp(c1, -2));
        }
    } else if (kind == "well" || kind == "raised") {
        // a box sunk into (or standing out of) the picture: light and dark edges
        if (!colour(1, &c1) || !number(2, 0, -4096, 4096, &n1) || !number(3, 0, -4096, 4096, &n2) ||
            !number(4, 1, 1, 4096, &n3) || !number(5, 1, 1, 4096, &n4))
            return false;
        // The sign turns the light round: a well has dark top and left edges and light bottom and
        // right ones, a raised box the reverse.
        int32_t lit = kind == "well" ? -4 : 4;
        for (int32_t y = int32_t(n2); y < n2 + n4; y++)
            for (int32_t x = int32_t(n1); x < n1 + n3; x++) {
                // Edges are one pixel wide, and the top or left colour wins where two of them
                // meet.
                bool top = y == n2 || x == n1, low = y == n2 + n4 - 1 || x == n1 + n3 - 1;
                cv.set(x, y, top ? ramp(c1, lit) : low ? ramp(c1, -lit) : c1);
            }
    } else if (kind == "text") {
        // text C X Y big|small TEXT [SHADOW]: left-aligned at a point
        if (a.size() < 6 || (a[4] != "big" && a[4] != "small")) return c.fail("expected \"text C X Y big|small TEXT\"");
        int32_t shadow = -1;
        if (!colour(1, &c1) || !number(2, 0, -4096, 4096, &n1) || !number(3, 0, -4096, 4096, &n2) ||
            (a.size() > 6 && !colour(6, &shadow)))
            return false;
        const CntFont &font = a[4] == "small" ? c.small : c.big;
        int32_t x = int32_t(n1);
        for (unsigned char ch : a[5]) {
            int32_t g = ch;
            if (!font.present[g] && islower(g)) g = toupper(g);
            // A character the font lacks is left blank but still moves the next one along.
            if (g != ' ' && font.present[g]) draw_glyph(cv, font, g, 0, x, int32_t(n2), 1, c1, shadow);
            // The small font advances by its fixed cell, the big one by the width of each
            // character. The minimum of 3 gives narrow characters and the space some room.
            x += (&font == &c.small ? font.width : std::max(3, font_glyph_width(font, g))) + 1;
        }
    } else {
        return c.fail("unknown generator \"" + kind + "\"");
    }
    return true;
}

// Draws one view of a posed figure over the picture. The render goes into a buffer of its own, so
// that mirroring and colour swaps touch the figure and not the layers below.
bool paint_figure(Ctx &c, Canvas &cv, const std::vector<std::string> &a, int32_t index) {
    if (a.size() < 3) return c.fail("expected \"figure FILE POSE ...\"");
    // Figures are loaded once per manifest and kept under the name as written. The map owns them;
    // art_build frees them when it returns.
    auto found = c.figures->find(a[1]);
    if (found == c.figures->end()) {
        CntFigure *f = fig_load(c.dir + a[1], c.colours, c.error);
        if (!f) return false;
        found = c.figures->emplace(a[1], f).first;
    }
    const CntFigure &fig = *found->second;
    if (!fig_frame_count(fig, a[2])) return c.fail(a[1] + " has no pose \"" + a[2] + "\"");
    // Numbers are read as doubles by one shared reader; views and frame are cut to whole numbers
    // further down.
    double views = 1, frame = 0, yaw = 0, pitch = 10, scale = 1, ox = cv.w / 2.0, oy = cv.h - 1.0;
    bool mirror = false;
    std::vector<std::pair<int32_t, int32_t>> swaps;   // ramp to ramp, for kin of one figure
    for (size_t k = 3; k < a.size(); k++) {
        if (a[k] == "swap") {
            int32_t from, to;
            if (k + 2 >= a.size() || !parse_colour(c, a[k + 1], &from) || !parse_colour(c, a[k + 2], &to))
                return c.fail("expected \"swap RAMP RAMP\"");
            if (from >= 240 || to >= 240) return c.fail("swap takes two ramps");
            // Only the ramp matters: any shade of it names the same 16 colours, so 37 and 32 both
            // stand for the ramp at 32.
            swaps.emplace_back(from & ~15, to & ~15);
            k += 2;
            continue;
        }
        auto value = [&](size_t at, double *out) {
            char *end = nullptr;
            if (at >= a.size()) return false;
            *out = std::strtod(a[at].c_str(), &end);
            return end && *end == 0;
        };
        if (a[k] == "mirror") {
            mirror = true;
            continue;
        }
        double *slot = a[k] == "views" ? &views : a[k] == "frame" ? &frame : a[k] == "yaw" ? &yaw
                     : a[k] == "pitch" ? &pitch : a[k] == "scale" ? &scale : a[k] == "origin" ? &ox : nullptr;
        // "origin" takes two numbers, so k moves on once inside the condition for the second. The
        // step after it covers the value that every option has.
        if (!slot || !value(k + 1, slot) || (slot == &ox && !value(++k + 1, &oy)))
            return c.fail("bad figure option \"" + a[k] + "\"");
        k++;
    }
    if (views < 1 || views > 16 || scale <= 0) return c.fail("figure views 1..16 and a scale above 0");
    int32_t n = int32_t(views);
    // Degrees between neighbouring views. Counts other than 3, 4 and 7 turn by 45.
    double step = n == 7 ? 30 : n == 3 || n == 4 ? 22.5 : 45;
    std::vector<uint8_t> px;
    // All views of a frame come before the next frame. With views 5 and frame 2, index 7 shows
    // frame 2 + 7 / 5 = 3 at view 7 % 5 = 2, which is 90 degrees on from yaw.
    fig_render(fig, a[2], int32_t(frame) + index / n, yaw + step * (index % n), pitch, scale, ox, oy, cv.w, cv.h, &px);
    for (int32_t y = 0; y < cv.h; y++)
        for (int32_t x = 0; x < cv.w; x++) {
            // Mirroring happens after rendering and turns the whole picture about its middle,
            // origin included: in a width of 64, an origin at column 10 ends up at 53.
            uint8_t p = px[size_t(y) * cv.w + (mirror ? cv.w - 1 - x : x)];
            for (const auto &sw : swaps)
                if (p < 240 && (p & ~15) == sw.first) {
                    p = uint8_t(sw.second + (p & 15));
                    break;
                }
            // Transparent pixels of the render let the layers below show through.
            if (p != 255) cv.set(x, y, p);
        }
    return true;
}

// Paints one layer over what is already in the picture. The tile number feeds labels and random
// patterns, while index, the place within the range, selects the character of a glyph or the view
// of a figure. On false, the error has been set.
bool paint(Ctx &c, Canvas &cv, const Layer &layer, int32_t tile, int32_t index) {
    const auto &a = layer.words;
    const std::string &kind = a[0];
    auto colour = [&](size_t k, int32_t *out) -> bool {
        if (k >= a.size()) return c.fail("\"" + kind + "\" needs more colours");
        return parse_colour(c, a[k], out);
    };
    auto number = [&](size_t k, int64_t fallback, int64_t low, int64_t high, int64_t *out) -> bool {
        if (k >= a.size()) {
            *out = fallback;
            return true;
        }
        if (!cnt_parse_int(a[k], out) || *out < low || *out > high)
            return c.fail("\"" + kind + "\": bad number \"" + a[k] + "\"");
        return true;
    };
    int32_t c1, c2;
    int64_t n1, n2;
    if (kind == "solid") {
        if (!colour(1, &c1)) return false;
        // Replaces everything painted before, so it belongs in the first layer; colour 255 clears
        // the picture to transparent.
        std::fill(cv.px.begin(), cv.px.end(), uint8_t(c1));
    } else if (kind == "checker") {
        if (!colour(1, &c1) || !colour(2, &c2) || !number(3, 8, 1, 4096, &n1)) return false;
        for (int32_t y = 0; y < cv.h; y++)
            for (int32_t x = 0; x < cv.w; x++) cv.set(x, y, ((x / n1 + y / n1) & 1) ? c2 : c1);
    } else if (kind == "bricks") {
        if (!colour(1, &c1) || !colour(2, &c2) || !number(3, 16, 2, 4096, &n1) || !number(4, 8, 2, 4096, &n2))
            return false;
        for (int32_t y = 0; y < cv.h; y++)
            for (int32_t x = 0; x < cv.w; x++) {
                int32_t row = y / int32_t(n2);
                // Every second row is moved sideways by half a brick, so that the upright joints
                // do not line up.
                int32_t bx = x + (row & 1) * int32_t(n1) / 2;
                bool mortar = y % n2 == 0 || bx % n1 == 0;
                // each brick a little lighter or darker than its neighbours
                int32_t tint = int32_t(hash3(uint32_t(bx / n1), uint32_t(row), uint32_t(tile)) % 3) - 1;
                // The upper limit of 254 keeps a lightened brick from becoming the transparent
                // colour 255.
                cv.set(x, y, mortar ? c2 : std::clamp(c1 + tint, 0, 254));
            }
    } else if (kind == "noise") {
        // RANGE counts the colours used: C 40 with RANGE 4 gives 40 to 43. The sum stops at 254,
        // short of the transparent colour.
        if (!colour(1, &c1) || !number(2, 4, 1, 255, &n1) || !number(3, 0, 0, 1 << 30, &n2)) return false;
        for (int32_t y = 0; y < cv.h; y++)
            for (int32_t x = 0; x < cv.w; x++)
                cv.set(x, y, std::min(254, c1 + int32_t(hash3(uint32_t(x), uint32_t(y), uint32_t(n2 + tile)) % n1)));
    } else if (kind == "gradient") {
        if (!colour(1, &c1) || !colour(2, &c2)) return false;
        bool horizontal = a.size() > 3 && a[3] == "horizontal";
        for (int32_t y = 0; y < cv.h; y++)
            for (int32_t x = 0; x < cv.w; x++) {
                // Dividing by the size less one makes the last row or column exactly the second
                // colour; the lower bound of 1 covers a picture one pixel wide or high.
                int32_t t = horizontal ? x : y, span = std::max(1, (horizontal ? cv.w : cv.h) - 1);
                cv.set(x, y, c1 + (c2 - c1) * t / span);
            }
    } else if (kind == "stripes") {
        if (!colour(1, &c1) || !colour(2, &c2) || !number(3, 4, 1, 4096, &n1)) return false;
        // Adding x and y makes the stripes run diagonally.
        for (int32_t y = 0; y < cv.h; y++)
            for (int32_t x = 0; x < cv.w; x++) cv.set(x, y, ((x + y) / n1) & 1 ? c2 : c1);
    } else if (kind == "border") {
        if (!colour(1, &c1) || !number(2, 1, 1, 64, &n1)) return false;
        for (int32_t y = 0; y < cv.h; y++)
            for (int32_t x = 0; x < cv.w; x++)
                if (x < n1 || y < n1 || x >= cv.w - n1 || y >= cv.h - n1) cv.set(x, y, c1);
    } else if (kind == "disc") {
        // The default radius leaves a small margin inside the shorter side.
        if (!colour(1, &c1) || !number(2, std::min(cv.w, cv.h) / 2 - 1, 1, 4096, &n1)) return false;
        double cx = (cv.w - 1) / 2.0, cy = (cv.h - 1) / 2.0;
        for (int32_t y = 0; y < cv.h; y++)
            for (int32_t x = 0; x < cv.w; x++)
                if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= double(n1 * n1)) cv.set(x, y, c1);
    } else if (kind == "arrow") {
        // points along the angle (0 right, 512 down) from the picture's centre
        if (!colour(1, &c1) || !number(2, 0, 0, 2047, &n1)) return false;
        // Angles run 2048 to the full turn. At 512 the cosine is 0 and the sine 1, so the arrow
        // points toward growing y, which is down.
        double ang = n1 * 2 * M_PI / 2048, ca = std::cos(ang), sa = std::sin(ang);
        double cx = (cv.w - 1) / 2.0, cy = (cv.h - 1) / 2.0, r = std::min(cv.w, cv.h) / 2.0 - 1;
        for (int32_t y = 0; y < cv.h; y++)
            for (int32_t x = 0; x < cv.w; x++) {
                // Turns the pixel into the arrow's own frame: u runs along it and v across, both
                // in units of its length from the centre. The two tests below can then ignore the
                // angle.
                double u = ((x - cx) * ca + (y - cy) * sa) / r, v = (-(x - cx) * sa + (y - cy) * ca) / r;
                // The head narrows from a half width of 0.81 at u = 0.1 to a point at u = 1. The
                // shaft takes over below 0.1, so the two meet without a gap.
                bool head = u >= 0.1 && u <= 1.0 && std::fabs(v) <= (1.0 - u) * 0.9;
                bool shaft = u >= -1.0 && u < 0.1 && std::fabs(v) <= 0.22;
                if (head || shaft) cv.set(x, y, c1);
            }
    } else if (kind == "label") {
        if (a.size() < 3) return c.fail("\"label\" needs a text and an ink colour");
        std::string text = a[1];
        size_t at = text.find("%d");
        // Only the first "%d" is replaced.
        if (at != std::string::npos) text.replace(at, 2, std::to_string(tile));
        int32_t shadow = -1;
        int64_t depth = 1;
        if (!colour(2, &c1) || (a.size() > 3 && !colour(3, &shadow))) return false;
        if (a.size() > 5 && (a[4] != "depth" || !number(5, 1, 1, 16, &depth))) return c.fail("expected \"depth N\"");
        // letters with depth: the shadow colour stacked under them, darkening away
        for (int32_t d = int32_t(depth); d >= 2 && shadow >= 0; d--)
            draw_label(cv, c.big, c.small, text, shadow, -1, d, d);
        // This call adds the shadow one pixel away and the face, so the loop above stops at 2.
        // With depth 3 the text is stacked at offsets 3, 2, 1 and 0.
        draw_label(cv, c.big, c.small, text, c1, shadow);
    } else if (kind == "glyph") {
        if (a.size() < 3 || (a[1] != "big" && a[1] != "small")) return c.fail("expected \"glyph big|small CHAR\"");
        const CntFont &font = a[1] == "small" ? c.small : c.big;
        int64_t v;
        int32_t ch = a[2].size() == 1 ? uint8_t(a[2][0]) : (cnt_parse_int(a[2], &v) ? int32_t(v) : -1000);
        ch += index;
        if (ch >= 0 && ch < 128 && !font.present[ch] && islower(ch)) ch = toupper(ch);
        if (ch < 0 || ch > 255 || !font.present[ch]) return c.fail("the font has no character " + std::to_string(ch));
        int32_t scale = 1, ink = 15, shadow = -1, depth = 1, ink2 = -1;
        // Options come as name and value pairs in any order; a repeated one replaces the earlier
        // value.
        for (size_t k = 3; k < a.size(); k += 2) {
            if (k + 1 >= a.size()) return c.fail("glyph option without a value");
            if (a[k] == "scale" || a[k] == "depth") {
                if (!number(k + 1, 1, 1, 8, &v)) return false;
                (a[k] == "scale" ? scale : depth) = int32_t(v);
            } else if (a[k] == "ink" || a[k] == "ink2") {
                if (!colour(k + 1, a[k] == "ink" ? &ink : &ink2)) return false;
            } else if (a[k] == "shadow") {
                if (!colour(k + 1, &shadow)) return false;
            } else {
                return c.fail("unknown glyph option \"" + a[k] + "\"");
            }
        }
        // The same trimming as in auto_size: without it, big characters would start further right
        // than the automatic width allows for and lose their right side.
        int32_t left = &font == &c.small ? 0 : first_column(font, ch);
        draw_glyph(cv, font, ch, left, 0, 0, scale, ink, shadow, depth, ink2);
    } else if (kind == "image") {
        if (a.size() != 2) return c.fail("expected \"image FILE\"");
        int32_t w, h;
        std::vector<uint8_t> rgb8;
        if (!read_ppm(c, a[1], &w, &h, &rgb8)) return false;
        // The picture is laid at the top left without scaling, and whatever lies beyond the canvas
        // is cut off.
        for (int32_t y = 0; y < std::min(h, cv.h); y++)
            for (int32_t x = 0; x < std::min(w, cv.w); x++) {
                const uint8_t *p = &rgb8[(size_t(y) * w + x) * 3];
                // pure magenta is the transparent colour of imported pictures
                if (p[0] == 255 && p[1] == 0 && p[2] == 255) continue;
                // The shift by 2 brings 0..255 down to 0..63 before the palette search, so 255
                // becomes 63.
                cv.set(x, y, pal_nearest(c.rgb, p[0] >> 2, p[1] >> 2, p[2] >> 2));
            }
    } else if (kind == "figure") {
        return paint_figure(c, cv, a, index);
    } else if (!paint_material(c, cv, a, tile)) {
        return false;
    }
    return true;
}

}  // namespace

// Reads the manifest from top to bottom and fills art, stopping at the first error. A manifest
// that cannot be read leaves *art alone; any later failure leaves it partly built, so it should be
// used only after true.
bool art_build(const std::string &manifest_path, const uint8_t rgb[768], const CntFont &big,
               const CntFont &small, CntArt *art, std::string *error) {
    std::vector<CntLine> lines;
    if (!cnt_read_text(manifest_path, &lines, error)) return false;
    *art = CntArt();
    std::map<std::string, int32_t> colours;
    std::vector<int32_t> defined_at(ENG_MAX_TILES, 0);
    std::map<std::string, CntFigure *> figures;
    // Frees the loaded figures on every way out, early error returns included. It is declared
    // after the map it refers to, so it is destroyed first, while the map still exists.
    struct Release {
        std::map<std::string, CntFigure *> &all;
        ~Release() {
            for (auto &f : all) fig_free(f.second);
        }
    } release{figures};
    size_t slash = manifest_path.find_last_of('/');
    std::string dir = slash == std::string::npos ? "" : manifest_path.substr(0, slash + 1);
    int64_t pixels_made = 0;   // held to CNT_ART_PIXEL_LIMIT before anything is allocated
    for (const CntLine &line : lines) {
        Ctx c{manifest_path, line, error, colours, rgb, big, small, dir, &figures};
        const auto &w = line.words;
        if (w[0] == "colour") {
            int64_t v;
            if (w.size() != 3 || !cnt_parse_int(w[2], &v) || v < 0 || v > 255) return c.fail("expected \"colour NAME INDEX\"");
            // Takes effect from this line on: a colour must be defined before the tiles that use
            // it, and a second definition changes the tiles after it.
            colours[w[1]] = int32_t(v);
            continue;
        }
        if (w[0] != "tile") return c.fail("unknown keyword \"" + w[0] + "\"");
        bool empty = w.size() == 3 && w[2] == "empty";
        if (w.size() < 4 && !empty) return c.fail("expected \"tile N[-M] WxH LAYER...\" or \"tile N[-M] empty\"");
        int64_t first, last;
        // The search starts at the second character, so a leading minus is read as part of the
        // number and refused as negative. "10-13" splits into 10 and 13; without a dash, last
        // equals first.
        size_t dash = w[1].find('-', 1);
        if (!cnt_parse_int(w[1].substr(0, dash), &first) ||
            !cnt_parse_int(dash == std::string::npos ? w[1] : w[1].substr(dash + 1), &last) || first < 0 ||
            last < first || last >= ENG_MAX_TILES)
            return c.fail("bad tile range \"" + w[1] + "\" (0..9215)");
        int32_t size_w = 0, size_h = 0;
        bool automatic = w[2] == "auto";
        if (!automatic && !empty) {
            size_t x = w[2].find('x');
            int64_t sw, sh;
            if (x == std::string::npos || !cnt_parse_int(w[2].substr(0, x), &sw) ||
                !cnt_parse_int(w[2].substr(x + 1), &sh) || sw < 1 || sh < 1 || sw > 4096 || sh > 4096)
                return c.fail("bad size \"" + w[2] + "\" (WxH, 1..4096, or auto)");
            size_w = int32_t(sw);
            size_h = int32_t(sh);
        }
        size_t at = empty ? 2 : 3;
        int64_t off_x = 0, off_y = 0;
        if (!empty && w[at] == "offset") {
            // Asking for a fourth word makes sure that a layer follows the offset. The limits are
            // those of a signed byte, which is how art_serialise stores the offsets.
            if (w.size() < at + 4 || !cnt_parse_int(w[at + 1], &off_x) || !cnt_parse_int(w[at + 2], &off_y) ||
                off_x < -128 || off_x > 127 || off_y < -128 || off_y > 127)
                return c.fail("expected \"offset X Y\" with -128..127");
            at += 3;
        }
        std::vector<Layer> layers(1);
        if (empty) layers[0].words.push_back("-");
        for (; !empty && at < w.size(); at++) {
            // A quoted plus is an ordinary argument, so a label can consist of that sign.
            if (w[at] == "+" && !line.quoted[at]) layers.emplace_back();
            else layers.back().words.push_back(w[at]);
        }
        for (const Layer &l : layers)
            if (l.words.empty()) return c.fail("empty layer");
        if (layers[0].words[0] == "empty") return c.fail("an empty tile has no size: \"tile N empty\"");
        const std::string too_much = "the art would pass " + std::to_string(CNT_ART_PIXEL_LIMIT) + " pixels";
        // Refuses a fixed-size range as a whole before its first tile is painted. The count is 64
        // bits wide, so the product does not wrap.
        if (!empty && !automatic && pixels_made + (last - first + 1) * size_w * size_h > CNT_ART_PIXEL_LIMIT)
            return c.fail(too_much);
        for (int64_t t = first; t <= last; t++) {
            if (art->defined[t])
                return c.fail("tile " + std::to_string(t) + " already made at line " + std::to_string(defined_at[t]));
            // Marked for empty tiles too, so a number declared empty cannot be reused by a later
            // line.
            art->defined[t] = true;
            defined_at[t] = line.number;
            CntTile &tile = art->tiles[t];
            tile = CntTile();
            if (empty) continue;
            int32_t index = int32_t(t - first);
            // Worked out anew for each tile, since characters of the big font differ in width.
            if (automatic && !auto_size(c, layers[0], index, &size_w, &size_h)) return false;
            pixels_made += int64_t(size_w) * size_h;
            // Automatic sizes are not known in advance, so the limit is checked again here, before
            // the canvas is allocated.
            if (pixels_made > CNT_ART_PIXEL_LIMIT) return c.fail(too_much);
            Canvas cv{size_w, size_h, std::vector<uint8_t>(size_t(size_w) * size_h, 255)};
            for (const Layer &l : layers)
                if (!paint(c, cv, l, int32_t(t), index)) return false;
            tile.size_x = size_w;
            tile.size_y = size_h;
            tile.offset_x = int32_t(off_x);
            tile.offset_y = int32_t(off_y);
            tile.pixels.resize(cv.px.size());
            // Turns rows into columns: the finished tile stores each column from top to bottom,
            // one after another, so pixel x, y moves from y * w + x to x * h + y.
            for (int32_t x = 0; x < size_w; x++)
                for (int32_t y = 0; y < size_h; y++) tile.pixels[size_t(x) * size_h + y] = cv.px[size_t(y) * size_w + x];
        }
    }
    return true;
}

// Writes the tiles as a series of files, each covering a fixed span of numbers. The layout must
// match art_parse_file: a 16-byte header, all widths, all heights, one 32-bit word per tile, then
// the pixels in tile order.
void art_serialise(const CntArt &art, std::vector<std::pair<std::string, std::vector<uint8_t>>> *files) {
    files->clear();
    // Stays at -1 when no tile is defined, and the loop below then makes no file.
    int32_t last_defined = -1;
    for (int32_t t = 0; t < ENG_MAX_TILES; t++)
        if (art.defined[t]) last_defined = t;
    // files follow each other without gaps: the engine stops at the first missing number
    for (int32_t f = 0; f * CNT_TILES_PER_FILE <= last_defined; f++) {
        int32_t first = f * CNT_TILES_PER_FILE;
        // The final file may be shorter, where the span would pass the highest tile number.
        int32_t last = std::min(first + CNT_TILES_PER_FILE - 1, ENG_MAX_TILES - 1);
        std::vector<uint8_t> out;
        cnt_put_text(out, "QART");
        cnt_put32(out, ENG_ART_VERSION);
        cnt_put32(out, uint32_t(first));
        cnt_put32(out, uint32_t(last));
        for (int32_t t = first; t <= last; t++) cnt_put16(out, uint32_t(art.tiles[t].size_x));
        for (int32_t t = first; t <= last; t++) cnt_put16(out, uint32_t(art.tiles[t].size_y));
        // The offsets go in as signed bytes, X in bits 8 to 15 and Y in bits 16 to 23. The cast to
        // uint8_t keeps a negative value from spilling into its neighbours: X = -1 becomes 0xFF00.
        for (int32_t t = first; t <= last; t++)
            cnt_put32(out, (uint32_t(uint8_t(art.tiles[t].offset_x)) << 8) | (uint32_t(uint8_t(art.tiles[t].offset_y)) << 16));
        for (int32_t t = first; t <= last; t++) cnt_put_bytes(out, art.tiles[t].pixels.data(), art.tiles[t].pixels.size());
        char name[32];
        snprintf(name, sizeof name, "tiles%03d.art", f);
        files->emplace_back(name, std::move(out));
    }
}

// Adds the tiles of one file to art without clearing it, so several files can be read into the
// same object. When it fails, tiles read before the error stay in place.
bool art_parse_file(const std::string &path, const std::vector<uint8_t> &bytes, CntArt *art, std::string *error) {
    if (bytes.size() < 16 || memcmp(bytes.data(), "QART", 4) != 0 || cnt_get32(&bytes[4]) != uint32_t(ENG_ART_VERSION)) {
        *error = path + ": not a version-1 art file";
        return false;
    }
    int32_t first = int32_t(cnt_get32(&bytes[8])), last = int32_t(cnt_get32(&bytes[12]));
    // Checked before anything is indexed with these numbers; it also makes n at least 1.
    if (first < 0 || last < first || last >= ENG_MAX_TILES) {
        *error = path + ": bad tile range";
        return false;
    }
    // Per tile the tables hold 2 bytes of width, 2 of height and 4 for the offsets. For 10 tiles
    // the pixels therefore start at 16 + 80 = 96.
    size_t n = size_t(last - first + 1), at = 16 + n * 8;
    if (bytes.size() < at) {
        *error = path + ": header cut short";
        return false;
    }
    for (size_t i = 0; i < n; i++) {
        CntTile &t = art->tiles[first + i];
        t.size_x = int16_t(cnt_get16(&bytes[16 + i * 2]));
        t.size_y = int16_t(cnt_get16(&bytes[16 + n * 2 + i * 2]));
        uint32_t anim = cnt_get32(&bytes[16 + n * 4 + i * 4]);
        // The cast through int8_t brings the sign back, so 0xFF is read as -1.
        t.offset_x = int8_t((anim >> 8) & 0xFF);
        t.offset_y = int8_t((anim >> 16) & 0xFF);
        if (t.size_x < 0 || t.size_y < 0 || t.size_x > 4096 || t.size_y > 4096) {
            *error = path + ": tile " + std::to_string(first + i) + " has a bad size";
            return false;
        }
        // With both sides at most 4096, size and position stay small enough for the bounds check
        // below to hold.
        size_t bytes_of = t.size_x && t.size_y ? size_t(t.size_x) * t.size_y : 0;
        if (bytes.size() < at + bytes_of) {
            *error = path + ": pixels cut short";
            return false;
        }
        t.pixels.assign(bytes.begin() + at, bytes.begin() + at + bytes_of);
        // A tile with one side zero has no pixels, so both sides are set to zero to give emptiness
        // a single form.
        if (!bytes_of) t.size_x = t.size_y = 0;
        at += bytes_of;
        // Every number in the file's range counts as defined, even those without pixels, so the
        // difference between undefined and empty does not survive being written and read back.
        art->defined[first + i] = true;
    }
    // All bytes must be used up: leftovers mean that the sizes and the pixels do not belong
    // together.
    if (at != bytes.size()) {
        *error = path + ": file longer than its sizes say";
        return false;
    }
    return true;
}
