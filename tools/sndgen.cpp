// sndgen: a small sound for every sound file the scripts define and a small
// song for every song they name.
#include <strings.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "tools/content.h"

// Collects the names from all scripts first, then empties DIR and makes one file for each sound
// and song. The makers receive only the name and a buffer, so no recorded audio is read. The level
// list is written last, to a path of its own.
static const char USAGE[] =
    "usage: sndgen --out DIR [--levels FILE] SCRIPT...\n"
    "Reads the \"definesound\" and \"music\" lines of the scripts and writes a WAV (VOC for\n"
    "names ending in .voc) per sound and a MIDI file per song into DIR, which it empties\n"
    "first.  --levels writes the map file names of \"definelevelname\", one a line.\n";

static int fail(const std::string &m) { return cnt_tool_fail("sndgen", m); }

// Ignores case, so BOOM.VOC counts as a .voc name; a name shorter than the ending never matches.
static bool ends_with(const std::string &s, const char *tail) {
    size_t n = strlen(tail);
    return s.size() >= n && strcasecmp(s.c_str() + s.size() - n, tail) == 0;
}

int main(int argc, char **argv) {
    CntCommandLine cl;
    int rc = cnt_parse_command_line(argc, argv, {"sndgen", USAGE, {"--out"}, {"--levels"}, 0, 1000}, &cl);
    if (rc >= 0) return rc;
    std::string out = cl.option("--out"), levels = cl.option("--levels"), error;
    const std::vector<std::string> &scripts = cl.plain;
    // One collection is shared by all the scripts, each scan adding to it.
    CntScriptNames names;
    for (const std::string &s : scripts) {
        std::vector<uint8_t> bytes;
        if (!cnt_read_file(s, &bytes, &error) ||
            !snd_scan_script(s, std::string(bytes.begin(), bytes.end()), &names, &error)) {
            fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
    }
    std::error_code ec;
    // Comes after the scans, so a script that cannot be read or scanned leaves the old contents of
    // DIR in place.
    std::filesystem::remove_all(out, ec);
    std::filesystem::create_directories(out, ec);
    for (const std::string &n : names.sounds) {
        std::string why;
        // The name must also suit a group archive, and it is checked before it becomes part of an
        // output path.
        if (!grp_check_name(n, &why)) return fail("sound \"" + n + "\": " + why);
        std::vector<uint8_t> bytes;
        if (ends_with(n, ".voc")) snd_make_voc(n, &bytes);
        else snd_make_wav(n, &bytes);
        if (!cnt_write_file(out + "/" + n, bytes, &error)) return fail(error);
    }
    for (const std::string &n : names.songs) {
        std::string why;
        if (!grp_check_name(n, &why)) return fail("song \"" + n + "\": " + why);
        std::vector<uint8_t> bytes;
        snd_make_midi(n, &bytes);
        if (!cnt_write_file(out + "/" + n, bytes, &error)) return fail(error);
    }
    if (!levels.empty()) {
        std::string text;
        for (const std::string &n : names.levels) text += n + "\n";
        if (!cnt_write_file(levels, std::vector<uint8_t>(text.begin(), text.end()), &error)) return fail(error);
    }
    return 0;
}
