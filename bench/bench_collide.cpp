// Clipped moves and hit-scan rays in the bundled levels, from seeded random
// starts: nanoseconds per call, the median of five runs of 200000 calls in
// each level (two million of each call in all), averaged over the levels.
#include "engine/engine.h"
#include "bench/bench_stress.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace {

// Times three engine calls on loaded maps: clipped moves, hit-scan rays and sector lookups from a
// poor hint. make_starts fills a list of random places from the map in memory, median_ns runs a
// call over that list, and main adds up the results per map. The engine holds one map at a time,
// so starts must be made and used before the next load. The random state runs on through the whole
// program, so an extra draw anywhere changes the starts that follow.
constexpr int RUNS = 5;
constexpr int CALLS_PER_RUN = 200000;
constexpr int STARTS_PER_MAP = 4096;
const char *const MAPS[] = {"E1L1.MAP", "E1L2.MAP"};

// A fixed seed, so that runs on the same maps time the same starts.
uint32_t lcg = 20261226;
uint32_t next_random()
{
    lcg = lcg * 1664525u + 1013904223u;
    // The low bits of such a generator repeat after short periods, so the lowest eight are
    // dropped; 24 bits remain.
    return lcg >> 8;
}

struct Start {
    int32_t x, y, z;
    int16_t sector;
    int32_t vx, vy, vz;
};

std::filesystem::path content_dir()
{
    if (const char *env = std::getenv("QUORIN_CONTENT_DIR"))
        return env;
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // Two levels up from the program: build/bench/x leads to build/data. If the link cannot be
    // read the path is empty and the result is plain "data".
    return exe.parent_path().parent_path() / "data";
}

// random points inside random sectors, each with a walking velocity and a ray slope
bool make_starts(std::vector<Start> &starts)
{
    // At most 4096 * 64 = 262144 tries, so a map with little room ends the loop with fewer starts,
    // or none, which returns false.
    for (int tries = 0; starts.size() < STARTS_PER_MAP && tries < STARTS_PER_MAP * 64; tries++) {
        int16_t s = int16_t(next_random() % uint32_t(num_sectors));
        const SectorRecord &sec = sectors[s];
        int32_t x1 = INT32_MAX, y1 = INT32_MAX, x2 = INT32_MIN, y2 = INT32_MIN;
        for (int w = sec.first_wall; w < sec.first_wall + sec.wall_count; w++) {
            x1 = std::min(x1, walls[w].x);
            y1 = std::min(y1, walls[w].y);
            x2 = std::max(x2, walls[w].x);
            y2 = std::max(y2, walls[w].y);
        }
        // Also keeps the two remainders below from dividing by zero.
        if (x2 <= x1 || y2 <= y1)
            continue;
        Start st;
        st.x = x1 + int32_t(next_random() % uint32_t(x2 - x1));
        st.y = y1 + int32_t(next_random() % uint32_t(y2 - y1));
        // The box is only a bound; a point in it may lie outside the sector's walls.
        if (!eng_point_in_sector(st.x, st.y, s))
            continue;
        int32_t c = eng_ceiling_z_at(s, st.x, st.y), f = eng_floor_z_at(s, st.x, st.y);
        if (f - c < 2048)
            continue;
        // z grows downward: 10240 above the floor, but at least 1024 below the ceiling. With the
        // ceiling at 0, a floor at 16384 gives 6144 and a floor at 4096 gives 1024.
        st.z = std::max(c + 1024, f - 10240);
        st.sector = s;
        int32_t angle = int32_t(next_random() & 2047);
        // 4 to 63.
        int32_t speed = 4 + int32_t(next_random() % 60);     // map units a tick
        st.vx = eng_cos(angle) * speed;
        st.vy = eng_sin(angle) * speed;
        st.vz = int32_t(next_random() % 8192) - 4096;
        starts.push_back(st);
    }
    return !starts.empty();
}

template <typename Call>
double median_ns(const std::vector<Start> &starts, Call call)
{
    std::vector<double> runs;
    for (int r = 0; r < RUNS; r++) {
        auto begin = std::chrono::steady_clock::now();
        for (int i = 0; i < CALLS_PER_RUN; i++)
            call(starts[size_t(i) % starts.size()]);
        auto end = std::chrono::steady_clock::now();
        runs.push_back(std::chrono::duration<double, std::nano>(end - begin).count() / CALLS_PER_RUN);
    }
    std::sort(runs.begin(), runs.end());
    // Index 2 of the five sorted runs, so a single disturbed run does not shift the figure.
    return runs[RUNS / 2];
}

// points in random sectors looked up from a hint that neither holds them nor
// borders a sector that does, so that every lookup falls back to its search
double find_sector_miss_ns(const char *map)
{
    int32_t x, y, z;
    int16_t angle, sector;
    // Replaces the map in memory, so starts made earlier no longer fit it.
    if (eng_load_map(map, &x, &y, &z, &angle, &sector) < 0)
        return -1;
    struct Miss {
        int32_t x, y;
        int16_t hint;
    };
    std::vector<Miss> misses;
    std::vector<Start> starts;
    // The result can be ignored, since no starts means no misses and -1 below.
    make_starts(starts);
    for (const Start &st : starts) {
        // Up to 16 hints are tried for each point; a point that gets no distant one is left out.
        for (int tries = 0; tries < 16; tries++) {
            int16_t hint = int16_t(next_random() % uint32_t(num_sectors));
            bool near = hint == st.sector;
            // A wall that opens into the point's sector makes the hint a neighbour, where the
            // lookup could succeed without its search.
            for (int w = sectors[hint].first_wall; w < sectors[hint].first_wall + sectors[hint].wall_count; w++)
                near = near || walls[w].other_sector == st.sector;
            if (!near) {
                misses.push_back({st.x, st.y, hint});
                break;
            }
        }
    }
    if (misses.empty())
        return -1;
    std::vector<double> runs;
    int64_t sink = 0;
    for (int r = 0; r < RUNS; r++) {
        auto begin = std::chrono::steady_clock::now();
        for (int i = 0; i < CALLS_PER_RUN; i++) {
            const Miss &m = misses[size_t(i) % misses.size()];
            // A fresh copy for each call, because the lookup gets a pointer to it and the next
            // round needs the hint unchanged.
            int16_t s = m.hint;
            sink += eng_find_sector(m.x, m.y, &s);
        }
        auto end = std::chrono::steady_clock::now();
        runs.push_back(std::chrono::duration<double, std::nano>(end - begin).count() / CALLS_PER_RUN);
    }
    // Reading the sum keeps the compiler from dropping the timed calls; the value 42 itself has no
    // meaning.
    if (sink == 42)
        std::fprintf(stderr, " ");
    std::sort(runs.begin(), runs.end());
    return runs[RUNS / 2];
}

} // namespace

int main()
{
    bench_pin_one_core();
    std::filesystem::path dir = content_dir();
    // The group, art and map names that follow are relative, so the folder has to be entered
    // first.
    if (chdir(dir.c_str()) != 0 || !std::filesystem::exists("vask3d.grp")) {
        std::fprintf(stderr, "bench_collide: no built content in %s\n", dir.c_str());
        return 1;
    }
    eng_group_open("vask3d.grp");
    eng_init();
    eng_load_art("tiles000.art");

    // the world arrays hold one map at a time: time each map's share in turn
    double move_total = 0, trace_total = 0;
    int maps = 0;
    for (const char *name : MAPS) {
        int32_t x, y, z;
        int16_t angle, sector;
        if (eng_load_map(name, &x, &y, &z, &angle, &sector) < 0) {
            std::fprintf(stderr, "bench_collide: %s did not load\n", name);
            return 1;
        }
        std::vector<Start> starts;
        if (!make_starts(starts)) {
            std::fprintf(stderr, "bench_collide: no room to start in %s\n", name);
            return 1;
        }
        int64_t sink = 0;
        move_total += median_ns(starts, [&](const Start &st) {
            // The move gets pointers to position and sector, so it works on copies and the shared
            // starts stay as they were for the next run.
            int32_t mx = st.x, my = st.y;
            int16_t ms = st.sector;
            sink += eng_move_with_collision(&mx, &my, st.z, &ms, st.vx, st.vy, 164, 1024, 5120,
                                            CLIP_MOVE);
            sink += mx + my + ms;
        });
        trace_total += median_ns(starts, [&](const Start &st) {
            int16_t hs, hw, hspr;
            int32_t hx, hy, hz;
            sink += eng_trace_hit(st.x, st.y, st.z, st.sector, st.vx, st.vy, st.vz, &hs, &hw, &hspr,
                                  &hx, &hy, &hz, CLIP_RAY);
            sink += hx + hy + hz + hw + hspr;
        });
        maps++;
        if (sink == 42)
            std::fprintf(stderr, " ");
    }
    // The mean over the maps of each map's median.
    std::printf("move_ns: %.1f ns\n", move_total / maps);
    std::printf("trace_ns: %.1f ns\n", trace_total / maps);

    // the lookup's fallback on the bundled first level and on a full map
    double small = find_sector_miss_ns("E1L1.MAP");
    // These lookups load maps of their own, so they come after the timings above.
    double full = find_sector_miss_ns(bench_stress_map("hall").c_str());
    if (small < 0 || full < 0) {
        std::fprintf(stderr, "bench_collide: the levels for the sector lookup did not load\n");
        return 1;
    }
    std::printf("find_sector_miss_ns_e1l1: %.1f ns\n", small);
    std::printf("find_sector_miss_ns: %.1f ns\n", full);
    return 0;
}
