// Renderer benchmark: the bundled levels from a fixed set of eyes at three
// screen sizes, world pass and masked pass, on one core.  Prints the median
// milliseconds per frame of several runs for each size.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "actors/actors.h"
#include "bench/bench_stress.h"
#include "screen/screen.h"
#include "script/script.h"
#include "tools/content.h"

namespace {

struct Eye {
    int32_t x, y, z, angle, horizon, sector;
};

std::string content_dir()
{
    if (const char *d = std::getenv("QUORIN_CONTENT_DIR"))
        return d;
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return (exe.parent_path().parent_path() / "data").string();
}

// the maps' starts turned to the four sides, and looking up and down
std::vector<Eye> eyes_of(const char *map)
{
    std::vector<Eye> eyes;
    int32_t x, y, z;
    int16_t angle, sector;
    if (eng_load_map(map, &x, &y, &z, &angle, &sector) < 0)
        return eyes;
    for (int32_t turn = 0; turn < 2048; turn += 512)
        eyes.push_back({x, y, z, (angle + turn) & 2047, 100, sector});
    eyes.push_back({x, y, z, angle, 150, sector});
    eyes.push_back({x, y, z, (angle + 256) & 2047, 60, sector});
    return eyes;
}

// six troopers in a row ahead of the eye, in its sector, in their standing
// action, so that the sprite pass has monsters to turn and shade
std::vector<int16_t> troopers_ahead(const Eye &e)
{
    std::vector<int16_t> placed;
    ActorHeader header{};
    actor_script_header(1680, &header);
    for (int32_t k = 0; k < 6; k++) {
        int32_t along = 640 + 160 * k, across = (k % 3 - 1) * 256;
        int32_t x = e.x + (eng_cos(e.angle) * along >> 14) - (eng_sin(e.angle) * across >> 14);
        int32_t y = e.y + (eng_sin(e.angle) * along >> 14) + (eng_cos(e.angle) * across >> 14);
        int16_t sector = int16_t(e.sector);
        if (eng_find_sector(x, y, &sector) < 0)
            continue;
        int16_t i = eng_alloc_sprite(sector, STAT_ACTIVE);
        if (i < 0)
            break;
        SpriteRecord &s = sprites[i];
        s = SpriteRecord{};
        s.x = x;
        s.y = y;
        s.z = eng_floor_z_at(sector, x, y);
        s.tile = 1680;
        s.cstat = 257;
        s.size_x = s.size_y = 40;
        s.sector = sector;
        s.status = STAT_ACTIVE;
        s.angle = int16_t((e.angle + 300 * k) & 2047);
        s.parent_sprite = i;
        s.strength = 30;
        actors[i] = ActorExtraRecord{};
        actors[i].prev_x = x - 40;
        actors[i].prev_y = y;
        actors[i].prev_z = s.z;
        actors[i].floor_z = s.z;
        actors[i].t[4] = header.action;
        placed.push_back(i);
    }
    return placed;
}

// The 800x600 view with monsters in sight and the sprite pass between the
// renderer's two passes, as the game draws it.
double animated_frame_ms(const char *const *maps, int32_t map_count)
{
    std::vector<uint8_t> frame;
    cnt_engine_screen(&frame, 800, 600);
    std::vector<double> runs;
    for (int32_t run = 0; run < 7; run++) {
        double total = 0.0;
        int32_t frames = 0;
        for (int32_t m = 0; m < map_count; m++) {
            std::vector<Eye> eyes = eyes_of(maps[m]);
            for (const Eye &e : eyes) {
                std::vector<int16_t> placed = troopers_ahead(e);
                auto draw = [&] {
                    eng_render_world(e.x, e.y, e.z, e.angle, e.horizon, e.sector);
                    scene_adjust_visible_sprites(e.x, e.y, e.angle, 32768);
                    eng_render_masked();
                };
                draw();                 // loads the pictures; not timed
                auto start = std::chrono::steady_clock::now();
                for (int32_t rep = 0; rep < 8; rep++, frames++)
                    draw();
                total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
                for (int16_t i : placed)
                    eng_free_sprite(i);
            }
        }
        if (frames == 0)
            return -1.0;
        runs.push_back(total / frames);
    }
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2];
}

}  // namespace

int main()
{
    bench_pin_one_core();
    if (!cnt_engine_load_content("bench_render", content_dir()))
        return 1;
    const char *maps[] = {"E1L1.MAP", "E1L2.MAP"};
    const int32_t sizes[][2] = {{320, 200}, {640, 480}, {800, 600}};
    eng_visibility = 512;
    std::vector<double> medians;
    for (const auto &size : sizes) {
        int32_t w = size[0], h = size[1];
        std::vector<uint8_t> frame;
        cnt_engine_screen(&frame, w, h);
        std::vector<double> runs;
        for (int32_t run = 0; run < 7; run++) {
            double total = 0.0;
            int32_t frames = 0;
            for (const char *map : maps) {
                std::vector<Eye> eyes = eyes_of(map);
                // a first frame loads the pictures; it is not timed
                for (const Eye &e : eyes) {
                    eng_render_world(e.x, e.y, e.z, e.angle, e.horizon, e.sector);
                    eng_render_masked();
                }
                auto start = std::chrono::steady_clock::now();
                for (int32_t rep = 0; rep < 8; rep++)
                    for (const Eye &e : eyes) {
                        eng_render_world(e.x, e.y, e.z, e.angle, e.horizon, e.sector);
                        eng_render_masked();
                        frames++;
                    }
                total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            }
            if (frames == 0) {
                std::fprintf(stderr, "bench_render: the bundled maps could not be loaded\n");
                return 1;
            }
            runs.push_back(total / frames);
        }
        std::sort(runs.begin(), runs.end());
        std::printf("frame_ms_%dx%d: %.3f ms\n", w, h, runs[runs.size() / 2]);
        std::fflush(stdout);
    }
    // the game's script gives the troopers their actions; its messages stay quiet
    script_output = [](const char *) {};
    script_compile_file("GAME.CON");
    std::printf("frame_ms_800x600_monsters: %.3f ms\n", animated_frame_ms(maps, 2));
    std::fflush(stdout);

    // the generated levels at the engine's limits, their own monsters in
    // view, against the bundled first level drawn the same way in this run
    const char *first[] = {"E1L1.MAP"};
    std::string hall = bench_stress_map("hall"), rooms = bench_stress_map("rooms");
    const char *hall_map[] = {hall.c_str()}, *rooms_map[] = {rooms.c_str()};
    double e1l1_ms = animated_frame_ms(first, 1);
    double hall_ms = animated_frame_ms(hall_map, 1);
    double rooms_ms = animated_frame_ms(rooms_map, 1);
    if (hall_ms < 0 || rooms_ms < 0) {
        std::fprintf(stderr, "bench_render: the generated levels could not be loaded\n");
        return 1;
    }
    std::printf("frame_ms_800x600_e1l1: %.3f ms\n", e1l1_ms);
    std::printf("frame_ms_800x600_hall: %.3f ms\n", hall_ms);
    std::printf("frame_ms_800x600_rooms: %.3f ms\n", rooms_ms);
    return 0;
}
