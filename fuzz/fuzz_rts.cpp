// Remote-sound files: the directory read, then every sound fetched.
#include "fuzz/fuzz.h"
#include "sound/sound.h"

// Asks for sounds from -1 up to RTS_MAX_LUMPS itself, and reads the last byte of each non-empty
// one through a volatile pointer, so the compiler has to keep the access.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_setup();
    fuzz_write("vask3d.rts", data, size);
    return fuzz_run([&] {
        rts_open_file("vask3d.rts");
        for (int32_t i = -1; i <= RTS_MAX_LUMPS; i++) {
            const uint8_t *s = RTS_GetSound(i);
            if (s && RTS_SoundLength(i) > 0)
                (void)*(volatile const uint8_t *)(s + RTS_SoundLength(i) - 1);
        }
        rts_close_file();
    });
}
