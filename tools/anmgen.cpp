// anmgen: a full-screen film from a film description and the tile art.
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "tools/content.h"

static const char USAGE[] =
    "usage: anmgen FILM --palette PALETTE.DAT --art DIR --out FILE.ANM\n"
    "Composes 320x200 frames from the tiles in DIR (tiles000.art, ...) as the film's\n"
    "lines say (see tools/cnt_anim.cpp) and writes them as an animation file.\n";

static int fail(const std::string &m) { return cnt_tool_fail("anmgen", m); }

int main(int argc, char **argv) {
    CntCommandLine cl;
    // A result of zero or more is the exit code to end with; a negative one means go on. Reading
    // plain[0] below relies on the single film argument being present.
    int rc = cnt_parse_command_line(argc, argv, {"anmgen", USAGE, {"--palette", "--art", "--out"}, {}, 1, 1}, &cl);
    if (rc >= 0) return rc;
    std::string film = cl.plain[0], palette = cl.option("--palette"), art_dir = cl.option("--art"),
                out = cl.option("--out"), error;
    std::vector<uint8_t> bytes;
    uint8_t rgb[768];
    if (!cnt_read_file(palette, &bytes, &error) || !pal_parse_palette(palette, bytes, rgb, &error)) return fail(error);
    CntArt art;
    // Tile files are read from 000 upwards into the same art until a number is missing: with 000,
    // 001 and 003 present, 003 is not read.
    for (int32_t f = 0;; f++) {
        char name[32];
        snprintf(name, sizeof name, "/tiles%03d.art", f);
        std::string path = art_dir + name;
        if (!std::filesystem::exists(path)) break;
        if (!cnt_read_file(path, &bytes, &error) || !art_parse_file(path, bytes, &art, &error)) return fail(error);
    }
    std::vector<std::vector<uint8_t>> frames;
    if (!anim_build(film, rgb, art, &frames, &error)) {
        // The message from anim_build already carries the film's path, so it is printed bare;
        // anim_serialise knows only frame numbers, so the path is added there.
        fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    if (!anim_serialise(frames, rgb, &bytes, &error)) return fail(film + ": " + error);
    // Nothing is written until every step has succeeded.
    if (!cnt_write_file(out, bytes, &error)) return fail(error);
    return 0;
}
