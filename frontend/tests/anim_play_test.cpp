// Full-screen playback: the pace against a clock the test drives, the sound
// cues by frame, the palette sent, the picture shown upright, the key that
// ends a film, the cache block reused or replaced and let go, and films that
// are missing or damaged.
#include "frontend/tests/film_fixture.h"
#include "shell/shell.h"
#include <SDL.h>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

struct Event {
    std::string step;
    int32_t arg;
    int32_t flips;                      // pictures shown before it
    int32_t clock;
};

std::vector<Event> events;
std::vector<int32_t> flip_clocks;       // the clock at each picture shown
int32_t frames_at_start;
int32_t key_after_flips = -1;           // the key test reports a key from this many pictures on

int32_t flips() { return eng_frames_shown - frames_at_start; }

bool film_trace(const char *step, int arg)
{
    std::string s(step);
    if (s == "anim_wait") {
        game_clock.store(arg);          // the clock reaches the next picture's time
        return true;
    }
    events.push_back({s, arg, flips(), game_clock.load()});
    return s != "sound_play";
}

int32_t film_key()
{
    return key_after_flips >= 0 && flips() >= key_after_flips;
}

// the engine's frame hook runs while a picture is drawn and flipped: the
// clock at the first call of each picture is its time
void record_flip()
{
    if (int32_t(flip_clocks.size()) == flips())
        flip_clocks.push_back(game_clock.load());
}

class AnimPlay : public ::testing::Test {
protected:
    std::filesystem::path dir;

    void SetUp() override
    {
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        ASSERT_EQ(sdl_enter_graphics_mode(0, 320, 200), 0);
        dir = std::filesystem::temp_directory_path() / ("quorin_films_" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        events.clear();
        flip_clocks.clear();
        key_after_flips = -1;
        frames_at_start = eng_frames_shown;
        for (int32_t c = 0; c < 256; c++)
            eng_palette_shades[c] = uint8_t(c);   // shade 0 keeps every colour
        game_clock.store(1000);
        current_volume = 0;
        shell_trace_hook = film_trace;
        frontend_key_pressed = film_key;
        eng_frame_hook = record_flip;
    }
    void TearDown() override
    {
        shell_trace_hook = nullptr;
        frontend_key_pressed = kb_test_any_key;
        eng_frame_hook = nullptr;
        std::filesystem::remove_all(dir);
        sdl_close_video();
        SDL_Quit();
    }
    std::string write(const char *name, const FilmBytes &bytes)
    {
        std::string path = (dir / name).string();
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()),
                                                    std::streamsize(bytes.size()));
        return path;
    }
    // a film of n records, each after the first moving one dot
    static FilmBytes film_of(int32_t n)
    {
        std::vector<FilmRecord> page = {film_paint(20)};
        for (int32_t k = 1; k < n; k++)
            page.push_back(film_dot(k, uint8_t(k)));
        return film_file({page});
    }
    std::vector<std::pair<int32_t, int32_t>> sounds() const   // (flips, sound)
    {
        std::vector<std::pair<int32_t, int32_t>> out;
        for (const Event &e : events)
            if (e.step == "sound_play")
                out.push_back({e.flips, e.arg});
            else if (e.step == "sound_stop_all")
                out.push_back({e.flips, -1});
        return out;
    }
};

TEST_F(AnimPlay, TheLogoFilmKeepsItsPaceAndCues)
{
    std::string path = write("logo.anm", film_of(40));
    anim_play_file(path.c_str(), 5);
    const std::vector<int32_t> &shown = flip_clocks;
    ASSERT_EQ(flips(), 39);
    ASSERT_EQ(shown.size(), 39u);
    EXPECT_EQ(shown[0], 1010);
    for (size_t k = 1; k < shown.size(); k++)
        EXPECT_EQ(shown[k] - shown[k - 1], 9) << k;
    const std::vector<std::pair<int32_t, int32_t>> want = {{1, 244}, {19, 14}};
    EXPECT_EQ(sounds(), want);
}

TEST_F(AnimPlay, PaceAndCuesByType)
{
    struct Case {
        uint8_t type;
        int32_t volume;
        int32_t pace;
        std::vector<std::pair<int32_t, int32_t>> cues;   // (picture, sound), -1 stops all
    };
    const Case cases[] = {
        {10, 0, 14, {{11, 48}, {20, 384}, {39, 385}, {50, -1}}},
        {11, 0, 10, {{1, 370}, {40, 384}, {40, 48}, {50, 393}}},
        {1, 1, 18, {{1, 91}, {26, 295}, {36, 296}, {54, 158}}},
        {3, 2, 10, {{1, 308}}},     // the makers' logo takes the volume's table
        {4, 1, 18, {}},
        {6, 0, 14, {{1, 363}, {7, 365}, {12, 364}, {26, 366}}},
        {7, 0, 18, {{1, 392}, {12, 21}, {18, 367}, {34, 21}}},
        {8, 0, 10, {{3, 48}, {35, 384}}},
        {9, 0, 10, {{10, 368}}},
        {0, 3, 10, {}},
    };
    std::string path = write("cue.anm", film_of(61));
    for (const Case &c : cases) {
        current_volume = c.volume;
        EXPECT_EQ(anim_frame_pace(c.type), c.pace) << int(c.type);
        events.clear();
        flip_clocks.clear();
        frames_at_start = eng_frames_shown;
        anim_play_file(path.c_str(), c.type);
        EXPECT_EQ(flips(), 60);
        EXPECT_EQ(sounds(), c.cues) << "type " << int(c.type);
    }
}

TEST_F(AnimPlay, ThePaletteGoesOutAsSixBitBlueGreenRed)
{
    uint8_t rgb[768] = {};
    rgb[3 * 9] = 200;
    rgb[3 * 9 + 1] = 101;
    rgb[3 * 9 + 2] = 7;
    uint8_t bgrx[1024];
    anim_palette_to_bgrx(rgb, bgrx);
    EXPECT_EQ(bgrx[36], 1);
    EXPECT_EQ(bgrx[37], 25);
    EXPECT_EQ(bgrx[38], 50);
    EXPECT_EQ(bgrx[39], 0);

    // and the film's colours reach the screen that way: file entry c is
    // blue c, green c / 2, red 255 - c
    std::string path = write("pal.anm", film_of(3));
    anim_play_file(path.c_str(), 5);
    SDL_Color *colours = sdl_surface->format->palette->colors;
    uint8_t sent[4] = {uint8_t(100 >> 2), uint8_t(50 >> 2), uint8_t(155 >> 2), 0};
    SDL_Color want;
    sdl_convert_palette(1, sent, &want);
    EXPECT_EQ(colours[100].r, want.r);
    EXPECT_EQ(colours[100].g, want.g);
    EXPECT_EQ(colours[100].b, want.b);
}

TEST_F(AnimPlay, ThePictureIsShownUpright)
{
    // marks at row 0 column 10 and row 150 column 300 of the film's picture
    FilmBytes film = film_file({{film_paint(20), film_dot(10, 77), film_dot(150 * 320 + 300, 88),
                                 film_dot(0, 1)}});
    std::string path = write("marks.anm", film);
    anim_play_file(path.c_str(), 5);
    ASSERT_EQ(flips(), 3);
    auto pixel = [](int32_t x, int32_t y) { return eng_frame_ptr[eng_row_offsets[y] + x]; };
    EXPECT_EQ(pixel(10, 0), 77);
    EXPECT_EQ(pixel(300, 150), 88);
    EXPECT_EQ(pixel(0, 10), 20);        // not turned the other way
    EXPECT_EQ(pixel(10, 199), 20);      // nor flipped top to bottom
    EXPECT_EQ(pixel(309, 0), 20);       // nor left to right
}

TEST_F(AnimPlay, AKeyEndsTheFilm)
{
    std::string path = write("long.anm", film_of(30));
    key_after_flips = 4;
    anim_play_file(path.c_str(), 5);
    EXPECT_EQ(flips(), 4);
    // a key already down before the film starts: nothing is shown, sounds stop
    events.clear();
    frames_at_start = eng_frames_shown;
    key_after_flips = 0;
    int32_t blocks = cache_object_count;
    anim_play_file(path.c_str(), 6);
    EXPECT_EQ(flips(), 0);
    EXPECT_EQ(cache_object_count, blocks);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].step, "sound_stop_all");
}

TEST_F(AnimPlay, TheBlockIsReusedByItsTypeAndLetGoAfterwards)
{
    std::string path = write("reuse.anm", film_of(5));
    anim_play_file(path.c_str(), 5);
    const int16_t logo = ANIM_TILE_BASE - 5;
    EXPECT_EQ(anim_tile, logo);
    uint8_t *block = anim_block;
    ASSERT_NE(block, nullptr);
    int32_t blocks = cache_object_count;
    // afterwards the block may age out, and the tile no longer points into it
    EXPECT_EQ(tile_lock[logo], 1);
    EXPECT_EQ(tile_pixels[logo], nullptr);
    EXPECT_EQ(tile_size_x[logo], 200);
    EXPECT_EQ(tile_size_y[logo], 320);
    EXPECT_EQ(anim_loaded, 0);

    anim_play_file(path.c_str(), 5);
    EXPECT_EQ(anim_block, block);
    EXPECT_EQ(cache_object_count, blocks);

    anim_play_file(path.c_str(), 8);
    EXPECT_EQ(anim_tile, ANIM_TILE_BASE - 8);
    EXPECT_EQ(cache_object_count, blocks);   // the old block went for the new one
    EXPECT_EQ(tile_lock[ANIM_TILE_BASE - 8], 1);

    // a longer film of the same type gets a block it fits in
    std::string longer = write("longer.anm", film_file({{film_paint(20)}, {film_dot(3, 3)}, {film_dot(4, 4)}}));
    anim_play_file(longer.c_str(), 8);
    ASSERT_NE(anim_block, nullptr);
    EXPECT_GE(eng_cache_length(&anim_block), int32_t(std::filesystem::file_size(longer)) + ANIM_STATE_BYTES);
    EXPECT_EQ(flips(), 4 + 4 + 4 + 2);
}

TEST_F(AnimPlay, MissingAndDamagedFilms)
{
    int32_t blocks = cache_object_count;
    uint8_t lock = tile_lock[ANIM_TILE_BASE - 9];
    anim_play_file((dir / "nothing.anm").c_str(), 9);
    EXPECT_EQ(flips(), 0);
    EXPECT_EQ(cache_object_count, blocks);
    EXPECT_EQ(tile_lock[ANIM_TILE_BASE - 9], lock);
    EXPECT_TRUE(events.empty());

    FilmBytes cut = film_file({{film_paint(20), film_dot(5, 5)}, {film_dot(6, 6)}});
    cut.resize(cut.size() - 3);
    std::string path = write("cut.anm", cut);
    ::testing::internal::CaptureStdout();
    anim_play_file(path.c_str(), 9);
    std::string said = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(flips(), 0);
    EXPECT_NE(said.find("damaged"), std::string::npos) << said;
    EXPECT_EQ(tile_lock[ANIM_TILE_BASE - 9], 1);
    EXPECT_EQ(tile_pixels[ANIM_TILE_BASE - 9], nullptr);

    // a frame that runs off the picture ends the film there
    std::vector<FilmRecord> page = {film_paint(20), film_dot(5, 5)};
    FilmRecord overrun = {0, 0, 0, 0};
    for (int k = 0; k < 4; k++)
        overrun.insert(overrun.end(), {128, 0xFF, 0xFF, 9});   // 16383 each: past the end
    overrun.insert(overrun.end(), {128, 0, 0});
    page.push_back(overrun);
    page.push_back(film_dot(7, 7));
    path = write("overrun.anm", film_file({page}));
    frames_at_start = eng_frames_shown;
    ::testing::internal::CaptureStdout();
    anim_play_file(path.c_str(), 5);
    said = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(flips(), 2);
    EXPECT_NE(said.find("damaged at frame 2"), std::string::npos) << said;
}

}  // namespace
