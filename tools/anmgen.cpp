// anmgen: a full-screen film from a film description and the tile art.
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "tools/content.h"

static const char USAGE[] =
    "usage: anmgen FILM --palette PALETTE.DAT --art DIR --out FILE.ANM\n"
    "Composes 320x200 frames from the tiles in DIR (tiles000.art, ...) as the film's\n"
    "lines say (see tools/cnt_anim.cpp) and writes them as an animation file.\n";

static int fail(const std::string &m) {
    fprintf(stderr, "anmgen: %s\n", m.c_str());
    return 1;
}

int main(int argc, char **argv) {
    if (argc >= 2 && (!strcmp(argv[1], "--help") || !strcmp(argv[1], "-h"))) {
        fputs(USAGE, stdout);
        return 0;
    }
    std::string film, palette, art_dir, out, error;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        std::string *slot = a == "--palette" ? &palette : a == "--art" ? &art_dir : a == "--out" ? &out : nullptr;
        if (slot && i + 1 < argc) *slot = argv[++i];
        else if (a[0] != '-' && film.empty()) film = a;
        else return fail("bad argument " + a + "\n" + USAGE);
    }
    if (film.empty() || palette.empty() || art_dir.empty() || out.empty())
        return fail(std::string("missing arguments\n") + USAGE);
    std::vector<uint8_t> bytes;
    uint8_t rgb[768];
    if (!cnt_read_file(palette, &bytes, &error) || !pal_parse_palette(palette, bytes, rgb, &error)) return fail(error);
    CntArt art;
    for (int32_t f = 0;; f++) {
        char name[32];
        snprintf(name, sizeof name, "/tiles%03d.art", f);
        std::string path = art_dir + name;
        if (!std::filesystem::exists(path)) break;
        if (!cnt_read_file(path, &bytes, &error) || !art_parse_file(path, bytes, &art, &error)) return fail(error);
    }
    std::vector<std::vector<uint8_t>> frames;
    if (!anim_build(film, rgb, art, &frames, &error)) {
        fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    if (!anim_serialise(frames, rgb, &bytes, &error)) return fail(film + ": " + error);
    if (!cnt_write_file(out, bytes, &error)) return fail(error);
    return 0;
}
