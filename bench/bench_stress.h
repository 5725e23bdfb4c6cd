// The generated levels at the engine's limits, built beside the benchmarks
// (bench/stress/*.MAP), and pinning a benchmark to the core it starts on.
#pragma once

#include <sched.h>

#include <filesystem>
#include <string>

inline std::string bench_stress_map(const char *kind)
{
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return (exe.parent_path() / "stress" / (std::string(kind) + ".MAP")).string();
}

inline void bench_pin_one_core()
{
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu() >= 0 ? sched_getcpu() : 0, &one);
    sched_setaffinity(0, sizeof one, &one);
}
