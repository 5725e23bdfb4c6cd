// Full-screen films: 320x200 frames composed from tiles, stored as the
// game's animation file (a palette, then frame-to-frame changes packed into
// 64 KB pages).
//
// Film lines:
//   frame ITEM...      one frame; items paint in order over the last frame:
//                      fill C | tile T X Y (top-left corner, 255 stays see-through)
//   hold N             the last frame shown N more times
// A film holds at most CNT_FILM_MAX_FRAMES frames; every frame is kept whole
// while the film is built, so the limit is checked before one is added.
#include <algorithm>
#include <cstring>

#include "tools/content.h"

namespace {

const int32_t FRAME_BYTES = 320 * 200;
// The size limit of a page, counting its header, its list of record sizes and its records.
const size_t PAGE_BYTES = 65536;

// Writes literal bytes as a count of 1..127 followed by that many bytes. Longer stretches are
// split: 300 bytes become 127, 127 and 46. A count of 0 must not be written, since a 0 byte starts
// a short run.
void copy_command(std::vector<uint8_t> &out, const uint8_t *p, int32_t n) {
    while (n > 0) {
        int32_t k = std::min(n, 127);
        out.push_back(uint8_t(k));
        out.insert(out.end(), p, p + k);
        p += k;
        n -= k;
    }
}

// one frame's change: skips over what stays, runs of one colour, copies of the rest
std::vector<uint8_t> encode_record(const std::vector<uint8_t> *before, const std::vector<uint8_t> &after) {
    // Every record opens with four zero bytes, ahead of the first command.
    std::vector<uint8_t> out = {0, 0, 0, 0};
    int32_t i = 0;
    while (i < FRAME_BYTES) {
        // The first frame has no frame before it, so nothing counts as unchanged and the whole
        // picture is coded.
        int32_t same = 0;
        while (before && i + same < FRAME_BYTES && (*before)[i + same] == after[i + same]) same++;
        if (same) {
            if (i + same == FRAME_BYTES) break;   // the end leaves the rest as it is
            while (same > 0) {
                // A skip of up to 127 is one byte, 128 plus the count, so 5 is written as 133. A
                // longer one is the byte 128 and a 16-bit count of at most 32767, which keeps it
                // apart from the run words of 49152 and up.
                int32_t k = std::min(same, 32767);
                if (k <= 127) out.push_back(uint8_t(128 + k));
                else {
                    out.push_back(128);
                    cnt_put16(out, uint32_t(k));
                }
                i += k;
                same -= k;
            }
            continue;
        }
        // The limit of 16383 lets 49152 + run reach 65535 at most, the largest value of the 16-bit
        // word below.
        int32_t run = 1;
        while (i + run < FRAME_BYTES && run < 16383 && after[i + run] == after[i]) run++;
        // A short run costs three bytes, so fewer than four equal pixels are left to the literal
        // copy. The test for runs in the literal loop uses the same four.
        if (run >= 4) {
            if (run <= 255) {
                out.insert(out.end(), {0, uint8_t(run), after[i]});
            } else {
                out.push_back(128);
                cnt_put16(out, uint32_t(49152 + run));
                out.push_back(after[i]);
            }
            i += run;
            continue;
        }
        // literal bytes up to the next stretch worth skipping or running
        int32_t n = 0;
        // The byte at n = 0 is taken without asking, which guarantees progress; the branches above
        // have already ruled out a skip or a run there. Later bytes stop the copy as soon as
        // either would begin.
        while (i + n < FRAME_BYTES && n < 32767) {
            bool unchanged = before && (*before)[i + n] == after[i + n];
            bool runs = i + n + 3 < FRAME_BYTES && after[i + n] == after[i + n + 1] &&
                        after[i + n] == after[i + n + 2] && after[i + n] == after[i + n + 3];
            if (n && (unchanged || runs)) break;
            n++;
        }
        copy_command(out, &after[i], n);
        i += n;
    }
    // The byte 128 with a zero word ends the record. A long skip cannot be mistaken for it, as its
    // count is at least 128.
    out.insert(out.end(), {128, 0, 0});
    return out;
}

}  // namespace

// Plays the film's lines in order on one picture that carries over from frame to frame, and stores
// a whole copy for each frame. A line with "frame" alone therefore repeats the picture. On failure
// it returns false with the reason in error, and frames may hold those built so far.
bool anim_build(const std::string &path, const uint8_t rgb[768], const CntArt &art,
                std::vector<std::vector<uint8_t>> *frames, std::string *error) {
    (void)rgb;
    std::vector<CntLine> lines;
    if (!cnt_read_text(path, &lines, error)) return false;
    frames->clear();
    std::vector<uint8_t> picture(FRAME_BYTES, 0);
    for (const CntLine &line : lines) {
        const auto &w = line.words;
        auto fail = [&](const std::string &m) {
            *error = cnt_where(path, line.number) + m;
            return false;
        };
        if (w[0] == "hold") {
            int64_t n;
            if (w.size() != 2 || !cnt_parse_int(w[1], &n) || n < 1 || n > 10000) return fail("expected \"hold N\"");
            if (frames->empty()) return fail("\"hold\" before the first frame");
            // Checked before the copies are made, so a large N costs no memory: with 10 frames
            // stored, "hold 5" needs room for 15.
            if (int64_t(frames->size()) + n > CNT_FILM_MAX_FRAMES) return fail("too many frames");
            for (int64_t k = 0; k < n; k++) frames->push_back(frames->back());
            continue;
        }
        if (w[0] != "frame") return fail("unknown keyword \"" + w[0] + "\"");
        if (int64_t(frames->size()) + 1 > CNT_FILM_MAX_FRAMES) return fail("too many frames");
        for (size_t k = 1; k < w.size();) {
            int64_t v[3];
            if (w[k] == "fill") {
                if (k + 1 >= w.size() || !cnt_parse_int(w[k + 1], &v[0]) || v[0] < 0 || v[0] > 255)
                    return fail("expected \"fill COLOUR\"");
                std::fill(picture.begin(), picture.end(), uint8_t(v[0]));
                k += 2;
            } else if (w[k] == "tile") {
                // The word count is tested first, so a line that ends early is refused before the
                // missing words are read.
                if (k + 3 >= w.size() || !cnt_parse_int(w[k + 1], &v[0]) || !cnt_parse_int(w[k + 2], &v[1]) ||
                    !cnt_parse_int(w[k + 3], &v[2]) || v[0] < 0 || v[0] >= ENG_MAX_TILES)
                    return fail("expected \"tile T X Y\"");
                const CntTile &t = art.tiles[v[0]];
                if (!t.size_x) return fail("tile " + std::to_string(v[0]) + " has no picture");
                for (int32_t u = 0; u < t.size_x; u++)
                    for (int32_t r = 0; r < t.size_y; r++) {
                        // A tile may hang over the edge: placed at X -10, its first ten columns
                        // are dropped and column 10 lands on the screen's left edge. Tile pixels
                        // go by columns, the picture by rows, hence the two different index
                        // formulas.
                        int64_t x = v[1] + u, y = v[2] + r;
                        uint8_t c = t.pixels[size_t(u) * t.size_y + r];
                        if (c != 255 && x >= 0 && x < 320 && y >= 0 && y < 200) picture[y * 320 + x] = c;
                    }
                k += 4;
            } else {
                return fail("unknown frame item \"" + w[k] + "\"");
            }
        }
        frames->push_back(picture);
    }
    if (frames->empty()) {
        *error = path + ": the film has no frames";
        return false;
    }
    return true;
}

// Codes each frame as a change from the one before, packs the records into pages in order, then
// writes header, palette, page table and pages. Frames must hold 64000 bytes each, as anim_build
// makes them.
bool anim_serialise(const std::vector<std::vector<uint8_t>> &frames, const uint8_t rgb[768],
                    std::vector<uint8_t> *bytes, std::string *error) {
    struct Page {
        uint32_t first, count;
        std::vector<std::vector<uint8_t>> records;
        // The bytes of the records alone; the page header and the size words are added where the
        // fit is checked.
        size_t data = 0;
    };
    std::vector<Page> pages;
    for (size_t f = 0; f < frames.size(); f++) {
        std::vector<uint8_t> rec = encode_record(f ? &frames[f - 1] : nullptr, frames[f]);
        // A page holds 8 bytes of header, 2 for each record's size and the records. With 9 records
        // stored, a tenth is charged 8 + 20 bytes plus all the data.
        if (pages.empty() || 8 + (pages.back().count + 1) * 2 + pages.back().data + rec.size() > PAGE_BYTES)
            pages.push_back(Page{uint32_t(f), 0, {}, 0});
        Page &p = pages.back();
        // Reached with a full page already replaced by an empty one, so only a record too big for
        // any page fails. It can happen: if every second pixel changes, each pair costs 3 bytes,
        // about 96000 for a frame.
        if (8 + 2 + rec.size() > PAGE_BYTES || p.data + rec.size() > 65535) {
            *error = "frame " + std::to_string(f) + " does not fit a page";
            return false;
        }
        p.count++;
        p.data += rec.size();
        p.records.push_back(std::move(rec));
    }
    // The page table has 256 fixed slots, so a further page could not be listed.
    if (pages.size() > 256) {
        *error = "film needs more than 256 pages";
        return false;
    }
    std::vector<uint8_t> &out = *bytes;
    out.assign(128, 0);
    memcpy(out.data(), "QANM", 4);
    out[6] = uint8_t(pages.size());
    out[7] = uint8_t(pages.size() >> 8);
    uint32_t records = uint32_t(frames.size());
    // Stored low byte first, as is the page count above.
    for (int k = 0; k < 4; k++) out[8 + k] = uint8_t(records >> (8 * k));
    // Sizes before the pages are fixed: 256 bytes of header, 1024 of palette and 256 * 6 of page
    // table, so page k starts at 2816 + k * 65536. Adding anything here moves every page.
    out.resize(256, 0);
    for (int32_t c = 0; c < 256; c++) {
        // blue, green, red, spare; eight bits per colour
        for (int k = 2; k >= 0; k--) out.push_back(uint8_t(rgb[c * 3 + k] * 255 / 63));
        out.push_back(0);
    }
    // Three 16-bit words: first frame, number of records, bytes of record data. A null page gives
    // zeros for an unused slot.
    auto descriptor = [&](std::vector<uint8_t> &to, const Page *p) {
        cnt_put16(to, p ? p->first : 0);
        cnt_put16(to, p ? p->count : 0);
        cnt_put16(to, p ? uint32_t(p->data) : 0);
    };
    for (size_t k = 0; k < 256; k++) descriptor(out, k < pages.size() ? &pages[k] : nullptr);
    for (size_t k = 0; k < pages.size(); k++) {
        size_t start = out.size();
        // The page repeats its own table entry, then has a zero word, which makes the 8 header
        // bytes counted above. All sizes come before the first record, so a record's start is
        // found by adding up the sizes ahead of it.
        descriptor(out, &pages[k]);
        cnt_put16(out, 0);
        for (const auto &r : pages[k].records) cnt_put16(out, uint32_t(r.size()));
        for (const auto &r : pages[k].records) out.insert(out.end(), r.begin(), r.end());
        // every page but the last fills its 64 KB
        if (k + 1 < pages.size()) out.resize(start + PAGE_BYTES, 0);
    }
    return true;
}
