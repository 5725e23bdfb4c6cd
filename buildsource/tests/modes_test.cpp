/*
 * Checks how the driver builds its list of screen modes and how it parses WIDTHxHEIGHT text. No
 * real video is needed: fake functions in sdl_calls answer the queries from global tables, and
 * build() loads one case into those tables and the environment before running sdl_build_mode_list.
 * The results are read from the engine's mode arrays, from sdl_mode_flags and from a log captured
 * in memory. The builder runs once per process unless its flag is cleared, so build() clears it
 * each time.
 */
#include <gtest/gtest.h>
#include "buildsource/sdl_driver.h"
#include "engine/engine.h"
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

// a fake SDL answering the physical-mode queries: one answer per call
SDL_VideoInfo fake_info;
SDL_PixelFormat fake_format;
// Owns the rectangles that the pointers in list_store refer to, so it must stay unchanged while a
// list is in use.
std::vector<SDL_Rect> rect_store;
std::vector<SDL_Rect *> list_store[2];
int answers[2];      // 0: the listed modes, 1: none (NULL), 2: any size (-1)
int list_calls;
Uint32 list_flags[2];

const SDL_VideoInfo *fake_video_info() { return &fake_info; }

SDL_Rect **fake_list_modes(SDL_PixelFormat *, Uint32 flags)
{
    // A third or later query reuses slot 1 instead of running past the arrays, while list_calls
    // still counts it.
    int call = list_calls < 2 ? list_calls : 1;
    list_flags[call] = flags;
    list_calls++;
    if (answers[call] == 1)
        return nullptr;
    // SDL_ListModes returns the pointer value -1 when any size will do; it must not be
    // dereferenced.
    if (answers[call] == 2)
        return reinterpret_cast<SDL_Rect **>(-1);
    return list_store[call].data();
}

void set_physical(const std::vector<std::pair<int, int>> &modes)
{
    rect_store.clear();
    rect_store.reserve(modes.size());
    for (auto [w, h] : modes)
        rect_store.push_back(SDL_Rect{0, 0, Uint16(w), Uint16(h)});
    list_store[0].clear();
    // Pointers are taken only once rect_store is complete, because a growing vector could move its
    // elements.
    for (SDL_Rect &r : rect_store)
        list_store[0].push_back(&r);
    // SDL ends its mode list with a null pointer, and the driver needs it to find the end.
    list_store[0].push_back(nullptr);
    list_store[1] = list_store[0];
}

using Modes = std::vector<std::pair<int, int>>;

Modes current_list()
{
    Modes m;
    for (int32_t i = 0; i < eng_mode_count; i++)
        m.push_back({eng_mode_widths[i], eng_mode_heights[i]});
    return m;
}

// One row of the table. A null user or ceiling leaves that environment variable unset, and answer0
// and answer1 pick the replies to the first and second mode query.
struct ModeCase {
    const char *name;
    Modes physical;
    int answer0, answer1;
    const char *user, *ceiling;
    Modes want;
};

class ModeList : public ::testing::Test {
protected:
    char *log_text = nullptr;
    size_t log_size = 0;
    void SetUp() override
    {
        sdl_calls.video_info = fake_video_info;
        sdl_calls.list_modes = fake_list_modes;
        fake_info.vfmt = &fake_format;
        sdl_mode_flags = SDL_HWPALETTE;
        sdl_log_file = open_memstream(&log_text, &log_size);
    }
    void TearDown() override
    {
        // Closing comes before the free, since the stream may still write to the buffer and its
        // pointer until then.
        std::fclose(sdl_log_file);
        sdl_log_file = nullptr;
        std::free(log_text);
        sdl_reset_calls();
        // The environment belongs to the whole process, so a leftover value would reach later
        // tests.
        unsetenv("BUILD_USERSCREENRES");
        unsetenv("BUILD_MAXSCREENRES");
        sdl_mode_flags = SDL_HWPALETTE;
    }
    void build(const ModeCase &c)
    {
        set_physical(c.physical);
        answers[0] = c.answer0;
        answers[1] = c.answer1;
        list_calls = 0;
        if (c.user)
            setenv("BUILD_USERSCREENRES", c.user, 1);
        else
            unsetenv("BUILD_USERSCREENRES");
        if (c.ceiling)
            setenv("BUILD_MAXSCREENRES", c.ceiling, 1);
        else
            unsetenv("BUILD_MAXSCREENRES");
        // Without this reset the builder would keep the list from an earlier case.
        sdl_mode_list_built = 0;
        // Starts at a value other than the expected 1, so the check proves that the builder sets
        // it.
        eng_video_option = 0;
        sdl_build_mode_list();
    }
    std::string log()
    {
        // log_text and log_size are up to date only after a flush. The text keeps growing until
        // TearDown, so a second build in one test adds to the first one's lines.
        std::fflush(sdl_log_file);
        return std::string(log_text, log_size);
    }
};

const Modes standard = {{320, 200}, {640, 350}, {640, 480}, {800, 600}, {1024, 768}};

// The five standard modes are present unless the ceiling removes them. Without a usable ceiling
// the limit is 1600x1200: 1600x1200 itself stays, while 1920x1200 goes because its width alone is
// too large. Sorting moves a mode only past one that contains it, so 640x400 ends up between
// 640x350 and 640x480.
const ModeCase cases[] = {
    {"physical modes, duplicates dropped", {{1280, 1024}, {1024, 768}, {800, 600}}, 0, 0, nullptr,
     nullptr, {{320, 200}, {640, 350}, {640, 480}, {800, 600}, {1024, 768}, {1280, 1024}}},
    {"ceiling keeps modes equal to it", {{1280, 1024}, {1024, 768}, {800, 600}}, 0, 0, nullptr,
     "800x600", {{320, 200}, {640, 350}, {640, 480}, {800, 600}}},
    {"user mode added", {}, 2, 2, "1280x720", nullptr,
     {{320, 200}, {640, 350}, {640, 480}, {800, 600}, {1024, 768}, {1280, 720}}},
    {"user mode above the ceiling removed again", {}, 2, 2, "1920x1080", nullptr, standard},
    {"user mode above a user ceiling", {}, 2, 2, "1024x768", "800x600",
     {{320, 200}, {640, 350}, {640, 480}, {800, 600}}},
    {"bogus user mode ignored", {}, 2, 2, "640X480", nullptr, standard},
    {"bogus ceiling means the default", {{1600, 1200}, {1920, 1200}}, 0, 0, nullptr, "huge",
     {{320, 200}, {640, 350}, {640, 480}, {800, 600}, {1024, 768}, {1600, 1200}}},
    // neither of the last two contains the other, so they keep SDL's order
    {"partial sort", {{1600, 900}, {1280, 1024}}, 0, 0, nullptr, nullptr,
     {{320, 200}, {640, 350}, {640, 480}, {800, 600}, {1024, 768}, {1600, 900}, {1280, 1024}}},
    {"smaller physical modes sink", {{1024, 600}, {800, 480}, {640, 400}}, 0, 0, nullptr, nullptr,
     {{320, 200}, {640, 350}, {640, 400}, {640, 480}, {800, 480}, {800, 600}, {1024, 600}, {1024, 768}}},
    {"windowed list after no full-screen list", {{1280, 960}}, 1, 0, nullptr, nullptr,
     {{320, 200}, {640, 350}, {640, 480}, {800, 600}, {1024, 768}, {1280, 960}}},
    {"no list at all means any size", {}, 1, 1, nullptr, nullptr, standard},
};

TEST_F(ModeList, Table)
{
    for (const ModeCase &c : cases) {
        SCOPED_TRACE(c.name);
        sdl_mode_flags = SDL_HWPALETTE | SDL_FULLSCREEN;   // as after a full-screen toggle
        build(c);
        EXPECT_EQ(current_list(), c.want);
        EXPECT_EQ(eng_video_option, 1);
        // The first query must ask for full-screen modes, which is why the flag is set before the
        // build.
        EXPECT_TRUE(list_flags[0] & SDL_FULLSCREEN);
        // the full-screen flag is lost for good once the full-screen query fails
        EXPECT_EQ((sdl_mode_flags & SDL_FULLSCREEN) != 0, c.answer0 != 1);
        EXPECT_TRUE(sdl_mode_flags & SDL_HWPALETTE);
        // Only a NULL answer leads to a second query; the any-size answer is final.
        EXPECT_EQ(list_calls, c.answer0 == 1 ? 2 : 1);
    }
}

TEST_F(ModeList, LogLines)
{
    build({"", {}, 2, 2, "640 x480", "x", {}});
    std::string text = log();
    EXPECT_NE(text.find("BUILDSDL: Couldn't get any physical resolutions.\n"), std::string::npos);
    EXPECT_NE(text.find("BUILDSDL: User defined resolution [640 x480] is bogus!\n"), std::string::npos);
    EXPECT_NE(text.find("BUILDSDL: User's resolution ceiling [x] is bogus!\n"), std::string::npos);
    EXPECT_NE(text.find("BUILDSDL: Setting resolution ceiling to (1600x1200).\n"), std::string::npos);
    EXPECT_NE(text.find("BUILDSDL: Adding standard resolution (640x350).\n"), std::string::npos);
    EXPECT_NE(text.find("BUILDSDL: Final sorted modelist: (320x200) (640x350) (640x480) (800x600) "
                        "(1024x768)\n"),
              std::string::npos);

    // The numbers in the messages are list positions: the standard modes fill 0 to 4, then come
    // the physical 1024x768 at 5 and 2048x1536 at 6.
    build({"", {{1024, 768}, {2048, 1536}}, 0, 0, nullptr, nullptr, {}});
    text = log();
    EXPECT_NE(text.find("Highest physical resolution is (1024x768)."), std::string::npos);
    EXPECT_NE(text.find("Removing resolution #5, 1024x768 [duplicate]."), std::string::npos);
    EXPECT_NE(text.find("Removing resolution #6, 2048x1536 [above resolution ceiling]."),
              std::string::npos);
}

TEST_F(ModeList, BuiltOncePerRun)
{
    build({"", {{1280, 1024}}, 0, 0, nullptr, nullptr, {}});
    Modes first = current_list();
    // A rebuild would pick up this new mode and query SDL again, so the unchanged list and the
    // zero count show that the second call did nothing.
    setenv("BUILD_USERSCREENRES", "1000x700", 1);
    list_calls = 0;
    sdl_build_mode_list();
    EXPECT_EQ(current_list(), first);
    EXPECT_EQ(list_calls, 0);
}

TEST_F(ModeList, MoreModesThanFitAreLeftOut)
{
    Modes many;
    // All 400 sizes differ, match no standard mode and lie below the default ceiling. Nothing is
    // removed after the list fills, so the count stays at exactly 256.
    for (int i = 0; i < 400; i++)
        many.push_back({400 + i, 300 + i});
    build({"", many, 0, 0, "999x999", nullptr, {}});
    EXPECT_EQ(eng_mode_count, 256);
    EXPECT_NE(log().find("Mode list is full"), std::string::npos);
    // the log line stays within its limit
    std::string text = log();
    size_t at = text.find("Final sorted modelist:");
    ASSERT_NE(at, std::string::npos);
    size_t end = text.find('\n', at);
    EXPECT_LE(end - at, 255u);
    // A modelist too long for its line is cut and marked with dots.
    EXPECT_EQ(text.substr(end - 4, 4), " ...");
}

TEST_F(ModeList, RemovingOutOfRangeIsRefused)
{
    build({"", {}, 2, 2, nullptr, nullptr, {}});
    // With five modes the valid positions are 0 to 4, so 5 is the first one past the end.
    sdl_remove_mode(5, "duplicate");
    sdl_remove_mode(-1, "duplicate");
    EXPECT_EQ(current_list(), standard);
}

TEST(ParseResolution, Table)
{
    // Both sides must be at least 2. Blanks are accepted before a number but not before the x or
    // at the end, and only a lower-case x separates. 4294967936 is 2^32 + 640 and 4294967776 is
    // 2^32 + 480, so both would pass as ordinary sizes if cut to 32 bits.
    const struct { const char *text; int ok, w, h; } table[] = {
        {"640x480", 1, 640, 480}, {" 640x480", 1, 640, 480}, {"2x2", 1, 2, 2},
        {"+800x600", 1, 800, 600}, {"640x 480", 1, 640, 480},
        {"1x1", 0, 0, 0}, {"640X480", 0, 0, 0}, {"640x", 0, 0, 0}, {"x480", 0, 0, 0},
        {"640x480y", 0, 0, 0}, {"640 x480", 0, 0, 0}, {"-640x480", 0, 0, 0}, {"640x480 ", 0, 0, 0},
        {"640x1", 0, 0, 0}, {"", 0, 0, 0}, {"640", 0, 0, 0}, {"6a0x480", 0, 0, 0},
        {"4294967936x480", 0, 0, 0},   // would wrap to 640 in 32 bits
        {"640x4294967776", 0, 0, 0}, {"2147483647x2", 1, 2147483647, 2},
    };
    for (const auto &e : table) {
        SCOPED_TRACE(e.text);
        // The -7 shows whether a refused text leaves the outputs untouched, as callers may expect.
        int32_t w = -7, h = -7;
        EXPECT_EQ(sdl_parse_resolution(e.text, &w, &h), e.ok);
        EXPECT_EQ(w, e.ok ? e.w : -7);
        EXPECT_EQ(h, e.ok ? e.h : -7);
    }
}

}   // namespace
