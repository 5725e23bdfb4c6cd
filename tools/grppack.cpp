// grppack: packs files into a group archive, lists one, or extracts from it.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "tools/content.h"

// Packing expands the arguments into one list of paths, reads each file into an entry and builds
// the whole archive in memory before writing it, so an unreadable input leaves an existing archive
// untouched. Listing and extracting share one path that reads and parses the archive first. The
// order of the arguments becomes the order of the entries handed to the builder.
static const char USAGE[] =
    "usage: grppack pack ARCHIVE INPUT...   pack files; a directory adds its files in name order,\n"
    "                                       @LIST adds the paths listed one a line in LIST\n"
    "       grppack list ARCHIVE            names and sizes, in archive order\n"
    "       grppack extract ARCHIVE DIR [NAME...]\n"
    "                                       write every entry, or the named ones, into DIR\n"
    "Names are matched and must be unique without regard to case.\n";

static int fail(const std::string &message) { return cnt_tool_fail("grppack", message); }

// Appends to the paths rather than replacing them, so that main() can call it once for each
// argument.
static bool add_input(const std::string &input, std::vector<std::string> *paths, std::string *error) {
    namespace fs = std::filesystem;
    if (!input.empty() && input[0] == '@') {
        std::vector<CntLine> lines;
        if (!cnt_read_text(input.substr(1), &lines, error)) return false;
        for (const CntLine &l : lines) paths->push_back(l.words[0]);
        return true;
    }
    std::error_code ec;
    // A path that does not exist is no directory either; it is added as a plain file, and reading
    // it later reports the error.
    if (fs::is_directory(input, ec)) {
        std::vector<std::string> found;
        // Does not descend: subfolders are passed over.
        for (const auto &e : fs::directory_iterator(input, ec))
            if (e.is_regular_file()) found.push_back(e.path().string());
        // Directory iteration has no fixed order, so sorting keeps the archive the same from one
        // machine to another.
        std::sort(found.begin(), found.end());
        paths->insert(paths->end(), found.begin(), found.end());
        return true;
    }
    paths->push_back(input);
    return true;
}

int main(int argc, char **argv) {
    if (argc < 2 || !strcmp(argv[1], "--help") || !strcmp(argv[1], "-h")) {
        fputs(USAGE, argc < 2 ? stderr : stdout);
        return argc < 2 ? 1 : 0;
    }
    std::string command = argv[1], error;
    if (command == "pack") {
        if (argc < 3) return fail("pack needs an archive name\n" + std::string(USAGE));
        std::vector<std::string> paths;
        for (int i = 3; i < argc; i++)
            if (!add_input(argv[i], &paths, &error)) return fail(error);
        std::vector<GrpEntry> entries;
        for (const std::string &p : paths) {
            GrpEntry e;
            // Only the last part of the path is stored: art/tiles.dat becomes tiles.dat, so equal
            // file names from two folders clash.
            e.name = std::filesystem::path(p).filename().string();
            if (!cnt_read_file(p, &e.data, &error)) return fail(error);
            entries.push_back(std::move(e));
        }
        std::vector<uint8_t> archive;
        if (!grp_build(entries, &archive, &error)) return fail(std::string(argv[2]) + ": " + error);
        if (!cnt_write_file(argv[2], archive, &error)) return fail(error);
        return 0;
    }
    if (command == "list" || command == "extract") {
        if (argc < 3 || (command == "extract" && argc < 4)) return fail("missing arguments\n" + std::string(USAGE));
        std::vector<uint8_t> bytes;
        std::vector<GrpEntry> entries;
        if (!cnt_read_file(argv[2], &bytes, &error) || !grp_parse(argv[2], bytes, &entries, &error)) return fail(error);
        if (command == "list") {
            for (const GrpEntry &e : entries) printf("%10zu  %s\n", e.data.size(), e.name.c_str());
            return 0;
        }
        std::string dir = argv[3];
        // These point into entries, which must not change until the writing is done.
        std::vector<const GrpEntry *> chosen;
        if (argc == 4)
            for (const GrpEntry &e : entries) chosen.push_back(&e);
        for (int i = 4; i < argc; i++) {
            // Every name is looked up before anything is written, so one unknown name stops the
            // extraction with no file produced.
            int32_t k = grp_find(entries, argv[i]);
            if (k < 0) return fail(std::string(argv[2]) + ": no entry \"" + argv[i] + "\"");
            chosen.push_back(&entries[k]);
        }
        for (const GrpEntry *e : chosen)
            if (!cnt_write_file(dir + "/" + e->name, e->data, &error)) return fail(error);
        return 0;
    }
    return fail("unknown command \"" + command + "\"\n" + USAGE);
}
