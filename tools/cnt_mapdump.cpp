// A map back into its text description, and a top-down picture of it.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "tools/content.h"

namespace {

std::string num(int64_t v) { return std::to_string(v); }

// Leaves out zero values to keep the text short, unless always is set. The leading space lets
// calls be chained onto a line.
void add(std::string &s, const char *key, int64_t v, bool always = false) {
    if (v == 0 && !always) return;
    s += " ";
    s += key;
    s += " " + num(v);
}

std::string surface(const char *name, int32_t z, int16_t flags, int16_t tile, int16_t slope, int8_t shade,
                    uint8_t pal, uint8_t pan_x, uint8_t pan_y) {
    std::string s = std::string("  ") + name;
    // Heights divisible by 16 are printed in units of 16 with the sign turned, as smaller z is
    // higher: -512 prints as 32. Others keep their exact value after the word z, so 100 prints as
    // "z 100" and nothing is rounded.
    if (z % 16 == 0) s += " " + num(-(int64_t(z) / 16));
    else s += " z " + num(z);
    add(s, "tile", tile, true);
    add(s, "shade", shade);
    add(s, "pal", pal);
    if (pan_x || pan_y) s += " pan " + num(pan_x) + " " + num(pan_y);
    // With other bits set, the number carries the sky bit too, so the word sky is used only when
    // it stands alone. The slope bit is masked out of the number.
    if (flags & ~(SURF_SKY | SURF_SLOPED)) s += " flags " + num(flags & ~SURF_SLOPED);
    else if (flags & SURF_SKY) s += " sky";
    // Printed even when the slope is 0, since otherwise the masked bit would be lost.
    if (flags & SURF_SLOPED) s += " slope raw " + num(slope);   // sets its own bit
    return s + "\n";
}

// Gives only the wall's starting point. The end is the next line's point, so lines must be printed
// in next_point order, and the neighbouring sector appears just as a note after the # sign.
std::string wall_line(const CntMap &map, int32_t i) {
    const WallRecord &w = map.walls[i];
    std::string s = "  point " + num(w.x) + " " + num(w.y);
    add(s, "tile", w.tile, true);
    add(s, "over", w.over_tile);
    add(s, "flags", w.flags);
    s += " repeat " + num(w.repeat_x) + " " + num(w.repeat_y);
    if (w.pan_x || w.pan_y) s += " pan " + num(w.pan_x) + " " + num(w.pan_y);
    add(s, "shade", w.shade);
    add(s, "pal", w.pal);
    add(s, "lotag", w.lotag);
    add(s, "hitag", w.hitag);
    add(s, "aux", w.aux);
    if (w.other_sector >= 0) s += "   # to sector " + num(w.other_sector);
    return s + "\n";
}

}  // namespace

// Expects a map that passes map_check: the loop walk below indexes by next_point without testing
// it.
std::string map_describe(const CntMap &map) {
    std::string out = "# level description written by mapdump\n";
    out += "start " + num(map.start_x) + " " + num(map.start_y) + " z " + num(map.start_z) + " angle " +
           num(map.start_angle) + "   # in sector " + num(map.start_sector) + "\n";
    for (size_t si = 0; si < map.sectors.size(); si++) {
        const SectorRecord &s = map.sectors[si];
        out += "\nsector s" + num(int64_t(si)) + "\n";
        out += surface("floor", s.floor_z, s.floor_flags, s.floor_tile, s.floor_slope, s.floor_shade, s.floor_pal,
                       s.floor_pan_x, s.floor_pan_y);
        out += surface("ceiling", s.ceiling_z, s.ceiling_flags, s.ceiling_tile, s.ceiling_slope, s.ceiling_shade,
                       s.ceiling_pal, s.ceiling_pan_x, s.ceiling_pan_y);
        std::string tags;
        add(tags, "lotag", s.lotag);
        add(tags, "hitag", s.hitag);
        add(tags, "aux", s.aux);
        add(tags, "visibility", s.visibility);
        // add already put a space in front, so one more gives the two-space indent of the other
        // lines.
        if (!tags.empty()) out += " " + tags + "\n";
        // Marks walls already printed, counted from the sector's first wall, so each loop comes
        // out once. With walls 0 to 3 and 4 to 7 as two loops, start 0 prints the first, 1 to 3
        // are skipped and start 4 prints the second.
        std::vector<bool> seen(s.wall_count, false);
        bool first_loop = true;
        for (int32_t start = 0; start < s.wall_count; start++) {
            if (seen[start]) continue;
            // The loop holding the sector's first wall is named the outer one. This goes by order
            // alone, not by area or direction.
            out += first_loop ? "  loop\n" : "  hole\n";
            first_loop = false;
            int32_t i = s.first_wall + start;
            while (!seen[i - s.first_wall]) {
                seen[i - s.first_wall] = true;
                out += wall_line(map, i);
                i = map.walls[i].next_point;
            }
        }
        out += "end\n";
    }
    if (!map.sprites.empty()) out += "\n";
    // Sprites come out in array order and without a number; their sector is given only as a note.
    for (const SpriteRecord &p : map.sprites) {
        std::string s = "sprite " + num(p.x) + " " + num(p.y) + " z " + num(p.z);
        add(s, "tile", p.tile, true);
        add(s, "cstat", p.cstat);
        add(s, "angle", p.angle);
        s += " size " + num(p.size_x) + " " + num(p.size_y);
        if (p.offset_x || p.offset_y) s += " offset " + num(p.offset_x) + " " + num(p.offset_y);
        add(s, "pal", p.pal);
        add(s, "shade", p.shade);
        add(s, "lotag", p.lotag);
        add(s, "hitag", p.hitag);
        add(s, "radius", p.radius, true);
        add(s, "strength", p.strength);
        add(s, "parent", p.parent_sprite, true);
        // The three speeds are printed together or not at all, as their meaning depends on
        // position.
        if (p.vel_x || p.vel_y || p.vel_z) s += " vel " + num(p.vel_x) + " " + num(p.vel_y) + " " + num(p.vel_z);
        out += s + "   # in sector " + num(p.sector) + "\n";
    }
    return out;
}

// Paints floors, then walls, sprites and the start mark, each over the last. Needs at least one
// wall for the bounds and a size above 16, twice the margin, for a positive scale.
void map_draw(const CntMap &map, int32_t size, int32_t *out_width, int32_t *out_height, std::vector<uint8_t> *out) {
    int32_t x0 = INT32_MAX, y0 = INT32_MAX, x1 = INT32_MIN, y1 = INT32_MIN;
    for (const WallRecord &w : map.walls) {
        x0 = std::min(x0, w.x);
        y0 = std::min(y0, w.y);
        x1 = std::max(x1, w.x);
        y1 = std::max(y1, w.y);
    }
    // At least 1, so that a map whose points all coincide does not divide by zero.
    double span = std::max(1.0, std::max(double(x1) - x0, double(y1) - y0));
    int32_t margin = 8;
    // Both axes share one scale to keep proportions. With size 512 and a span of 992 the scale is
    // 496 / 992 = 0.5, and the longer side becomes 496 + 16 + 1 = 513 pixels.
    double scale = (size - 2 * margin) / span;
    int32_t width = int32_t((double(x1) - x0) * scale) + 2 * margin + 1;
    int32_t height = int32_t((double(y1) - y0) * scale) + 2 * margin + 1;
    // Pixels in no sector keep this dark grey.
    std::vector<uint8_t> rgb(size_t(width) * height * 3, 24);
    // The inverse of sx and sy below; the two must change together or floors and walls drift
    // apart. Margin pixels can fall past the 32-bit range, hence the clamp.
    auto to_map = [&](int32_t px, int32_t py, int32_t *mx, int32_t *my) {
        *mx = int32_t(std::clamp<double>(x0 + std::round((px - margin) / scale), INT32_MIN, INT32_MAX));
        *my = int32_t(std::clamp<double>(y0 + std::round((py - margin) / scale), INT32_MIN, INT32_MAX));
    };
    // Drops pixels outside the picture, so marks near the edge need no clipping of their own.
    auto plot = [&](int32_t px, int32_t py, uint8_t r, uint8_t g, uint8_t b) {
        if (px < 0 || py < 0 || px >= width || py >= height) return;
        uint8_t *p = &rgb[(size_t(py) * width + px) * 3];
        p[0] = r;
        p[1] = g;
        p[2] = b;
    };
    auto line = [&](double ax, double ay, double bx, double by, uint8_t r, uint8_t g, uint8_t b) {
        // One step more than the longer axis keeps each move under a pixel, so no gaps appear, and
        // keeps the divisor above zero for a line of no length.
        int32_t steps = int32_t(std::max(std::fabs(bx - ax), std::fabs(by - ay))) + 1;
        for (int32_t k = 0; k <= steps; k++)
            plot(int32_t(std::lround(ax + (bx - ax) * k / steps)), int32_t(std::lround(ay + (by - ay) * k / steps)),
                 r, g, b);
    };
    // Taken from the stored floor heights, without slopes, so a sloped floor can lie outside this
    // range.
    int32_t zmin = INT32_MAX, zmax = INT32_MIN;
    for (const SectorRecord &s : map.sectors) {
        zmin = std::min(zmin, s.floor_z);
        zmax = std::max(zmax, s.floor_z);
    }
    // floors: higher is lighter; water blue, doors and lifts tinted, exits green
    for (int32_t py = 0; py < height; py++)
        for (int32_t px = 0; px < width; px++) {
            int32_t mx, my;
            to_map(px, py, &mx, &my);
            // Searches the sectors afresh for each pixel, so the time grows with picture area
            // times wall count.
            int32_t s = map_find_sector(map, mx, my);
            if (s < 0) continue;
            int32_t z = map_floor_z_at(map, s, mx, my);
            // heights span up to 33 bits: the shading works in 64
            int64_t range = std::max<int64_t>(1, int64_t(zmax) - zmin);
            // The lowest stored floor gets 70 and the highest 200; with zmax 0 and zmin -1000, z
            // -500 gives 70 + 500 * 130 / 1000 = 135. A map with all floors level gets 128. The
            // clamp below catches slopes beyond the range.
            int64_t shade_level = zmax == zmin ? 128 : 70 + (int64_t(zmax) - z) * 130 / range;
            int32_t level = int32_t(std::clamp<int64_t>(shade_level, 40, 220));
            int32_t r = level, g = level, b = level;
            // Keeps the low 14 bits, so a tag of 16385 still counts as type 1. The test for -1
            // uses the whole tag.
            int32_t type = map.sectors[s].lotag & 0x3FFF;
            if (map.sectors[s].lotag == -1) g = std::min(255, g + 60);
            else if (type == 1 || type == 2) r /= 3, g = g * 2 / 3, b = std::min(255, b + 60);
            else if (type >= 9 && type <= 31) b /= 2;
            plot(px, py, uint8_t(r), uint8_t(g), uint8_t(b));
        }
    auto sx = [&](int32_t x) { return (double(x) - x0) * scale + margin; };
    auto sy = [&](int32_t y) { return (double(y) - y0) * scale + margin; };
    // Shared walls are red and solid ones white. A shared edge is drawn once from each side.
    for (const WallRecord &w : map.walls) {
        const WallRecord &n = map.walls[w.next_point];
        if (w.other_wall >= 0) line(sx(w.x), sy(w.y), sx(n.x), sy(n.y), 200, 40, 40);
        else line(sx(w.x), sy(w.y), sx(n.x), sy(n.y), 255, 255, 255);
    }
    for (const SpriteRecord &p : map.sprites)
        for (int32_t d = -1; d <= 1; d++) {
            plot(int32_t(sx(p.x)) + d, int32_t(sy(p.y)), 255, 220, 0);
            plot(int32_t(sx(p.x)), int32_t(sy(p.y)) + d, 255, 220, 0);
        }
    // A full turn is 2048 steps. As y grows downward in the picture, angle 512 points down.
    double a = map.start_angle * 2 * M_PI / 2048;
    double ax = sx(map.start_x), ay = sy(map.start_y);
    line(ax, ay, ax + std::cos(a) * 10, ay + std::sin(a) * 10, 0, 255, 0);
    for (int32_t d = -2; d <= 2; d++) line(ax + d, ay - 2, ax + d, ay + 2, 0, 255, 0);

    *out_width = width;
    *out_height = height;
    *out = std::move(rgb);
}

// rgb must hold width * height * 3 bytes, top row first, since they are appended unchecked. The
// 255 in the header is the largest channel value.
void cnt_encode_ppm(int32_t width, int32_t height, const std::vector<uint8_t> &rgb, std::vector<uint8_t> *ppm) {
    ppm->clear();
    char header[64];
    snprintf(header, sizeof header, "P6\n%d %d\n255\n", width, height);
    cnt_put_text(*ppm, header);
    ppm->insert(ppm->end(), rgb.begin(), rgb.end());
}
