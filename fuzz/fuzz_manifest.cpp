// The art manifest: every line built into pictures with the bundled palette
// and fonts (the manifest's own images are not there, so import lines fail
// cleanly).
#include "fuzz/fuzz.h"
#include "tools/content.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_setup();
    static CntPalette palette;
    static CntFont big, small;
    static bool loaded;
    if (!loaded) {
        std::string src = QUORIN_SOURCE_DIR, error;
        if (!pal_build(src + "/content/palette/palette.txt", &palette, &error) ||
            !font_load(src + "/content/font/font5x7.txt", &big, &error) ||
            !font_load(src + "/content/font/font3x5.txt", &small, &error))
            std::abort();
        loaded = true;
    }
    fuzz_write("manifest.txt", data, size);
    return fuzz_run([&] {
        CntArt art;
        std::string error;
        art_build("manifest.txt", palette.rgb, big, small, &art, &error);
    });
}
