// The level description language and its compiler.
//
//   start X Y [height H | z Z] [angle A]
//   sector [name]
//     floor H [tile T] [shade S] [pal P] [pan X Y] [sky] [slope R over D | slope raw N]
//     ceiling H ...                   (H in map units upward; "floor z Z" gives raw z)
//     lotag N  hitag N  aux N  visibility N
//     walls ATTRS                     defaults for the points that follow
//     loop                            the outer boundary
//     hole                            a pillar inside it
//     point X Y [ATTRS]               the wall that starts at this point
//   end
//   sprite X Y [height H | z Z | floor] [tile T] [cstat C] [angle A] [size X Y]
//          [offset X Y] [pal P] [shade S] [lotag N] [hitag N] [radius R]
//          [strength N] [parent N] [vel X Y Z] [block] [hitscan] [invisible] ...
//          [effector TYPE]    (tile 1, hidden, the type in lotag; hitag as given)
//
// Wall ATTRS: tile T, over T, flags F, block, masked, oneway, hitscan, swap,
// anchor, yflip, mirror (over 560, one-sided), repeat X Y, pan X Y, shade S,
// pal P, lotag N, hitag N, aux N.
//
// Moving sectors are worked by their effector sprites: "effector TYPE hitag
// GROUP" in the sector it moves.  A turning sector needs a type-1 pivot of its
// group; trains, shuttles and the flying sector a neighbouring track sector
// (lotag below 3, hitag 0) holding locators ("tile 6 lotag N", numbered along
// the route; a train's first is its group number, hitag 1 marks a station).
// A sector's speed or distance word is set by "tile 10 lotag N" inside it; a
// light cycler is "tile 7": lotag its phase, shade its low shade, hitag its
// switch tag, angle 1536 to start it lit.
//
// Heights are written upward in map units and stored as z, 16 times finer and
// growing downward.  A slope "R over D" rises R map units over D map units
// away from the sector's first wall, into the sector.  Loops may be written
// either way round: each is wound to the engine's convention with its first
// edge kept first, so slopes stay anchored where the author put them.
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <tuple>
#include <unordered_map>
#include <tuple>

#include "tools/content.h"

namespace {

struct SrcPoint {
    int32_t x, y;
    WallRecord wall;
    bool repeat_given;
    int32_t line;
};

struct SrcLoop {
    std::vector<SrcPoint> points;
    int32_t line;
};

struct SrcSector {
    SectorRecord rec{};
    std::vector<SrcLoop> loops;
    std::string name;
    int32_t line = 0;
};

struct SrcSprite {
    SpriteRecord rec{};
    enum { ON_FLOOR, RAW_Z } z_kind = ON_FLOOR;
    int32_t line = 0;
};

// walks the words of one line, reporting with the line's position
struct Words {
    const std::string &path;
    const CntLine &line;
    size_t at = 1;
    std::string *error;

    bool more() const { return at < line.words.size(); }
    const std::string &peek() const { return line.words[at]; }
    bool fail(const std::string &message) {
        *error = cnt_where(path, line.number) + message;
        return false;
    }
    bool number(const char *what, int64_t low, int64_t high, int64_t *out) {
        if (!more()) return fail(std::string("missing ") + what);
        const std::string &w = line.words[at];
        if (!cnt_parse_int(w, out)) return fail(std::string("expected ") + what + ", found \"" + w + "\"");
        if (*out < low || *out > high)
            return fail(std::string(what) + " " + w + " out of range " + std::to_string(low) + ".." +
                        std::to_string(high));
        at++;
        return true;
    }
    template <typename T>
    bool field(const char *what, T *out) {
        int64_t v;
        if (!number(what, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), &v)) return false;
        *out = T(v);
        return true;
    }
};

bool parse_wall_attr(Words &w, const std::string &key, WallRecord *wall, bool *repeat_given) {
    if (key == "tile") return w.field("tile", &wall->tile);
    if (key == "over") return w.field("over tile", &wall->over_tile);
    if (key == "flags") return w.field("flags", &wall->flags);
    if (key == "shade") return w.field("shade", &wall->shade);
    if (key == "pal") return w.field("pal", &wall->pal);
    if (key == "lotag") return w.field("lotag", &wall->lotag);
    if (key == "hitag") return w.field("hitag", &wall->hitag);
    if (key == "aux") return w.field("aux", &wall->aux);
    if (key == "pan") return w.field("pan x", &wall->pan_x) && w.field("pan y", &wall->pan_y);
    if (key == "repeat") {
        *repeat_given = true;
        return w.field("repeat x", &wall->repeat_x) && w.field("repeat y", &wall->repeat_y);
    }
    static const std::pair<const char *, int16_t> named[] = {
        {"block", WALL_BLOCK},   {"swap", WALL_SWAP_LOWER}, {"anchor", WALL_ALIGN_FLOOR},
        {"masked", WALL_MASKED}, {"oneway", WALL_ONE_WAY},  {"hitscan", WALL_HITSCAN},
        {"yflip", WALL_YFLIP},
    };
    for (auto &n : named)
        if (key == n.first) {
            wall->flags |= n.second;
            return true;
        }
    if (key == "mirror") {
        wall->over_tile = 560;
        wall->flags |= WALL_ONE_WAY;
        return true;
    }
    return w.fail("unknown wall attribute \"" + key + "\"");
}

bool parse_surface(Words &w, SrcSector *s, bool floor) {
    SectorRecord &r = s->rec;
    int32_t &z = floor ? r.floor_z : r.ceiling_z;
    int16_t &flags = floor ? r.floor_flags : r.ceiling_flags;
    int16_t &tile = floor ? r.floor_tile : r.ceiling_tile;
    int16_t &slope = floor ? r.floor_slope : r.ceiling_slope;
    int8_t &shade = floor ? r.floor_shade : r.ceiling_shade;
    uint8_t &pal = floor ? r.floor_pal : r.ceiling_pal;
    uint8_t &pan_x = floor ? r.floor_pan_x : r.ceiling_pan_x;
    uint8_t &pan_y = floor ? r.floor_pan_y : r.ceiling_pan_y;
    int64_t v;
    if (w.more() && w.peek() == "z") {
        w.at++;
        if (!w.field("z", &z)) return false;
    } else {
        if (!w.number("height", -(1 << 26), 1 << 26, &v)) return false;
        z = int32_t(-v * 16);
    }
    while (w.more()) {
        std::string key = w.line.words[w.at++];
        if (key == "tile") {
            if (!w.field("tile", &tile)) return false;
        } else if (key == "shade") {
            if (!w.field("shade", &shade)) return false;
        } else if (key == "pal") {
            if (!w.field("pal", &pal)) return false;
        } else if (key == "pan") {
            if (!w.field("pan x", &pan_x) || !w.field("pan y", &pan_y)) return false;
        } else if (key == "sky") {
            flags |= SURF_SKY;
        } else if (key == "flags") {
            if (!w.field("flags", &flags)) return false;
        } else if (key == "slope") {
            flags |= SURF_SLOPED;
            if (w.more() && w.peek() == "raw") {
                w.at++;
                if (!w.field("slope", &slope)) return false;
                continue;
            }
            int64_t rise, distance;
            if (!w.number("rise", -65536, 65536, &rise)) return false;
            if (!w.more() || w.peek() != "over") return w.fail("expected \"over\" after the rise");
            w.at++;
            if (!w.number("distance", 1, 1 << 20, &distance)) return false;
            // z grows downward, so rising means a negative slope
            double exact = -4096.0 * double(rise) / double(distance);
            int64_t rounded = std::llround(exact);
            if (rounded < -32768 || rounded > 32767) return w.fail("slope too steep");
            slope = int16_t(rounded);
        } else {
            return w.fail("unknown " + std::string(floor ? "floor" : "ceiling") + " attribute \"" + key + "\"");
        }
    }
    return true;
}

bool parse_sprite(Words &w, SrcSprite *s) {
    SpriteRecord &r = s->rec;
    r.size_x = r.size_y = 64;
    r.radius = 32;
    r.parent_sprite = -1;
    int64_t v;
    if (!w.number("x", -(1 << 24), 1 << 24, &v)) return false;
    r.x = int32_t(v);
    if (!w.number("y", -(1 << 24), 1 << 24, &v)) return false;
    r.y = int32_t(v);
    while (w.more()) {
        std::string key = w.line.words[w.at++];
        bool ok = true;
        if (key == "floor") s->z_kind = SrcSprite::ON_FLOOR;
        else if (key == "z") {
            ok = w.field("z", &r.z);
            s->z_kind = SrcSprite::RAW_Z;
        } else if (key == "height") {
            ok = w.number("height", -(1 << 26), 1 << 26, &v);
            r.z = int32_t(-v * 16);
            s->z_kind = SrcSprite::RAW_Z;
        } else if (key == "tile") ok = w.field("tile", &r.tile);
        else if (key == "cstat") ok = w.field("cstat", &r.cstat);
        else if (key == "angle") ok = w.field("angle", &r.angle);
        else if (key == "size") ok = w.field("size x", &r.size_x) && w.field("size y", &r.size_y);
        else if (key == "offset") ok = w.field("offset x", &r.offset_x) && w.field("offset y", &r.offset_y);
        else if (key == "pal") ok = w.field("pal", &r.pal);
        else if (key == "shade") ok = w.field("shade", &r.shade);
        else if (key == "lotag") ok = w.field("lotag", &r.lotag);
        else if (key == "hitag") ok = w.field("hitag", &r.hitag);
        else if (key == "radius") ok = w.field("radius", &r.radius);
        else if (key == "strength") ok = w.field("strength", &r.strength);
        else if (key == "parent") ok = w.field("parent", &r.parent_sprite);
        else if (key == "vel") ok = w.field("vel x", &r.vel_x) && w.field("vel y", &r.vel_y) && w.field("vel z", &r.vel_z);
        else if (key == "effector") {
            // the sector effector of a door, a lift or a room over a room: tile 1, its type in lotag
            r.tile = 1;
            r.cstat |= CSTAT_INVISIBLE;
            ok = w.field("effector type", &r.lotag);
        }
        else {
            static const std::pair<const char *, int16_t> named[] = {
                {"block", CSTAT_BLOCK},          {"translucent", CSTAT_TRANSLUCENT},
                {"xflip", CSTAT_XFLIP},          {"yflip", CSTAT_YFLIP},
                {"wallaligned", CSTAT_WALL_ALIGNED}, {"flooraligned", CSTAT_FLOOR_ALIGNED},
                {"onesided", CSTAT_ONE_SIDED},   {"centred", CSTAT_CENTRED},
                {"hitscan", CSTAT_HITSCAN},      {"translucent2", CSTAT_TRANSLUCENT2},
                {"invisible", CSTAT_INVISIBLE},
            };
            bool found = false;
            for (auto &n : named)
                if (key == n.first) {
                    r.cstat |= n.second;
                    found = true;
                }
            if (!found) return w.fail("unknown sprite attribute \"" + key + "\"");
        }
        if (!ok) return false;
        if (r.angle < 0 || r.angle > 2047) return w.fail("angle must be 0..2047");
    }
    return true;
}

uint8_t default_repeat_x(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    double length = std::hypot(double(x2 - x1), double(y2 - y1));
    // one texel per 16 map units, as on floors: repeat_x 8 spans one 64-wide picture
    int64_t r = std::llround(length / 128.0);
    return uint8_t(std::clamp<int64_t>(r, 1, 255));
}

// exact segment tests on integer points
int sign_of(int64_t v) { return (v > 0) - (v < 0); }
int64_t cross(int64_t ax, int64_t ay, int64_t bx, int64_t by, int64_t cx, int64_t cy) {
    return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
}

struct Seg {
    int64_t x1, y1, x2, y2;
};

bool on_segment(const Seg &s, int64_t px, int64_t py) {
    return std::min(s.x1, s.x2) <= px && px <= std::max(s.x1, s.x2) && std::min(s.y1, s.y2) <= py &&
           py <= std::max(s.y1, s.y2);
}

// 0 apart or touching at an end point; 1 crossing; 2 overlapping along a line;
// 3 one ends on the middle of the other
int segments_clash(const Seg &a, const Seg &b) {
    int d1 = sign_of(cross(b.x1, b.y1, b.x2, b.y2, a.x1, a.y1));
    int d2 = sign_of(cross(b.x1, b.y1, b.x2, b.y2, a.x2, a.y2));
    int d3 = sign_of(cross(a.x1, a.y1, a.x2, a.y2, b.x1, b.y1));
    int d4 = sign_of(cross(a.x1, a.y1, a.x2, a.y2, b.x2, b.y2));
    if (d1 == 0 && d2 == 0) {
        // collinear: overlapping by more than a point?
        bool horizontal = std::max(a.x1, a.x2) - std::min(a.x1, a.x2) >= std::max(a.y1, a.y2) - std::min(a.y1, a.y2);
        int64_t a1 = horizontal ? a.x1 : a.y1, a2 = horizontal ? a.x2 : a.y2;
        int64_t b1 = horizontal ? b.x1 : b.y1, b2 = horizontal ? b.x2 : b.y2;
        if (a1 > a2) std::swap(a1, a2);
        if (b1 > b2) std::swap(b1, b2);
        return std::min(a2, b2) > std::max(a1, b1) ? 2 : 0;
    }
    if (d1 * d2 < 0 && d3 * d4 < 0) return 1;
    // one end lies inside the other segment (a T-junction)
    if (d1 == 0 && on_segment(b, a.x1, a.y1) && !((a.x1 == b.x1 && a.y1 == b.y1) || (a.x1 == b.x2 && a.y1 == b.y2))) return 3;
    if (d2 == 0 && on_segment(b, a.x2, a.y2) && !((a.x2 == b.x1 && a.y2 == b.y1) || (a.x2 == b.x2 && a.y2 == b.y2))) return 3;
    if (d3 == 0 && on_segment(a, b.x1, b.y1) && !((b.x1 == a.x1 && b.y1 == a.y1) || (b.x1 == a.x2 && b.y1 == a.y2))) return 3;
    if (d4 == 0 && on_segment(a, b.x2, b.y2) && !((b.x2 == a.x1 && b.y2 == a.y1) || (b.x2 == a.x2 && b.y2 == a.y2))) return 3;
    return 0;
}

// a point just inside the sector, beside the middle of its first wall
void inner_sample(const CntMap &map, int32_t sector, double *x, double *y) {
    const WallRecord &a = map.walls[map.sectors[sector].first_wall];
    const WallRecord &b = map.walls[a.next_point];
    double dx = b.x - a.x, dy = b.y - a.y, length = std::hypot(dx, dy);
    *x = (a.x + b.x) / 2.0 - dy / length * 0.25;
    *y = (a.y + b.y) / 2.0 + dx / length * 0.25;
}

bool inside_double(const CntMap &map, int32_t sector, double x, double y) {
    const SectorRecord &s = map.sectors[sector];
    bool in = false;
    for (int32_t i = s.first_wall; i < s.first_wall + s.wall_count; i++) {
        const WallRecord &a = map.walls[i];
        const WallRecord &b = map.walls[a.next_point];
        if ((a.y > y) != (b.y > y)) {
            double cx = a.x + (y - a.y) * double(b.x - a.x) / double(b.y - a.y);
            if (cx > x) in = !in;
        }
    }
    return in;
}

// Bounds of walls and sectors, and a coarse grid of the walls' bounds: two
// walls can clash only if their bounds meet, and a point lies inside a
// closed loop only within its bounds, so the checks below try only those and
// still in the order (and with the findings) of trying every pair.
// edges are paired by a hash of their end points
using EdgeKey = std::tuple<int32_t, int32_t, int32_t, int32_t>;
struct EdgeHash {
    size_t operator()(const EdgeKey &k) const {
        uint64_t h = uint32_t(std::get<0>(k));
        h = h * 0x9E3779B97F4A7C15ull ^ uint32_t(std::get<1>(k));
        h = h * 0x9E3779B97F4A7C15ull ^ uint32_t(std::get<2>(k));
        h = h * 0x9E3779B97F4A7C15ull ^ uint32_t(std::get<3>(k));
        return size_t(h ^ (h >> 29));
    }
};

struct Box {
    int64_t x1 = INT64_MAX, y1 = INT64_MAX, x2 = INT64_MIN, y2 = INT64_MIN;
    void add(int64_t x, int64_t y) {
        x1 = std::min(x1, x);
        y1 = std::min(y1, y);
        x2 = std::max(x2, x);
        y2 = std::max(y2, y);
    }
    // with a unit's margin, for points in doubles
    bool holds(double x, double y) const { return x >= x1 - 1 && x <= x2 + 1 && y >= y1 - 1 && y <= y2 + 1; }
};

struct WallGrid {
    Box all;
    int64_t cells = 1;
    std::vector<std::vector<int32_t>> cell;
    int64_t column(int64_t x) const { return (x - all.x1) * cells / (all.x2 - all.x1 + 1); }
    int64_t row(int64_t y) const { return (y - all.y1) * cells / (all.y2 - all.y1 + 1); }
};

Box wall_box(const CntMap &map, size_t i) {
    Box b;
    const WallRecord &a = map.walls[i], &n = map.walls[a.next_point];
    b.add(a.x, a.y);
    b.add(n.x, n.y);
    return b;
}

void build_wall_grid(const CntMap &map, WallGrid *grid) {
    for (size_t i = 0; i < map.walls.size(); i++) {
        Box b = wall_box(map, i);
        grid->all.add(b.x1, b.y1);
        grid->all.add(b.x2, b.y2);
    }
    while (grid->cells * grid->cells * 4 < int64_t(map.walls.size()) && grid->cells < 256) grid->cells++;
    grid->cell.assign(size_t(grid->cells * grid->cells), {});
    for (size_t i = 0; i < map.walls.size(); i++) {
        Box b = wall_box(map, i);
        for (int64_t r = grid->row(b.y1); r <= grid->row(b.y2); r++)
            for (int64_t c = grid->column(b.x1); c <= grid->column(b.x2); c++)
                grid->cell[size_t(r * grid->cells + c)].push_back(int32_t(i));
    }
}

// the walls after wall i whose bounds share a grid cell with its own, in order
void walls_near(const CntMap &map, const WallGrid &grid, size_t i, std::vector<int32_t> *near) {
    near->clear();
    Box b = wall_box(map, i);
    for (int64_t r = grid.row(b.y1); r <= grid.row(b.y2); r++)
        for (int64_t c = grid.column(b.x1); c <= grid.column(b.x2); c++) {
            const std::vector<int32_t> &in = grid.cell[size_t(r * grid.cells + c)];
            for (auto it = std::upper_bound(in.begin(), in.end(), int32_t(i)); it != in.end(); ++it)
                near->push_back(*it);
        }
    std::sort(near->begin(), near->end());
    near->erase(std::unique(near->begin(), near->end()), near->end());
}

Box sector_box(const CntMap &map, size_t s) {
    Box b;
    const SectorRecord &r = map.sectors[s];
    for (int32_t i = r.first_wall; i < r.first_wall + r.wall_count; i++) b.add(map.walls[i].x, map.walls[i].y);
    return b;
}

}  // namespace

bool map_compile_text(const std::string &path, const std::string &text, CntMap *map,
                      std::string *error) {
    std::vector<CntLine> lines;
    if (!cnt_split_text(path, text, &lines, error)) return false;
    std::vector<SrcSector> sectors;
    std::vector<SrcSprite> sprites;
    bool have_start = false, start_raw_z = false;
    int32_t start_line = 0;
    *map = CntMap();
    SrcSector *open = nullptr;
    WallRecord wall_defaults{};
    bool defaults_repeat = false;

    for (const CntLine &line : lines) {
        Words w{path, line, 1, error};
        const std::string &key = line.words[0];
        if (key == "sector") {
            if (open) return w.fail("\"sector\" inside a sector; close the previous one with \"end\"");
            sectors.emplace_back();
            open = &sectors.back();
            open->line = line.number;
            open->name = line.words.size() > 1 ? line.words[1] : "";
            open->rec.floor_z = 0;
            open->rec.ceiling_z = -128 * 16;
            wall_defaults = WallRecord{};
            defaults_repeat = false;
            continue;
        }
        if (key == "end") {
            if (!open) return w.fail("\"end\" without a sector");
            if (open->loops.empty()) return w.fail("sector has no loop");
            open = nullptr;
            continue;
        }
        if (key == "sprite") {
            SrcSprite s;
            s.line = line.number;
            if (!parse_sprite(w, &s)) return false;
            sprites.push_back(s);
            continue;
        }
        if (key == "start") {
            if (have_start) return w.fail("second player start");
            have_start = true;
            start_line = line.number;
            int64_t v;
            if (!w.number("x", -(1 << 24), 1 << 24, &v)) return false;
            map->start_x = int32_t(v);
            if (!w.number("y", -(1 << 24), 1 << 24, &v)) return false;
            map->start_y = int32_t(v);
            while (w.more()) {
                std::string k = line.words[w.at++];
                if (k == "angle") {
                    if (!w.number("angle", 0, 2047, &v)) return false;
                    map->start_angle = int16_t(v);
                } else if (k == "z") {
                    if (!w.field("z", &map->start_z)) return false;
                    start_raw_z = true;
                } else if (k == "height") {
                    if (!w.number("height", -(1 << 26), 1 << 26, &v)) return false;
                    map->start_z = int32_t(-v * 16);
                    start_raw_z = true;
                } else {
                    return w.fail("unknown start attribute \"" + k + "\"");
                }
            }
            continue;
        }
        if (!open) return w.fail("unknown keyword \"" + key + "\"");
        if (key == "floor" || key == "ceiling") {
            if (!parse_surface(w, open, key == "floor")) return false;
        } else if (key == "loop" || key == "hole") {
            if ((key == "loop") != open->loops.empty())
                return w.fail(key == "loop" ? "a sector has one \"loop\"; further loops are \"hole\""
                                            : "\"hole\" before the outer \"loop\"");
            if (w.more()) return w.fail("points go on lines of their own");
            open->loops.push_back(SrcLoop{{}, line.number});
        } else if (key == "point") {
            if (open->loops.empty()) return w.fail("\"point\" before \"loop\"");
            SrcPoint p{};
            int64_t v;
            if (!w.number("x", -(1 << 24), 1 << 24, &v)) return false;
            p.x = int32_t(v);
            if (!w.number("y", -(1 << 24), 1 << 24, &v)) return false;
            p.y = int32_t(v);
            p.wall = wall_defaults;
            p.repeat_given = defaults_repeat;
            p.line = line.number;
            while (w.more()) {
                std::string k = line.words[w.at++];
                if (!parse_wall_attr(w, k, &p.wall, &p.repeat_given)) return false;
            }
            open->loops.back().points.push_back(p);
        } else if (key == "walls") {
            while (w.more()) {
                std::string k = line.words[w.at++];
                if (!parse_wall_attr(w, k, &wall_defaults, &defaults_repeat)) return false;
            }
        } else {
            // sector attributes, several on a line
            w.at = 0;
            while (w.more()) {
                std::string k = line.words[w.at++];
                bool ok;
                if (k == "lotag") ok = w.field("lotag", &open->rec.lotag);
                else if (k == "hitag") ok = w.field("hitag", &open->rec.hitag);
                else if (k == "aux") ok = w.field("aux", &open->rec.aux);
                else if (k == "visibility") ok = w.field("visibility", &open->rec.visibility);
                else return w.fail("unknown sector keyword \"" + k + "\"");
                if (!ok) return false;
            }
        }
    }
    if (open) {
        *error = cnt_where(path, open->line) + "sector is not closed with \"end\"";
        return false;
    }
    if (sectors.empty()) {
        *error = path + ": the map has no sectors";
        return false;
    }
    if (!have_start) {
        *error = path + ": the map has no player start";
        return false;
    }
    if (sectors.size() > size_t(ENG_MAX_SECTORS)) {
        *error = cnt_where(path, sectors[ENG_MAX_SECTORS].line) + "more than 1024 sectors";
        return false;
    }
    if (sprites.size() > size_t(ENG_MAX_SPRITES)) {
        *error = cnt_where(path, sprites[ENG_MAX_SPRITES].line) + "more than 4096 sprites";
        return false;
    }

    // lay out walls, loop by loop, each wound with the inside on its +512 side
    std::vector<int32_t> wall_line;
    for (size_t si = 0; si < sectors.size(); si++) {
        SrcSector &s = sectors[si];
        SectorRecord rec = s.rec;
        // a closed door has its ceiling on its floor; below it is a slip of the pen
        if (rec.ceiling_z > rec.floor_z) {
            *error = cnt_where(path, s.line) + "ceiling lies below the floor";
            return false;
        }
        rec.first_wall = int16_t(map->walls.size());
        for (size_t li = 0; li < s.loops.size(); li++) {
            SrcLoop &loop = s.loops[li];
            size_t n = loop.points.size();
            if (n < 3) {
                *error = cnt_where(path, loop.line) + "a loop needs at least 3 points";
                return false;
            }
            int64_t area2 = 0;
            for (size_t k = 0; k < n; k++) {
                const SrcPoint &a = loop.points[k], &b = loop.points[(k + 1) % n];
                area2 += int64_t(a.x) * b.y - int64_t(b.x) * a.y;
                if (a.x == b.x && a.y == b.y) {
                    *error = cnt_where(path, b.line) + "point repeats the one before it";
                    return false;
                }
            }
            if (area2 == 0) {
                *error = cnt_where(path, loop.line) + "loop encloses no area";
                return false;
            }
            bool outer = li == 0;
            std::vector<SrcPoint> ordered;
            if ((area2 > 0) == outer) {
                ordered = loop.points;
            } else {
                // reversed, keeping the first edge first: wall k starts at
                // point 1 - k and carries the attributes of edge -k
                for (size_t k = 0; k < n; k++) {
                    SrcPoint p = loop.points[(n + 1 - k) % n];
                    SrcPoint attrs = loop.points[(n - k) % n];
                    attrs.x = p.x;
                    attrs.y = p.y;
                    ordered.push_back(attrs);
                }
            }
            int32_t first = int32_t(map->walls.size());
            if (first + int32_t(n) > ENG_MAX_WALLS) {
                *error = cnt_where(path, loop.line) + "more than 8192 walls";
                return false;
            }
            for (size_t k = 0; k < n; k++) {
                WallRecord w = ordered[k].wall;
                const SrcPoint &next = ordered[(k + 1) % n];
                w.x = ordered[k].x;
                w.y = ordered[k].y;
                w.next_point = int16_t(first + (k + 1) % n);
                w.other_wall = -1;
                w.other_sector = -1;
                if (!ordered[k].repeat_given) {
                    w.repeat_x = default_repeat_x(w.x, w.y, next.x, next.y);
                    w.repeat_y = 8;
                }
                map->walls.push_back(w);
                wall_line.push_back(ordered[k].line);
            }
        }
        rec.wall_count = int16_t(map->walls.size() - rec.first_wall);
        map->sectors.push_back(rec);
    }

    // pair shared edges
    std::unordered_map<EdgeKey, int32_t, EdgeHash> edges;
    edges.reserve(map->walls.size() * 2);
    std::vector<int32_t> owner(map->walls.size());
    for (size_t s = 0; s < map->sectors.size(); s++)
        for (int32_t i = map->sectors[s].first_wall; i < map->sectors[s].first_wall + map->sectors[s].wall_count; i++)
            owner[i] = int32_t(s);
    for (size_t i = 0; i < map->walls.size(); i++) {
        const WallRecord &a = map->walls[i], &b = map->walls[a.next_point];
        auto key = std::make_tuple(a.x, a.y, b.x, b.y);
        if (edges.count(key)) {
            *error = cnt_where(path, wall_line[i]) + "edge (" + std::to_string(a.x) + "," + std::to_string(a.y) +
                     ")-(" + std::to_string(b.x) + "," + std::to_string(b.y) + ") also bounds the sector at line " +
                     std::to_string(wall_line[edges[key]]) + " on the same side: the sectors overlap";
            return false;
        }
        edges[key] = int32_t(i);
    }
    for (size_t i = 0; i < map->walls.size(); i++) {
        WallRecord &a = map->walls[i];
        const WallRecord &b = map->walls[a.next_point];
        auto it = edges.find(std::make_tuple(b.x, b.y, a.x, a.y));
        if (it == edges.end()) continue;
        if (owner[it->second] == owner[i]) {
            *error = cnt_where(path, wall_line[i]) + "sector borders itself along an edge";
            return false;
        }
        a.other_wall = int16_t(it->second);
        a.other_sector = int16_t(owner[it->second]);
    }

    // no crossing or partly shared walls, no sector inside another
    WallGrid grid;
    build_wall_grid(*map, &grid);
    std::vector<int32_t> near;
    for (size_t i = 0; i < map->walls.size(); i++) {
        const WallRecord &a1 = map->walls[i], &a2 = map->walls[a1.next_point];
        Seg sa{a1.x, a1.y, a2.x, a2.y};
        walls_near(*map, grid, i, &near);
        for (int32_t j : near) {
            if (j == map->walls[i].other_wall) continue;
            const WallRecord &b1 = map->walls[j], &b2 = map->walls[b1.next_point];
            Seg sb{b1.x, b1.y, b2.x, b2.y};
            int clash = segments_clash(sa, sb);
            if (clash == 1) {
                *error = cnt_where(path, wall_line[i]) + "wall crosses the wall at line " + std::to_string(wall_line[j]);
                return false;
            }
            if (clash == 3) {
                *error = cnt_where(path, wall_line[i]) + "wall and the wall at line " + std::to_string(wall_line[j]) +
                         " meet where one of them has no point; add the point to the other";
                return false;
            }
            if (clash == 2) {
                *error = cnt_where(path, wall_line[i]) + "wall partly overlaps the wall at line " +
                         std::to_string(wall_line[j]) + "; give both the same end points";
                return false;
            }
        }
    }
    std::vector<Box> boxes;
    for (size_t b = 0; b < map->sectors.size(); b++) boxes.push_back(sector_box(*map, b));
    for (size_t a = 0; a < map->sectors.size(); a++) {
        double x, y;
        inner_sample(*map, int32_t(a), &x, &y);
        for (size_t b = 0; b < map->sectors.size(); b++)
            if (a != b && boxes[b].holds(x, y) && inside_double(*map, int32_t(b), x, y)) {
                *error = cnt_where(path, sectors[a].line) + "sector lies inside the sector at line " +
                         std::to_string(sectors[b].line);
                return false;
            }
    }

    // sprites and the start find their sectors
    for (const SrcSprite &s : sprites) {
        SpriteRecord r = s.rec;
        int32_t sector = -1;
        for (size_t b = 0; b < map->sectors.size() && sector < 0; b++)
            if (boxes[b].holds(r.x, r.y) && map_point_inside(*map, int32_t(b), r.x, r.y)) sector = int32_t(b);
        if (sector < 0) {
            *error = cnt_where(path, s.line) + "sprite lies outside every sector";
            return false;
        }
        r.sector = int16_t(sector);
        if (s.z_kind == SrcSprite::ON_FLOOR) r.z = map_floor_z_at(*map, sector, r.x, r.y);
        map->sprites.push_back(r);
    }
    int32_t start_sector = map_find_sector(*map, map->start_x, map->start_y);
    if (start_sector < 0) {
        *error = cnt_where(path, start_line) + "player start lies outside every sector";
        return false;
    }
    map->start_sector = int16_t(start_sector);
    if (!start_raw_z) map->start_z = map_floor_z_at(*map, start_sector, map->start_x, map->start_y) - CNT_EYE_HEIGHT;

    std::string why;
    if (!map_check(*map, &why)) {
        *error = path + ": " + why;
        return false;
    }
    return true;
}

bool map_compile_file(const std::string &path, CntMap *map, std::string *error) {
    std::vector<uint8_t> bytes;
    if (!cnt_read_file(path, &bytes, error)) return false;
    return map_compile_text(path, std::string(bytes.begin(), bytes.end()), map, error);
}
