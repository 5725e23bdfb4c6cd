// A map in use: loaded, then moved through, probed, traced, searched and drawn
// from points inside its sectors, as the game does every tick and frame.
#include "fuzz/fuzz.h"
#include "engine/engine.h"

#include <vector>

namespace {

constexpr int32_t SCREEN_W = 64, SCREEN_H = 48;
// Never resized, so the pointer handed to the engine stays valid from one input to the next.
std::vector<uint8_t> screen(SCREEN_W * SCREEN_H);

void screen_setup()
{
    eng_frame_ptr = screen.data();
    eng_screen_width = SCREEN_W;
    eng_screen_height = SCREEN_H;
    eng_bytes_per_line = SCREEN_W;
    // With a single shade level, the 256 identity entries written below fill the whole table that
    // drawing needs.
    eng_shade_levels = 1;
    for (int32_t c = 0; c < 256; c++)
        eng_palette_shades[c] = uint8_t(c);
    eng_restore_target();
    eng_set_window(0, 0, SCREEN_W - 1, SCREEN_H - 1);
    eng_set_zoom_aspect(65536, eng_natural_aspect(SCREEN_W, SCREEN_H));
}

// a point just inside the sector, off the middle of its first wall
bool point_in(int16_t s, int32_t *x, int32_t *y)
{
    // The sums are taken in 64 bits because map coordinates can be extreme. A wall from (0, 0) to
    // (1024, 0) has its middle at (512, 0) and dx > 0, so the point tried is (512, 4).
    const WallRecord &a = walls[sectors[s].first_wall];
    const WallRecord &b = walls[a.next_point];
    int64_t mx = (int64_t(a.x) + b.x) / 2, my = (int64_t(a.y) + b.y) / 2;
    int64_t dx = int64_t(b.x) - a.x, dy = int64_t(b.y) - a.y;
    // the inside lies on the +512 side of the wall's direction
    *x = int32_t(mx - (dy > 0) * 4 + (dy < 0) * 4);
    *y = int32_t(my + (dx > 0) * 4 - (dx < 0) * 4);
    // Four units can overshoot a thin sector; the caller then skips that sector.
    return eng_point_in_sector(*x, *y, s);
}

// One salt sets both directions: its low 11 bits give the angle, 0 to 2047, and the next 10 bits
// give the trace's vertical slope, -512 to 511.
void use_sector(int16_t s, uint32_t salt)
{
    int32_t x, y;
    if (!point_in(s, &x, &y))
        return;
    int32_t ceiling, floor;
    eng_ceiling_floor_z_at(s, x, y, &ceiling, &floor);
    int32_t z = int32_t((int64_t(ceiling) + floor) / 2);
    int16_t angle = int16_t(salt & 2047);
    int32_t vx = eng_cos(angle), vy = eng_sin(angle);

    int32_t mx = x, my = y;
    int16_t ms = s;
    eng_move_with_collision(&mx, &my, z, &ms, vx << 8, vy << 8, 164, 1024, 1024, 0x10001);
    // The move writes its result back, so the push starts again from the original point.
    mx = x, my = y, ms = s;
    eng_push_out(&mx, &my, z, &ms, 164, 1024, 1024, 0x10001);
    int32_t cz, ch, fz, fh;
    eng_probe_floor_ceiling(x, y, z, s, &cz, &ch, &fz, &fh, 128, 0x10001);
    int16_t hs, hw, hp;
    int32_t hx, hy, hz;
    eng_trace_hit(x, y, z, s, vx, vy, int32_t(salt >> 11 & 0x3FF) - 512, &hs, &hw, &hp, &hx, &hy, &hz,
                  0x1000040);
    // The trace's hit point and sector become the far end of the sight check.
    eng_line_of_sight(x, y, z, s, hx, hy, hz, hs);
    int16_t fs, fw, fp;
    int32_t distance;
    eng_search_tags_ahead(x, y, z, s, angle, &fs, &fw, &fp, &distance, 1280, TAGS_ANY);
    eng_find_sector(hx, hy, &ms);
    eng_render_world(x, y, z, angle, 100, s);
    eng_render_masked();
    eng_draw_overhead_map(x, y, 2048, angle);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_setup();
    fuzz_write("fuzz.map", data, size);
    return fuzz_run([&] {
        screen_setup();
        int32_t x, y, z;
        int16_t angle, sector;
        eng_init_sprite_lists();
        if (eng_load_map("fuzz.map", &x, &y, &z, &angle, &sector) < 0)
            return;
        // Taken from the size alone, so a saved input replays the same calls.
        uint32_t salt = uint32_t(size) * 2654435761u;
        int16_t count = num_sectors < 16 ? num_sectors : 16;
        // With no sectors the loop never runs, which also keeps the modulo from dividing by zero.
        for (int16_t k = 0; k < count; k++)
            use_sector(int16_t((k * 7 + salt) % uint32_t(num_sectors)), salt + uint32_t(k) * 40503u);
        eng_render_world(x, y, z, angle, 100, sector);
        eng_render_masked();
    });
}
