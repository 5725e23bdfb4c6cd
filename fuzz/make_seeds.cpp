// Seed inputs for the fuzz targets, from the bundled content and a few small
// files made here: make_seeds SOURCE_DIR STAGE_DIR OUT_DIR.
#include "tools/content.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Writes one directory of seeds per fuzz target under OUT_DIR. Staged and source files pass
// through read_all and put, while small archives, films, packed blocks, packet streams and a sound
// file are assembled in memory first. Some seeds get a leading byte that selects how the target
// reads the rest. A path that cannot be opened reads as an empty vector here, so callers see a
// missing file as one without bytes.
std::vector<uint8_t> read_all(const fs::path &path)
{
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// A prefix of 0 or more becomes one extra byte ahead of the contents; the default of -1 adds
// nothing. An existing file of the same name is replaced.
void put(const fs::path &dir, const std::string &name, const std::vector<uint8_t> &bytes,
         int prefix = -1)
{
    fs::create_directories(dir);
    std::ofstream f(dir / name, std::ios::binary);
    if (prefix >= 0)
        f.put(char(prefix));
    f.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<uint8_t> bytes_of(const std::string &text) { return {text.begin(), text.end()}; }

// a packed block of count elements, behind the four bytes that tell the
// target what to ask for
std::vector<uint8_t> packed(const std::vector<uint8_t> &content, int32_t element, int32_t count)
{
    // The packer writes to a FILE, so its output goes through a temporary file, which disappears
    // when it is closed.
    FILE *f = std::tmpfile();
    eng_write_compressed(content.data(), element, count, f);
    std::fflush(f);
    // Both sizes are stored less one, low byte first, so 1 to 65536 fits in two bytes. An element
    // of 916 gives 915 = 0x393, stored as 93 03, and a count of 2 gives 01 00.
    std::vector<uint8_t> out = {uint8_t((element - 1) & 0xFF), uint8_t((element - 1) >> 8),
                                uint8_t((count - 1) & 0xFF), uint8_t((count - 1) >> 8)};
    // Going from writing to reading on one stream needs a reposition in between, and the read has
    // to begin at the first packed byte.
    std::rewind(f);
    int c;
    while ((c = std::fgetc(f)) != EOF)
        out.push_back(uint8_t(c));
    std::fclose(f);
    return out;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: make_seeds SOURCE_DIR STAGE_DIR OUT_DIR\n");
        return 2;
    }
    fs::path src = argv[1], stage = argv[2], out = argv[3];

    // The archive mixes a script, an entry of zero length and a real map.
    std::vector<GrpEntry> entries = {{"GAME.CON", bytes_of("define ONE 1\nactor 1405 0 enda\n")},
                                     {"empty", {}},
                                     {"E1L1.MAP", read_all(stage / "maps" / "E1L1.MAP")}};
    std::vector<uint8_t> archive;
    std::string error;
    if (!grp_build(entries, &archive, &error)) {
        std::fprintf(stderr, "make_seeds: %s\n", error.c_str());
        return 1;
    }
    put(out / "group", "small.grp", archive);
    // In the content seeds the leading byte is 2 for an archive, 1 for a staged map and 0 for a
    // file from the source map directory.
    put(out / "content", "small.grp", archive, 2);

    for (const fs::directory_entry &e : fs::directory_iterator(stage / "maps")) {
        std::vector<uint8_t> map = read_all(e.path());
        put(out / "map", e.path().filename().string(), map);
        put(out / "map_use", e.path().filename().string(), map);
        put(out / "content", e.path().filename().string(), map, 1);
    }
    for (const fs::directory_entry &e : fs::directory_iterator(src / "content" / "maps"))
        put(out / "content", e.path().filename().string(), read_all(e.path()), 0);

    // the two smallest art files
    std::vector<fs::path> art;
    for (const fs::directory_entry &e : fs::directory_iterator(stage / "art"))
        art.push_back(e.path());
    // Directory iteration has no defined order, so the files are sorted by size before the first
    // two are taken.
    std::sort(art.begin(), art.end(), [](const fs::path &a, const fs::path &b) {
        return fs::file_size(a) < fs::file_size(b);
    });
    for (size_t i = 0; i < art.size() && i < 2; i++)
        put(out / "art", art[i].filename().string(), read_all(art[i]));

    // films: the smallest bundled one, and three small pictures with every command kind
    std::vector<fs::path> films;
    for (const fs::directory_entry &e : fs::directory_iterator(stage / "films"))
        films.push_back(e.path());
    std::sort(films.begin(), films.end(), [](const fs::path &a, const fs::path &b) {
        return fs::file_size(a) < fs::file_size(b);
    });
    if (!films.empty())
        put(out / "film", films[0].filename().string(), read_all(films[0]));
    std::vector<std::vector<uint8_t>> frames(3, std::vector<uint8_t>(320 * 200, 4));
    // The band covers pixels 30000 to 30699. The byte wraps, so i = 20 gives 260, stored as 4,
    // which equals the background and leaves an unchanged pixel inside the run.
    for (size_t i = 0; i < 700; i++)
        frames[1][30000 + i] = uint8_t(i * 13);
    // Starting from the second picture leaves only scattered changes: 65 single pixels, 997 apart,
    // turn from 4 to 9.
    frames[2] = frames[1];
    for (size_t i = 0; i < 64000; i += 997)
        frames[2][i] = 9;
    uint8_t rgb[768] = {};
    std::vector<uint8_t> film;
    if (anim_serialise(frames, rgb, &film, &error))
        put(out / "film", "small.anm", film);

    // The leading 0, 1 and 2 match the data[0] % 3 choice in fuzz_tables.cpp, so each file reaches
    // its own reader.
    put(out / "tables", "palette.dat", read_all(stage / "pal" / "palette.dat"), 0);
    put(out / "tables", "tables.dat", read_all(stage / "pal" / "tables.dat"), 1);
    put(out / "tables", "lookup.dat", read_all(stage / "pal" / "lookup.dat"), 2);

    // packed blocks in the shapes saved games and demos use: runs of zeros,
    // small records, a long changing run
    std::vector<uint8_t> zeros(4096, 0), counting(4096);
    // Bytes rise by 7, with one more at every 32nd, so the pattern does not simply repeat after
    // 256: index 0 holds 0 and index 256 holds 8.
    for (size_t i = 0; i < counting.size(); i++)
        counting[i] = uint8_t(i * 7 + (i >> 5));
    // Element size times count must stay within the 4096 bytes supplied. Here 44 * 64 = 2816, and
    // the next block uses exactly 4 * 1024 = 4096.
    put(out / "packed", "zeros", packed(zeros, 44, 64));
    put(out / "packed", "counting", packed(counting, 4, 1024));
    put(out / "packed", "records", packed(counting, 916, 2));
    put(out / "packed", "single", packed(counting, 1, 300));

    // the bundled demos, recorded by the game itself, and the first one moved
    // to the fourth episode's start, whose entry plays films first
    for (const fs::directory_entry &e : fs::directory_iterator(stage / "demos"))
        put(out / "demo", e.path().filename().string(), read_all(e.path()));
    std::vector<uint8_t> demo = read_all(stage / "demos" / "demo1.dmo");
    // Index 6 is the highest one written, so seven bytes are enough; a missing demo reads as empty
    // and is passed over.
    if (demo.size() > 6) {
        demo[5] = 3;    // episode
        demo[6] = 0;    // level
        put(out / "demo", "episode4.dmo", demo);
    }

    for (const char *name : {"GAME.CON", "DEFS.CON", "USER.CON"})
        put(out / "script", name, read_all(src / "content" / "con" / name));

    // the head of the bundled manifest: colours and a few generators
    std::ifstream manifest(src / "content" / "art" / "manifest.txt");
    std::string line, head;
    // getline drops the line end, so it is put back. A manifest shorter than 60 lines is taken
    // whole.
    for (int n = 0; n < 60 && std::getline(manifest, line); n++)
        head += line + "\n";
    put(out / "manifest", "head.txt", bytes_of(head));

    // packet streams: (sender, length low, length high, bytes) records
    auto record = [](std::vector<uint8_t> &v, uint8_t from, std::vector<uint8_t> packet) {
        // A 12-byte packet from sender 0 becomes 0, 12, 0 and then its bytes. Records sit back to
        // back, so the length is what finds the next one.
        v.push_back(from);
        v.push_back(uint8_t(packet.size()));
        v.push_back(uint8_t(packet.size() >> 8));
        v.insert(v.end(), packet.begin(), packet.end());
    };
    std::vector<uint8_t> hub, peers, setup;
    record(hub, 0, {0, 0, 0, 0x07, 0x01, 0, 0x04, 0xFF, 0x10, 0x00, 0x05, 0x22});
    record(hub, 0, {0, 0x03, 0x00, 0, 0, 1, 2, 3, 4, 0xAA});
    record(peers, 0, {16, 0, 0, 0, 0x0F, 1, 0, 2, 0, 3, 4, 0x55});
    record(peers, 2, {17, 0x84, 9, 0x7F, 0x66});
    record(peers, 3, {1, 0x20, 0x40});
    record(setup, 2, {6, 116, 'A', 'N', 'N', 0});
    record(setup, 2, {9, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0});
    record(setup, 3, {4, 'h', 'e', 'l', 'l', 'o'});
    record(setup, 0, {8, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 'M', '.', 'M', 'A', 'P'});
    record(setup, 0, {126, 3});
    record(setup, 3, {250});
    record(setup, 3, {7, 2});
    put(out / "packets", "hub", hub);
    put(out / "packets", "peers", peers);
    put(out / "packets", "setup", setup);

    // a remote-sound file of two sounds behind the unused first lump
    std::vector<uint8_t> rts = {'Q', 'R', 'T', 'S', 1, 0, 0, 0, 3, 0, 0, 0};
    // Shifting out the bytes gives little-endian order on any host: 36 becomes 24 00 00 00 in hex.
    auto u32 = [&](uint32_t x) {
        for (int i = 0; i < 4; i++)
            rts.push_back(uint8_t(x >> (8 * i)));
    };
    // These are offset and length pairs. The 12-byte header and three 8-byte pairs end at 36, so
    // the empty first lump and the first sound both start there, and the second sound starts at
    // 40.
    u32(36), u32(0), u32(36), u32(4), u32(40), u32(4);
    // Looping over a std::string leaves out the literal's closing zero byte, keeping the data at
    // the eight bytes the table describes.
    for (char c : std::string("CvoxRIFF"))
        rts.push_back(uint8_t(c));
    put(out / "rts", "two.rts", rts);
    return 0;
}
