// The list of video modes: standard sizes, what SDL reports for full screen,
// one size from the user, under a ceiling, without duplicates, partly sorted.
#include "buildsource/sdl_driver.h"
#include "engine/engine.h"
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <utility>

// Fills the engine's parallel arrays of mode widths and heights, with eng_mode_count as their
// shared length. sdl_build_mode_list does this in a fixed order: gather candidates, drop those
// above the ceiling, drop duplicates, sort, and log the result. Adding and removing go through two
// helpers that keep the arrays in step and log what they did. Two environment variables can add a
// size and move the ceiling.
FILE *sdl_log_file;
// Nonzero makes sdl_build_mode_list return at once; clearing it makes the next call start over
// from an empty list.
int32_t sdl_mode_list_built;

void sdl_log(const char *format, ...)
{
    if (!sdl_log_file)
        return;
    std::fputs("BUILDSDL: ", sdl_log_file);
    va_list ap;
    va_start(ap, format);
    std::vfprintf(sdl_log_file, format, ap);
    va_end(ap);
    std::fputc('\n', sdl_log_file);
    // Flushing after every line keeps the log complete up to a sudden exit.
    std::fflush(sdl_log_file);
}

// True if the number fits an int, which needs its own test where long is wider. Without digits the
// value is 0 and *end equals text, so callers check *end themselves.
static int32_t parse_int(const char *text, const char **end, long *value)
{
    char *stop;
    // strtol sets errno on overflow but does not clear it on success.
    errno = 0;
    *value = std::strtol(text, &stop, 10);
    *end = stop;
    return errno != ERANGE && *value <= INT_MAX && *value >= INT_MIN;
}

// Accepts exactly two numbers around an x, both above 1. For "640x480" the first number must stop
// at the x and the second at the end of the text, so "640 x480" and "640x480x8" are refused. The
// outputs are written only on success.
int sdl_parse_resolution(const char *text, int32_t *width, int32_t *height)
{
    const char *x = std::strchr(text, 'x');
    if (!x)
        return 0;
    const char *end;
    long w, h;
    if (!parse_int(text, &end, &w) || end != x)
        return 0;
    if (x[1] == '\0')
        return 0;
    if (!parse_int(x + 1, &end, &h) || *end != '\0')
        return 0;
    if (w <= 1 || h <= 1)
        return 0;
    *width = int32_t(w);
    *height = int32_t(h);
    return 1;
}

void sdl_add_mode(const char *kind, int32_t width, int32_t height)
{
    // The arrays hold ENG_MAX_MODES entries; further modes are logged and dropped.
    if (eng_mode_count >= ENG_MAX_MODES) {
        sdl_log("Mode list is full; %s resolution (%dx%d) left out.", kind, width, height);
        return;
    }
    eng_mode_widths[eng_mode_count] = width;
    eng_mode_heights[eng_mode_count] = height;
    eng_mode_count++;
    sdl_log("Adding %s resolution (%dx%d).", kind, width, height);
}

void sdl_remove_mode(int32_t index, const char *reason)
{
    if (index < 0 || index >= eng_mode_count) {
        sdl_log("No resolution #%d to remove.", index);
        return;
    }
    sdl_log("Removing resolution #%d, %dx%d [%s].", index, eng_mode_widths[index],
            eng_mode_heights[index], reason);
    // Closing the gap keeps the order, and the following entry takes over this index, so a loop
    // that removes must look at the same index again.
    for (int32_t i = index; i + 1 < eng_mode_count; i++) {
        eng_mode_widths[i] = eng_mode_widths[i + 1];
        eng_mode_heights[i] = eng_mode_heights[i + 1];
    }
    eng_mode_count--;
}

static void add_physical_modes()
{
    const SDL_VideoInfo *info = sdl_calls.video_info();
    if (!info)
        return;
    // SDL answers null for no modes, -1 for any size, or an array of pointers ended by null.
    // Neither of the first two can be walked.
    SDL_Rect **modes = sdl_calls.list_modes(info->vfmt, sdl_mode_flags | SDL_FULLSCREEN);
    if (!modes) {
        sdl_mode_flags &= ~uint32_t(SDL_FULLSCREEN);   // for good
        modes = sdl_calls.list_modes(info->vfmt, sdl_mode_flags);
        // A second null is turned into -1, so both cases leave through the same test below.
        if (!modes)
            modes = reinterpret_cast<SDL_Rect **>(-1);
    }
    if (modes == reinterpret_cast<SDL_Rect **>(-1)) {
        sdl_log("Couldn't get any physical resolutions.");
        return;
    }
    // SDL lists the largest mode first; an empty array has null here.
    if (modes[0])
        sdl_log("Highest physical resolution is (%dx%d).", modes[0]->w, modes[0]->h);
    for (int32_t i = 0; modes[i]; i++)
        sdl_add_mode("physical", modes[i]->w, modes[i]->h);
}

void sdl_build_mode_list()
{
    if (sdl_mode_list_built)
        return;
    sdl_mode_list_built = 1;
    eng_mode_count = 0;
    eng_video_option = 1;

    static const int32_t standard[5][2] = {{320, 200}, {640, 350}, {640, 480}, {800, 600}, {1024, 768}};
    for (const auto &m : standard)
        sdl_add_mode("standard", m[0], m[1]);

    add_physical_modes();

    const char *user = std::getenv("BUILD_USERSCREENRES");
    int32_t w, h;
    if (user) {
        if (sdl_parse_resolution(user, &w, &h))
            sdl_add_mode("user defined", w, h);
        else
            sdl_log("User defined resolution [%s] is bogus!", user);
    }

    int32_t max_w = 1600, max_h = 1200;
    const char *ceiling = std::getenv("BUILD_MAXSCREENRES");
    if (ceiling && !sdl_parse_resolution(ceiling, &max_w, &max_h)) {
        sdl_log("User's resolution ceiling [%s] is bogus!", ceiling);
        max_w = 1600, max_h = 1200;
    }
    sdl_log("Setting resolution ceiling to (%ldx%ld).", long(max_w), long(max_h));
    for (int32_t i = 0; i < eng_mode_count;) {
        // The ceiling itself is allowed, and one side above it is enough to remove a mode: 640x480
        // keeps 640x350 and 640x480 but drops 800x600.
        if (eng_mode_widths[i] > max_w || eng_mode_heights[i] > max_h)
            sdl_remove_mode(i, "above resolution ceiling");   // the next entry moved into i
        else
            i++;
    }

    // duplicates go first: equal neighbours would swap forever below
    for (int32_t i = 0; i < eng_mode_count; i++)
        for (int32_t j = i + 1; j < eng_mode_count;) {
            // The earlier entry stays, so a standard size wins over the same size reported by SDL
            // or given by the user.
            if (eng_mode_widths[j] == eng_mode_widths[i] && eng_mode_heights[j] == eng_mode_heights[i])
                sdl_remove_mode(j, "duplicate");
            else
                j++;
        }

    // a mode moves past its neighbour only when it contains it: modes that are
    // wider but lower keep their order
    int32_t swapped = 1;
    // Passes repeat until one makes no swap. 1024x768, 800x600, 640x480 becomes 800x600, 640x480,
    // 1024x768 after the first pass and is in rising order after the second; the third ends the
    // loop.
    while (swapped) {
        swapped = 0;
        for (int32_t i = 0; i + 1 < eng_mode_count; i++)
            if (eng_mode_widths[i] >= eng_mode_widths[i + 1] &&
                eng_mode_heights[i] >= eng_mode_heights[i + 1]) {
                std::swap(eng_mode_widths[i], eng_mode_widths[i + 1]);
                std::swap(eng_mode_heights[i], eng_mode_heights[i + 1]);
                swapped = 1;
            }
    }

    static const char *const head = "Final sorted modelist:";
    char line[256] = "";
    // The heading is counted although line does not hold it, so the limit covers the whole
    // message.
    size_t used = std::strlen(head);
    for (int32_t i = 0; i < eng_mode_count; i++) {
        char item[32];
        int n = std::snprintf(item, sizeof item, " (%ldx%ld)", long(eng_mode_widths[i]),
                              long(eng_mode_heights[i]));
        // Four characters stay reserved for the dots. The heading takes 22 and an item such as "
        // (640x480)" takes 10, so 22 such items fit, bringing used to 242; one more would give
        // 256, and the dots are written instead.
        if (used + size_t(n) + 4 > 255) {
            std::strcat(line, " ...");
            break;
        }
        std::strcat(line, item);
        used += size_t(n);
    }
    sdl_log("Final sorted modelist:%s", line);
}
