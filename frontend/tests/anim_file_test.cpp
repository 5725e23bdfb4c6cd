// The animation file player: the commands, the frame order with its page
// cache, the palette's byte order, films written by the content tool, and
// damaged films, which are refused or stop without touching memory outside
// the file, the page buffer or the picture.
#include "frontend/tests/film_fixture.h"
#include "tools/content.h"

namespace {

struct DecodeCase {
    const char *what;
    std::vector<uint8_t> commands;      // as they stand, end mark included
    int32_t result;
    std::vector<std::pair<int32_t, uint8_t>> expect;   // picture position, colour
};

std::vector<uint8_t> at(int32_t pos, std::vector<uint8_t> then)
{
    return film_skip_to(pos, std::move(then));
}

TEST(AnimDecode, EveryCommandKind)
{
    const uint32_t copy2 = 32768 + 2, run1000 = 49152 + 1000;
    const DecodeCase cases[] = {
        {"copy", {3, 10, 11, 12, 128, 0, 0}, 0, {{0, 10}, {2, 12}, {3, 7}}},
        {"run", {0, 5, 9, 128, 0, 0}, 0, {{0, 9}, {4, 9}, {5, 7}}},
        {"short skip", {130, 1, 42, 128, 0, 0}, 0, {{1, 7}, {2, 42}, {3, 7}}},
        {"long skip", at(300, {1, 42, 128, 0, 0}), 0, {{299, 7}, {300, 42}}},
        {"long copy", {128, uint8_t(copy2), uint8_t(copy2 >> 8), 5, 6, 128, 0, 0}, 0,
         {{0, 5}, {1, 6}, {2, 7}}},
        {"long run", {128, uint8_t(run1000), uint8_t(run1000 >> 8), 3, 128, 0, 0}, 0,
         {{0, 3}, {999, 3}, {1000, 7}}},
        {"end mark mid-picture", {1, 8, 128, 0, 0, 1, 99}, 0, {{0, 8}, {1, 7}}},
        {"zero counts write nothing", {0, 0, 9, 128, 0, 128, 128, 0, 192, 4, 1, 6, 128, 0, 0}, 0,
         {{0, 6}, {1, 7}}},
        // up to the last pixel is fine, one past it is not
        {"run to the end", at(63990, {0, 10, 4, 128, 0, 0}), 0, {{63989, 7}, {63990, 4}, {63999, 4}}},
        {"run past the end", at(63991, {0, 10, 4, 128, 0, 0}), -1, {{63991, 7}}},
        {"copy past the end", at(63999, {2, 1, 2, 128, 0, 0}), -1, {{63999, 7}}},
        {"skip to the end", at(63999, {129, 128, 0, 0}), 0, {}},
        {"skip past the end", at(63999, {130, 128, 0, 0}), -1, {}},
        {"copy past the record", {5, 1, 2}, -1, {{0, 7}}},
        {"run without its value", {0, 5}, -1, {}},
        {"word cut short", {128, 0}, -1, {}},
        {"no end mark", {1, 8}, -1, {{0, 8}}},
    };
    for (const DecodeCase &c : cases) {
        std::vector<uint8_t> picture(ANIM_PICTURE_BYTES, 7);
        std::vector<uint8_t> data = c.commands;   // exactly its size, for the sanitizer
        EXPECT_EQ(animlib_decode(data.data(), int32_t(data.size()), picture.data()), c.result) << c.what;
        for (auto [pos, colour] : c.expect)
            EXPECT_EQ(picture[pos], colour) << c.what << " at " << pos;
    }
}

// A film of three pictures on page 0 and two on page 1; every record after
// the first changes one pixel.
FilmBytes two_page_film()
{
    return film_file({{film_paint(20), film_dot(100, 21), film_dot(200, 22)},
                      {film_dot(300, 23), film_dot(400, 24)}});
}

TEST(AnimFile, FramesApplyIncrementallyAndGoingBackStartsOver)
{
    FilmBytes file = two_page_film();
    auto st = film_state();
    ASSERT_EQ(animlib_setup(st.get(), file.data(), int32_t(file.size())), 0);
    EXPECT_EQ(ANIMLIB_NumFrames(), 5);

    const uint8_t *p = ANIMLIB_DrawFrame(1);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[0], 20);
    EXPECT_EQ(p[100], 20);              // record 1 not yet applied
    EXPECT_EQ(st->page_copies, 1);
    // a mark no record paints survives drawing on, so nothing is redone
    st->picture[5000] = 99;
    p = ANIMLIB_DrawFrame(2);
    EXPECT_EQ(p[100], 21);
    EXPECT_EQ(p[5000], 99);
    p = ANIMLIB_DrawFrame(3);
    EXPECT_EQ(p[200], 22);
    EXPECT_EQ(p[5000], 99);
    EXPECT_EQ(st->page_copies, 1);      // still page 0
    p = ANIMLIB_DrawFrame(4);           // records 3 and 4 lie on page 1
    EXPECT_EQ(p[300], 23);
    EXPECT_EQ(p[400], 20);
    EXPECT_EQ(st->page_copies, 2);
    // back to 2: from record 0, which paints everything
    p = ANIMLIB_DrawFrame(2);
    EXPECT_EQ(p[5000], 20);
    EXPECT_EQ(p[100], 21);
    EXPECT_EQ(p[200], 20);
    EXPECT_EQ(p[300], 20);
    EXPECT_EQ(st->page_copies, 3);
    animlib_release();
}

TEST(AnimFile, PaletteComesOutRedGreenBlue)
{
    FilmBytes file = two_page_film();
    file[ANIM_PALETTE + 4 * 7] = 10;        // blue
    file[ANIM_PALETTE + 4 * 7 + 1] = 20;    // green
    file[ANIM_PALETTE + 4 * 7 + 2] = 30;    // red
    file[ANIM_PALETTE + 4 * 7 + 3] = 77;    // ignored
    auto st = film_state();
    ASSERT_EQ(animlib_setup(st.get(), file.data(), int32_t(file.size())), 0);
    const uint8_t *pal = ANIMLIB_GetPalette();
    EXPECT_EQ(pal[21], 30);
    EXPECT_EQ(pal[22], 20);
    EXPECT_EQ(pal[23], 10);
    EXPECT_EQ(pal[24], 255 - 8);        // entry 8's red follows
    animlib_release();
}

TEST(AnimFile, ARecordPrefixWithExtraBytesIsSkipped)
{
    // 3 extra bytes, padded to 4, that would paint if read as commands
    FilmRecord dot = film_dot(50, 33);
    FilmRecord prefixed = {0, 1, 3, 0, 1, 99, 1, 99};
    prefixed.insert(prefixed.end(), dot.begin() + 4, dot.end());
    FilmBytes file = film_file({{film_paint(20), prefixed, film_dot(0, 1)}});
    auto st = film_state();
    ASSERT_EQ(animlib_setup(st.get(), file.data(), int32_t(file.size())), 0);
    const uint8_t *p = ANIMLIB_DrawFrame(2);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[50], 33);
    EXPECT_EQ(p[0], 20);
    animlib_release();
}

TEST(AnimFile, FilmsWrittenByTheContentToolPlayBackFrameByFrame)
{
    // noise, flat runs and small changes, so that every command kind appears
    // and the records fill more than one page
    std::vector<std::vector<uint8_t>> frames;
    std::vector<uint8_t> pic(ANIM_PICTURE_BYTES, 3);
    uint32_t seed = 11;
    for (int32_t f = 0; f < 7; f++) {
        for (int32_t i = 0; i < ANIM_PICTURE_BYTES; i++) {
            seed = seed * 1103515245u + 12345u;
            if (f % 3 == 0 || i % 700 < 6)
                pic[size_t(i)] = uint8_t((seed >> 16) % 256);
        }
        for (int32_t i = 30000; i < 30000 + 400 * (f + 1); i++)
            pic[size_t(i)] = uint8_t(f + 40);
        frames.push_back(pic);
    }
    uint8_t rgb[768] = {};
    FilmBytes file;
    std::string error;
    ASSERT_TRUE(anim_serialise(frames, rgb, &file, &error)) << error;
    ASSERT_GE(eng_get_u16(&file[6]), 3);
    auto st = film_state();
    ASSERT_EQ(animlib_setup(st.get(), file.data(), int32_t(file.size())), 0);
    ASSERT_EQ(ANIMLIB_NumFrames(), 7);
    for (int32_t n = 1; n <= 7; n++) {
        const uint8_t *p = ANIMLIB_DrawFrame(n);
        ASSERT_NE(p, nullptr) << n;
        EXPECT_EQ(std::memcmp(p, frames[size_t(n - 1)].data(), ANIM_PICTURE_BYTES), 0) << "frame " << n;
    }
    animlib_release();
}

// record 1 of page 0 starts after the sizes and record 0
size_t record1(const FilmBytes &f)
{
    return ANIM_FIRST_PAGE + 8 + 6 + eng_get_u16(&f[ANIM_FIRST_PAGE + 8]);
}

FilmBytes damaged(void (*apply)(FilmBytes &f))
{
    FilmBytes f = two_page_film();
    apply(f);
    return f;
}

struct Damage {
    const char *what;
    FilmBytes film;
    bool refused_at_setup;
};

TEST(AnimFile, DamagedFilmsAreRefusedOrStop)
{
    const Damage cases[] = {
        {"header cut short", damaged([](FilmBytes &f) { f.resize(2000); }), true},
        {"page past the end of the file",
         damaged([](FilmBytes &f) { f.resize(ANIM_FIRST_PAGE + ANIM_PAGE_BYTES + 12); }), true},
        {"257 pages", damaged([](FilmBytes &f) { film_put16(f, 6, 257); }), true},
        {"pages the file does not hold", damaged([](FilmBytes &f) { film_put16(f, 6, 3); }), true},
        {"page larger than its buffer",
         damaged([](FilmBytes &f) {
             film_put16(f, ANIM_PAGE_TABLE + 2, 30000);
             film_put16(f, ANIM_PAGE_TABLE + 4, 6000);
         }),
         true},
        {"page disagrees with the table", damaged([](FilmBytes &f) { film_put16(f, ANIM_FIRST_PAGE + 4, 9); }),
         false},
        {"record larger than its page",
         damaged([](FilmBytes &f) { film_put16(f, ANIM_FIRST_PAGE + 8 + 2, 60000); }), false},
        {"record too small for its prefix",
         damaged([](FilmBytes &f) { film_put16(f, ANIM_FIRST_PAGE + 8 + 2, 2); }), false},
        {"extra bytes past the record",
         damaged([](FilmBytes &f) {
             f[record1(f) + 1] = 1;
             film_put16(f, record1(f) + 2, 5000);
         }),
         false},
        {"skip past the picture",
         film_file({{film_paint(20), film_record(at(64001, {}))}, {film_dot(0, 1)}}), false},
        {"run past the picture",
         film_file({{film_paint(20), film_record(at(63900, {0, 255, 5}))}, {film_dot(0, 1)}}), false},
        {"more records than the pages hold", damaged([](FilmBytes &f) { film_put16(f, 8, 9); }), false},
    };
    for (const Damage &d : cases) {
        FilmBytes exact(d.film);        // exactly its size, for the sanitizer
        auto st = film_state();
        ::testing::internal::CaptureStdout();
        int32_t setup = animlib_setup(st.get(), exact.data(), int32_t(exact.size()));
        bool stopped = false;
        if (setup == 0) {
            for (int32_t n = 1; n <= ANIMLIB_NumFrames() && !stopped; n++)
                stopped = ANIMLIB_DrawFrame(n) == nullptr;
        }
        std::string said = ::testing::internal::GetCapturedStdout();
        if (d.refused_at_setup) {
            EXPECT_EQ(setup, -1) << d.what;
            EXPECT_EQ(anim_loaded, 0) << d.what;
        } else {
            EXPECT_EQ(setup, 0) << d.what;
            EXPECT_TRUE(stopped) << d.what;
        }
        EXPECT_NE(said.find("damaged"), std::string::npos) << d.what << ": " << said;
        animlib_release();
    }
}

TEST(AnimFile, APlayerNotSetUpAnswersNothing)
{
    animlib_release();
    EXPECT_EQ(ANIMLIB_NumFrames(), 0);
    EXPECT_EQ(ANIMLIB_GetPalette(), nullptr);
    EXPECT_EQ(ANIMLIB_DrawFrame(1), nullptr);
    EXPECT_EQ(ANIMLIB_drawframe(0), -1);
}

}  // namespace
