// What the benchmarks that run the real game share: finding the built
// content, and keeping the start-up's console lines out of their figures.
// QUORIN_BUILD names the build folder.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

inline bool bench_enter_content_dir()
{
    std::vector<std::string> dirs;
    if (const char *dir = std::getenv("QUORIN_CONTENT_DIR"))
        dirs.push_back(dir);
    dirs.push_back(QUORIN_BUILD "/data");
    for (const std::string &dir : dirs)
        if (std::filesystem::exists(dir + "/vask3d.grp")) {
            std::filesystem::current_path(dir);
            return true;
        }
    return false;
}

// the start-up talks on standard output; the benchmark's figures go there alone
struct BenchQuietStdout {
    int saved;
    BenchQuietStdout()
    {
        std::fflush(stdout);
        saved = dup(1);
        FILE *null = std::fopen("/dev/null", "w");
        dup2(fileno(null), 1);
        std::fclose(null);
    }
    ~BenchQuietStdout()
    {
        std::fflush(stdout);
        dup2(saved, 1);
        close(saved);
    }
};
