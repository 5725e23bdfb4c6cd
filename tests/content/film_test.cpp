// Films: what anmgen writes plays back frame by frame through a reader that
// follows the animation file's layout (pages, records, the four commands).
#include <gtest/gtest.h>

#include <cstring>

#include "tests/content/content_fixture.h"

namespace {

// applies one record's commands to the picture; false on data that would
// leave the picture or the record
bool decode(const uint8_t *p, size_t size, uint8_t *picture) {
    size_t at = 4, pos = 0;
    if (size < 4) return false;
    if (p[1]) at += (cnt_get16(p + 2) + 1) & ~1u;
    while (at < size) {
        uint8_t b = p[at++];
        uint32_t n;
        if (b >= 1 && b <= 127) {
            if (at + b > size || pos + b > 64000) return false;
            memcpy(picture + pos, p + at, b);
            at += b;
            pos += b;
        } else if (b == 0) {
            if (at + 2 > size || pos + p[at] > 64000) return false;
            memset(picture + pos, p[at + 1], p[at]);
            pos += p[at];
            at += 2;
        } else if (b > 128) {
            pos += b - 128;
        } else {
            if (at + 2 > size) return false;
            uint32_t w = cnt_get16(p + at);
            at += 2;
            if (w == 0) return true;
            if (w < 32768) pos += w;
            else if (w < 49152) {
                n = w - 32768;
                if (at + n > size || pos + n > 64000) return false;
                memcpy(picture + pos, p + at, n);
                at += n;
                pos += n;
            } else {
                n = w - 49152;
                if (at + 1 > size || pos + n > 64000) return false;
                memset(picture + pos, p[at++], n);
                pos += n;
            }
        }
        if (pos > 64000) return false;
    }
    return false;   // no end mark
}

// every frame of a film, as the player would bring the picture up to it
std::vector<std::vector<uint8_t>> play(const std::vector<uint8_t> &file) {
    std::vector<std::vector<uint8_t>> out;
    uint32_t pages = cnt_get16(&file[6]), records = cnt_get32(&file[8]);
    std::vector<uint8_t> picture(64000, 0);
    for (uint32_t f = 0; f < records; f++) {
        uint32_t page = 0;
        while (page < pages) {
            uint32_t first = cnt_get16(&file[1280 + page * 6]), count = cnt_get16(&file[1282 + page * 6]);
            if (first <= f && f < first + count) break;
            page++;
        }
        EXPECT_LT(page, pages) << f;
        if (page >= pages) break;
        const uint8_t *base = &file[2816 + size_t(page) * 65536];
        EXPECT_EQ(memcmp(base, &file[1280 + page * 6], 6), 0);
        uint32_t first = cnt_get16(base), count = cnt_get16(base + 2);
        size_t offset = 8 + count * 2;
        for (uint32_t k = first; k < f; k++) offset += cnt_get16(base + 8 + (k - first) * 2);
        uint32_t size = cnt_get16(base + 8 + (f - first) * 2);
        EXPECT_TRUE(decode(base + offset, size, picture.data())) << "record " << f;
        out.push_back(picture);
    }
    return out;
}

}  // namespace

// every frame is kept whole while a film is built: the frame limit is checked
// before a frame is added, so a long hold is refused, not copied
TEST(Films, TooManyFramesAreRefusedBeforeTheyAreMade) {
    ScratchDir dir;
    CntArt art;
    uint8_t rgb[768] = {};
    for (const auto &[text, ok] : std::vector<std::pair<std::string, bool>>{
             {"frame fill 3\nhold 6\nframe fill 4\n", true},
             {"frame fill 3\nhold 4096\n", false}}) {
        put_file("f.txt", std::vector<uint8_t>(text.begin(), text.end()));
        std::vector<std::vector<uint8_t>> frames;
        std::string error;
        EXPECT_EQ(anim_build("f.txt", rgb, art, &frames, &error), ok) << text;
        if (ok) EXPECT_EQ(frames.size(), 8u);
        else EXPECT_NE(error.find("too many frames"), std::string::npos) << error;
    }
}

TEST(Films, EveryFrameComesBackAcrossPages) {
    uint8_t rgb[768];
    for (int32_t i = 0; i < 768; i++) rgb[i] = uint8_t(i % 64);
    rgb[3 * 7] = 30;      // colour 7: red 30, green 20, blue 10
    rgb[3 * 7 + 1] = 20;
    rgb[3 * 7 + 2] = 10;
    // frames with noise, flat runs, small changes and repeats, so that
    // every command kind appears and the records fill more than one page
    std::vector<std::vector<uint8_t>> frames;
    uint32_t seed = 5;
    std::vector<uint8_t> pic(64000, 3);
    for (int32_t f = 0; f < 6; f++) {
        for (int32_t i = 0; i < 64000; i++) {
            seed = seed * 1103515245u + 12345u;
            if (f % 2 == 0 || i % 1000 < 10) pic[i] = uint8_t((seed >> 16) % (f == 4 ? 2 : 256));
        }
        for (int32_t i = 20000; i < 20700; i++) pic[i] = 9;   // a long run
        frames.push_back(pic);
        frames.push_back(pic);   // held: nothing changes
    }
    std::vector<uint8_t> file;
    std::string error;
    ASSERT_TRUE(anim_serialise(frames, rgb, &file, &error)) << error;
    EXPECT_GE(cnt_get16(&file[6]), 3u);
    EXPECT_EQ(cnt_get32(&file[8]), frames.size());
    EXPECT_EQ(file[256 + 7 * 4], 10 * 255 / 63);   // blue first, eight bits
    EXPECT_EQ(file[256 + 7 * 4 + 2], 30 * 255 / 63);
    std::vector<std::vector<uint8_t>> shown = play(file);
    ASSERT_EQ(shown.size(), frames.size());
    for (size_t f = 0; f < frames.size(); f++) EXPECT_TRUE(shown[f] == frames[f]) << "frame " << f;
}

TEST(Films, BundledLogoFilmPlays) {
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(cnt_read_file(content_dir() + "/vask3d.grp", &bytes, &error)) << error;
    std::vector<GrpEntry> entries;
    ASSERT_TRUE(grp_parse("vask3d.grp", bytes, &entries, &error)) << error;
    int32_t k = grp_find(entries, "LOGO.ANM");
    ASSERT_GE(k, 0);
    std::vector<std::vector<uint8_t>> shown = play(entries[k].data);
    ASSERT_GT(shown.size(), 10u);
    // the name has landed in the middle of the picture by the last frames
    int32_t differing = 0;
    for (int32_t i = 0; i < 64000; i++) differing += shown[shown.size() - 2][i] != shown[0][i];
    EXPECT_GT(differing, 10000);
}
