// mapdump: a version-7 map back into a level description and a picture.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tools/content.h"

// Reads and parses the map once, then derives both outputs from that one structure. The text comes
// first and is produced on every successful run; the picture is extra, and a failure there leaves
// the text already written.
static const char USAGE[] =
    "usage: mapdump MAP [--text FILE] [--picture FILE.ppm|FILE.png] [--size PIXELS]\n"
    "Writes the level description (to standard output unless --text is given) and,\n"
    "with --picture, a top-down picture: floors shaded by height, water blue, exits green,\n"
    "one-sided walls white, portals red, sprites yellow, the start green.\n";

int main(int argc, char **argv) {
    CntCommandLine cl;
    int rc = cnt_parse_command_line(argc, argv, {"mapdump", USAGE, {}, {"--text", "--picture", "--size"}, 1, 1}, &cl);
    if (rc >= 0) return rc;
    std::string text_out = cl.option("--text"), ppm_out = cl.option("--picture"), error;
    // atoi gives 0 for text that is no number, so such a size is refused by the range check below.
    int32_t size = cl.options.count("--size") ? atoi(cl.option("--size").c_str()) : 512;
    if (size < 32 || size > 8192) return cnt_tool_fail("mapdump", "--size must be 32..8192");
    std::vector<uint8_t> bytes;
    CntMap map;
    if (!cnt_read_file(cl.plain[0], &bytes, &error) || !map_parse(cl.plain[0], bytes, &map, &error)) {
        return cnt_tool_fail("mapdump", error);
    }
    std::string text = map_describe(map);
    if (text_out.empty()) fputs(text.c_str(), stdout);
    else if (!cnt_write_file(text_out, std::vector<uint8_t>(text.begin(), text.end()), &error)) {
        return cnt_tool_fail("mapdump", error);
    }
    if (!ppm_out.empty()) {
        std::vector<uint8_t> rgb, picture;
        int32_t w, h;
        map_draw(map, size, &w, &h, &rgb);
        // Only a name ending in lower-case .png, with something before it, selects PNG; every
        // other name gets PPM data.
        bool png = ppm_out.size() > 4 && ppm_out.compare(ppm_out.size() - 4, 4, ".png") == 0;
        if (png) cnt_encode_png(w, h, rgb, &picture);
        else cnt_encode_ppm(w, h, rgb, &picture);
        if (!cnt_write_file(ppm_out, picture, &error)) return cnt_tool_fail("mapdump", error);
    }
    return 0;
}
