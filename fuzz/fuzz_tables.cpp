// "palette.dat", "tables.dat" and "lookup.dat": the first input byte picks
// the reader, the rest is the file.
#include "fuzz/fuzz.h"
#include "engine/engine.h"
#include "level/level.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_setup();
    if (size < 1)
        return 0;
    int which = data[0] % 3;
    const char *name = which == 0 ? "palette.dat" : which == 1 ? "tables.dat" : "lookup.dat";
    fuzz_write(name, data + 1, size - 1);
    return fuzz_run([&] {
        if (which == 0)
            eng_load_palette(name);
        else if (which == 1)
            eng_load_tables(name);
        else
            level_read_lookup_file();
    });
}
