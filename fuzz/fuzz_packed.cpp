// Packed blocks, read back from a file handle and from a stream.  The first
// four bytes give the element size and count the reader is asked for.
#include "fuzz/fuzz.h"
#include "engine/engine.h"

#include <cstdio>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_setup();
    if (size < 4)
        return 0;
    int32_t element = 1 + (data[0] | (data[1] & 0x0F) << 8);     // 1..4096
    int32_t count = 1 + (data[2] | data[3] << 8);                 // 1..65536
    if (int64_t(element) * count > (8 << 20))
        return 0;
    fuzz_write("fuzz.pak", data + 4, size - 4);
    std::vector<uint8_t> buffer(size_t(element) * count);
    return fuzz_run([&] {
        int32_t h = eng_file_open("fuzz.pak", 0);
        if (h >= 0) {
            eng_read_compressed(buffer.data(), element, count, h);
            eng_read_compressed(buffer.data(), element, count, h);   // a second block behind it
            eng_file_close(h);
        }
        if (FILE *f = std::fopen("fuzz.pak", "rb")) {
            eng_read_compressed_stream(buffer.data(), element, count, f);
            std::fclose(f);
        }
    });
}
