// Renderer benchmark: the bundled levels from a fixed set of eyes at three
// screen sizes, world pass and masked pass, on one core.  Prints the median
// milliseconds per frame of several runs for each size.
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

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

}  // namespace

int main()
{
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu() >= 0 ? sched_getcpu() : 0, &one);
    sched_setaffinity(0, sizeof one, &one);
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
    return 0;
}
