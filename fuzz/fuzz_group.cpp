// The group archive reader: the input as an extra archive beside an empty
// main one (its refusal is a plain -1), its first member read back in pieces,
// then the input as the main archive (its refusal is fatal).
#include "fuzz/fuzz.h"
#include "engine/engine.h"

#include <string>

namespace {

const uint8_t empty_archive[12] = {'Q', 'G', 'R', 'P', 1, 0, 0, 0, 0, 0, 0, 0};

void read_member(const char *name)
{
    int32_t h = eng_file_open(name, 1);
    if (h < 0)
        return;
    uint8_t buffer[256];
    int32_t length = eng_file_length(h);
    eng_file_seek(h, length > 3 ? length - 3 : 0);
    eng_file_read(h, buffer, sizeof buffer);
    eng_file_seek(h, 0);
    while (eng_file_read(h, buffer, sizeof buffer) > 0) {
    }
    eng_file_close(h);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_setup();
    fuzz_write("main.grp", empty_archive, sizeof empty_archive);
    fuzz_write("fuzz.grp", data, size);
    // the first directory entry's name, as the input spells it
    std::string first;
    if (size > 13 && data[12] > 0 && size_t(13) + data[12] <= size)
        first.assign(reinterpret_cast<const char *>(data + 13), data[12]);
    fuzz_run([&] {
        eng_group_close_all();
        eng_group_open("main.grp");
        if (eng_group_open("fuzz.grp") >= 0) {
            if (!first.empty())
                read_member(first.c_str());
            read_member("GAME.CON");
        }
    });
    fuzz_run([&] {
        eng_group_close_all();
        eng_group_open("fuzz.grp");
    });
    eng_group_close_all();
    return 0;
}
