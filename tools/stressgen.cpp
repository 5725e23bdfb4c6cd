// stressgen: writes level descriptions that fill the engine to its limits, for
// the benchmarks.  The levels are built only for them and never go into the
// group file.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/content.h"

static const char USAGE[] =
    "usage: stressgen KIND N MONSTERS DESCRIPTION\n"
    "Writes a level description for mapc:\n"
    "  rooms  N x N walled rooms, each with a pillar, joined by doorways\n"
    "  cells  N x N abutting cells, each with a pillar, floors in steps\n"
    "  hall   N x N abutting cells with pillars under one high ceiling\n"
    "with MONSTERS monsters of the bundled kinds spread over the rooms or cells.\n";

namespace {

constexpr int32_t CELL = 1024;          // a cell's or room's side
constexpr int32_t GAP = 128;            // the thickness of the wall between rooms
constexpr int32_t DOOR = 256;           // a doorway's width
constexpr int32_t PILLAR = 64;          // half a pillar's side
constexpr int32_t STEP = 16;            // the rise between stepped floors
const int32_t KINDS[] = {1680, 1820, 3600};

struct Writer {
    std::string text;
    void line(const char *fmt, ...) __attribute__((format(printf, 2, 3)))
    {
        char buf[256];
        va_list ap;
        va_start(ap, fmt);
        vsnprintf(buf, sizeof buf, fmt, ap);
        va_end(ap);
        text += buf;
        text += '\n';
    }
    void point(int32_t x, int32_t y) { line("  point %d %d", x, y); }
};

void pillar(Writer &w, int32_t cx, int32_t cy)
{
    w.line("  hole");
    w.point(cx - PILLAR, cy - PILLAR);
    w.point(cx + PILLAR, cy - PILLAR);
    w.point(cx + PILLAR, cy + PILLAR);
    w.point(cx - PILLAR, cy + PILLAR);
}

int32_t step_floor(int32_t i, int32_t j) { return STEP * ((i + 2 * j) % 4); }

// cells that share their sides: every side is a portal to the next cell
void write_cells(Writer &w, int32_t n, bool hall)
{
    for (int32_t j = 0; j < n; j++)
        for (int32_t i = 0; i < n; i++) {
            int32_t x = i * CELL, y = j * CELL;
            int32_t floor = hall ? 0 : step_floor(i, j);
            w.line("sector c%d_%d", i, j);
            w.line("  floor %d tile 3503", floor);
            w.line("  ceiling %d tile 3504", hall ? 8192 : floor + 1024);
            w.line("  walls tile 3500");
            w.line("  loop");
            w.point(x, y);
            w.point(x + CELL, y);
            w.point(x + CELL, y + CELL);
            w.point(x, y + CELL);
            pillar(w, x + CELL / 2, y + CELL / 2);
            w.line("end");
        }
}

// rooms apart by a wall's thickness, a doorway sector across each gap
void write_rooms(Writer &w, int32_t n)
{
    const int32_t pitch = CELL + GAP, d0 = CELL / 2 - DOOR / 2, d1 = CELL / 2 + DOOR / 2;
    for (int32_t j = 0; j < n; j++)
        for (int32_t i = 0; i < n; i++) {
            int32_t x = i * pitch, y = j * pitch, floor = step_floor(i, j);
            w.line("sector r%d_%d", i, j);
            w.line("  floor %d tile 3503", floor);
            w.line("  ceiling %d tile 3504", floor + 1024);
            w.line("  walls tile 3500");
            w.line("  loop");
            w.point(x, y);
            if (j > 0) {
                w.point(x + d0, y);
                w.point(x + d1, y);
            }
            w.point(x + CELL, y);
            if (i < n - 1) {
                w.point(x + CELL, y + d0);
                w.point(x + CELL, y + d1);
            }
            w.point(x + CELL, y + CELL);
            if (j < n - 1) {
                w.point(x + d1, y + CELL);
                w.point(x + d0, y + CELL);
            }
            w.point(x, y + CELL);
            if (i > 0) {
                w.point(x, y + d1);
                w.point(x, y + d0);
            }
            pillar(w, x + CELL / 2, y + CELL / 2);
            w.line("end");
        }
    // a doorway's floor is the lower of its rooms'
    for (int32_t j = 0; j < n; j++)
        for (int32_t i = 0; i < n; i++) {
            int32_t x = i * pitch, y = j * pitch;
            for (int32_t east = 0; east < 2; east++) {
                if (east ? i == n - 1 : j == n - 1)
                    continue;
                int32_t floor = east ? std::min(step_floor(i, j), step_floor(i + 1, j))
                                     : std::min(step_floor(i, j), step_floor(i, j + 1));
                w.line("sector d%d_%d_%s", i, j, east ? "e" : "n");
                w.line("  floor %d tile 3509", floor);
                w.line("  ceiling %d tile 3504", floor + 768);
                w.line("  walls tile 3511");
                w.line("  loop");
                if (east) {
                    w.point(x + CELL, y + d0);
                    w.point(x + pitch, y + d0);
                    w.point(x + pitch, y + d1);
                    w.point(x + CELL, y + d1);
                } else {
                    w.point(x + d0, y + CELL);
                    w.point(x + d1, y + CELL);
                    w.point(x + d1, y + pitch);
                    w.point(x + d0, y + pitch);
                }
                w.line("end");
            }
        }
}

// monsters on a 4 x 4 grid of spots in each room or cell, clear of its pillar,
// taking the rooms in turn so that they spread over the whole level
void write_monsters(Writer &w, int32_t n, int32_t pitch, int32_t monsters)
{
    const int32_t rooms = n * n;
    for (int32_t k = 0; k < monsters; k++) {
        int32_t place = k + 1;  // the first spot of the first room is the player's
        int32_t room = place % rooms, spot = (place / rooms) % 16;
        int32_t x = (room % n) * pitch + CELL / 8 + (spot % 4) * (CELL / 4);
        int32_t y = (room / n) * pitch + CELL / 8 + (spot / 4) * (CELL / 4);
        w.line("sprite %d %d tile %d angle %d size 40 40 cstat 257", x, y, KINDS[k % 3],
               (k * 160) & 2047);
    }
}

} // namespace

int main(int argc, char **argv)
{
    CntCommandLine cl;
    int rc = cnt_parse_command_line(argc, argv, {"stressgen", USAGE, {}, {}, 4, 4}, &cl);
    if (rc >= 0)
        return rc;
    const std::string kind = cl.plain[0];
    char *end = nullptr;
    long n = std::strtol(cl.plain[1].c_str(), &end, 10);
    long monsters = std::strtol(cl.plain[2].c_str(), &end, 10);
    if ((kind != "rooms" && kind != "cells" && kind != "hall") || n < 2 || n > 32 || monsters < 0 ||
        monsters >= 16 * n * n || monsters > 4000) {
        std::fputs(USAGE, stderr);
        return 2;
    }
    Writer w;
    w.line("# generated by stressgen %s %ld %ld", kind.c_str(), n, monsters);
    int32_t pitch = kind == "rooms" ? CELL + GAP : CELL;
    // the player starts in the first room's corner, looking across the level
    w.line("start %d %d angle 256", CELL / 8, CELL / 8);
    w.line("sprite %d %d tile 1405 angle 256", CELL / 8, CELL / 8);
    if (kind == "rooms")
        write_rooms(w, int32_t(n));
    else
        write_cells(w, int32_t(n), kind == "hall");
    write_monsters(w, int32_t(n), pitch, int32_t(monsters));
    std::string error;
    std::vector<uint8_t> bytes(w.text.begin(), w.text.end());
    if (!cnt_write_file(cl.plain[3], bytes, &error)) {
        std::fprintf(stderr, "stressgen: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
