// The content tools' readers: the level language (compiled, checked, written
// and read back), a map file as mapdump reads it (described, recompiled and
// drawn) and a group archive as grppack reads it.  The first byte picks one.
#include "fuzz/fuzz.h"
#include "tools/content.h"

#include <string>
#include <vector>

namespace {

void level_text(const std::string &text)
{
    CntMap map;
    std::string error;
    if (!map_compile_text("fuzz.txt", text, &map, &error) || !map_check(map, &error))
        return;
    std::vector<uint8_t> bytes;
    map_serialise(map, &bytes);
    CntMap back;
    map_parse("fuzz.map", bytes, &back, &error);
}

void map_file(const std::vector<uint8_t> &bytes)
{
    CntMap map;
    std::string error;
    if (!map_parse("fuzz.map", bytes, &map, &error))
        return;
    std::string text = map_describe(map);
    CntMap again;
    map_compile_text("fuzz.txt", text, &again, &error);
    int32_t width, height;
    std::vector<uint8_t> rgb;
    map_draw(map, 96, &width, &height, &rgb);
}

void archive(const std::vector<uint8_t> &bytes)
{
    std::vector<GrpEntry> entries;
    std::string error;
    if (grp_parse("fuzz.grp", bytes, &entries, &error)) {
        std::vector<uint8_t> again;
        grp_build(entries, &again, &error);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_setup();
    if (size < 1)
        return 0;
    std::vector<uint8_t> rest(data + 1, data + size);
    return fuzz_run([&] {
        switch (data[0] % 3) {
        case 0: level_text(fuzz_text(data + 1, size - 1)); break;
        case 1: map_file(rest); break;
        default: archive(rest); break;
        }
    });
}
