// Tile-font lines: pictures, advances, centring, the end of a line and the
// clip box, through a recording renderer.
#include "view_fixture.h"

namespace {

// Lays out lines of text in the big and the small tile font and checks the recorded pictures and
// the end position that is returned. SetUp swaps in the recording renderer and gives the tiles
// known widths, so the expected positions can be added up by hand, and drawn() reduces the
// recorded calls to x and tile. TearDown puts the real renderer back, because the engine pointer
// is global and outlives the test.
struct FontTest : ::testing::Test {
    void SetUp() override
    {
        scene_calls.clear();
        scene_engine = scene_engine_recorder;
        eng_screen_width = 320;
        eng_screen_height = 200;
        for (int c = 33; c <= 126; c++)
            tile_size_x[c + 2789] = 7;
        tile_size_x['H' + 2789] = 10;
        tile_size_x['I' + 2789] = 4;
    }
    void TearDown() override { scene_engine = scene_engine_real; }

    // (x, tile) of each picture drawn, x in whole units
    static std::vector<std::pair<int32_t, int32_t>> drawn()
    {
        std::vector<std::pair<int32_t, int32_t>> out;
        for (const SceneCall &c : scene_calls_of("draw_screen_tile"))
            out.push_back({c.args[0] >> 16, c.args[4]});
        return out;
    }
};

using Drawn = std::vector<std::pair<int32_t, int32_t>>;

// An x of 160 asks for centring: the line starts at 160 - 35 / 2 = 143 and ends at 143 + 35 = 178.
TEST_F(FontTest, BigFontCentresOnTheMeasuredWidth)
{
    // H 10 + I 4 + blank 5 + two digits 8 each = 35
    int32_t end = hud_text_big(160, 50, "HI 10", -3, 27);
    EXPECT_EQ(drawn(), (Drawn{{143, 'H' + 2789}, {153, 'I' + 2789}, {162, '1' + 2789},
                              {170, '0' + 2789}}));
    EXPECT_EQ(end, 178);
    for (const SceneCall &c : scene_calls_of("draw_screen_tile")) {
        // y, zoom, angle, shade, palette, flags, clip box of the whole screen
        EXPECT_EQ(c.args[1], 50 << 16);
        EXPECT_EQ(std::vector<int32_t>(c.args.begin() + 2, c.args.begin() + 4),
                  (std::vector<int32_t>{65536, 0}));
        EXPECT_EQ(std::vector<int32_t>(c.args.begin() + 5, c.args.end()),
                  (std::vector<int32_t>{-3, 0, 27, 0, 0, 319, 199}));
    }
}

TEST_F(FontTest, BigFontAwayFromTheCentreStartsAtX)
{
    EXPECT_EQ(hud_text_big(10, 0, "I1 H", 0, 26), 10 + 4 + 8 + 5 + 10);
    EXPECT_EQ(drawn(), (Drawn{{10, 'I' + 2789}, {14, '1' + 2789}, {27, 'H' + 2789}}));
}

TEST_F(FontTest, ControlOrHighCharacterEndsTheLineInMeasureAndDraw)
{
    // The width counts HI alone, 14, so the start is 160 - 7 = 153. A measure that ran on over the
    // four H, 40 units more, would move the start 20 to the left.
    for (const char *text : {"HI\x01HHHH", "HI\xC8HHHH", "HI\nHHHH"}) {
        scene_calls.clear();
        int32_t end = hud_text_big(160, 0, text, 0, 26);
        EXPECT_EQ(drawn(), (Drawn{{153, 'H' + 2789}, {163, 'I' + 2789}}));
        EXPECT_EQ(end, 167);
    }
}

TEST_F(FontTest, BigFontWithPaletteUsesPlainFlags)
{
    hud_text_big_pal(160, 100, "I", 14, 2);
    auto calls = scene_calls_of("draw_screen_tile");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].args[0] >> 16, 158);
    EXPECT_EQ(calls[0].args[5], 14);
    EXPECT_EQ(calls[0].args[6], 2);
    EXPECT_EQ(calls[0].args[7], 26);
}

TEST_F(FontTest, SmallFontUpperCasesAFixedPitchWithoutCentring)
{
    const char text[] = "ab c";
    EXPECT_EQ(hud_text_small(160, 7, text, 6, 154), 160 + 4 + 4 + 5 + 4);
    EXPECT_EQ(drawn(), (Drawn{{160, 'A' + 3039}, {164, 'B' + 3039}, {173, 'C' + 3039}}));
    EXPECT_STREQ(text, "ab c");   // a copy was upper-cased
    for (const SceneCall &c : scene_calls_of("draw_screen_tile")) {
        EXPECT_EQ(c.args[5], 0);
        EXPECT_EQ(c.args[6], 6);
        EXPECT_EQ(c.args[7], 154);
    }
}

TEST_F(FontTest, SmallFontInPlaceLeavesTheCallersTextUpperCased)
{
    // A writable array, since the call changes the text where it stands. The blank advances 5
    // without a picture, hence four pictures for five characters.
    char text[] = "go 2!";
    EXPECT_EQ(hud_text_small_inplace(0, 0, text, 5, 1, 26), 4 + 4 + 5 + 4 + 4);
    EXPECT_STREQ(text, "GO 2!");
    auto calls = scene_calls_of("draw_screen_tile");
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].args[5], 5);
}

TEST_F(FontTest, SmallFontCharactersOutsideTheFontKeepTheirRoomAndDrawNothing)
{
    // The literal is split because B is a hex digit and would join the \xE9 escape. Four
    // characters at 4 each give 16.
    EXPECT_EQ(hud_text_small(0, 0, "A\x01\xE9" "B", 0, 26), 16);
    EXPECT_EQ(drawn(), (Drawn{{0, 'A' + 3039}, {12, 'B' + 3039}}));
}

TEST_F(FontTest, LongLineRunsOnPastTheScreenEdgeClippedByTheEngine)
{
    std::string text(60, 'H');   // 600 units wide
    int32_t end = hud_text_big(0, 190, text.c_str(), 0, 26);
    EXPECT_EQ(end, 600);
    auto calls = scene_calls_of("draw_screen_tile");
    ASSERT_EQ(calls.size(), 60u);
    for (const SceneCall &c : calls)
        EXPECT_EQ(std::vector<int32_t>(c.args.end() - 4, c.args.end()),
                  (std::vector<int32_t>{0, 0, 319, 199}));
}

}  // namespace
