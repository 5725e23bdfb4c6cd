// Compiles the bundled script (GAME.CON and its includes, read through the
// engine's file layer) a thousand times and prints the median time of one
// compile over several runs.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "script/script.h"

static void discard(const char *) {}

// The built group file when there is one (the script then comes from it
// alone, as with the internal defaults), else the script sources.
static bool open_script_source()
{
    std::vector<std::string> groups;
    if (const char *dir = std::getenv("QUORIN_CONTENT_DIR"))
        groups.push_back(dir);
    groups.push_back(QUORIN_BUILD "/data");
    for (const std::string &dir : groups) {
        if (std::filesystem::exists(dir + "/vask3d.grp")) {
            std::filesystem::current_path(dir);
            int32_t script = eng_group_open("vask3d.grp") >= 0 ? eng_file_open("GAME.CON", 1) : -1;
            if (script >= 0) {
                eng_file_close(script);
                use_internal_defaults = 1;
                return true;
            }
            eng_group_close_all();
        }
    }
    std::string sources = QUORIN_SOURCE "/content/con";
    if (!std::filesystem::exists(sources + "/GAME.CON"))
        return false;
    std::filesystem::current_path(sources);
    return true;
}

int main()
{
    if (!open_script_source()) {
        std::fprintf(stderr, "bench_script: no GAME.CON found\n");
        return 1;
    }
    script_output = discard;

    const int compiles = 1000;
    const int runs = 5;
    std::vector<double> per_compile;
    for (int run = 0; run < runs; run++) {
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < compiles; i++)
            script_compile_file("GAME.CON");
        auto end = std::chrono::steady_clock::now();
        if (script_error_count) {
            std::fprintf(stderr, "bench_script: the script has errors\n");
            return 1;
        }
        per_compile.push_back(std::chrono::duration<double, std::milli>(end - start).count() /
                              compiles);
    }
    std::sort(per_compile.begin(), per_compile.end());
    std::printf("compile_ms: %.4f ms\n", per_compile[runs / 2]);
    return 0;
}
