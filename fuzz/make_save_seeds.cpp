// Saved games for the fuzz seeds, written by the game's own writer on the
// bundled first level: make_save_seeds CONTENT_DIR OUT_DIR.  One is saved
// on entry, one after a stretch of walking, turning and firing.
#include <cstdio>
#include <filesystem>
#include <unistd.h>

#include "frontend/frontend.h"
#include "frontend/save_local.h"
#include "fuzz/fuzz_game.h"
#include "shell/shell.h"

namespace fs = std::filesystem;

namespace {

bool save_as(int8_t slot, const char *title, const fs::path &out)
{
    std::snprintf(save_slot_names[slot], sizeof save_slot_names[slot], "%s", title);
    char name[16];
    save_file_name(slot, name);
    if (save_write_game(slot) != 0)
        return false;
    std::error_code ec;
    fs::rename(name, out / (std::string(title) + ".sav"), ec);
    return !ec;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_save_seeds CONTENT_DIR OUT_DIR\n");
        return 2;
    }
    fs::path out = fs::absolute(argv[2]);
    fs::create_directories(out);
    if (chdir(out.c_str()) != 0)
        return 1;
    // the start-up talks on standard output
    std::FILE *quiet = std::freopen("/dev/null", "w", stdout);
    if (!quiet || !fuzz_game_start(argv[1])) {
        std::fprintf(stderr, "make_save_seeds: the first level could not be entered\n");
        return 1;
    }
    bool ok = save_as(0, "entry", out);
    for (int t = 0; t < 120; t++) {
        PlayerInput &in = tick_input_queue[ticks_executed & (INPUT_QUEUE_TICKS - 1)][my_player];
        in = PlayerInput{};
        in.move_x = int16_t((t % 7) * 300 - 900);
        in.turn = int8_t(t % 5 - 2);
        in.bits = t % 11 == 3 ? uint32_t(INPUT_FIRE) : 0u;
        game_tick();
    }
    ok = ok && save_as(1, "playing", out);
    if (!ok)
        std::fprintf(stderr, "make_save_seeds: a save could not be written\n");
    return ok ? 0 : 1;
}
