// engview: draw a map from an eye into a PNG or PPM picture, headless, with
// the engine's own renderer.
//
//   engview [--data DIR] [--map NAME] [--size WxH] [--eye X,Y,Z,ANGLE,HORIZON]
//           [--sector N] [--visibility V] [--overhead ZOOM] [--out FILE.png|FILE.ppm]
//
// --overhead draws the textured overhead map of the whole level instead.
//
// Without --eye the map's start position and angle are used.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/engine.h"

namespace {

uint32_t crc_table[256];

uint32_t crc32(const uint8_t *p, size_t n, uint32_t c = 0xFFFFFFFFu)
{
    for (size_t i = 0; i < n; i++)
        c = crc_table[(c ^ p[i]) & 0xFF] ^ (c >> 8);
    return c;
}

void put_be32(std::vector<uint8_t> &out, uint32_t v)
{
    for (int s = 24; s >= 0; s -= 8)
        out.push_back(uint8_t(v >> s));
}

void chunk(std::vector<uint8_t> &out, const char *type, const std::vector<uint8_t> &data)
{
    put_be32(out, uint32_t(data.size()));
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    put_be32(out, crc32(out.data() + start, out.size() - start) ^ 0xFFFFFFFFu);
}

// an RGB picture as a PNG with stored (uncompressed) deflate blocks
std::vector<uint8_t> png_bytes(const std::vector<uint8_t> &rgb, int32_t w, int32_t h)
{
    for (uint32_t i = 0; i < 256; i++) {
        uint32_t c = i;
        for (int k = 0; k < 8; k++)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        crc_table[i] = c;
    }
    std::vector<uint8_t> raw;
    for (int32_t y = 0; y < h; y++) {
        raw.push_back(0);
        raw.insert(raw.end(), rgb.begin() + size_t(y) * w * 3, rgb.begin() + size_t(y + 1) * w * 3);
    }
    std::vector<uint8_t> z = {0x78, 0x01};
    uint32_t a = 1, b = 0;
    for (uint8_t v : raw) {
        a = (a + v) % 65521;
        b = (b + a) % 65521;
    }
    for (size_t pos = 0; pos < raw.size() || pos == 0;) {
        size_t n = std::min<size_t>(65535, raw.size() - pos);
        bool last = pos + n >= raw.size();
        z.push_back(last ? 1 : 0);
        z.push_back(uint8_t(n));
        z.push_back(uint8_t(n >> 8));
        z.push_back(uint8_t(~n));
        z.push_back(uint8_t(~n >> 8));
        z.insert(z.end(), raw.begin() + pos, raw.begin() + pos + n);
        pos += n;
        if (last)
            break;
    }
    put_be32(z, (b << 16) | a);
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> ihdr;
    put_be32(ihdr, uint32_t(w));
    put_be32(ihdr, uint32_t(h));
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
    chunk(out, "IHDR", ihdr);
    chunk(out, "IDAT", z);
    chunk(out, "IEND", {});
    return out;
}

constexpr int16_t MIRROR_TILE = 560;

// the nearest mirror wall by |dx| + |dy|, as the game picks it, or -1
int32_t nearest_mirror(int32_t x, int32_t y)
{
    int32_t best = -1, best_d = 0;
    for (int32_t w = 0; w < num_walls; w++) {
        const WallRecord &r = walls[w];
        if (r.over_tile != MIRROR_TILE || !(r.flags & WALL_ONE_WAY) || r.other_sector < 0 ||
            r.other_sector >= num_sectors)
            continue;
        int32_t d = std::abs(r.x - x) + std::abs(r.y - y);
        if (best < 0 || d < best_d) {
            best = w;
            best_d = d;
        }
    }
    return best;
}

// the view as the game draws it: the mirror first when one showed, then the world
void draw_view(int32_t x, int32_t y, int32_t z, int32_t angle, int32_t horizon, int32_t sector)
{
    drawn_tiles[MIRROR_TILE >> 3] &= uint8_t(~(1 << (MIRROR_TILE & 7)));
    eng_render_world(x, y, z, angle, horizon, sector);
    int32_t mirror = nearest_mirror(x, y);
    if (mirror >= 0 && (drawn_tiles[MIRROR_TILE >> 3] & (1 << (MIRROR_TILE & 7)))) {
        int32_t mx, my;
        int16_t ma;
        eng_mirror_begin(x, y, z, angle, horizon, mirror, walls[mirror].other_sector, &mx, &my, &ma);
        int32_t v = eng_visibility;
        eng_visibility = (v >> 1) + (v >> 2);
        eng_render_world(mx, my, z, ma, horizon, walls[mirror].other_sector + ENG_MIRROR_SECTOR_FLAG);
        eng_render_masked();
        eng_mirror_finish();
        eng_visibility = v;
        eng_render_world(x, y, z, angle, horizon, sector);
    }
    eng_render_masked();
}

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
    if (chdir(data.c_str()) != 0) {
        std::fprintf(stderr, "engview: no content folder %s\n", data.c_str());
        return 1;
    }
    eng_cache_init(64 << 20);
    eng_group_open("vask3d.grp");
    eng_init();
    if (eng_load_art("tiles000.art") != 0) {
        std::fprintf(stderr, "engview: no tile art\n");
        return 1;
    }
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
    std::vector<uint8_t> frame(size_t(w) * h, 0);
    eng_frame_ptr = frame.data();
    eng_screen_width = w;
    eng_screen_height = h;
    eng_bytes_per_line = w;
    eng_set_window(0, 0, w - 1, h - 1);
    eng_set_zoom_aspect(65536, eng_natural_aspect(w, h));
    eng_visibility = visibility;
    if (overhead_zoom > 0) {
        // the textured map of every sector, centred on the eye, the view's angle up
        for (uint8_t &b : seen_sectors)
            b = 0xFF;
        eng_draw_overhead_map(ex, ey, overhead_zoom, eangle);
    } else {
        draw_view(ex, ey, ez, eangle, ehorizon, sector);
    }
    std::vector<uint8_t> rgb(size_t(w) * h * 3);
    for (size_t i = 0; i < frame.size(); i++)
        for (int c = 0; c < 3; c++) {
            int32_t v = eng_base_palette[frame[i] * 3 + c] & 63;
            rgb[i * 3 + c] = uint8_t(v * 255 / 63);
        }
    std::vector<uint8_t> bytes;
    if (out.size() > 4 && out.compare(out.size() - 4, 4, ".ppm") == 0) {
        std::string head = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
        bytes.assign(head.begin(), head.end());
        bytes.insert(bytes.end(), rgb.begin(), rgb.end());
    } else {
        bytes = png_bytes(rgb, w, h);
    }
    FILE *f = std::fopen(out.c_str(), "wb");
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) {
        std::fprintf(stderr, "engview: %s could not be written\n", out.c_str());
        if (f)
            std::fclose(f);
        return 1;
    }
    std::fclose(f);
    std::printf("engview: %s %dx%d from (%d, %d, %d) angle %d horizon %d sector %d, %d sprites\n",
                map.c_str(), w, h, ex, ey, ez, eangle, ehorizon, sector, visible_sprite_count);
    return 0;
}
