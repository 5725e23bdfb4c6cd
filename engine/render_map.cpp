// The textured overhead map: the floors of the sectors the player has seen,
// filled row by row in the same transform as the game's line map, so that its
// lines sit on the fills.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/engine.h"
#include "engine/render_local.h"

namespace {

// A wall in screen pixels, running from its own point to its next point.
struct Edge {
    double x1, y1, x2, y2;
};

}  // namespace

// Projects a seen sector's walls to the screen, finds where pixel rows cross them and fills
// between pairs of crossings, mapping pixels back to the world for the floor texture. (x, y) is
// the map point shown at the target's centre.
void eng_draw_overhead_map(int32_t x, int32_t y, int32_t zoom, int32_t angle)
{
    eng_call_frame_hook();
    RenderTarget t = eng_current_target();
    if (!t.pixels)
        return;
    // map point (dx, dy) from the centre goes to (a00 dx + a01 dy, a10 dx + a11 dy) pixels
    double xv = double(eng_sin(-angle)) * zoom, yv = double(eng_sin(1536 - angle)) * zoom;
    double aspect = eng_view_aspect / 65536.0;
    double k = 1.0 / (65536.0 * 4096.0);
    double a00 = xv * k, a01 = -yv * k, a10 = yv * aspect * k, a11 = xv * aspect * k;
    double det = a00 * a11 - a01 * a10;
    // Zero zoom or aspect flattens the map, leaving no way back from pixels to world points.
    if (det == 0.0)
        return;
    double i00 = a11 / det, i01 = -a01 / det, i10 = -a10 / det, i11 = a00 / det;
    double cx = t.width / 2.0, cy = t.height / 2.0;
    int32_t wx1 = eng_window_x1, wx2 = std::min(eng_window_x2, t.width - 1);
    int32_t wy1 = eng_window_y1, wy2 = std::min(eng_window_y2, t.height - 1);
    std::vector<Edge> edges;
    std::vector<double> cross;
    for (int32_t s = 0; s < num_sectors; s++) {
        if (!(seen_sectors[s >> 3] & (1 << (s & 7))))
            continue;
        const SectorRecord &sec = sectors[s];
        const uint8_t *pix = render_tile_pixels(sec.floor_tile);
        if (render_state.target.pixels != t.pixels)
            return;                       // the load evicted the tile drawn into
        if (!pix)
            continue;
        int32_t tw = tile_size_x[sec.floor_tile], th = tile_size_y[sec.floor_tile];
        edges.clear();
        double ymin = 1e18, ymax = -1e18;
        int32_t end = std::min<int32_t>(sec.first_wall + sec.wall_count, num_walls);
        // All of the sector's wall loops go into one edge list, inner ones included, so the
        // pairing below leaves holes open.
        for (int32_t w = std::max<int32_t>(sec.first_wall, 0); w < end; w++) {
            int32_t n = walls[w].next_point;
            if (n < 0 || n >= num_walls)
                continue;
            double dx1 = double(walls[w].x) - x, dy1 = double(walls[w].y) - y;
            double dx2 = double(walls[n].x) - x, dy2 = double(walls[n].y) - y;
            Edge e{cx + a00 * dx1 + a01 * dy1, cy + a10 * dx1 + a11 * dy1,
                   cx + a00 * dx2 + a01 * dy2, cy + a10 * dx2 + a11 * dy2};
            ymin = std::min({ymin, e.y1, e.y2});
            ymax = std::max({ymax, e.y1, e.y2});
            edges.push_back(e);
        }
        int32_t r1 = std::max<int32_t>(wy1, int32_t(std::max(std::floor(ymin), -1.0e6)));
        int32_t r2 = std::min<int32_t>(wy2, int32_t(std::min(std::ceil(ymax), 1.0e6)));
        const uint8_t *shade = render_shade_row(sec.floor_pal, sec.floor_shade);
        for (int32_t row = r1; row <= r2; row++) {
            double yc = row + 0.5;
            cross.clear();
            for (const Edge &e : edges) {
                // An end exactly on the row centre counts as above it. With edges 2 to 5.5 and 5.5
                // to 9 at yc = 5.5, only the second crosses, so the shared corner is not counted
                // twice. Level edges are skipped too, which avoids dividing by zero.
                if ((e.y1 <= yc) == (e.y2 <= yc))
                    continue;
                cross.push_back(e.x1 + (yc - e.y1) * (e.x2 - e.x1) / (e.y2 - e.y1));
            }
            std::sort(cross.begin(), cross.end());
            uint8_t *dst = t.pixels + int64_t(row) * t.pitch;
            // Sorted crossings alternate between entering and leaving the floor; an unpaired last
            // one is ignored.
            for (size_t i = 0; i + 1 < cross.size(); i += 2) {
                // Takes pixels whose centres lie between the crossings: 10.2 to 14.7 gives columns
                // 10 to 14. A neighbour starting at 14.7 begins at column 15, so shared walls
                // leave neither gap nor overlap.
                int32_t c1 = std::max<int32_t>(wx1, render_int(std::ceil(std::max(cross[i], -1.0e6) - 0.5)));
                int32_t c2 = std::min<int32_t>(wx2, render_int(std::ceil(std::min(cross[i + 1], 1.0e6) - 0.5)) - 1);
                if (c1 > c2)
                    continue;
                // world position of the first pixel and per pixel, in texels
                double qx = c1 + 0.5 - cx, qy = yc - cy;
                double wxp = x + i00 * qx + i01 * qy, wyp = y + i10 * qx + i11 * qy;
                // A texel covers 16 map units, counted from the map's origin so that the pattern
                // runs on across sectors. World x = 40 with a pan of 3 gives 5.5, texel 5. Each
                // map unit is 4096 steps here, so 32 bits would overflow at 524288 units.
                int64_t uf = int64_t(std::floor((wxp / 16.0 + sec.floor_pan_x) * 65536.0));
                int64_t vf = int64_t(std::floor((wyp / 16.0 + sec.floor_pan_y) * 65536.0));
                int64_t du = int64_t(std::floor(i00 / 16.0 * 65536.0));
                int64_t dv = int64_t(std::floor(i10 / 16.0 * 65536.0));
                for (int32_t col = c1; col <= c2; col++, uf += du, vf += dv) {
                    // The remainder keeps the sign of a negative coordinate, hence the corrections
                    // below: with tw = 64, -1 becomes 63.
                    int64_t u = (uf >> 16) % tw, v = (vf >> 16) % th;
                    if (u < 0)
                        u += tw;
                    if (v < 0)
                        v += th;
                    dst[col] = shade[pix[u * th + v]];
                }
            }
        }
    }
}
