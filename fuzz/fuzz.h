#pragma once
// Shared set-up of the fuzz targets.  Readers that open files by name get the
// input written into a private scratch folder; a fatal exit inside a reader
// is turned into an exception that the target catches, so that a clean
// refusal counts as a pass and only a crash, an overrun, undefined
// behaviour, a leak or a hang is a finding.
#include <cstddef>
#include <cstdint>
#include <string>

struct FuzzRefusal {
    int code;
};

// once per process: scratch folder as the current directory, console quiet
void fuzz_setup();
// the input as a file of that name in the scratch folder
void fuzz_write(const char *name, const uint8_t *data, size_t size);
// the input as text, cut at the first zero byte
std::string fuzz_text(const uint8_t *data, size_t size);
// stands in for the game's fatal leave inside the script compiler
[[noreturn]] void fuzz_leave(const char *message);

extern bool fuzz_inside;   // while set, exit() throws FuzzRefusal

// runs body; a fatal exit inside it is a refusal
template <class F>
int fuzz_run(F body)
{
    fuzz_inside = true;
    try {
        body();
    } catch (const FuzzRefusal &) {
    }
    fuzz_inside = false;
    return 0;
}
