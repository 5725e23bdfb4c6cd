// engview: draw a map from an eye into a PNG or PPM picture, headless, with
// the engine's own renderer.
//
//   engview [--data DIR] [--map NAME] [--size WxH] [--eye X,Y,Z,ANGLE,HORIZON]
//           [--sector N] [--visibility V] [--overhead ZOOM] [--out FILE.png|FILE.ppm]
//
// --overhead draws the textured overhead map of the whole level instead.
//
// Without --eye the map's start position and angle are used.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/content.h"

namespace {

int usage()
{
    std::fprintf(stderr, "usage: engview [--data DIR] [--map NAME] [--size WxH] "
                         "[--eye X,Y,Z,ANGLE,HORIZON] [--sector N] [--visibility V] [--overhead ZOOM]\n"
                         "               [--out FILE]\n");
    return 2;
}

}  // namespace

int main(int argc, char **argv)
{
    std::string data = std::getenv("QUORIN_CONTENT_DIR") ? std::getenv("QUORIN_CONTENT_DIR") : "data";
    std::string map = "E1L1.MAP", out = "engview.png";
    int32_t w = 640, h = 480, sector = -1, visibility = 512;
    int32_t overhead_zoom = 0;
    bool have_eye = false;
    int32_t ex = 0, ey = 0, ez = 0, eangle = 0, ehorizon = 100;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        const char *v = i + 1 < argc ? argv[i + 1] : nullptr;
        if (!v)
            return usage();
        if (a == "--data")
            data = v;
        else if (a == "--map")
            map = v;
        else if (a == "--out")
            out = v;
        else if (a == "--size") {
            if (std::sscanf(v, "%dx%d", &w, &h) != 2)
                return usage();
        } else if (a == "--eye") {
            if (std::sscanf(v, "%d,%d,%d,%d,%d", &ex, &ey, &ez, &eangle, &ehorizon) != 5)
                return usage();
            have_eye = true;
        } else if (a == "--sector")
            sector = std::atoi(v);
        else if (a == "--visibility")
            visibility = std::atoi(v);
        else if (a == "--overhead")
            overhead_zoom = std::atoi(v);
        else
            return usage();
        i++;
    }
    if (w < 8 || h < 8 || w > ENG_MAX_XDIM || h > ENG_MAX_YDIM) {
        std::fprintf(stderr, "engview: size %dx%d is out of range\n", w, h);
        return 2;
    }
    out = std::filesystem::absolute(out).string();
    if (!cnt_engine_load_content("engview", data))
        return 1;
    int32_t sx, sy, sz;
    int16_t sangle, ssector;
    if (eng_load_map(map.c_str(), &sx, &sy, &sz, &sangle, &ssector) < 0) {
        std::fprintf(stderr, "engview: map %s could not be loaded\n", map.c_str());
        return 1;
    }
    if (!have_eye) {
        ex = sx;
        ey = sy;
        ez = sz;
        eangle = sangle;
    }
    if (sector < 0)
        sector = ssector;
    std::vector<uint8_t> frame;
    cnt_engine_screen(&frame, w, h);
    eng_visibility = visibility;
    if (overhead_zoom > 0) {
        // the textured map of every sector, centred on the eye, the view's angle up
        for (uint8_t &b : seen_sectors)
            b = 0xFF;
        eng_draw_overhead_map(ex, ey, overhead_zoom, eangle);
    } else {
        cnt_engine_draw_view(ex, ey, ez, eangle, ehorizon, sector);
    }
    std::vector<uint8_t> rgb(size_t(w) * h * 3);
    for (size_t i = 0; i < frame.size(); i++)
        for (int c = 0; c < 3; c++) {
            int32_t v = eng_base_palette[frame[i] * 3 + c] & 63;
            rgb[i * 3 + c] = uint8_t(v * 255 / 63);
        }
    std::vector<uint8_t> bytes;
    if (out.size() > 4 && out.compare(out.size() - 4, 4, ".ppm") == 0)
        cnt_encode_ppm(w, h, rgb, &bytes);
    else
        cnt_encode_png(w, h, rgb, &bytes);
    std::string error;
    if (!cnt_write_file(out, bytes, &error))
        return cnt_tool_fail("engview", error);
    std::printf("engview: %s %dx%d from (%d, %d, %d) angle %d horizon %d sector %d, %d sprites\n",
                map.c_str(), w, h, ex, ey, ez, eangle, ehorizon, sector, visible_sprite_count);
    return 0;
}
