/*
 * Enters a new temporary directory and, on destruction, closes the archives, returns to the old
 * directory and only then deletes the new one.
 */
#include "engine/tests/fixture.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

TempDir::TempDir()
{
    char buf[] = "/tmp/engtestXXXXXX";
    path = mkdtemp(buf);
    old_cwd = std::filesystem::current_path().string();
    std::filesystem::current_path(path);
}

TempDir::~TempDir()
{
    eng_group_close_all();
    std::filesystem::current_path(old_cwd);
    std::filesystem::remove_all(path);
}
