// The precache: which pictures level entry marks and loads, each once, and
// which sounds it loads before the first tick.
#include "level/level.h"

#include "actors/actors.h"
#include "engine/tests/fixture.h"
#include "script/script.h"
#include "shell/shell.h"
#include "sound/sound.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Checks which pictures and sounds are brought in before play. Marking sets one bit per picture in
// drawn_tiles; loading then fetches the marked pictures that have no pixels and clears the marks.
// The fixture makes pictures look loaded through tile_pixels, and a trace hook records fetches and
// packet polls in the two lists below. Tests unload the pictures they care about, run a marking or
// preload function, and compare the bits or lists. The sound test works on real files and the
// engine cache instead.
uint8_t fake_pixels;
std::vector<int32_t> fetched;           // pictures the load pass asked for, in order
std::vector<int32_t> polls;             // the count at each packet poll

struct PrecacheTest : ::testing::Test {
    void SetUp() override
    {
        WorldBuilder world;
        world.add({box(0, 0, 1024, 1024)});
        world.add({box(1024, 0, 2048, 1024)});
        world.build();
        for (int32_t t = 0; t < ENG_MAX_TILES; t++)
            tile_pixels[t] = &fake_pixels;   // everything loaded unless a test says not
        for (int32_t w = 0; w < num_walls; w++)
            walls[w].over_tile = -1;
        std::memset(drawn_tiles, 0, sizeof drawn_tiles);
        std::memset(sound_state, 0, sizeof sound_state);
        std::memset(sound_file_names, 0, sizeof sound_file_names);
        std::memset(actor_kind_table, 0, sizeof actor_kind_table);
        fetched.clear();
        polls.clear();
        // The lambda captures nothing: it reaches fetched and polls because they are namespace
        // variables, which is also why SetUp has to clear them for each test.
        shell_trace_hook = [](const char *step, int arg) {
            if (std::strcmp(step, "eng_fetch_tile") == 0)
                fetched.push_back(arg);
            if (std::strcmp(step, "net_poll_packets") == 0)
                polls.push_back(arg);
            return false;
        };
        players_in_game = 1;
        monsters_off = 0;
        config.screen_size = 4;
        // With sound off sound_preload returns 0 and opens nothing, so the picture tests can run
        // the whole of level_precache without sound files.
        config.sound_toggle = 0;
        fx_device = 0;
        current_volume = current_level = 0;
    }
    void TearDown() override
    {
        shell_trace_hook = nullptr;
        // The address of the shared byte tells the fixture's own pointers apart, so a picture that
        // was given other pixels is left alone.
        for (int32_t t = 0; t < ENG_MAX_TILES; t++)
            if (tile_pixels[t] == &fake_pixels)
                tile_pixels[t] = nullptr;
    }

    void unload(int32_t first, int32_t last)
    {
        for (int32_t t = first; t <= last; t++)
            tile_pixels[t] = nullptr;
    }

    // Wiping the record also wipes the sector, which is why it is written again. The size must not
    // be zero, because level_precache passes over a sprite without width, as picture 606 shows
    // below.
    int16_t add_sprite(int16_t tile, int16_t sector = 0)
    {
        int16_t i = eng_alloc_sprite(sector, 0);
        sprites[i] = SpriteRecord{};
        sprites[i].tile = tile;
        sprites[i].sector = sector;
        sprites[i].size_x = sprites[i].size_y = 32;
        return i;
    }

    // The bit for picture t is bit t & 7 of byte t >> 3: 605 is bit 5 of byte 75. The result comes
    // out in ascending order, so expected lists must be written that way too.
    static std::vector<int32_t> marked()
    {
        std::vector<int32_t> out;
        for (int32_t t = 0; t < ENG_MAX_TILES; t++)
            if (drawn_tiles[t >> 3] & (1 << (t & 7)))
                out.push_back(t);
        return out;
    }
};

// Both ends are included: span(904, 908) gives five numbers.
std::vector<int32_t> span(int32_t first, int32_t last)
{
    std::vector<int32_t> out;
    for (int32_t t = first; t <= last; t++)
        out.push_back(t);
    return out;
}

std::vector<int32_t> operator+(std::vector<int32_t> a, const std::vector<int32_t> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(PrecacheTest, EachPictureOfTheLevelIsLoadedOnceAndTheMarksCleared)
{
    // wall 0: unloaded picture, loaded masked picture; wall 1: loaded picture,
    // unloaded masked picture (not marked: the wall's own picture is there)
    walls[0].tile = 600;
    walls[0].over_tile = 601;
    walls[1].tile = 602;
    walls[1].over_tile = 603;
    walls[2].tile = 607;
    walls[2].over_tile = 608;
    walls[3].tile = 20000;              // a damaged map
    // A negative picture number, here or in the floor below, would index in front of the tables,
    // so it has to be dropped before any lookup.
    walls[4].tile = -3;
    walls[4].over_tile = 30000;
    sectors[0].ceiling_tile = 89;
    sectors[0].floor_tile = 604;
    sectors[1].floor_tile = int16_t(-40);
    unload(600, 600);
    unload(603, 608);
    unload(89, 89);
    unload(90, 90);
    // Pictures 605 and 606 are both unloaded, so their absence from the marks shows that the
    // invisible sprite and the one of zero width are skipped.
    int16_t hidden = add_sprite(605);
    sprites[hidden].cstat = CSTAT_INVISIBLE;
    int16_t spent = add_sprite(606, 1);
    sprites[spent].size_x = 0;
    add_sprite(1880, 1);
    unload(1880, 1889);
    level_precache();
    polls.clear();                      // the sound pass polls too
    EXPECT_EQ(marked(), (std::vector<int32_t>{89, 90, 91, 502, 550, 600, 604, 607, 608, 952} +
                         span(1880, 1889)));
    level_load_marked_tiles();
    // Being marked is not enough to be fetched: 91, 502, 550 and 952 still have pixels, so 20
    // marks lead to 16 fetches.
    EXPECT_EQ(fetched, (std::vector<int32_t>{89, 90, 600, 604, 607, 608} + span(1880, 1889)));
    EXPECT_TRUE(marked().empty());
    // after every eighth load
    EXPECT_EQ(polls, (std::vector<int32_t>{8, 16}));
}

TEST_F(PrecacheTest, SpriteKindsMarkTheirFramesAndExtras)
{
    // The expected run need not start at the sprite's own picture: 1715 marks from 1680 on, while
    // 3000 marks just itself.
    struct Case {
        int16_t tile;
        int32_t players;
        int32_t monsters_off;
        std::vector<int32_t> marked;
    } cases[] = {
        {1880, 1, 0, span(1880, 1889)},
        {1880, 1, 1, {}},               // an enemy while monsters are off
        {1405, 1, 0, {}},
        {1405, 2, 0, span(1405, 1409) + span(1420, 1525)},
        {904, 1, 0, span(904, 908) + span(1026, 1029)},
        {569, 1, 0, std::vector<int32_t>{569, 615} + span(921, 924)},
        {1715, 1, 0, span(1680, 1751) + span(1768, 1778)},
        {2150, 1, 1, {}},
        {2150, 1, 0, span(2150, 2229)},   // 80 frames, and 2201-2211 among them
        {3000, 1, 0, {3000}},
    };
    unload(0, ENG_MAX_TILES - 1);
    for (const Case &k : cases) {
        // Sprites of earlier cases stay in the world but add nothing, since only the sprite passed
        // in is looked at: the third case expects no marks although sprites with picture 1880
        // still exist.
        std::memset(drawn_tiles, 0, sizeof drawn_tiles);
        players_in_game = k.players;
        monsters_off = k.monsters_off;
        level_mark_sprite_tiles(add_sprite(k.tile));
        EXPECT_EQ(marked(), k.marked) << k.tile << " " << k.players << " " << k.monsters_off;
    }
    // loaded frames are not marked again; the fixed extras are
    std::memset(drawn_tiles, 0, sizeof drawn_tiles);
    // The last case left monsters on, so 1880 still marks its run, now without the loaded 1882.
    // Picture 615 is loaded too, yet stays marked because it is an extra of 569.
    tile_pixels[1882] = tile_pixels[615] = &fake_pixels;
    level_mark_sprite_tiles(add_sprite(1880));
    level_mark_sprite_tiles(add_sprite(569));
    EXPECT_EQ(marked(), (std::vector<int32_t>{569, 615} + span(921, 924) + span(1880, 1881) +
                         span(1883, 1889)));
}

TEST_F(PrecacheTest, CommonPicturesByScreenSizeAndPlayers)
{
    unload(0, ENG_MAX_TILES - 1);
    // Gives the number of marked pictures and how many of 2462 and 3100 are among them.
    auto count_with = [&](int32_t size, int32_t players) {
        std::memset(drawn_tiles, 0, sizeof drawn_tiles);
        config.screen_size = size;
        players_in_game = players;
        level_mark_common_tiles();
        std::vector<int32_t> m = marked();
        return std::make_pair(m.size(), std::count(m.begin(), m.end(), 2462) +
                                            std::count(m.begin(), m.end(), 3100));
    };
    // A second player adds nothing at size 7. At size 8 one player adds one picture, and two
    // players add both extras and 63 more, 65 in all.
    auto [small, small_extra] = count_with(7, 2);
    auto [full, full_extra] = count_with(8, 1);
    auto [full2, full2_extra] = count_with(8, 2);
    EXPECT_EQ(small_extra, 0);
    EXPECT_EQ(full_extra, 1);
    EXPECT_EQ(full2_extra, 2);
    EXPECT_EQ(full, small + 1);
    EXPECT_EQ(full2, small + 2 + 63);
    // The terms add up to 303. Set bits are counted, so a picture belonging to two groups would
    // count once and make the sum too high.
    EXPECT_EQ(small, size_t(2 + 94 + 3 + 82 + 14 + 14 + 4 + 3 + 21 + 8 + 25 + 19 + 4 + 10));
}

TEST_F(PrecacheTest, SmallSoundsAreLoadedBeforeTheFirstTick)
{
    TempDir dir;
    write_file("small.voc", std::string(100, 'C'));
    write_file("large.voc", std::string(20000, 'C'));
    eng_cache_init(1 << 20);
    config.sound_toggle = 1;
    for (int16_t n : {3, 17, 99, 300})
        std::strcpy(sound_file_names[n], n == 3 ? "small.voc" : "large.voc");
    std::strcpy(sound_file_names[5], "missing.voc");
    // The result found reports that the file was there, loaded that its data was kept. The
    // 100-byte file is kept even in volume 1, while the 20000-byte one depends on sound number,
    // volume and level: 99 is kept at 0, 0 but not at 0, 1.
    struct Case {
        int32_t volume, level;
        int16_t sound;
        int32_t found;
        bool loaded;
    } cases[] = {
        {1, 0, 3, 1, true},   {1, 0, 17, 1, false}, {0, 0, 17, 1, true}, {0, 0, 99, 1, true},
        {0, 1, 99, 1, false}, {0, 0, 300, 1, false}, {0, 0, 5, 0, false}, {0, 0, 450, 0, false},
    };
    for (const Case &k : cases) {
        // Without this, sound 99 would still have its data from the fourth case when the fifth
        // expects none.
        std::memset(sound_state, 0, sizeof sound_state);
        current_volume = k.volume;
        current_level = k.level;
        EXPECT_EQ(sound_preload(k.sound), k.found) << k.sound;
        if (k.sound >= SOUND_COUNT)
            continue;
        EXPECT_EQ(sound_state[k.sound].data != nullptr, k.loaded) << k.sound << " " << k.volume;
        if (k.loaded) {
            EXPECT_EQ(sound_state[k.sound].lock, 2);
            EXPECT_EQ(sound_state[k.sound].data[0], 'C');
        }
        // The length is set even when the data is not kept, as for the 20000 bytes of sound 300.
        if (k.found) {
            EXPECT_EQ(sound_lengths[k.sound], k.sound == 3 ? 100 : 20000);
        }
    }

    // every sound not loaded yet, with a packet poll before every eighth
    std::memset(sound_state, 0, sizeof sound_state);
    // A non-null pointer is all that counts as loaded, so a local byte will do. The pointer is
    // taken out again below, before the byte goes out of scope.
    uint8_t held = 1;
    sound_state[0].data = &held;        // already loaded: not asked for again
    sound_preload_all();
    EXPECT_TRUE(sound_state[3].data != nullptr);
    // Sound 0 is skipped, which leaves SOUND_COUNT - 1 to ask for. The list is not cleared after
    // the cases above, so the size also relies on sound_preload not polling by itself.
    EXPECT_EQ(polls.size(), size_t((SOUND_COUNT - 1) / 8));
    EXPECT_EQ(polls[0], 7);
    EXPECT_EQ(polls[1], 15);
    sound_state[0].data = nullptr;

    // sound off, or no effects device: nothing is opened
    config.sound_toggle = 0;
    std::memset(sound_state, 0, sizeof sound_state);
    EXPECT_EQ(sound_preload(3), 0);
    // Sound goes back on so that the device number alone can be what stops sound 3, which loaded a
    // moment ago.
    config.sound_toggle = 1;
    fx_device = 13;
    sound_preload_all();
    EXPECT_EQ(sound_state[3].data, nullptr);
    eng_cache_init(1 << 20);
}

}  // namespace
