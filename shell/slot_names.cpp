// The names of the ten save slots, read from the saved games' headers.
#include "shell/shell.h"
#include <cstdio>
#include <cstring>

constexpr int32_t SAVE_VERSION = 116;
constexpr int32_t SAVE_NAME_BYTES = 19;

void save_read_slot_names()
{
    for (int n = 0; n < 10; n++) {
        char name[] = "game0.sav";
        name[4] = char('0' + n);
        std::FILE *file = std::fopen(name, "rb");
        if (!file)
            continue;
        int32_t version = 0, player_count = 0;
        char text[SAVE_NAME_BYTES + 1] = {};
        bool ok = eng_read_compressed_stream(&version, 4, 1, file) >= 0 && version == SAVE_VERSION &&
                  eng_read_compressed_stream(&player_count, 4, 1, file) >= 0 &&
                  eng_read_compressed_stream(text, SAVE_NAME_BYTES, 1, file) >= 0;
        std::fclose(file);
        // A file of another version, or one that cannot be read, ends the scan.
        if (!ok)
            return;
        std::memcpy(save_slot_names[n], text, sizeof(text));
    }
}
