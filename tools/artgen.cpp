// artgen: tile art from a manifest of generators.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "tools/content.h"

static const char USAGE[] =
    "usage: artgen MANIFEST --palette PALETTE.DAT --font FONT --small-font FONT --out DIR\n"
    "Paints the tiles the manifest lists (see tools/cnt_art.cpp for its lines) and writes\n"
    "tiles000.art, tiles001.art, ... into DIR, one file per 256 tiles.  Old tile files in\n"
    "DIR are removed first.  Colour 255 is transparent.\n"
    "  --preview FILE.png --tiles FIRST-LAST [--zoom N]   also draw those tiles side by side for\n"
    "      review, each N times its size (1..8), on a dark ground\n";

// tiles of a range in rows, on a dark ground, each at its own size
static void preview(const CntArt &art, const uint8_t rgb[768], int32_t first, int32_t last, int32_t zoom,
                    std::vector<uint8_t> *png) {
    // The sheet's width grows with the zoom, so tiles break into the same rows at every zoom.
    const int32_t width = 1024 * zoom;
    int32_t x = 0, y = 0, row_h = 0, height = 0;
    std::vector<std::pair<int32_t, int32_t>> at(size_t(last - first + 1));
    for (int32_t t = first; t <= last; t++) {
        const CntTile &tile = art.tiles[t];
        // Each cell has a margin of 2 tile pixels on every side, hence the 4. A 64 wide tile at
        // zoom 2 takes (64 + 4) * 2 = 136, so 15 fit in 2048 and the 16th starts a new row. The
        // cap gives an overwide tile a row of its own, where its right part is cut off.
        int32_t w = std::min(width, (tile.size_x + 4) * zoom), h = (tile.size_y + 4) * zoom;
        if (x + w > width) {
            x = 0;
            y += row_h;
            row_h = 0;
        }
        at[size_t(t - first)] = {x, y};
        x += w;
        row_h = std::max(row_h, h);
        height = std::max(height, y + row_h);
    }
    // The first pass had to place every tile before the height was known. The fill value 40 in all
    // three channels is the dark ground that shows through.
    std::vector<uint8_t> out(size_t(width) * std::max(1, height) * 3, 40);
    for (int32_t t = first; t <= last; t++) {
        const CntTile &tile = art.tiles[t];
        for (int32_t u = 0; u < tile.size_x * zoom; u++)
            for (int32_t v = 0; v < tile.size_y * zoom; v++) {
                int32_t px = at[size_t(t - first)].first + 2 * zoom + u, py = at[size_t(t - first)].second + 2 * zoom + v;
                // Tile pixels are stored column by column, so the column is multiplied by size_y.
                // The division repeats pixels: at zoom 3, u of 0, 1 and 2 all read column 0.
                uint8_t c = tile.pixels[size_t(u / zoom) * tile.size_y + v / zoom];
                if (c == 255 || px >= width) continue;
                // Palette values run 0..63 and are stretched to 0..255: 63 becomes 255 and 32
                // becomes 129.
                for (int k = 0; k < 3; k++) out[(size_t(py) * width + px) * 3 + k] = uint8_t(rgb[c * 3 + k] * 255 / 63);
            }
    }
    cnt_encode_png(width, std::max(1, height), out, png);
}

static int fail(const std::string &m) { return cnt_tool_fail("artgen", m); }

int main(int argc, char **argv) {
    CntCommandLine cl;
    int rc = cnt_parse_command_line(
        argc, argv, {"artgen", USAGE, {"--palette", "--font", "--small-font", "--out"}, {"--preview", "--tiles", "--zoom"}, 1, 1}, &cl);
    if (rc >= 0) return rc;
    std::string manifest = cl.plain[0], palette = cl.option("--palette"), font = cl.option("--font"),
                small_font = cl.option("--small-font"), out = cl.option("--out"), preview_out = cl.option("--preview"),
                error;
    int32_t preview_first = 0, preview_last = -1;
    // The range is checked before any work, because preview() indexes art.tiles with it and sizes
    // its list by last - first + 1. "5-5" is a range of one tile; "7-3" is refused.
    if (!preview_out.empty() && (sscanf(cl.option("--tiles").c_str(), "%d-%d", &preview_first, &preview_last) != 2 ||
                                 preview_first < 0 || preview_last < preview_first || preview_last >= ENG_MAX_TILES))
        return fail("--preview needs --tiles FIRST-LAST within 0..9215");
    int32_t zoom = 1;
    // Without --zoom the value stays 1. The option is checked even when no preview is asked for.
    if (!cl.option("--zoom").empty() && (sscanf(cl.option("--zoom").c_str(), "%d", &zoom) != 1 || zoom < 1 || zoom > 8))
        return fail("--zoom takes 1..8");
    std::vector<uint8_t> bytes;
    uint8_t rgb[768];
    CntFont big, small;
    if (!cnt_read_file(palette, &bytes, &error) || !pal_parse_palette(palette, bytes, rgb, &error) ||
        !font_load(font, &big, &error) || !font_load(small_font, &small, &error))
        return fail(error);
    CntArt art;
    if (!art_build(manifest, rgb, big, small, &art, &error)) {
        // Printed as art_build made it, without the tool's name that fail() passes along.
        fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
    art_serialise(art, &files);
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    // Runs only after the manifest has been built, so a bad manifest leaves the old tiles in
    // place. A stale file matters because anmgen reads on through consecutive numbers: an old
    // tiles002.art would be picked up after a new 000 and 001.
    for (const auto &e : std::filesystem::directory_iterator(out, ec)) {
        std::string name = e.path().filename().string();
        // Twelve characters with "tiles" in front and ".art" from position 8 leave three for the
        // number; other files in the folder are kept.
        if (name.size() == 12 && name.rfind("tiles", 0) == 0 && name.substr(8) == ".art")
            std::filesystem::remove(e.path(), ec);
    }
    for (const auto &f : files)
        if (!cnt_write_file(out + "/" + f.first, f.second, &error)) return fail(error);
    if (!preview_out.empty()) {
        std::vector<uint8_t> png;
        // Draws from the art in memory, after the tile files are written, so a failed preview
        // still leaves those complete.
        preview(art, rgb, preview_first, preview_last, zoom, &png);
        if (!cnt_write_file(preview_out, png, &error)) return fail(error);
    }
    return 0;
}
