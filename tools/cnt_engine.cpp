// The engine over the built content, for the tools, benchmarks and tests that
// draw the bundled levels without the game around them.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "tools/content.h"

// Readies the engine over the built content and draws single views of it into a caller's pixel
// buffer. Loading comes first, because drawing needs the tile art; then a screen is set, which
// points the engine at the buffer; then views are drawn into it. The state passed between these
// steps sits in the engine's globals, so one screen is current at a time.
bool cnt_engine_load_content(const char *who, const std::string &dir)
{
    if (chdir(dir.c_str()) != 0) {
        std::fprintf(stderr, "%s: no content folder %s\n", who, dir.c_str());
        return false;
    }
    eng_cache_init(64 << 20);
    eng_group_open("vask3d.grp");
    eng_init();
    if (eng_load_art("tiles000.art") != 0) {
        std::fprintf(stderr, "%s: no tile art\n", who);
        return false;
    }
    return true;
}

void cnt_engine_screen(std::vector<uint8_t> *frame, int32_t width, int32_t height)
{
    // The engine keeps a raw pointer into this vector, so it must stay alive and unresized until
    // drawing ends or another screen is set.
    frame->assign(size_t(width) * size_t(height), 0);
    eng_frame_ptr = frame->data();
    eng_screen_width = width;
    eng_screen_height = height;
    eng_bytes_per_line = width;
    eng_set_window(0, 0, width - 1, height - 1);
    eng_set_zoom_aspect(65536, eng_natural_aspect(width, height));
}

namespace {

constexpr int16_t MIRROR_TILE = 560;

// the nearest mirror wall by |dx| + |dy|, as the game picks it, or -1
int32_t nearest_mirror(int32_t x, int32_t y)
{
    int32_t best = -1;
    int64_t best_d = 0;
    for (int32_t w = 0; w < num_walls; w++) {
        const WallRecord &r = walls[w];
        if (r.over_tile != MIRROR_TILE || !(r.flags & WALL_ONE_WAY) || r.other_sector < 0 ||
            r.other_sector >= num_sectors)
            continue;
        int64_t d = std::llabs(int64_t(r.x) - x) + std::llabs(int64_t(r.y) - y);
        // The strict comparison lets the lowest-numbered wall win a tie.
        if (best < 0 || d < best_d) {
            best = w;
            best_d = d;
        }
    }
    return best;
}

}  // namespace

void cnt_engine_draw_view(int32_t x, int32_t y, int32_t z, int32_t angle, int32_t horizon,
                          int32_t sector)
{
    // One bit per tile: 560 is byte 70, bit 0. Clearing it first means a set bit after the render
    // comes from this view, not an earlier one.
    drawn_tiles[MIRROR_TILE >> 3] &= uint8_t(~(1 << (MIRROR_TILE & 7)));
    eng_render_world(x, y, z, angle, horizon, sector);
    int32_t mirror = nearest_mirror(x, y);
    if (mirror >= 0 && (drawn_tiles[MIRROR_TILE >> 3] & (1 << (MIRROR_TILE & 7)))) {
        int32_t mx, my;
        int16_t ma;
        eng_mirror_begin(x, y, z, angle, horizon, mirror, walls[mirror].other_sector, &mx, &my, &ma);
        int32_t v = eng_visibility;
        // About three quarters of the visibility for the reflection: 512 gives 256 + 128 = 384.
        // The old value must be back before the real view is drawn again.
        eng_visibility = (v >> 1) + (v >> 2);
        eng_render_world(mx, my, z, ma, horizon, walls[mirror].other_sector + ENG_MIRROR_SECTOR_FLAG);
        eng_render_masked();
        eng_mirror_finish();
        eng_visibility = v;
        eng_render_world(x, y, z, angle, horizon, sector);
    }
    eng_render_masked();
}
