// The script compiler on arbitrary text, with the tables reset between runs.
#include "fuzz/fuzz.h"
#include "script/script.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_setup();
    script_leave = fuzz_leave;
    std::string text = fuzz_text(data, size);
    return fuzz_run([&] {
        script_reset_tables();
        script_compile_buffer("GAME.CON", text.data(), text.size());
    });
}
