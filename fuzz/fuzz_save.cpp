// A saved game: its header read for the menus' preview, then the whole file
// restored into the bundled first level.  A restore the checks let through
// must leave a game that plays, so a few ticks and a frame follow it.
#include "fuzz/fuzz.h"
#include "fuzz/fuzz_blocks.h"
#include "fuzz/fuzz_game.h"

#include <cstdlib>

#include "frontend/frontend.h"
#include "screen/screen.h"
#include "shell/shell.h"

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
    fuzz_write("game0.sav", data, size);
    return fuzz_run([&] {
        int32_t volume, level, skill, count;
        save_read_header(0, &volume, &level, &skill, &count);
        if (save_read_game(0) != 0)
            return;
        for (int t = 0; t < 3; t++)
            fuzz_game_tick();
        scene_render_player(display_player, 65536);
    });
}
