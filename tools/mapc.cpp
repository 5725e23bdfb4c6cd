// mapc: compiles a level description into a version-7 map.
#include <cstdio>
#include <cstring>

#include "tools/content.h"

int main(int argc, char **argv) {
    if (argc == 2 && (!strcmp(argv[1], "--help") || !strcmp(argv[1], "-h"))) {
        puts("usage: mapc DESCRIPTION MAP\n"
             "Compiles a level description (see tools/cnt_map.cpp for the language) into a\n"
             "version-7 map: loops wound, shared edges paired, sprites placed in their sectors.");
        return 0;
    }
    if (argc != 3) {
        fputs("usage: mapc DESCRIPTION MAP (mapc --help for more)\n", stderr);
        return 1;
    }
    CntMap map;
    std::string error;
    std::vector<uint8_t> bytes;
    if (!map_compile_file(argv[1], &map, &error)) {
        fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    map_serialise(map, &bytes);
    if (!cnt_write_file(argv[2], bytes, &error)) {
        fprintf(stderr, "mapc: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
