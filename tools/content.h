#pragma once
// The content library: everything the tools under tools/ do, so that tests
// can build their own small archives, maps, art and palettes with the same
// code the build uses.  Every reader takes a file name for its messages and
// reports problems as "file:line: message" in an error string; nothing here
// exits or prints.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/engine.h"

// ---------------------------------------------------------------------------
// text sources: lines of blank-separated words, '#' starts a comment,
// "double quotes" hold a word with blanks in it

struct CntLine {
    int32_t number;                    // 1-based line in the file
    std::vector<std::string> words;
    std::vector<bool> quoted;          // per word: written in quotes
};

bool cnt_read_text(const std::string &path, std::vector<CntLine> *lines, std::string *error);
bool cnt_split_text(const std::string &path, const std::string &text, std::vector<CntLine> *lines,
                    std::string *error);
std::string cnt_where(const std::string &path, int32_t line);  // "path:line: "
bool cnt_parse_int(const std::string &word, int64_t *value);      // decimal, -decimal or 0x hex

bool cnt_read_file(const std::string &path, std::vector<uint8_t> *bytes, std::string *error);
// writes to a temporary name and renames, so a failure leaves no half file
bool cnt_write_file(const std::string &path, const std::vector<uint8_t> &bytes, std::string *error);

void cnt_put8(std::vector<uint8_t> &out, uint32_t v);
void cnt_put16(std::vector<uint8_t> &out, uint32_t v);
void cnt_put32(std::vector<uint8_t> &out, uint32_t v);
void cnt_put_bytes(std::vector<uint8_t> &out, const void *data, size_t size);
void cnt_put_text(std::vector<uint8_t> &out, const char *text);   // no terminator
uint32_t cnt_get16(const uint8_t *p);
uint32_t cnt_get32(const uint8_t *p);

// ---------------------------------------------------------------------------
// group archives

struct GrpEntry {
    std::string name;
    std::vector<uint8_t> data;
};

bool grp_check_name(const std::string &name, std::string *why);
// names must be unique without regard to case; entries are written in order
bool grp_build(const std::vector<GrpEntry> &entries, std::vector<uint8_t> *archive,
               std::string *error);
bool grp_parse(const std::string &path, const std::vector<uint8_t> &archive,
               std::vector<GrpEntry> *entries, std::string *error);
int32_t grp_find(const std::vector<GrpEntry> &entries, const std::string &name);  // -1 none

// ---------------------------------------------------------------------------
// maps: the text description and the version-7 file

struct CntMap {
    int32_t start_x = 0, start_y = 0, start_z = 0;
    int16_t start_angle = 0, start_sector = 0;
    std::vector<SectorRecord> sectors;
    std::vector<WallRecord> walls;
    std::vector<SpriteRecord> sprites;
};

constexpr int32_t CNT_EYE_HEIGHT = 10240;   // the player's eye over the floor: start z when none is given

bool map_compile_text(const std::string &path, const std::string &text, CntMap *map,
                      std::string *error);
bool map_compile_file(const std::string &path, CntMap *map, std::string *error);
// the rules the engine's loader applies; error names the broken record
bool map_check(const CntMap &map, std::string *error);
void map_serialise(const CntMap &map, std::vector<uint8_t> *bytes);
bool map_parse(const std::string &path, const std::vector<uint8_t> &bytes, CntMap *map,
               std::string *error);

// geometry on the engine's conventions (formats.md)
int64_t map_loop_area2(const CntMap &map, int32_t first_wall);   // twice the signed area
bool map_point_inside(const CntMap &map, int32_t sector, int32_t x, int32_t y);
int32_t map_find_sector(const CntMap &map, int32_t x, int32_t y);  // -1 none
int32_t map_floor_z_at(const CntMap &map, int32_t sector, int32_t x, int32_t y);
int32_t map_ceiling_z_at(const CntMap &map, int32_t sector, int32_t x, int32_t y);

std::string map_describe(const CntMap &map);          // text that compiles back to the same map
// top-down picture for review: 8-bit RGB rows, top first
void map_draw(const CntMap &map, int32_t size, int32_t *width, int32_t *height, std::vector<uint8_t> *rgb);
void cnt_encode_ppm(int32_t width, int32_t height, const std::vector<uint8_t> &rgb, std::vector<uint8_t> *ppm);
void cnt_encode_png(int32_t width, int32_t height, const std::vector<uint8_t> &rgb, std::vector<uint8_t> *png);

// ---------------------------------------------------------------------------
// bitmap fonts drawn for this game (content/font)

struct CntFont {
    int32_t width = 0, height = 0;     // cell size of the source glyphs
    // per character 0..255: rows top first, bit (width - 1 - x) is column x
    uint16_t rows[256][16] = {};
    bool present[256] = {};
};

bool font_load(const std::string &path, CntFont *font, std::string *error);
int32_t font_glyph_width(const CntFont &font, int32_t c);   // columns up to the last set one
// the two fonts of tables.dat
void font_make_8x8(const CntFont &font, uint8_t out[256 * 8]);
void font_make_4x6(const CntFont &font, uint8_t out[256 * 6]);

// ---------------------------------------------------------------------------
// palette, shade and translucency tables, lookup file, maths tables

struct CntPalette {
    uint8_t rgb[768] = {};             // 6-bit values
    int32_t shade_levels = 32;
    std::vector<uint8_t> shades;       // shade_levels * 256
    std::vector<uint8_t> translucency; // 65536
    struct Remap {
        int32_t pal;
        uint8_t table[256];
    };
    std::vector<Remap> remaps;
    uint8_t extra[5][768] = {};        // water, night vision, title, logo, ending
};

bool pal_build(const std::string &path, CntPalette *palette, std::string *error);
int32_t pal_nearest(const uint8_t rgb[768], int32_t r, int32_t g, int32_t b);  // never 255
void pal_serialise_palette(const CntPalette &palette, std::vector<uint8_t> *bytes);
void pal_serialise_lookup(const CntPalette &palette, std::vector<uint8_t> *bytes);
void pal_serialise_tables(const CntFont &font_8x8_source, const CntFont &font_4x6_source,
                          std::vector<uint8_t> *bytes);
bool pal_parse_palette(const std::string &path, const std::vector<uint8_t> &bytes, uint8_t rgb[768],
                       std::string *error);

// ---------------------------------------------------------------------------
// tile art

struct CntTile {
    int32_t size_x = 0, size_y = 0;
    int32_t offset_x = 0, offset_y = 0;
    std::vector<uint8_t> pixels;       // column by column
};

constexpr int32_t CNT_TILES_PER_FILE = 256;
// all the pictures of one manifest together: far beyond any real art, far
// below what would exhaust the machine building it
constexpr int64_t CNT_ART_PIXEL_LIMIT = int64_t(64) << 20;

struct CntArt {
    std::vector<CntTile> tiles = std::vector<CntTile>(ENG_MAX_TILES);
    std::vector<bool> defined = std::vector<bool>(ENG_MAX_TILES);
};

// figures: small models of solids (tools/cnt_figure.cpp), drawn per view and pose
struct CntFigure;
CntFigure *fig_load(const std::string &path, const std::map<std::string, int32_t> &colours, std::string *error);
void fig_free(CntFigure *figure);
int32_t fig_frame_count(const CntFigure &figure, const std::string &pose);   // 0: no such pose
void fig_render(const CntFigure &figure, const std::string &pose, int32_t frame, double yaw, double pitch,
                double scale, double origin_x, double origin_y, int32_t w, int32_t h, std::vector<uint8_t> *pixels);

// manifest lines: "tile N[-M] WxH [offset X Y] generator args..."; images are
// quantised to the palette
bool art_build(const std::string &manifest_path, const uint8_t rgb[768], const CntFont &big,
               const CntFont &small, CntArt *art, std::string *error);
// "tiles000.art" and on, one file per 256 tiles, up to the last defined tile
void art_serialise(const CntArt &art, std::vector<std::pair<std::string, std::vector<uint8_t>>> *files);
bool art_parse_file(const std::string &path, const std::vector<uint8_t> &bytes, CntArt *art,
                    std::string *error);

// ---------------------------------------------------------------------------
// full-screen films: 320x200 frames from tiles, in the game's animation format

// frames of one film: several minutes at the game's pace, a quarter of a
// gigabyte while built
constexpr int64_t CNT_FILM_MAX_FRAMES = 4096;
bool anim_build(const std::string &path, const uint8_t rgb[768], const CntArt &art,
                std::vector<std::vector<uint8_t>> *frames, std::string *error);
bool anim_serialise(const std::vector<std::vector<uint8_t>> &frames, const uint8_t rgb[768],
                    std::vector<uint8_t> *bytes, std::string *error);

// ---------------------------------------------------------------------------
// sounds and songs

struct CntScriptNames {
    std::vector<std::string> sounds;   // definesound file names, first use order, unique
    std::vector<std::string> songs;    // music file names
    std::vector<std::string> levels;   // definelevelname file names
};

bool snd_scan_script(const std::string &path, const std::string &text, CntScriptNames *names,
                     std::string *error);
void snd_make_wav(const std::string &name, std::vector<uint8_t> *bytes);
void snd_make_voc(const std::string &name, std::vector<uint8_t> *bytes);
void snd_make_midi(const std::string &name, std::vector<uint8_t> *bytes);

// the 80x25 text screen shown at exit, from a text picture with colour lines
bool cnt_make_text_screen(const std::string &path, std::vector<uint8_t> *bytes, std::string *error);

// ---------------------------------------------------------------------------
// the engine over the built content (engview, the renderer's benchmark and tests)

// chdir to dir, then the cache, the group file, tables, palette and art;
// false after a message that names who
bool cnt_engine_load_content(const char *who, const std::string &dir);
// the engine's screen is frame, width x height, its window the whole picture
void cnt_engine_screen(std::vector<uint8_t> *frame, int32_t width, int32_t height);
// the view as the game draws it: the nearest mirror first when one showed
void cnt_engine_draw_view(int32_t x, int32_t y, int32_t z, int32_t angle, int32_t horizon,
                          int32_t sector);

// ---------------------------------------------------------------------------
// the tools' command lines

struct CntToolSpec {
    const char *tool;
    const char *usage;
    std::vector<const char *> required;   // options that take a value and must be given
    std::vector<const char *> optional;   // options that take a value
    int32_t min_plain, max_plain;         // arguments that are not options
};

struct CntCommandLine {
    std::vector<std::string> plain;
    std::map<std::string, std::string> options;
    std::string option(const char *name) const {
        auto it = options.find(name);
        return it == options.end() ? std::string() : it->second;
    }
};

// -1 to go on; otherwise the exit code: 0 after --help, 1 after a message
int cnt_parse_command_line(int argc, char **argv, const CntToolSpec &desc, CntCommandLine *line);
int cnt_tool_fail(const char *tool, const std::string &message);   // prints it, returns 1
