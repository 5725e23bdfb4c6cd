// endscreen: the 80x25 text screen of character and attribute pairs.
#include <cstdio>
#include <cstring>

#include "tools/content.h"

int main(int argc, char **argv) {
    if (argc == 2 && (!strcmp(argv[1], "--help") || !strcmp(argv[1], "-h"))) {
        puts("usage: endscreen SOURCE OUTPUT\n"
             "SOURCE holds 25 rows \"AA|text\": AA is the row's attribute in hex (low\n"
             "nibble ink, high nibble paper), text up to 80 columns; rows starting with ';'\n"
             "are notes.  OUTPUT gets 4000 bytes of character and attribute pairs.");
        return 0;
    }
    if (argc != 3) {
        fputs("usage: endscreen SOURCE OUTPUT (endscreen --help for more)\n", stderr);
        return 1;
    }
    std::vector<uint8_t> bytes;
    std::string error;
    if (!cnt_make_text_screen(argv[1], &bytes, &error) || !cnt_write_file(argv[2], bytes, &error)) {
        fprintf(stderr, "endscreen: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
