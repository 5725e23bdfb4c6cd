// Films: set up from the bytes, then every picture drawn in turn and one
// drawn again from the start.
#include "fuzz/fuzz.h"
#include "frontend/frontend.h"
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_setup();
    static std::unique_ptr<AnimPlayerState> state = std::make_unique<AnimPlayerState>();
    std::vector<uint8_t> file(data, data + size);   // exactly its size
    return fuzz_run([&] {
        if (animlib_setup(state.get(), file.data(), int32_t(file.size())) < 0)
            return;
        int32_t count = ANIMLIB_NumFrames();
        if (count > 400)
            count = 400;
        for (int32_t n = 1; n <= count; n++)
            if (!ANIMLIB_DrawFrame(n))
                break;
        ANIMLIB_DrawFrame(count / 2);
        animlib_release();
    });
}
