// Group archives: a directory of names, offsets and sizes, then the data.
#include <strings.h>

#include <cstring>

#include "tools/content.h"

static const uint32_t GRP_VERSION = 1;
static const uint32_t GRP_MAX_ENTRIES = 65535;

// Both grp_build and grp_parse call this, so a name that can be written can also be read back. The
// 63 limit also lets the length fit the directory's single length byte. *why is set only on
// failure.
bool grp_check_name(const std::string &name, std::string *why) {
    if (name.empty() || name.size() > 63) {
        *why = "name must have 1 to 63 characters";
        return false;
    }
    for (unsigned char c : name) {
        if (c < 0x21 || c > 0x7E || c == '/' || c == '\\') {
            *why = "name may hold only printable characters without blanks or slashes";
            return false;
        }
    }
    return true;
}

// Scans from the front and returns the first match ignoring case, or -1; grp_build's duplicate
// test relies on getting the lowest index.
int32_t grp_find(const std::vector<GrpEntry> &entries, const std::string &name) {
    for (size_t i = 0; i < entries.size(); i++)
        if (strcasecmp(entries[i].name.c_str(), name.c_str()) == 0) return int32_t(i);
    return -1;
}

bool grp_build(const std::vector<GrpEntry> &entries, std::vector<uint8_t> *archive,
               std::string *error) {
    if (entries.size() > GRP_MAX_ENTRIES) {
        *error = "too many entries (" + std::to_string(entries.size()) + ", at most 65535)";
        return false;
    }
    // The header takes 12 bytes: the four-letter tag, the version and the entry count.
    uint64_t directory = 12;
    uint64_t total = 0;
    for (size_t i = 0; i < entries.size(); i++) {
        std::string why;
        if (!grp_check_name(entries[i].name, &why)) {
            *error = "\"" + entries[i].name + "\": " + why;
            return false;
        }
        // A repeated name finds its earlier twin: with "A.MAP" at 0 and "a.map" at 2, the search
        // for entry 2 returns 0.
        if (grp_find(entries, entries[i].name) != int32_t(i)) {
            *error = "\"" + entries[i].name + "\": name given twice (names ignore case)";
            return false;
        }
        // A length byte, the name, then four bytes each for offset and size. One entry "a.map"
        // makes the directory 12 + 1 + 5 + 8 = 26 bytes, so its data starts at 26.
        directory += 1 + entries[i].name.size() + 8;
        total += entries[i].data.size();
    }
    // Summed in 64 bits so that the total cannot wrap before this test; the 32-bit casts below
    // depend on it.
    if (directory + total > 0xFFFFFFFFull) {
        *error = "archive would exceed 4 GiB";
        return false;
    }
    // Cleared only once every check has passed, so a failed build leaves the caller's archive as
    // it was.
    archive->clear();
    cnt_put_text(*archive, "QGRP");
    cnt_put32(*archive, GRP_VERSION);
    cnt_put32(*archive, uint32_t(entries.size()));
    uint32_t offset = uint32_t(directory);
    for (const GrpEntry &e : entries) {
        cnt_put8(*archive, uint32_t(e.name.size()));
        cnt_put_text(*archive, e.name.c_str());
        cnt_put32(*archive, offset);
        cnt_put32(*archive, uint32_t(e.data.size()));
        offset += uint32_t(e.data.size());
    }
    // Data must follow in directory order, since the offsets were added up that way.
    for (const GrpEntry &e : entries) archive->insert(archive->end(), e.data.begin(), e.data.end());
    return true;
}

bool grp_parse(const std::string &path, const std::vector<uint8_t> &archive,
               std::vector<GrpEntry> *entries, std::string *error) {
    // After a failure, entries keeps whatever was read before the faulty one.
    entries->clear();
    const uint8_t *p = archive.data();
    size_t size = archive.size();
    if (size < 12 || memcmp(p, "QGRP", 4) != 0) {
        *error = path + ": not a group archive";
        return false;
    }
    if (cnt_get32(p + 4) != GRP_VERSION) {
        *error = path + ": unknown archive version " + std::to_string(cnt_get32(p + 4));
        return false;
    }
    uint32_t count = cnt_get32(p + 8);
    if (count > GRP_MAX_ENTRIES) {
        *error = path + ": entry count " + std::to_string(count) + " too large";
        return false;
    }
    size_t at = 12;
    for (uint32_t i = 0; i < count; i++) {
        std::string where = path + ": entry " + std::to_string(i) + ": ";
        // The first test guards the read of p[at], which the second needs for the name's length.
        if (at + 1 > size || at + 1 + p[at] + 8 > size) {
            *error = where + "directory runs past the end of the file";
            return false;
        }
        GrpEntry e;
        e.name.assign(reinterpret_cast<const char *>(p + at + 1), p[at]);
        std::string why;
        if (!grp_check_name(e.name, &why)) {
            *error = where + why;
            return false;
        }
        at += 1 + p[at];
        // Held in 64 bits so that offset + length cannot wrap past the bounds test.
        uint64_t offset = cnt_get32(p + at), length = cnt_get32(p + at + 4);
        at += 8;
        if (offset + length > size) {
            *error = where + "\"" + e.name + "\" lies outside the file";
            return false;
        }
        if (grp_find(*entries, e.name) >= 0) {
            *error = where + "\"" + e.name + "\" appears twice";
            return false;
        }
        e.data.assign(p + offset, p + offset + length);
        entries->push_back(std::move(e));
    }
    return true;
}
