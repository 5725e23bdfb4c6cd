#pragma once
// State shared by the renderer's own files (not part of the engine's interface).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/engine.h"

// the current target and the state saved around a tile target
struct TargetState {
    RenderTarget target;
    bool to_tile;
    int32_t tile;
    int32_t window_x1, window_y1, window_x2, window_y2;
    int32_t range, aspect;
};
extern TargetState render_state;

// where pixels go right now: the target, or the mirror buffer during a mirror pass
extern RenderTarget render_draw;
void render_refresh_target();             // re-reads the screen's pointer and sizes

// depth of every pixel drawn by the world pass: distance in quarter map
// units, coarser beyond 8192 units; only its order matters
using RenderDepth = uint16_t;
constexpr RenderDepth RENDER_DEPTH_FAR = 0xFFFF;
extern std::vector<RenderDepth> render_depth;   // render_draw.width * height
// per column, the rows of the wall that ended the world pass's walk there
// (y1 > y2 when none did): all of them hold depth render_end_depth, and the
// masked pass only ever brings depth nearer
extern int16_t render_end_y1[ENG_MAX_XDIM], render_end_y2[ENG_MAX_XDIM];
extern RenderDepth render_end_depth[ENG_MAX_XDIM];
extern std::vector<uint8_t> render_coverage; // mirror pass: 1 where something was painted
extern bool render_mirror_active;

inline RenderDepth render_depth_of(double d)
{
    double q = d * 4.0;
    if (!(q >= 1.0))
        return 1;
    if (q < 32768.0)
        return RenderDepth(q);
    q = 32768.0 + (q - 32768.0) / 32.0;
    return q < 65534.0 ? RenderDepth(q) : RenderDepth(65534);
}

// the view of the last world pass, read by the masked pass
struct ViewSetup {
    double ex, ey, ez;
    double cos_a, sin_a;          // forward (cos, sin); right is (-sin, cos)
    double fx, fy;                // focal lengths in pixels
    double centre_x;              // window centre column (continuous)
    double horizon_row;           // row of the horizon (continuous)
    int32_t x1, y1, x2, y2;       // window
    int16_t start_sector;
    bool valid;
    RenderTarget drawn_into;      // where the world pass drew, for the masked pass
};
extern ViewSetup render_view;
extern int16_t render_top[ENG_MAX_XDIM];    // start clip of the pass (copied from the tables)
extern int16_t render_bottom[ENG_MAX_XDIM];

void render_setup_view(int32_t x, int32_t y, int32_t z, int32_t angle, int32_t horizon);

// pictures: pixels or null; loads on demand (never the view and thumbnail tiles),
// null too when the load took the drawing target's pixels
const uint8_t *render_tile_pixels(int32_t tile);
inline bool render_tile_empty(int32_t tile)
{
    return tile < 0 || tile >= ENG_MAX_TILES || tile_size_x[tile] <= 0 || tile_size_y[tile] <= 0;
}
inline void render_mark_drawn(int32_t tile)
{
    if (tile >= 0 && tile < ENG_MAX_TILES)
        drawn_tiles[tile >> 3] |= uint8_t(1 << (tile & 7));
}

// shade table row for a palette number and a shade level (clamped)
const uint8_t *render_shade_row(int32_t pal, int32_t level);
int32_t render_distance_shade(double depth, int32_t sector);   // levels added by distance

// masked walls met by the world pass, drawn by the masked pass
struct MaskedColumn {
    int16_t x, y1, y2;
    RenderDepth depth;
    int32_t group;
    double u;           // texel column
    double v0, dv;      // texel row at y1 (pixel centre) and per row
    int32_t level;
};
struct MaskedGroup {
    int16_t wall, sector;
    RenderDepth depth;  // nearest column
    int32_t first, count;
};
extern std::vector<MaskedColumn> render_masked_columns;
extern std::vector<MaskedGroup> render_masked_groups;

// a double as an int, limited so that any picture coordinate stays in range
inline int32_t render_int(double v) { return v == v ? int32_t(std::clamp(v, -1.0e9, 1.0e9)) : 0; }

// integers k in [lo, hi) with 0 <= base + step * k < limit
inline void render_narrow(double base, double step, double limit, double &lo, double &hi)
{
    if (step > 0.0) {
        lo = std::max(lo, std::ceil(-base / step));
        hi = std::min(hi, std::ceil((limit - base) / step));
    } else if (step < 0.0) {
        lo = std::max(lo, std::floor((limit - base) / step) + 1.0);
        hi = std::min(hi, std::floor(-base / step) + 1.0);
    } else if (base < 0.0 || base >= limit) {
        hi = lo - 1.0;
    }
}

// plain drawing helpers
void render_fill_rect(RenderTarget &t, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                      uint8_t colour);
