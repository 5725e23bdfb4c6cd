// palgen: the palette with its tables, the lookup file and the maths tables.
#include <cstdio>
#include <cstring>

#include "tools/content.h"

// Loads both fonts and builds the palette from the design before writing, so a mistake in any
// source leaves DIR's files unchanged. The palette supplies palette.dat and lookup.dat, while
// tables.dat takes only the fonts from the inputs.
static const char USAGE[] =
    "usage: palgen DESIGN --font FONT --small-font FONT --out DIR\n"
    "Builds palette.dat (palette, shade levels, translucency), lookup.dat (palette\n"
    "remaps and the water, night-vision, title, logo and ending palettes) and\n"
    "tables.dat (sine, arctangent, 8x8 and 4x6 fonts) into DIR.  See\n"
    "tools/cnt_pal.cpp for the design lines.\n";

static int fail(const std::string &m) { return cnt_tool_fail("palgen", m); }

int main(int argc, char **argv) {
    CntCommandLine cl;
    int rc = cnt_parse_command_line(argc, argv, {"palgen", USAGE, {"--font", "--small-font", "--out"}, {}, 1, 1}, &cl);
    if (rc >= 0) return rc;
    std::string design = cl.plain[0], font = cl.option("--font"), small_font = cl.option("--small-font"),
                out = cl.option("--out"), error;
    CntPalette palette;
    CntFont big, small;
    if (!font_load(font, &big, &error) || !font_load(small_font, &small, &error)) return fail(error);
    if (!pal_build(design, &palette, &error)) {
        fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    // the game reads the count as a signed byte
    if (palette.remaps.size() > 127) return fail(design + ": more than 127 remaps");
    // One buffer serves all three files, so each serialiser must replace its contents, not append
    // to them.
    std::vector<uint8_t> bytes;
    pal_serialise_palette(palette, &bytes);
    // The files are written one after another; if a later one fails, the earlier ones stay in
    // place.
    if (!cnt_write_file(out + "/palette.dat", bytes, &error)) return fail(error);
    pal_serialise_lookup(palette, &bytes);
    if (!cnt_write_file(out + "/lookup.dat", bytes, &error)) return fail(error);
    pal_serialise_tables(big, small, &bytes);
    if (!cnt_write_file(out + "/tables.dat", bytes, &error)) return fail(error);
    return 0;
}
