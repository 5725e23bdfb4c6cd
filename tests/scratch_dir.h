#pragma once
// Scratch folders for tests.  A death test ends its child process inside the
// test, where no TearDown runs, so every folder is also removed when the
// process that made it exits.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

inline std::vector<std::filesystem::path> &test_scratch_dirs()
{
    static std::vector<std::filesystem::path> dirs;
    return dirs;
}

inline void test_remove_scratch_dirs()
{
    std::error_code ec;
    for (const std::filesystem::path &d : test_scratch_dirs())
        std::filesystem::remove_all(d, ec);
    test_scratch_dirs().clear();
}

// a new folder named prefix and six random characters in the system's
// temporary folder, or an empty path when none could be made
inline std::filesystem::path test_make_scratch_dir(const char *prefix)
{
    // the list exists before the handler is registered, so it outlives it
    static bool registered = (test_scratch_dirs(), std::atexit(test_remove_scratch_dirs) == 0);
    (void)registered;
    std::string pattern = (std::filesystem::temp_directory_path() / prefix).string() + "XXXXXX";
    if (!mkdtemp(pattern.data()))
        return {};
    test_scratch_dirs().push_back(pattern);
    return pattern;
}
