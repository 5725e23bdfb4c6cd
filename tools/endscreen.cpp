// endscreen: the 80x25 text screen of character and attribute pairs.
#include <cstdio>
#include <cstring>

#include "tools/content.h"

// Turns a written text screen into 25 x 80 x 2 = 4000 bytes by passing them from the content
// library's screen builder to its file writer.
static const char USAGE[] =
    "usage: endscreen SOURCE OUTPUT\n"
    "SOURCE holds 25 rows \"AA|text\": AA is the row's attribute in hex (low\n"
    "nibble ink, high nibble paper), text up to 80 columns; rows starting with ';'\n"
    "are notes.  OUTPUT gets 4000 bytes of character and attribute pairs.\n";

int main(int argc, char **argv) {
    CntCommandLine cl;
    int rc = cnt_parse_command_line(argc, argv, {"endscreen", USAGE, {}, {}, 2, 2}, &cl);
    // A result of 0 or more is the exit status; a negative one means carry on.
    if (rc >= 0) return rc;
    std::vector<uint8_t> bytes;
    std::string error;
    // The write is tried only if the screen was built, so a bad source leaves OUTPUT alone.
    if (!cnt_make_text_screen(cl.plain[0], &bytes, &error) || !cnt_write_file(cl.plain[1], bytes, &error)) {
        fprintf(stderr, "endscreen: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
