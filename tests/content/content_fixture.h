#pragma once
// Shared pieces of the content tests: a scratch folder to work in, the
// source and built-content folders, and files written in one call.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/content.h"

// a fresh folder that is the current directory while the object lives
struct ScratchDir {
    std::filesystem::path old, path;
    ScratchDir() {
        old = std::filesystem::current_path();
        char name[] = "/tmp/quorin-content-XXXXXX";
        path = mkdtemp(name);
        std::filesystem::current_path(path);
        eng_group_close_all();
    }
    ~ScratchDir() {
        eng_group_close_all();
        std::filesystem::current_path(old);
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

inline std::string source_dir() {
    const char *env = std::getenv("QUORIN_SOURCE_DIR");
    return env ? env : QUORIN_TEST_SOURCE_DIR;
}

// the built content, found from the build folder the tests run in
inline std::string content_dir() {
    const char *env = std::getenv("QUORIN_CONTENT_DIR");
    return env ? env : QUORIN_TEST_CONTENT_DIR;
}

inline void put_file(const std::string &path, const std::vector<uint8_t> &bytes) {
    std::string error;
    if (!cnt_write_file(path, bytes, &error)) throw std::runtime_error(error);
}

inline std::vector<uint8_t> get_file(const std::string &path) {
    std::vector<uint8_t> bytes;
    std::string error;
    if (!cnt_read_file(path, &bytes, &error)) throw std::runtime_error(error);
    return bytes;
}
