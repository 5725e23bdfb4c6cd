// Tile art: headers from tiles000.art on, pixels fetched on demand.
#include "engine/engine.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Three digits number the files, 000 to 999.
constexpr int32_t MAX_ART_FILES = 1000;
// Bounds a tile to 4096 * 4096 = 16777216 bytes, which keeps tile_bytes well inside 32 bits.
constexpr int32_t MAX_TILE_SIDE = 4096;

// where each tile's pixels live
struct ArtFile {
    std::string name;
    int32_t mode;              // how it was found: 1 in an archive, else 0
};
// tile_file holds indexes into this list, so eng_load_art resets both together.
std::vector<ArtFile> art_files;
int16_t tile_file[ENG_MAX_TILES];   // index into art_files, -1 none
int32_t tile_offset[ENG_MAX_TILES];
// The sizes as stored in the file, kept apart because tile_size_x and tile_size_y may be changed
// after loading.
int16_t file_size_x[ENG_MAX_TILES], file_size_y[ENG_MAX_TILES];

// One byte per pixel, counted from the current sizes rather than the file's; 0 when either side is
// not positive.
int32_t tile_bytes(int32_t t)
{
    if (tile_size_x[t] <= 0 || tile_size_y[t] <= 0)
        return 0;
    return int32_t(tile_size_x[t]) * tile_size_y[t];
}

void art_error(const std::string &name, const char *problem)
{
    std::printf("Art file %s %s.\n", name.c_str(), problem);
}

// reads one art file's header into the tables; false when damaged
bool read_art_header(const std::string &name, int32_t handle, int16_t file, std::vector<bool> &defined)
{
    int32_t length = eng_file_length(handle);
    uint8_t head[16];
    if (eng_file_read(handle, head, 16) != 16 || std::memcmp(head, "QART", 4) != 0) {
        art_error(name, "is not an art file");
        return false;
    }
    if (int32_t(eng_get_u32(head + 4)) != ENG_ART_VERSION) {
        art_error(name, "has an unknown version");
        return false;
    }
    int32_t first = int32_t(eng_get_u32(head + 8)), last = int32_t(eng_get_u32(head + 12));
    if (first < 0 || last < first || last >= ENG_MAX_TILES) {
        art_error(name, "has a bad tile range");
        return false;
    }
    int32_t n = last - first + 1;
    // Eight bytes per tile: all widths, then all heights, two bytes each, then the four-byte
    // animation words. With n = 256 the heights start at 512, the animation words at 1024, and the
    // pixels at 16 + 2048 = 2064 in the file.
    std::vector<uint8_t> table(size_t(n) * 8);
    if (eng_file_read(handle, table.data(), n * 8) != n * 8) {
        art_error(name, "is short");
        return false;
    }
    int64_t offset = 16 + int64_t(n) * 8;
    // The first pass only checks, so a damaged file changes none of the tile tables.
    for (int32_t i = 0; i < n; i++) {
        int16_t sx = int16_t(eng_get_u16(&table[size_t(i) * 2]));
        int16_t sy = int16_t(eng_get_u16(&table[size_t(n) * 2 + size_t(i) * 2]));
        // defined spans the whole load, so a tile that an earlier file supplied is refused here.
        if (sx < 0 || sy < 0 || sx > MAX_TILE_SIDE || sy > MAX_TILE_SIDE || defined[size_t(first + i)]) {
            art_error(name, "has a bad tile entry");
            return false;
        }
        offset += int64_t(sx) * sy;
    }
    // The pixels must fill the file exactly. This also ensures that the offsets stored below fit
    // in 32 bits.
    if (offset != length) {
        art_error(name, "does not match its sizes");
        return false;
    }
    offset = 16 + int64_t(n) * 8;
    for (int32_t i = 0; i < n; i++) {
        int32_t t = first + i;
        defined[size_t(t)] = true;
        tile_size_x[t] = int16_t(eng_get_u16(&table[size_t(i) * 2]));
        tile_size_y[t] = int16_t(eng_get_u16(&table[size_t(n) * 2 + size_t(i) * 2]));
        tile_anim[t] = int32_t(eng_get_u32(&table[size_t(n) * 4 + size_t(i) * 4]));
        file_size_x[t] = tile_size_x[t];
        file_size_y[t] = tile_size_y[t];
        tile_file[t] = file;
        tile_offset[t] = int32_t(offset);
        // No pixels are read yet; eng_fetch_tile does that on demand.
        tile_pixels[t] = nullptr;
        offset += tile_bytes(t);
    }
    return true;
}

} // namespace

// Replaces all loaded art with the numbered set and returns 0, or -1 when no file was found or one
// was damaged. After a damaged file, tiles from the files before it stay in the tables.
int32_t eng_load_art(const char *first_name)
{
    // "tiles000.art": the digits before the dot count up
    std::string pattern(first_name);
    size_t dot = pattern.rfind('.');
    if (dot == std::string::npos || dot < 3)
        return -1;
    // For "tiles000.art" the dot is at 8, giving "tiles" and ".art". The three characters between
    // are dropped unread, so counting starts at 000 whatever they were.
    std::string prefix = pattern.substr(0, dot - 3), suffix = pattern.substr(dot);
    for (int32_t t = 0; t < ENG_MAX_TILES; t++) {
        // Blocks from an earlier load are released before their pointers are cleared.
        if (tile_pixels[t])
            eng_cache_release(&tile_pixels[t]);
        tile_pixels[t] = nullptr;
        tile_size_x[t] = tile_size_y[t] = 0;
        tile_anim[t] = 0;
        file_size_x[t] = file_size_y[t] = 0;
        tile_file[t] = -1;
    }
    art_files.clear();
    std::vector<bool> defined(ENG_MAX_TILES, false);
    int32_t files = 0;
    for (int32_t k = 0; k < MAX_ART_FILES; k++) {
        char digits[8];
        std::snprintf(digits, sizeof digits, "%03d", int(k));
        std::string name = prefix + digits + suffix;
        int32_t h = eng_file_open(name.c_str(), 0);
        // The first missing number ends the set, so files after a gap are not loaded.
        if (h < 0)
            break;
        eng_call_frame_hook();
        // Added before the header is read, so that the index stored for its tiles is the last
        // slot. The mode lets eng_fetch_tile reopen the file the way it was found.
        art_files.push_back({name, eng_file_in_archive(h) ? 1 : 0});
        bool ok = read_art_header(name, h, int16_t(art_files.size() - 1), defined);
        eng_file_close(h);
        if (!ok)
            return -1;
        files++;
    }
    return files > 0 ? 0 : -1;
}

void eng_fetch_tile(int16_t t)
{
    if (t < 0 || t >= ENG_MAX_TILES)
        return;
    // A tile that no art file supplied keeps its sizes and pixels as they are.
    if (tile_file[t] < 0 || size_t(tile_file[t]) >= art_files.size())
        return;
    // the art's own picture, whatever sizes the game gave the tile meanwhile
    tile_size_x[t] = file_size_x[t];
    tile_size_y[t] = file_size_y[t];
    // Must follow the size reset above, since tile_bytes works from the current sizes.
    int32_t bytes = tile_bytes(t);
    if (bytes == 0)
        return;
    eng_call_frame_hook();
    // a tile that has a large enough block of its own keeps it: only the
    // pixels are read again (camera screens are restored this way)
    if (!tile_pixels[t] || eng_cache_length(&tile_pixels[t]) < bytes)
        eng_cache_alloc(&tile_pixels[t], bytes, &tile_lock[t]);
    const ArtFile &art = art_files[size_t(tile_file[t])];
    int32_t h = eng_file_open(art.name.c_str(), art.mode);
    if (h < 0 || eng_file_seek(h, tile_offset[t]) != 0 ||
        eng_file_read(h, tile_pixels[t], bytes) != bytes) {
        // A failed read still leaves a block of the right size, filled with zeros instead of
        // partial data.
        std::printf("Art file %s could not be read for tile %d.\n", art.name.c_str(), int(t));
        std::memset(tile_pixels[t], 0, size_t(bytes));
    }
    if (h >= 0)
        eng_file_close(h);
}
