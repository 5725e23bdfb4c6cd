// mapc: compiles a level description into a version-7 map.
#include <cstdio>
#include <cstring>

#include "tools/content.h"

// Runs a description through compiling, serialising and writing, each stage starting only when the
// one before it has succeeded.
static const char USAGE[] =
    "usage: mapc DESCRIPTION MAP\n"
    "Compiles a level description (see tools/cnt_map.cpp for the language) into a\n"
    "version-7 map: loops wound, shared edges paired, sprites placed in their sectors.\n";

int main(int argc, char **argv) {
    CntCommandLine cl;
    int rc = cnt_parse_command_line(argc, argv, {"mapc", USAGE, {}, {}, 2, 2}, &cl);
    if (rc >= 0) return rc;
    CntMap map;
    std::string error;
    std::vector<uint8_t> bytes;
    // Nothing has been written at this point, so a description that fails to compile leaves an
    // earlier MAP file as it was.
    if (!map_compile_file(cl.plain[0], &map, &error)) {
        fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    map_serialise(map, &bytes);
    if (!cnt_write_file(cl.plain[1], bytes, &error)) {
        fprintf(stderr, "mapc: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
