// A demo: opened for playback as the attract loop opens it, its level
// entered, and its ticks fed to the game.  The first ticks are played; the
// rest are only read, so that every block of a long demo is reached quickly.
#include "fuzz/fuzz.h"
#include "fuzz/fuzz_blocks.h"
#include "fuzz/fuzz_game.h"

#include <cstdlib>

#include "level/level.h"
#include "shell/shell.h"

namespace {
constexpr int PLAYED_TICKS = 24;
constexpr int READ_TICKS = 200000;
}

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t *data, size_t size, size_t max_size, unsigned seed)
{
    return fuzz_mutate_blocks(data, size, max_size, seed);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_setup();
    static bool started = fuzz_game_start(QUORIN_CONTENT_DIR);
    if (!started)
        std::abort();
    fuzz_write("demo1.dmo", data, size);
    return fuzz_run([&] {
        if (!demo_open_playback(1))
            return;
        demo_state = 2;
        level_load_and_start(ENTRY_DEMO_PLAYBACK);
        for (int t = 0; t < READ_TICKS && demo_feed_tick(); t++)
            if (t < PLAYED_TICKS)
                game_tick();
        demo_close_playback();
        demo_state = 0;
    });
}
