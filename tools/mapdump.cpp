// mapdump: a version-7 map back into a level description and a picture.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tools/content.h"

static const char USAGE[] =
    "usage: mapdump MAP [--text FILE] [--picture FILE.ppm|FILE.png] [--size PIXELS]\n"
    "Writes the level description (to standard output unless --text is given) and,\n"
    "with --picture, a top-down picture: floors shaded by height, water blue, exits green,\n"
    "one-sided walls white, portals red, sprites yellow, the start green.\n";

int main(int argc, char **argv) {
    if (argc >= 2 && (!strcmp(argv[1], "--help") || !strcmp(argv[1], "-h"))) {
        fputs(USAGE, stdout);
        return 0;
    }
    if (argc < 2) {
        fputs(USAGE, stderr);
        return 1;
    }
    std::string text_out, ppm_out, error;
    int32_t size = 512;
    for (int i = 2; i < argc; i++) {
        std::string a = argv[i];
        if (i + 1 >= argc) {
            fprintf(stderr, "mapdump: %s needs a value\n", a.c_str());
            return 1;
        }
        if (a == "--text") text_out = argv[++i];
        else if (a == "--picture" || a == "--ppm") ppm_out = argv[++i];
        else if (a == "--size") {
            size = atoi(argv[++i]);
            if (size < 32 || size > 8192) {
                fputs("mapdump: --size must be 32..8192\n", stderr);
                return 1;
            }
        } else {
            fprintf(stderr, "mapdump: unknown option %s\n%s", a.c_str(), USAGE);
            return 1;
        }
    }
    std::vector<uint8_t> bytes;
    CntMap map;
    if (!cnt_read_file(argv[1], &bytes, &error) || !map_parse(argv[1], bytes, &map, &error)) {
        fprintf(stderr, "mapdump: %s\n", error.c_str());
        return 1;
    }
    std::string text = map_describe(map);
    if (text_out.empty()) fputs(text.c_str(), stdout);
    else if (!cnt_write_file(text_out, std::vector<uint8_t>(text.begin(), text.end()), &error)) {
        fprintf(stderr, "mapdump: %s\n", error.c_str());
        return 1;
    }
    if (!ppm_out.empty()) {
        std::vector<uint8_t> rgb, picture;
        int32_t w, h;
        map_draw(map, size, &w, &h, &rgb);
        bool png = ppm_out.size() > 4 && ppm_out.compare(ppm_out.size() - 4, 4, ".png") == 0;
        if (png) cnt_encode_png(w, h, rgb, &picture);
        else cnt_encode_ppm(w, h, rgb, &picture);
        if (!cnt_write_file(ppm_out, picture, &error)) {
            fprintf(stderr, "mapdump: %s\n", error.c_str());
            return 1;
        }
    }
    return 0;
}
