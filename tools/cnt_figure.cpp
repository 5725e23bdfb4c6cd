// Figures: small 3-D models of simple solids, drawn into the palette for
// any view angle and pose.  A figure file (content/art/figures/*.txt):
//
//   part NAME SHAPE COLOUR SX SY SZ at X Y Z [joint X Y Z] [parent NAME]
//        [turn PITCH ROLL YAW] [top T] [glow]
//   pose NAME                      then one or more frames:
//   frame                          starts a frame; the lines after it say
//     NAME PITCH [ROLL [YAW]]      how far a part turns about its joint (degrees)
//     body DX DY DZ [PITCH [ROLL]] moves and tips the whole figure (a fall)
//     hide NAME | show NAME        leaves a part out, or draws a part marked "hidden"
//     hide all                     leaves every part out (the "show" lines after it pick)
//     mask NAME | mask all         the part hides what lies behind it but shows nothing
//                                  itself (a flash drawn over its gun shows only round it)
//
// Model units are pixels: x is the figure's right, y its forward, z up, the
// origin on the ground under its middle.  SHAPE: box, ball, tube (upright
// cylinder), cone (upright, narrowing to T of its base at the top).  "turn"
// sets a part's rest orientation; a "parent" part carries its children
// through its own pose turn.  COLOUR is a palette colour of a ramp (NAME+K):
// the light moves it up and down that ramp; "glow" parts are never shaded.
// A part may be marked "hidden" (drawn only where a frame says "show").
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "tools/content.h"

namespace {

struct Vec {
    double x, y, z;
};
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec operator*(Vec a, double k) { return {a.x * k, a.y * k, a.z * k}; }
double dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec unit(Vec a) {
    double l = std::sqrt(dot(a, a));
    return l > 0 ? a * (1.0 / l) : Vec{0, 0, 1};
}

// a rotation as its three rows
struct Mat {
    Vec r[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    Vec apply(Vec v) const { return {dot(r[0], v), dot(r[1], v), dot(r[2], v)}; }
    Vec undo(Vec v) const { return r[0] * v.x + r[1] * v.y + r[2] * v.z; }   // the transpose
};
Mat operator*(const Mat &a, const Mat &b) {
    Mat m;
    for (int i = 0; i < 3; i++) {
        Vec row = a.r[i];
        m.r[i] = {row.x * b.r[0].x + row.y * b.r[1].x + row.z * b.r[2].x,
                  row.x * b.r[0].y + row.y * b.r[1].y + row.z * b.r[2].y,
                  row.x * b.r[0].z + row.y * b.r[1].z + row.z * b.r[2].z};
    }
    return m;
}
// pitch turns about x (positive lifts the front), roll about y, yaw about z
Mat rotation(double pitch, double roll, double yaw) {
    double p = pitch * M_PI / 180, r = roll * M_PI / 180, w = yaw * M_PI / 180;
    Mat mp, mr, mw;
    mp.r[0] = {1, 0, 0};
    mp.r[1] = {0, std::cos(p), -std::sin(p)};
    mp.r[2] = {0, std::sin(p), std::cos(p)};
    mr.r[0] = {std::cos(r), 0, std::sin(r)};
    mr.r[1] = {0, 1, 0};
    mr.r[2] = {-std::sin(r), 0, std::cos(r)};
    mw.r[0] = {std::cos(w), -std::sin(w), 0};
    mw.r[1] = {std::sin(w), std::cos(w), 0};
    mw.r[2] = {0, 0, 1};
    return mw * mp * mr;
}

enum Shape { BOX, BALL, TUBE, CONE };

struct Part {
    std::string name;
    Shape shape = BOX;
    int32_t colour = 0;
    Vec half{1, 1, 1}, centre{0, 0, 0}, joint{0, 0, 0};
    Mat rest;
    double top = 0.0;
    int32_t parent = -1;
    bool glow = false, hidden = false;
};

struct Turn {
    double pitch = 0, roll = 0, yaw = 0;
};

struct Frame {
    std::map<int32_t, Turn> turns;
    std::map<int32_t, bool> shown;
    std::map<int32_t, bool> masked;   // drawn into depth only: hides what lies behind, shows nothing
    Vec move{0, 0, 0};
    double pitch = 0, roll = 0;
};

// inside when below 0; not a true distance, but its gradient is the normal
double shape_field(const Part &p, Vec v) {
    double x = v.x / p.half.x, y = v.y / p.half.y, z = v.z / p.half.z;
    switch (p.shape) {
    case BOX: return std::max({std::fabs(x), std::fabs(y), std::fabs(z)}) - 1.0;
    case BALL: return std::sqrt(x * x + y * y + z * z) - 1.0;
    case TUBE: return std::max(std::sqrt(x * x + y * y), std::fabs(z)) - 1.0;
    case CONE: {
        double t = 1.0 - (z + 1.0) * 0.5 * (1.0 - p.top);
        return std::max(std::sqrt(x * x + y * y) - std::max(t, 0.02), std::fabs(z) - 1.0);
    }
    }
    return 1.0;
}

// a part placed for one frame: world = centre + basis * local
struct Placed {
    const Part *part;
    Mat basis;
    Vec centre;
    double radius;
    bool masked;
};

}  // namespace

struct CntFigure {
    std::vector<Part> parts;
    std::map<std::string, std::vector<Frame>> poses;
};

void fig_free(CntFigure *f) { delete f; }

static bool fig_fail(const std::string &path, int32_t line, const std::string &m, std::string *error) {
    *error = cnt_where(path, line) + m;
    return false;
}

CntFigure *fig_load(const std::string &path, const std::map<std::string, int32_t> &colours, std::string *error) {
    std::vector<CntLine> lines;
    if (!cnt_read_text(path, &lines, error)) return nullptr;
    auto figure = std::make_unique<CntFigure>();
    std::vector<Frame> *pose = nullptr;
    auto part_of = [&](const std::string &name) -> int32_t {
        for (size_t i = 0; i < figure->parts.size(); i++)
            if (figure->parts[i].name == name) return int32_t(i);
        return -1;
    };
    for (const CntLine &line : lines) {
        const auto &w = line.words;
        auto num = [&](size_t k, double *out) {
            int64_t whole;
            if (k >= w.size()) return false;
            if (cnt_parse_int(w[k], &whole)) {
                *out = double(whole);
                return true;
            }
            char *end = nullptr;
            *out = std::strtod(w[k].c_str(), &end);
            return end && *end == 0 && !w[k].empty();
        };
        auto bad = [&](const std::string &m) -> CntFigure * {
            fig_fail(path, line.number, m, error);
            return nullptr;
        };
        if (w[0] == "part") {
            Part p;
            if (w.size() < 7) return bad("expected \"part NAME SHAPE COLOUR SX SY SZ at X Y Z ...\"");
            p.name = w[1];
            if (part_of(p.name) >= 0) return bad("part \"" + p.name + "\" made twice");
            static const std::map<std::string, Shape> shapes = {{"box", BOX}, {"ball", BALL}, {"tube", TUBE}, {"cone", CONE}};
            auto s = shapes.find(w[2]);
            if (s == shapes.end()) return bad("unknown shape \"" + w[2] + "\" (box, ball, tube, cone)");
            p.shape = s->second;
            size_t sign = w[3].find_first_of("+-");
            auto c = colours.find(w[3].substr(0, sign));
            int64_t delta = 0;
            if (c == colours.end() || (sign != std::string::npos && !cnt_parse_int(w[3].substr(sign), &delta)))
                return bad("unknown colour \"" + w[3] + "\"");
            p.colour = int32_t(std::clamp<int64_t>(c->second + delta, 0, 254));
            double sx, sy, sz;
            if (!num(4, &sx) || !num(5, &sy) || !num(6, &sz) || sx <= 0 || sy <= 0 || sz <= 0)
                return bad("a part's three sizes must be above 0");
            p.half = {sx / 2, sy / 2, sz / 2};
            bool joint = false;
            for (size_t k = 7; k < w.size(); k++) {
                Vec v;
                if ((w[k] == "at" || w[k] == "joint") && num(k + 1, &v.x) && num(k + 2, &v.y) && num(k + 3, &v.z)) {
                    (w[k] == "at" ? p.centre : p.joint) = v;
                    joint |= w[k] == "joint";
                    k += 3;
                } else if (w[k] == "turn" && num(k + 1, &v.x) && num(k + 2, &v.y) && num(k + 3, &v.z)) {
                    p.rest = rotation(v.x, v.y, v.z);
                    k += 3;
                } else if (w[k] == "parent" && k + 1 < w.size()) {
                    p.parent = part_of(w[++k]);
                    if (p.parent < 0) return bad("unknown parent \"" + w[k] + "\" (parents come first)");
                } else if (w[k] == "top" && num(k + 1, &p.top)) {
                    k++;
                } else if (w[k] == "glow") {
                    p.glow = true;
                } else if (w[k] == "hidden") {
                    p.hidden = true;
                } else {
                    return bad("unknown or incomplete part word \"" + w[k] + "\"");
                }
            }
            if (!joint) p.joint = p.centre;
            figure->parts.push_back(p);
        } else if (w[0] == "pose") {
            if (w.size() != 2) return bad("expected \"pose NAME\"");
            if (figure->poses.count(w[1])) return bad("pose \"" + w[1] + "\" made twice");
            pose = &figure->poses[w[1]];
        } else if (w[0] == "frame") {
            if (!pose) return bad("\"frame\" outside a pose");
            pose->emplace_back();
        } else {
            if (!pose || pose->empty()) return bad("\"" + w[0] + "\" outside a pose's frame");
            Frame &f = pose->back();
            if (w[0] == "body") {
                if (!num(1, &f.move.x) || !num(2, &f.move.y) || !num(3, &f.move.z))
                    return bad("expected \"body DX DY DZ [PITCH [ROLL]]\"");
                if (w.size() > 4 && !num(4, &f.pitch)) return bad("bad body pitch");
                if (w.size() > 5 && !num(5, &f.roll)) return bad("bad body roll");
            } else if ((w[0] == "hide" || w[0] == "mask") && w.size() == 2 && w[1] == "all") {
                for (size_t k = 0; k < figure->parts.size(); k++) (w[0] == "hide" ? f.shown : f.masked)[int32_t(k)] = w[0] == "mask";
            } else if (w[0] == "hide" || w[0] == "show" || w[0] == "mask") {
                int32_t k = w.size() == 2 ? part_of(w[1]) : -1;
                if (k < 0) return bad("expected \"" + w[0] + " PART\"");
                if (w[0] == "mask") {
                    f.masked[k] = true;
                } else {
                    f.shown[k] = w[0] == "show";
                    f.masked[k] = false;
                }
            } else {
                int32_t k = part_of(w[0]);
                Turn t;
                if (k < 0) return bad("unknown part or word \"" + w[0] + "\"");
                if (!num(1, &t.pitch) || (w.size() > 2 && !num(2, &t.roll)) || (w.size() > 3 && !num(3, &t.yaw)))
                    return bad("expected \"PART PITCH [ROLL [YAW]]\"");
                f.turns[k] = t;
            }
        }
    }
    if (figure->parts.empty()) {
        fig_fail(path, 0, "a figure needs at least one part", error);
        return nullptr;
    }
    for (auto &p : figure->poses)
        if (p.second.empty()) {
            fig_fail(path, 0, "pose \"" + p.first + "\" has no frame", error);
            return nullptr;
        }
    return figure.release();
}

int32_t fig_frame_count(const CntFigure &f, const std::string &pose) {
    auto it = f.poses.find(pose);
    return it == f.poses.end() ? 0 : int32_t(it->second.size());
}

// Draws frame `frame` of a pose into a w x h picture (row by row, 255 clear):
// the figure turned by yaw degrees (0 faces the eye, 90 faces the picture's
// left), seen from `pitch` degrees above, `scale` pixels a unit, its origin
// at picture point (ox, oy).
void fig_render(const CntFigure &fig, const std::string &pose_name, int32_t frame, double yaw, double pitch,
                double scale, double ox, double oy, int32_t w, int32_t h, std::vector<uint8_t> *px) {
    static const Frame rest;
    auto pose = fig.poses.find(pose_name);
    const Frame &fr = pose == fig.poses.end() ? rest : pose->second[size_t(frame) % pose->second.size()];
    // each part's turn about its joint, carried through its parents
    std::vector<Mat> turn(fig.parts.size());
    std::vector<Vec> shift(fig.parts.size());   // world = turn * model + shift
    for (size_t i = 0; i < fig.parts.size(); i++) {
        const Part &p = fig.parts[i];
        auto t = fr.turns.find(int32_t(i));
        Mat own = t == fr.turns.end() ? Mat() : rotation(t->second.pitch, t->second.roll, t->second.yaw);
        Mat up = p.parent >= 0 ? turn[size_t(p.parent)] : Mat();
        Vec up_shift = p.parent >= 0 ? shift[size_t(p.parent)] : Vec{0, 0, 0};
        // x -> up * (J + own (x - J)) + up_shift
        turn[i] = up * own;
        shift[i] = up.apply(p.joint - own.apply(p.joint)) + up_shift;
    }
    // the body's own move and fall, then the view: figure yaw, eye pitch
    Mat body = rotation(fr.pitch, fr.roll, 0);
    double ya = yaw * M_PI / 180, pa = pitch * M_PI / 180;
    // model right/forward to screen: at yaw 0 the figure faces the eye
    Mat view;
    view.r[0] = {-std::cos(ya), -std::sin(ya), 0};   // screen x (right)
    Vec depth0 = {std::sin(ya), -std::cos(ya), 0};   // toward the eye's far side
    view.r[1] = Vec{0, 0, 1} * std::cos(pa) + depth0 * std::sin(pa);   // screen up
    view.r[2] = depth0 * std::cos(pa) - Vec{0, 0, 1} * std::sin(pa);   // depth
    std::vector<Placed> placed;
    for (size_t i = 0; i < fig.parts.size(); i++) {
        const Part &p = fig.parts[i];
        auto s = fr.shown.find(int32_t(i));
        if (s != fr.shown.end() ? !s->second : p.hidden) continue;
        Mat m = view * body * turn[i];
        Vec c = view.apply(body.apply(turn[i].apply(p.centre) + shift[i]) + fr.move);
        Mat basis = m * p.rest;   // shape coordinates to view coordinates
        auto m_it = fr.masked.find(int32_t(i));
        placed.push_back({&p, basis, c, std::sqrt(dot(p.half, p.half)), m_it != fr.masked.end() && m_it->second});
    }
    px->assign(size_t(w) * h, 255);
    std::vector<double> depth(size_t(w) * h, 1e9);
    // view space: x right, y up, z away from the eye; toward the light: up, left, near
    const Vec light = unit({-0.45, 0.8, -0.5});
    for (int32_t row = 0; row < h; row++)
        for (int32_t col = 0; col < w; col++) {
            double sx = (col + 0.5 - ox) / scale, sy = (oy - (row + 0.5)) / scale;
            double best = 1e9;
            const Placed *hit = nullptr;
            Vec hit_local{0, 0, 0};
            for (const Placed &q : placed) {
                double dx = sx - q.centre.x, dy = sy - q.centre.y;
                double across = dx * dx + dy * dy;
                if (across > q.radius * q.radius) continue;
                double reach = std::sqrt(q.radius * q.radius - across);
                double z0 = q.centre.z - reach, z1 = q.centre.z + reach;
                if (z0 >= best) continue;
                // march along the ray through the part's sphere, then narrow the entry
                const double step = 0.35;
                for (double z = z0; z <= z1 && z < best; z += step) {
                    Vec local = q.basis.undo(Vec{sx, sy, z} - q.centre);
                    if (shape_field(*q.part, local) <= 0) {
                        double lo = std::max(z0, z - step), hi = z;
                        for (int k = 0; k < 6; k++) {
                            double mid = (lo + hi) / 2;
                            if (shape_field(*q.part, q.basis.undo(Vec{sx, sy, mid} - q.centre)) <= 0) hi = mid;
                            else lo = mid;
                        }
                        best = hi;
                        hit = &q;
                        hit_local = q.basis.undo(Vec{sx, sy, hi} - q.centre);
                        break;
                    }
                }
            }
            if (!hit) continue;
            depth[size_t(row) * w + col] = best;
            if (hit->masked) continue;
            const Part &p = *hit->part;
            int32_t c = p.colour;
            if (!p.glow && c < 240) {
                const double e = 0.05;
                Vec g = {shape_field(p, hit_local + Vec{e, 0, 0}) - shape_field(p, hit_local - Vec{e, 0, 0}),
                         shape_field(p, hit_local + Vec{0, e, 0}) - shape_field(p, hit_local - Vec{0, e, 0}),
                         shape_field(p, hit_local + Vec{0, 0, e}) - shape_field(p, hit_local - Vec{0, 0, e})};
                Vec n = unit(hit->basis.apply(g));
                double lit = 0.3 + 0.8 * std::max(0.0, dot(n, light));
                int32_t base = c & ~15, k = c & 15;
                int32_t shaded = int32_t(std::lround(k + (lit - 0.7) * 10));
                c = base + std::clamp(shaded, 1, 15);
            }
            (*px)[size_t(row) * w + col] = uint8_t(c);
            depth[size_t(row) * w + col] = best;
        }
    // outline: the clear pixels beside the figure, and the far side of a step in depth
    std::vector<uint8_t> out = *px;
    for (int32_t row = 0; row < h; row++)
        for (int32_t col = 0; col < w; col++) {
            size_t i = size_t(row) * w + col;
            const int dr[4] = {-1, 1, 0, 0}, dc[4] = {0, 0, -1, 1};
            for (int k = 0; k < 4; k++) {
                int32_t r = row + dr[k], cc = col + dc[k];
                if (r < 0 || cc < 0 || r >= h || cc >= w) continue;
                size_t j = size_t(r) * w + cc;
                if ((*px)[j] == 255) continue;
                if ((*px)[i] == 255) {
                    out[i] = (*px)[j] >= 240 ? 0 : uint8_t(((*px)[j] & ~15) + 1);
                    break;
                }
                if (depth[i] - depth[j] > 2.5 && (*px)[i] < 240) {
                    out[i] = uint8_t(((*px)[i] & ~15) + std::max(1, ((*px)[i] & 15) - 4));
                    break;
                }
            }
        }
    *px = out;
}
