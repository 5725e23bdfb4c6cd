// The map loader: refused maps leave an empty world, accepted ones load.
#include "fuzz/fuzz.h"
#include "engine/engine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_setup();
    fuzz_write("fuzz.map", data, size);
    return fuzz_run([&] {
        int32_t x, y, z;
        int16_t angle, sector;
        eng_init_sprite_lists();
        eng_load_map("fuzz.map", &x, &y, &z, &angle, &sector);
    });
}
