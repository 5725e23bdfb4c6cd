#pragma once
// The frame as the last page flip showed it, for tests that run the real
// game: the engine's hook copies it out before sampling input, and a test
// may write it to a picture for a look.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "shell/shell.h"
#include "tests/bundled_game.h"

namespace {

std::vector<uint8_t> shown;

[[maybe_unused]] void capture_then_sample()
{
    shown.resize(size_t(eng_screen_width) * eng_screen_height);
    for (int32_t y = 0; y < eng_screen_height; y++)
        std::copy_n(eng_frame_ptr + eng_row_offsets[y], eng_screen_width,
                    shown.data() + size_t(y) * eng_screen_width);
    net_frame_hook();
}

[[maybe_unused]] void write_ppm(const char *path)
{
    FILE *f = std::fopen(path, "wb");
    ASSERT_NE(f, nullptr) << path;
    std::fprintf(f, "P6\n%d %d\n255\n", eng_screen_width, eng_screen_height);
    for (uint8_t v : shown) {
        const uint8_t *c = &eng_palette_sent[v * 4];
        uint8_t rgb[3] = {uint8_t(c[2] * 255 / 63), uint8_t(c[1] * 255 / 63),
                          uint8_t(c[0] * 255 / 63)};
        std::fwrite(rgb, 1, 3, f);
    }
    std::fclose(f);
}

// Enters the built content folder; false when there is none.  The picture
// dump path the environment may ask for is made absolute first.
[[maybe_unused]] bool shown_enter_content(std::string &dump_path)
{
    std::filesystem::path content = test_content_dir();
    if (!std::filesystem::exists(content / "vask3d.grp"))
        return false;
    const char *dump = std::getenv("QUORIN_VIEW_DUMP");
    dump_path = dump ? std::filesystem::absolute(dump).string() : "";
    return chdir(content.c_str()) == 0;
}

}  // namespace
