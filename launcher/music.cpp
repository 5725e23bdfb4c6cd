// MIDI songs: copied out of the game data into a file and played through MCI.
#include "launcher/launcher.h"
#include "engine/engine.h"
#include <cstdio>
#include <cstdlib>

static const char *const MUSIC_FILE = "VH3DMUS.MID";

int32_t music_play_midi(const char *name, int32_t unused)
{
    FILE *out = std::fopen(MUSIC_FILE, "wb");
    if (!out)
        return 0;
    int32_t handle = eng_file_open(name, 0);
    if (handle < 0) {
        std::fclose(out);
        return 0;
    }
    int32_t length = eng_file_length(handle);
    uint8_t *block = length > 0 ? static_cast<uint8_t *>(std::malloc(size_t(length))) : nullptr;
    // a failed read or write leaves no song to play, not a success; an empty
    // song is no failure: the empty file is written and played
    int32_t ok = length >= 0 && (length == 0 || (block && eng_file_read(handle, block, length) == length &&
                 std::fwrite(block, 1, size_t(length), out) == size_t(length)));
    ok = (std::fclose(out) == 0) && ok;
    eng_file_close(handle);
    std::free(block);
    if (!ok)
        return 0;
    mci_send_string("OPEN VH3DMUS.MID TYPE SEQUENCER ALIAS MUSIC");
    mci_send_string("PLAY MUSIC FROM 0");
    return 1;
}

int32_t music_stop_midi()
{
    mci_send_string("STOP MUSIC");
    mci_send_string("CLOSE MUSIC");
    return 1;
}
