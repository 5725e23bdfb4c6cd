// Tile art: the header read, then every picture it defines fetched.
#include "fuzz/fuzz.h"
#include "engine/engine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_setup();
    static bool cache_ready;
    if (!cache_ready) {
        eng_cache_init(32 << 20);
        cache_ready = true;
    }
    fuzz_write("tiles000.art", data, size);
    return fuzz_run([&] {
        if (eng_load_art("tiles000.art") < 0)
            return;
        for (int16_t t = 0; t < ENG_MAX_TILES; t++)
            if (tile_size_x[t] > 0 && tile_size_y[t] > 0)
                eng_fetch_tile(t);
    });
}
