// The harness's half of the fatal-exit catch: every call of exit() in the
// game and engine code is linked to fuzz_exit (--wrap=exit), which throws
// while a target runs and exits for real otherwise.
#include "fuzz/fuzz.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <cstring>
#include <string>
#include <unistd.h>

extern "C" [[noreturn]] void __real_exit(int code);

bool fuzz_inside;

extern "C" [[noreturn]] void __wrap_exit(int code)
{
    if (fuzz_inside)
        throw FuzzRefusal{code};
    __real_exit(code);
}

void fuzz_setup()
{
    static bool done;
    if (done)
        return;
    done = true;
    static char dir[] = "/tmp/quorin_fuzz_XXXXXX";
    if (!mkdtemp(dir) || chdir(dir) != 0) {
        std::perror("fuzz scratch folder");
        std::abort();
    }
    // the fuzzer ends the process through exit when its time is up
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    });
    // the readers' messages would drown the fuzzer's own
    if (!std::freopen("/dev/null", "w", stdout))
        std::abort();
}

void fuzz_write(const char *name, const uint8_t *data, size_t size)
{
    FILE *f = std::fopen(name, "wb");
    if (!f)
        std::abort();
    if (size && std::fwrite(data, 1, size, f) != size)
        std::abort();
    std::fclose(f);
}

std::string fuzz_text(const uint8_t *data, size_t size)
{
    const void *zero = std::memchr(data, 0, size);
    size_t n = zero ? size_t(static_cast<const uint8_t *>(zero) - data) : size;
    return std::string(reinterpret_cast<const char *>(data), n);
}

void fuzz_leave(const char *)
{
    throw FuzzRefusal{1};
}
