// Remote sounds: short sounds in a lump file apart from the group archive,
// which a player plays to every player with a key or on a peer's packet.
// Lump 0 is not a sound; remote sound i is lump i + 1.  A file that is
// missing or damaged leaves no lumps, and every caller then skips them.
#include "sound/sound.h"

#include "engine/engine.h"
#include "launcher/launcher.h"
#include <cstdio>
#include <cstring>
#include <vector>

// Indexed by lump, not by sound, so entry 0 belongs to the lump that is not a sound.
uint8_t remote_sound_locks[RTS_MAX_LUMPS];

struct RtsLump {
    int32_t offset;
    int32_t size;
};

// Negative while no file is open. An open file keeps its handle because lumps are read on demand.
static int32_t rts_handle = -1;
static int32_t rts_lump_count;
static RtsLump rts_lumps[RTS_MAX_LUMPS];
// A null entry means that the lump has to be read from the file.
static uint8_t *rts_cache[RTS_MAX_LUMPS];

static constexpr int32_t RTS_HEADER = 12;
static constexpr int32_t RTS_MAX_LUMP_BYTES = 1 << 20;

// the directory of a whole lump file; false when any rule is broken
bool rts_parse_directory(const uint8_t *data, int32_t length, int32_t *count, int32_t *offsets,
                         int32_t *sizes)
{
    // The length is tested first, since the other two tests read bytes inside the header.
    if (length < RTS_HEADER || std::memcmp(data, "QRTS", 4) != 0 || eng_get_u32(data + 4) != 1)
        return false;
    uint32_t n = eng_get_u32(data + 8);
    // The count is limited before it is multiplied, so the product cannot overflow. Three lumps
    // need 12 + 3 * 8 = 36 bytes.
    if (n < 1 || n > uint32_t(RTS_MAX_LUMPS) || length < RTS_HEADER + int32_t(n) * 8)
        return false;
    for (uint32_t i = 0; i < n; i++) {
        uint32_t offset = eng_get_u32(data + RTS_HEADER + 8 * i);
        uint32_t size = eng_get_u32(data + RTS_HEADER + 8 * i + 4);
        // The offset is checked before the subtraction, which would otherwise wrap. In a file of
        // 100 bytes, offset 90 with size 11 fails because only 10 remain. Lump 0 alone may be
        // empty.
        if (size > uint32_t(RTS_MAX_LUMP_BYTES) || offset > uint32_t(length) ||
            size > uint32_t(length) - offset || (i > 0 && size == 0))
            return false;
        offsets[i] = int32_t(offset);
        sizes[i] = int32_t(size);
    }
    *count = int32_t(n);
    // On failure the count is left untouched, but the arrays may already hold earlier entries.
    return true;
}

void rts_close_file()
{
    for (int i = 0; i < RTS_MAX_LUMPS; i++)
        if (rts_cache[i])
            eng_cache_release(&rts_cache[i]);
    if (rts_handle >= 0)
        eng_file_close(rts_handle);
    rts_handle = -1;
    rts_lump_count = 0;
}

void rts_open_file(const char *name)
{
    // The old file goes first, so a failed open leaves no remote sounds instead of the previous
    // ones.
    rts_close_file();
    int32_t h = eng_file_open(name, 0);
    if (h < 0)
        return;
    int32_t length = eng_file_length(h);
    // The whole file is read once to check it; these bytes are then dropped.
    std::vector<uint8_t> data(size_t(length > 0 ? length : 0));
    int32_t count = 0, offsets[RTS_MAX_LUMPS], sizes[RTS_MAX_LUMPS];
    if (length <= 0 || eng_file_read(h, data.data(), length) != length ||
        !rts_parse_directory(data.data(), length, &count, offsets, sizes)) {
        std::printf("%s is damaged; remote sounds are off.\n", name);
        eng_file_close(h);
        return;
    }
    rts_handle = h;
    rts_lump_count = count;
    for (int32_t i = 0; i < count; i++)
        rts_lumps[i] = {offsets[i], sizes[i]};
}

// Gives -1 when no file is open, and 0 when the file holds only lump 0.
int32_t rts_sound_count() { return rts_lump_count - 1; }

int32_t RTS_SoundLength(int32_t i)
{
    // With five lumps the last sound is 3, in lump 4.
    if (i < 0 || i + 1 >= rts_lump_count) {
        stub_noop("RTS_SoundLength: %i >= numlumps", i);
        return 0;
    }
    return rts_lumps[i + 1].size;
}

// Takes a lump number, not a sound number, and the buffer must hold the whole lump. A failed seek
// or a short read gives false.
bool RTS_ReadLump(int32_t lump, uint8_t *buffer)
{
    if (lump >= rts_lump_count) {
        stub_noop("RTS_ReadLump: %i >= numlumps", lump);
        return false;
    }
    if (lump < 0) {
        stub_noop("RTS_ReadLump: %i < 0", lump);
        return false;
    }
    const RtsLump &l = rts_lumps[lump];
    return eng_file_seek(rts_handle, l.offset) == 0 && eng_file_read(rts_handle, buffer, l.size) == l.size;
}

const uint8_t *RTS_GetSound(int32_t i)
{
    // Without a file the count is 0, so this turns every index away.
    if (uint32_t(i + 1) >= uint32_t(rts_lump_count)) {
        stub_noop("RTS_GetSound: %i >= %i\n", i, rts_lump_count);
        return nullptr;
    }
    int32_t lump = i + 1;
    // Set on every call, also when the lump is already cached, and before the allocation receives
    // its address.
    remote_sound_locks[lump] = 200;
    if (!rts_cache[lump]) {
        eng_cache_alloc(&rts_cache[lump], RTS_SoundLength(i), &remote_sound_locks[lump]);
        if (!rts_cache[lump])
            return nullptr;
        if (!RTS_ReadLump(lump, rts_cache[lump])) {
            // Without the release the pointer would stay set, and the next call would return a
            // block that was never properly filled.
            eng_cache_release(&rts_cache[lump]);
            return nullptr;
        }
    }
    return rts_cache[lump];
}
