// Archives, palette files, the lookup file, tile art and sounds as the tools
// make them, read back through the engine's and the game's own readers.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <strings.h>

#include "level/level.h"
#include "tests/content/content_fixture.h"

namespace {

// EXPECT rather than ASSERT, as ASSERT returns without a value and cannot stand in a function that
// returns one. After a failure the caller gets whatever pal_build left in the palette and the test
// runs on.
CntPalette bundled_palette() {
    CntPalette palette;
    std::string error;
    EXPECT_TRUE(pal_build(source_dir() + "/content/palette/palette.txt", &palette, &error)) << error;
    return palette;
}

// the palette and the two fonts of content/, as the build reads them
struct BundledSources {
    CntPalette palette = bundled_palette();
    CntFont big, small;
    BundledSources() {
        std::string error;
        EXPECT_TRUE(font_load(source_dir() + "/content/font/font5x7.txt", &big, &error)) << error;
        EXPECT_TRUE(font_load(source_dir() + "/content/font/font3x5.txt", &small, &error)) << error;
    }
};

std::vector<uint8_t> bytes_of(const std::string &s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// mean colour of the palette seen through a remap
void remapped_mean(const CntPalette &p, const uint8_t *table, double rgb[3]) {
    // Index 255 is left out because it is the see-through colour, which leaves 255 entries and
    // explains the divisor.
    rgb[0] = rgb[1] = rgb[2] = 0;
    for (int32_t c = 0; c < 255; c++)
        for (int k = 0; k < 3; k++) rgb[k] += p.rgb[table[c] * 3 + k] / 255.0;
}

}  // namespace

TEST(GroupArchive, RoundTripKeepsNamesAndBytesAndFindsNamesWithoutCase) {
    ScratchDir dir;
    // Names in different cases, a file of no bytes, and one of 70000 bytes, more than a 16-bit
    // length could hold.
    std::vector<GrpEntry> entries = {
        {"lookup.dat", bytes_of("remaps")}, {"E1L1.MAP", bytes_of("a map")}, {"empty.bin", {}},
        {"Title.Mid", bytes_of(std::string(70000, 'x'))}};
    std::vector<uint8_t> archive;
    std::string error;
    ASSERT_TRUE(grp_build(entries, &archive, &error)) << error;
    std::vector<GrpEntry> back;
    ASSERT_TRUE(grp_parse("t.grp", archive, &back, &error)) << error;
    ASSERT_EQ(back.size(), entries.size());
    for (size_t i = 0; i < entries.size(); i++) {
        EXPECT_EQ(back[i].name, entries[i].name);
        EXPECT_EQ(back[i].data, entries[i].data);
    }
    put_file("t.grp", archive);
    ASSERT_EQ(eng_group_open("t.grp"), 0);
    // Each name is asked for in another case than it was stored in. The scratch folder holds just
    // t.grp, so a file that opens can only have come out of the archive.
    for (const char *name : {"LOOKUP.DAT", "e1l1.map", "EMPTY.BIN", "title.MID"}) {
        int32_t k = grp_find(entries, name);
        ASSERT_GE(k, 0) << name;
        int32_t h = eng_file_open(name, 1);
        ASSERT_GE(h, 0) << name;
        std::vector<uint8_t> data(size_t(eng_file_length(h)));
        EXPECT_EQ(eng_file_read(h, data.data(), int32_t(data.size())), int32_t(data.size()));
        eng_file_close(h);
        EXPECT_EQ(data, entries[k].data) << name;
    }
    // names are refused that the archive cannot hold or that clash without case
    for (std::vector<GrpEntry> bad : std::vector<std::vector<GrpEntry>>{
             {{"GAME.CON", {}}, {"game.con", {}}}, {{"maps/E1L1.MAP", {}}}, {{"two words", {}}},
             {{std::string(64, 'a'), {}}}, {{"", {}}}}) {
        // Refused in turn: two names that differ in case alone, a path with a slash, a name with a
        // space, one of 64 characters and an empty one.
        EXPECT_FALSE(grp_build(bad, &archive, &error)) << bad[0].name;
    }
    // a damaged archive is refused, not read in part
    ASSERT_TRUE(grp_build(entries, &archive, &error));
    std::vector<uint8_t> cut(archive.begin(), archive.end() - 1);
    EXPECT_FALSE(grp_parse("t.grp", cut, &back, &error));
    std::vector<uint8_t> wrong = archive;
    wrong[0] = 'X';
    EXPECT_FALSE(grp_parse("t.grp", wrong, &back, &error));
}

TEST(LookupFile, LayoutAndTheGameReaderAgree) {
    ScratchDir dir;
    eng_init();
    CntPalette palette = bundled_palette();
    std::vector<uint8_t> lookup, pal;
    pal_serialise_lookup(palette, &lookup);
    size_t n = palette.remaps.size();
    // One count byte, then 257 bytes for each remap, its number and a 256-entry table, then five
    // palettes of 768. Remap i therefore has its number at 1 + 257 * i and its table at 2 + 257 *
    // i.
    ASSERT_EQ(lookup.size(), 1 + 257 * n + 5 * 768);
    EXPECT_EQ(lookup[0], n);
    std::set<int32_t> numbers;
    for (size_t i = 0; i < n; i++) numbers.insert(lookup[1 + 257 * i]);
    for (int32_t wanted : {1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 21, 22, 23})
        EXPECT_TRUE(numbers.count(wanted)) << "palette number " << wanted;
    // each remap changes the picture, and no two change it the same way
    for (size_t i = 0; i < n; i++) {
        const uint8_t *a = &lookup[2 + 257 * i];
        int32_t changed = 0;
        for (int32_t c = 0; c < 256; c++) changed += a[c] != c;
        // At least nine entries have to move, and 255 must stay 255 or see-through pixels would
        // turn solid under a remap.
        EXPECT_GT(changed, 8) << int(lookup[1 + 257 * i]);
        EXPECT_EQ(a[255], 255);
        for (size_t j = 0; j < i; j++) EXPECT_NE(memcmp(a, &lookup[2 + 257 * j], 256), 0);
    }
    // frozen blue, red, shadow black, night-vision green
    auto table_of = [&](int32_t pal) -> const uint8_t * {
        // Iterating by reference matters, since the pointer returned is into palette.remaps and
        // would otherwise point into a dead copy. It holds until the remaps are cleared further
        // down. A number that is absent gives the first remap, and the checks below then judge
        // that one.
        for (const auto &r : palette.remaps)
            if (r.pal == pal) return r.table;
        return palette.remaps[0].table;
    };
    double base[3], m[3];
    uint8_t identity[256];
    for (int32_t c = 0; c < 256; c++) identity[c] = uint8_t(c);
    remapped_mean(palette, identity, base);
    remapped_mean(palette, table_of(1), m);
    EXPECT_GT(m[2], m[0] * 1.3);
    remapped_mean(palette, table_of(2), m);
    EXPECT_GT(m[0], m[1] * 2);
    remapped_mean(palette, table_of(6), m);
    EXPECT_GT(m[1], m[0] * 1.5);
    // Black has no leading channel to test, so number 4 is held against the plain palette and must
    // keep less than a quarter of its brightness.
    remapped_mean(palette, table_of(4), m);
    EXPECT_LT(m[0] + m[1] + m[2], (base[0] + base[1] + base[2]) / 4);

    // through the game's reader: shade tables for every number, the five palettes in order
    pal_serialise_palette(palette, &pal);
    put_file("palette.dat", pal);
    // level_read_lookup_file takes no name, so the table has to lie in the current folder under
    // this one.
    put_file("lookup.dat", lookup);
    ASSERT_EQ(eng_load_palette("palette.dat"), 0);
    level_read_lookup_file();
    for (int32_t number : numbers) EXPECT_NE(eng_pal_shade_tables[number], nullptr) << number;
    const uint8_t *read[5] = {water_palette, night_vision_palette, title_palette, logo_palette, ending_palette};
    // 765 bytes are the 255 drawable colours. The last three, colour 255, are checked apart for
    // the night-vision palette: bytes cannot be negative, so a sum of 0 means each is 0.
    for (int32_t k = 0; k < 5; k++) EXPECT_EQ(memcmp(read[k], palette.extra[k], 765), 0) << k;
    EXPECT_EQ(night_vision_palette[765] + night_vision_palette[766] + night_vision_palette[767], 0);

    // with no remaps the file is the five palettes alone
    palette.remaps.clear();
    pal_serialise_lookup(palette, &lookup);
    // 1 + 257 * 0 + 5 * 768 = 3841. The vector still held the longer file before the call, so this
    // also shows that pal_serialise_lookup replaces its contents.
    EXPECT_EQ(lookup.size(), 3841u);
}

std::vector<uint8_t> bytes_of_palette(const CntPalette &palette) {
    std::vector<uint8_t> bytes;
    pal_serialise_palette(palette, &bytes);
    return bytes;
}

TEST(PaletteFiles, LoadThroughTheEngineWithSaneTables) {
    ScratchDir dir;
    eng_init();
    BundledSources src;
    const CntPalette &palette = src.palette;
    const CntFont &big = src.big, &small = src.small;
    std::vector<uint8_t> bytes;
    pal_serialise_palette(palette, &bytes);
    put_file("palette.dat", bytes);
    pal_serialise_tables(big, small, &bytes);
    EXPECT_EQ(bytes.size(), 11786u);
    put_file("tables.dat", bytes);
    ASSERT_EQ(eng_load_palette("palette.dat"), 0);
    ASSERT_EQ(eng_load_tables("tables.dat"), 0);
    // the tools and the engine agree: a colour value above 63 is refused by both
    uint8_t rgb[768];
    std::string error;
    EXPECT_TRUE(pal_parse_palette("palette.dat", bytes_of_palette(palette), rgb, &error)) << error;
    // 63 and 64 stand on either side of the limit of a six-bit colour value. Each round damages a
    // fresh copy, and both readers have to accept the first and refuse the second.
    for (int32_t value : {63, 64}) {
        std::vector<uint8_t> damaged = bytes_of_palette(palette);
        // Behind the first 8 bytes come three bytes a colour, so 8 + 3 * 77 + 1 = 240 is the green
        // of colour 77.
        damaged[8 + 3 * 77 + 1] = uint8_t(value);
        put_file("damaged.dat", damaged);
        bool tool_ok = pal_parse_palette("damaged.dat", damaged, rgb, &error);
        EXPECT_EQ(tool_ok, value <= 63) << value;
        EXPECT_EQ(eng_load_palette("damaged.dat") == 0, value <= 63) << value;
    }
    // damaged.dat with 63 was accepted and replaced the loaded palette, so the right one is read
    // again before the tables are checked.
    ASSERT_EQ(eng_load_palette("palette.dat"), 0);
    // A full turn is 2048 steps: 512 is a quarter, where the sine is at its peak of 16384, and
    // 1536 is three quarters. 256 in the arctangent table is an eighth of a turn.
    EXPECT_EQ(sine_table[512], 16384);
    EXPECT_EQ(sine_table[1536], -16384);
    EXPECT_EQ(atan_table[2048], 256);
    // 'A' in the 8x8 font: drawn, and inside its cell
    int32_t ink = 0;
    for (int32_t r = 0; r < 8; r++) ink += __builtin_popcount(eng_font_8x8['A' * 8 + r]);
    EXPECT_GT(ink, 10);
    EXPECT_EQ(eng_font_4x6['a' * 6], eng_font_4x6['A' * 6]);

    int32_t levels = palette.shade_levels;
    ASSERT_EQ(eng_shade_levels, levels);
    // The sum of three values of up to 63, so at most 189. That is the scale of the limits below.
    auto brightness = [&](int32_t c) { return palette.rgb[c * 3] + palette.rgb[c * 3 + 1] + palette.rgb[c * 3 + 2]; };
    for (int32_t c = 0; c < 256; c++) {
        // Shade 0 leaves each colour alone. At the darkest level a colour may keep an eighth of
        // its brightness and 3 more, so one of 189 may come to 26 at most; the see-through 255
        // stays itself at that level.
        EXPECT_EQ(eng_palette_shades[c], c);
        EXPECT_EQ(eng_palette_shades[(levels - 1) * 256 + 255], 255);
        if (c < 255) {
            EXPECT_LE(brightness(eng_palette_shades[(levels - 1) * 256 + c]), brightness(c) / 8 + 3);
        }
    }
    // a colour seen through itself stays close to itself
    for (int32_t c : {15, 40, 120, 200})
        EXPECT_NEAR(brightness(eng_translucency[c * 256 + c]), brightness(c), 12) << c;
    // Blending the see-through colour with colour 7 gives 7, so a transparent pixel leaves the
    // picture behind it as it was.
    EXPECT_EQ(eng_translucency[255 * 256 + 7], 7);
}

TEST(TileArt, BundledManifestCoversTheNamedTilesAndLoads) {
    ScratchDir dir;
    eng_init();
    BundledSources src;
    const CntPalette &palette = src.palette;
    const CntFont &big = src.big, &small = src.small;
    CntArt art;
    std::string error;
    ASSERT_TRUE(art_build(source_dir() + "/content/art/manifest.txt", palette.rgb, big, small, &art, &error)) << error;
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
    art_serialise(art, &files);
    for (const auto &f : files) put_file(f.first, f.second);
    eng_cache_init(32 << 20);
    ASSERT_EQ(eng_load_art("tiles000.art"), 0);
    struct Range {
        int32_t first, last;
    } named[] = {{2822, 2915}, {3072, 3165}, {2929, 2965}, {3002, 3007}, {3022, 3022}, {2472, 2481},
                 {3010, 3021}, {2458, 2458}, {2460, 2471}, {20, 20},     {30, 31},     {33, 33},
                 {1141, 1141}, {3250, 3251}, {2523, 2523}, {351, 351},   {2482, 2484}, {2492, 2493},
                 {2497, 2498}, {2502, 2502}, {3280, 3281}, {2445, 2445}, {2510, 2619}, {1637, 1637},
                 {1640, 1640}, {1400, 1403}, {1405, 1405}, {78, 93},     {150, 159},   {132, 141}};
    for (const Range &r : named)
        for (int32_t t = r.first; t <= r.last; t++) {
            if (t == 2464 || t == 2466) continue;   // not used between the status pictures
            EXPECT_GT(tile_size_x[t], 0) << t;
            EXPECT_GT(tile_size_y[t], 0) << t;
        }
    EXPECT_EQ(tile_size_x[13], 0);
    EXPECT_EQ(tile_size_x[560], 0);
    // the big font is proportional; the small one fixed
    std::set<int32_t> widths;
    // A character's tile is its code plus 2789 in the big font and plus 3039 in the small one: '!'
    // is 33, so its pictures are 2822 and 3072, where the first two ranges above begin.
    for (int32_t c = 33; c <= 126; c++) widths.insert(tile_size_x[c + 2789]);
    EXPECT_GE(widths.size(), 3u);
    EXPECT_LT(tile_size_x['I' + 2789], tile_size_x['M' + 2789]);
    EXPECT_EQ(tile_size_x['I' + 3039], tile_size_x['M' + 3039]);
    // the level surfaces the bundled maps use are all there
    for (const char *name : {"E1L1", "E1L2"}) {
        CntMap map;
        ASSERT_TRUE(map_compile_file(source_dir() + "/content/maps/" + name + ".txt", &map, &error)) << error;
        for (const SectorRecord &s : map.sectors) {
            EXPECT_GT(tile_size_x[s.floor_tile], 0) << name << " floor " << s.floor_tile;
            EXPECT_GT(tile_size_x[s.ceiling_tile], 0) << name << " ceiling " << s.ceiling_tile;
        }
        for (const WallRecord &w : map.walls) EXPECT_GT(tile_size_x[w.tile], 0) << name << " wall " << w.tile;
        for (const SpriteRecord &p : map.sprites) EXPECT_GT(tile_size_x[p.tile], 0) << name << " sprite " << p.tile;
    }
    // the file reader agrees with what was written
    CntArt back;
    ASSERT_TRUE(art_parse_file(files[0].first, files[0].second, &back, &error)) << error;
    EXPECT_EQ(back.tiles[0].pixels, art.tiles[0].pixels);
}

TEST(TileArt, ManifestErrorsNameTheirLine) {
    ScratchDir dir;
    BundledSources src;
    const CntPalette &palette = src.palette;
    const CntFont &big = src.big, &small = src.small;
    // The text in where may stand anywhere in the message, so some rows check just the file and
    // line and others the wording too.
    const struct {
        const char *text, *where;
    } cases[] = {
        {"tile 5 8x8 solid 3\ntile 5 8x8 solid 4\n", "m.txt:2: tile 5 already made at line 1"},
        {"tile 9216 8x8 solid 1\n", "m.txt:1:"},
        {"tile 1 8y8 solid 1\n", "m.txt:1:"},
        {"\ntile 1 8x8 swirl 1\n", "m.txt:2: unknown generator"},
        {"tile 1 8x8 solid nocolour\n", "m.txt:1: unknown colour"},
        {"tile 1 8x8 offset 300 0 solid 1\n", "m.txt:1:"},
        {"tile 1 8x8 image missing.ppm\n", "missing.ppm"},
        {"tile 1 auto solid 1\n", "m.txt:1:"},
        // refused before any picture is made, not after gigabytes of them
        {"tile 0-9215 4096x4096 solid 1\n", "m.txt:1: the art would pass 67108864 pixels"},
        {"tile 10 4096x4096 solid 1\ntile 11-14 4096x4096 solid 1\n", "m.txt:2: the art would pass"},
    };
    // 4096 x 4096 is 16777216 pixels, and four such tiles make exactly the 67108864 allowed. In
    // the last case tiles 11 to 14 would fit alone; the error on the second row shows that tile 10
    // is counted with them. Tile 9216 is one past the highest number, 9215.
    for (const auto &c : cases) {
        put_file("m.txt", bytes_of(c.text));
        CntArt art;
        std::string error;
        EXPECT_FALSE(art_build("m.txt", palette.rgb, big, small, &art, &error)) << c.text;
        EXPECT_NE(error.find(c.where), std::string::npos) << error;
    }
    // an imported picture is quantised to the palette, magenta left see-through
    std::vector<uint8_t> ppm = bytes_of("P6\n2 1\n255\n");
    ppm.insert(ppm.end(), {255, 255, 255, 255, 0, 255});
    put_file("two.ppm", ppm);
    put_file("m.txt", bytes_of("tile 7 auto image two.ppm\n"));
    CntArt art;
    std::string error;
    ASSERT_TRUE(art_build("m.txt", palette.rgb, big, small, &art, &error)) << error;
    // auto takes the size from the picture, which is why the case above with auto and solid is
    // refused: a plain colour has no size to give.
    ASSERT_EQ(art.tiles[7].size_x, 2);
    int32_t white = art.tiles[7].pixels[0];
    EXPECT_GT(palette.rgb[white * 3] + palette.rgb[white * 3 + 1] + palette.rgb[white * 3 + 2], 180);
    EXPECT_EQ(art.tiles[7].pixels[1], 255);
}

TEST(Sounds, ScriptNamesAreFoundAndGeneratedFilesAreWellFormed) {
    // The script sets traps: a definition in a line comment and one in a block comment, which must
    // not be found, a symbol where a number usually stands, DOOR.WAV named twice in different
    // case, which is listed once as first spelt, and a song list that runs over a line end until
    // the next keyword.
    const char *script =
        "// definesound 1 COMMENT.WAV 0 0 0 0 0\n"
        "definesound 5 DOOR.WAV 0 0 0 0 0 /* definesound 6 HIDDEN.WAV */\n"
        "definesound SND_TALK talk.voc 0 0 0 0 0\n"
        "definesound 7 door.wav 0 0 0 0 0\n"
        "music 0 TITLE.MID\n  BRIEF.MID\nmusic 1 E1L1.MID definequote 3 x\n"
        "definelevelname 0 0 E1L1.MAP 01:00 00:30 First\n";
    CntScriptNames names;
    std::string error;
    ASSERT_TRUE(snd_scan_script("s.con", script, &names, &error)) << error;
    EXPECT_EQ(names.sounds, (std::vector<std::string>{"DOOR.WAV", "talk.voc"}));
    EXPECT_EQ(names.songs, (std::vector<std::string>{"TITLE.MID", "BRIEF.MID", "E1L1.MID"}));
    EXPECT_EQ(names.levels, (std::vector<std::string>{"E1L1.MAP"}));

    std::vector<uint8_t> wav, voc, mid;
    snd_make_wav("DOOR.WAV", &wav);
    snd_make_voc("talk.voc", &voc);
    snd_make_midi("TITLE.MID", &mid);
    ASSERT_GT(wav.size(), 44u);
    EXPECT_EQ(memcmp(wav.data(), "RIFF", 4), 0);
    EXPECT_EQ(memcmp(&wav[8], "WAVEfmt ", 8), 0);
    // The RIFF size leaves out the 8 bytes before its content, the data size the whole 44-byte
    // header.
    EXPECT_EQ(cnt_get32(&wav[4]), wav.size() - 8);
    EXPECT_EQ(cnt_get32(&wav[40]), wav.size() - 44);
    EXPECT_EQ(memcmp(voc.data(), "Creative Voice File\x1A", 20), 0);
    // The VOC header guards its version 0x010A with a check word: the inverse 0xFEF5 plus 0x1234
    // is 0x11129, cut to 16 bits as 0x1129.
    EXPECT_EQ(cnt_get16(&voc[24]), (~0x010Au + 0x1234u) & 0xFFFF);
    EXPECT_EQ(voc.back(), 0);
    EXPECT_EQ(memcmp(mid.data(), "MThd", 4), 0);
    EXPECT_EQ(memcmp(&mid[14], "MTrk", 4), 0);
    // MIDI stores numbers high byte first. The header takes 14 bytes, then come the track's mark
    // and length, so its events begin at 22 and this one track has to reach the end of the file.
    uint32_t track = (mid[18] << 24) | (mid[19] << 16) | (mid[20] << 8) | mid[21];
    EXPECT_EQ(track + 22, mid.size());
    EXPECT_EQ(memcmp(&mid[mid.size() - 3], "\xFF\x2F\x00", 3), 0);
}

TEST(BundledContent, GroupFileHoldsEverythingTheScriptsName) {
    std::string error;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(cnt_read_file(content_dir() + "/vask3d.grp", &bytes, &error)) << error;
    std::vector<GrpEntry> entries;
    ASSERT_TRUE(grp_parse("vask3d.grp", bytes, &entries, &error)) << error;
    for (const char *name : {"palette.dat", "tables.dat", "lookup.dat", "tiles000.art", "GAME.CON", "USER.CON",
                             "DEFS.CON", "vask3d.bin", "E1L1.MAP", "E1L2.MAP"})
        EXPECT_GE(grp_find(entries, name), 0) << name;
    EXPECT_EQ(entries[grp_find(entries, "vask3d.bin")].data.size(), 4000u);
    CntScriptNames names;
    for (const auto &e : std::filesystem::directory_iterator(source_dir() + "/content/con")) {
        std::vector<uint8_t> text = get_file(e.path().string());
        ASSERT_TRUE(snd_scan_script(e.path().string(), std::string(text.begin(), text.end()), &names, &error));
    }
    // An empty list would let the loop below pass without looking up a single sound.
    EXPECT_FALSE(names.sounds.empty());
    for (const auto *list : {&names.sounds, &names.songs, &names.levels})
        for (const std::string &n : *list) EXPECT_GE(grp_find(entries, n), 0) << n;
    // the files the game reads from its folder lie beside the archive
    for (const char *loose : {"lookup.dat", "GAME.CON"})
        EXPECT_TRUE(std::filesystem::exists(content_dir() + "/" + loose)) << loose;
}

TEST(Readers, DamagedFilesAreRefusedOrReadWithoutHarm) {
    // files as the tools write them, then damaged at random: every reader
    // must answer (either way) without reading outside its bytes
    CntMap map;
    std::string error;
    ASSERT_TRUE(map_compile_file(source_dir() + "/content/maps/E1L1.txt", &map, &error)) << error;
    std::vector<uint8_t> map_bytes, archive, art_bytes;
    map_serialise(map, &map_bytes);
    ASSERT_TRUE(grp_build({{"a", {1, 2, 3}}, {"bb", std::vector<uint8_t>(300, 7)}, {"c", {}}}, &archive, &error));
    CntArt art;
    art.tiles[3].size_x = 4;
    art.tiles[3].size_y = 2;
    art.tiles[3].pixels.assign(8, 9);
    art.defined[3] = true;
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
    art_serialise(art, &files);
    art_bytes = files[0].second;
    // A fixed seed gives the same damage on each run, so a failure can be repeated.
    uint32_t seed = 99;
    // A linear congruential generator on wrapping 32-bit arithmetic. The low bits of such a
    // generator repeat after short periods, so the bottom eight are dropped.
    auto next = [&] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
    for (int32_t round = 0; round < 300; round++) {
        for (std::vector<uint8_t> *source : {&map_bytes, &archive, &art_bytes}) {
            std::vector<uint8_t> bad = *source;
            // One to four bytes are overwritten, and about one file in three is also cut, down to
            // no bytes at all when the remainder is 0.
            for (int32_t k = 0, n = 1 + next() % 4; k < n; k++) bad[next() % bad.size()] = uint8_t(next());
            if (next() % 3 == 0) bad.resize(next() % bad.size());
            CntMap m;
            std::vector<GrpEntry> e;
            CntArt a;
            // A map that map_parse accepts has to pass map_check as well, or the two would
            // disagree about what a valid map is. Describing it then walks the damaged values that
            // got through.
            if (source == &map_bytes && map_parse("m", bad, &m, &error)) {
                EXPECT_TRUE(map_check(m, &error));
                map_describe(m);
            }
            // The answers are ignored on purpose: an archive or art file may be taken or refused,
            // as long as the reader comes back.
            if (source == &archive) grp_parse("g", bad, &e, &error);
            if (source == &art_bytes) art_parse_file("t", bad, &a, &error);
        }
    }
}

namespace {

// the tiles whose manifest line draws a label, with the line's first tile
std::map<int32_t, int32_t> labelled_tiles(const std::string &manifest) {
    std::vector<CntLine> lines;
    std::string error;
    EXPECT_TRUE(cnt_read_text(manifest, &lines, &error)) << error;
    std::map<int32_t, int32_t> out;
    for (const CntLine &l : lines) {
        if (l.words[0] != "tile") continue;
        bool label = false;
        // Words 0 and 1 are the keyword and the tile number, so the search starts at 2. A quoted
        // label is text to be drawn and not the drawing word.
        for (size_t k = 2; k < l.words.size(); k++) label |= l.words[k] == "label" && !l.quoted[k];
        if (!label) continue;
        int32_t first = 0, last = 0;
        // A single number such as 5 fills just first and makes sscanf return 1, so last is set to
        // match; 5-9 returns 2.
        if (sscanf(l.words[1].c_str(), "%d-%d", &first, &last) < 2) last = first;
        for (int32_t t = first; t <= last; t++) out[t] = first;
    }
    return out;
}

bool in_ranges(const std::vector<std::pair<int32_t, int32_t>> &ranges, int32_t t) {
    for (const auto &r : ranges)
        if (t >= r.first && t <= r.second) return true;
    return false;
}

}  // namespace

TEST(TileArt, LabelledPicturesAreMarkersOrSignsAndWhatTheLevelsShowIsDrawn) {
    ScratchDir dir;
    eng_init();
    BundledSources src;
    CntArt art;
    std::string error;
    ASSERT_TRUE(art_build(source_dir() + "/content/art/manifest.txt", src.palette.rgb, src.big, src.small, &art, &error))
        << error;
    std::map<int32_t, int32_t> labelled = labelled_tiles(source_dir() + "/content/art/manifest.txt");
    // never drawn in play: the missing picture and the editor's markers
    const std::vector<std::pair<int32_t, int32_t>> markers = {{0, 10}, {3590, 3590}};
    // words that a real sign, screen or page carries
    const std::vector<std::pair<int32_t, int32_t>> signs = {
        {2445, 2445}, {3280, 3280}, {2492, 2492}, {2497, 2498}, {2502, 2502}, {2458, 2458}, {2482, 2482},
        // the menus' logo and badge, the credits pages, the episode-complete
        // pages, the films' titles and credits
        {2499, 2499}, {2503, 2506}, {3292, 3293}, {3303, 3307}, {3309, 3310}};
    // Each label has to be accounted for in one of the two lists, so a new placeholder with a word
    // on it fails here until it is drawn or listed.
    for (const auto &[tile, line_first] : labelled)
        EXPECT_TRUE(in_ranges(markers, tile) || in_ranges(signs, tile))
            << "tile " << tile << " (line of tile " << line_first << ") is a word on a box";

    // what the bundled levels show: their surfaces and placed sprites, every
    // frame and view of the script's monsters, the pistol and the status bar,
    // and what play brings there: a shot's puff and the hole it leaves, the path
    // drone's views, the body its crash leaves, the clinger's poses, the pieces a
    // canister throws, a tripwire's beam, the bubbles a diver breathes out, the
    // splash's frames, the pictures the shock core steps through, the watching
    // camera's views
    std::set<int32_t> met = {30, 31, 33, 2462, 2460, 2461, 2463, 2467, 2468, 2469, 2470, 2471, 2523};
    for (auto [first, last] : std::vector<std::pair<int32_t, int32_t>>{
             {2524, 2532}, {1680, 1714}, {1720, 1724}, {1820, 1834}, {3600, 3609}, {3640, 3649}, {1405, 1409},
             {2329, 2329}, {952, 952},   {1960, 1973}, {2000, 2000}, {2370, 2377}, {2408, 2411}, {2567, 2567},
             {661, 661},   {1380, 1384}, {578, 581},   {621, 625}})
        for (int32_t t = first; t <= last; t++) met.insert(t);
    std::vector<uint8_t> script = get_file(source_dir() + "/content/con/GAME.CON");
    CntScriptNames names;
    ASSERT_TRUE(snd_scan_script("GAME.CON", std::string(script.begin(), script.end()), &names, &error)) << error;
    ASSERT_FALSE(names.levels.empty());
    for (const std::string &level : names.levels) {
        std::string name = level.substr(0, level.find('.'));
        CntMap map;
        ASSERT_TRUE(map_compile_file(source_dir() + "/content/maps/" + name + ".txt", &map, &error)) << error;
        for (const SectorRecord &s : map.sectors) {
            met.insert(s.floor_tile);
            met.insert(s.ceiling_tile);
        }
        for (const WallRecord &w : map.walls) met.insert(w.tile);
        // Sprites with bit 0x8000 of cstat are invisible, so their tiles need no picture.
        for (const SpriteRecord &p : map.sprites)
            if (!(p.cstat & 0x8000)) met.insert(p.tile);
    }
    for (int32_t t : met) {
        EXPECT_TRUE(art.defined[t] && art.tiles[t].size_x > 0) << "tile " << t << " is met in play but not drawn";
        EXPECT_TRUE(!labelled.count(t) || in_ranges(signs, t) || in_ranges(markers, t))
            << "tile " << t << " is met in play as a word on a box";
    }
}

TEST(TileArt, TheSameSourcesGiveTheSameBytes) {
    BundledSources src;
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files[2];
    for (auto &f : files) {
        CntArt art;
        std::string error;
        ASSERT_TRUE(art_build(source_dir() + "/content/art/manifest.txt", src.palette.rgb, src.big, src.small, &art,
                              &error))
            << error;
        art_serialise(art, &f);
    }
    ASSERT_EQ(files[0].size(), files[1].size());
    for (size_t i = 0; i < files[0].size(); i++) EXPECT_EQ(files[0][i].second, files[1][i].second) << files[0][i].first;
    // and the built content holds those very bytes
    std::vector<uint8_t> grp;
    std::vector<GrpEntry> entries;
    std::string error;
    ASSERT_TRUE(cnt_read_file(content_dir() + "/vask3d.grp", &grp, &error)) << error;
    ASSERT_TRUE(grp_parse("vask3d.grp", grp, &entries, &error)) << error;
    // Ties the built archive to the sources: after an edit that changes the art this fails until
    // the content is built again.
    for (const auto &f : files[0]) {
        int32_t k = grp_find(entries, f.first);
        ASSERT_GE(k, 0) << f.first;
        EXPECT_EQ(entries[k].data, f.second) << f.first;
    }
}

TEST(Figures, ViewsTurnTheFigureAndPosesShowTheirParts) {
    ScratchDir dir;
    // a block with a nose pointing forward and a flash that only one frame shows
    put_file("f.txt", bytes_of("part body box green+8 8 8 20 at 0 0 10\n"
                               "part nose box red+8 4 12 4 at 0 10 14\n"
                               "part flash ball white 16 4 8 at 0 20 14 glow hidden\n"
                               "pose fire\nframe\nframe\n  show flash\n  nose 30\n"
                               "pose alone\nframe\n  hide all\n  show flash\n"
                               "pose cut\nframe\n  mask all\n  show flash\n"));
    // Base indexes of the colour names. red+8 is then 40 and green+8 is 88, which the counts below
    // rely on.
    std::map<std::string, int32_t> colours = {{"green", 80}, {"red", 32}, {"white", 240}};
    std::string error;
    CntFigure *f = fig_load("f.txt", colours, &error);
    ASSERT_NE(f, nullptr) << error;
    EXPECT_EQ(fig_frame_count(*f, "fire"), 2);
    EXPECT_EQ(fig_frame_count(*f, "walk"), 0);
    const int32_t w = 64, h = 32;
    // columns holding the nose's red, leftmost and rightmost
    auto red_span = [&](double yaw, int32_t frame, int32_t *white) {
        std::vector<uint8_t> px;
        fig_render(*f, "fire", frame, yaw, 0, 1, w / 2.0, h - 1.0, w, h, &px);
        int32_t lo = w, hi = -1;
        *white = 0;
        for (int32_t y = 0; y < h; y++)
            for (int32_t x = 0; x < w; x++) {
                uint8_t c = px[size_t(y) * w + x];
                // Shading moves the nose's colour away from 40, so any index from 33 to 47 counts
                // as red, while the glowing flash is matched at exactly 240.
                if (c >= 33 && c < 48) lo = std::min(lo, x), hi = std::max(hi, x);
                *white += c == 240;
            }
        return std::make_pair(lo, hi);
    };
    int32_t white;
    // The nose is 4 wide, so head on it covers about two columns either side of the middle one,
    // 32.
    auto facing = red_span(0, 0, &white);    // toward the eye: the nose in the middle
    EXPECT_GE(facing.first, w / 2 - 3);
    EXPECT_LE(facing.second, w / 2 + 2);
    EXPECT_EQ(white, 0);
    // The nose is 12 long with its centre 10 forward, so the tip lies 10 + 6 = 16 out and should
    // come to about column 16, left of the limit of 20.
    auto left = red_span(90, 0, &white);     // a quarter turn faces the picture's left
    EXPECT_LT(left.first, w / 2 - 12);
    EXPECT_LE(left.second, w / 2 + 1);
    auto right = red_span(270, 1, &white);   // the other way, with the flash shown
    EXPECT_GT(right.second, w / 2 + 12);
    EXPECT_GE(right.first, w / 2 - 2);
    EXPECT_GT(white, 4);
    // seen from behind, the flash lies beyond the nose: alone it shows whole,
    // over its masked figure only round the nose's end
    auto count = [&](const char *pose, uint8_t colour) {
        std::vector<uint8_t> px;
        fig_render(*f, pose, 0, 180, 0, 1, w / 2.0, h - 1.0, w, h, &px);
        return std::count(px.begin(), px.end(), colour);
    };
    // 0x20 + 8 is 40, the nose, and 0x50 + 8 is 88, the body. Neither may show in a pose that
    // hides all parts but the flash.
    EXPECT_EQ(count("alone", 0x20 + 8) + count("alone", 0x50 + 8), 0);
    // In pose cut the masked parts draw nothing themselves but still cover what lies behind, so
    // some of the flash is lost and some remains.
    EXPECT_GT(count("alone", 240), count("cut", 240));
    EXPECT_GT(count("cut", 240), 0);
    // fig_load hands over a figure that the caller has to free. The refused files below return
    // null, so they leave nothing to free.
    fig_free(f);

    const struct {
        const char *text, *where;
    } bad[] = {
        {"part a prism grey 1 1 1 at 0 0 0\n", "f.txt:1: unknown shape"},
        {"part a box grey 1 1 1 at 0 0 0\npart b box grey 1 1 1 at 0 0 0 parent c\n", "f.txt:2: unknown parent"},
        {"part a box grey 0 1 1 at 0 0 0\n", "f.txt:1: a part's three sizes"},
        {"part a box grey 1 1 1\npose p\nframe\n  b 10\n", "f.txt:4: unknown part"},
        {"pose p\n", "needs at least one part"},
    };
    for (const auto &c : bad) {
        put_file("f.txt", bytes_of(c.text));
        EXPECT_EQ(fig_load("f.txt", {{"grey", 0}}, &error), nullptr) << c.text;
        EXPECT_NE(error.find(c.where), std::string::npos) << error;
    }
}
