// The map compile of a full generated level (1024 sectors, 8192 walls, 2048
// monsters): the median milliseconds of several compiles, on one core.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_stress.h"
#include "tools/content.h"

// Compiles the text of one generated level seven times and prints the wall count and the median
// time, the fourth of the sorted runs. Reading the file and copying it to a string happen before
// the clock starts.
int main()
{
    bench_pin_one_core();
    std::string path = bench_stress_map("hall");
    // Swaps the last four characters, so it counts on a path that ends in a dot and three letters.
    path.replace(path.size() - 4, 4, ".txt");
    std::vector<uint8_t> bytes;
    std::string error;
    if (!cnt_read_file(path, &bytes, &error)) {
        std::fprintf(stderr, "bench_mapc: %s\n", error.c_str());
        return 1;
    }
    std::string text(bytes.begin(), bytes.end());
    std::vector<double> runs;
    size_t walls = 0;
    for (int run = 0; run < 7; run++) {
        // A new map for each run, so no compile starts from an earlier one's output.
        CntMap map;
        auto start = std::chrono::steady_clock::now();
        bool ok = map_compile_text(path, text, &map, &error);
        auto end = std::chrono::steady_clock::now();
        if (!ok) {
            std::fprintf(stderr, "bench_mapc: %s\n", error.c_str());
            return 1;
        }
        walls = map.walls.size();
        runs.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    std::sort(runs.begin(), runs.end());
    std::printf("mapc_walls: %zu walls\n", walls);
    std::printf("mapc_full_ms: %.2f ms\n", runs[runs.size() / 2]);
    return 0;
}
