// Fixed-result operations of the back-ends this system lacks, and small helpers.
#include "launcher/launcher.h"
#include <cmath>
#include <cstdio>
#include <sys/stat.h>

void stub_noop(...) {}
int32_t stub_zero(...) { return 0; }
int32_t stub_one(...) { return 1; }

std::atomic<int32_t> game_clock;

void game_clock_tick()
{
    // the main thread resets the clock while the timer thread ticks it
    game_clock.fetch_add(1, std::memory_order_relaxed);
}

int32_t game_clock_read()
{
    return game_clock.load(std::memory_order_relaxed);
}

int32_t game_dist2d(int32_t dx, int32_t dy)
{
    int64_t sum = int64_t(dx) * dx + int64_t(dy) * dy;
    return int32_t(std::sqrt(double(sum)));
}

int32_t game_dist3d(int32_t dx, int32_t dy, int32_t dz)
{
    int64_t sum = int64_t(dx) * dx + int64_t(dy) * dy + int64_t(dz) * dz;
    return int32_t(std::sqrt(double(sum)));
}

int32_t game_file_exists(const char *name)
{
    FILE *f = std::fopen(name, "rb");
    if (!f)
        return 0;
    // fopen accepts a directory on Linux; a directory is not a file here
    struct stat st;
    int32_t regular = fstat(fileno(f), &st) == 0 && !S_ISDIR(st.st_mode);
    std::fclose(f);
    return regular;
}

void cfg_map_default_key_bindings()
{
    for (int32_t function = 0; function < 52; function++)
        stub_noop(function, 0);   // key-function mapping of the absent control library
}

void joy_prompt_center() { std::printf("Center the joystick and press a button\n"); }
void joy_prompt_upper_left() { std::printf("Move joystick to upper-left corner and press a button\n"); }
void joy_prompt_lower_right() { std::printf("Move joystick to lower-right corner and press a button\n"); }
void joy_prompt_throttle() { std::printf("Center the throttle control and press a button\n"); }
void joy_prompt_rudder() { std::printf("Center the rudder control and press a button\n"); }
