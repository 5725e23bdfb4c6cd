// Text sources, whole-file reads and writes, little-endian packing.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "tools/content.h"

std::string cnt_where(const std::string &path, int32_t line) {
    return path + ":" + std::to_string(line) + ": ";
}

bool cnt_split_text(const std::string &path, const std::string &text, std::vector<CntLine> *lines,
                    std::string *error) {
    lines->clear();
    int32_t number = 1;
    size_t i = 0;
    // The <= also visits an empty last line; it adds nothing, since lines without words are
    // dropped though still counted.
    while (i <= text.size()) {
        size_t end = text.find('\n', i);
        if (end == std::string::npos) end = text.size();
        CntLine line;
        line.number = number;
        size_t k = i;
        while (k < end) {
            char c = text[k];
            // A '#' also ends a bare word, but inside quotes it is plain text, as the quoted
            // branch jumps past the closing quote.
            if (c == '#') break;
            if (c == ' ' || c == '\t' || c == '\r') {
                k++;
                continue;
            }
            std::string word;
            // Pushed once per word, so quoted and words keep matching indexes.
            line.quoted.push_back(c == '"');
            if (c == '"') {
                size_t close = text.find('"', k + 1);
                if (close == std::string::npos || close > end) {
                    *error = cnt_where(path, number) + "unterminated quoted text";
                    return false;
                }
                word = text.substr(k + 1, close - k - 1);
                // No blank is needed after the closing quote: "ab"cd gives the two words ab and
                // cd.
                k = close + 1;
            } else {
                while (k < end && text[k] != ' ' && text[k] != '\t' && text[k] != '\r' &&
                       text[k] != '#')
                    word += text[k++];
            }
            line.words.push_back(word);
        }
        if (!line.words.empty()) lines->push_back(line);
        number++;
        i = end + 1;
    }
    return true;
}

// A failed open leaves *bytes as it was; a read error leaves the part read so far.
bool cnt_read_file(const std::string &path, std::vector<uint8_t> *bytes, std::string *error) {
    FILE *f = fopen(path.c_str(), "rb");
    if (!f) {
        *error = path + ": cannot open: " + strerror(errno);
        return false;
    }
    bytes->clear();
    uint8_t buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) bytes->insert(bytes->end(), buffer, buffer + n);
    // fread gives 0 both at the end of the file and on an error; the flag tells them apart and
    // must be asked before fclose.
    bool bad = ferror(f);
    fclose(f);
    if (bad) {
        *error = path + ": read error";
        return false;
    }
    return true;
}

bool cnt_read_text(const std::string &path, std::vector<CntLine> *lines, std::string *error) {
    std::vector<uint8_t> bytes;
    if (!cnt_read_file(path, &bytes, error)) return false;
    return cnt_split_text(path, std::string(bytes.begin(), bytes.end()), lines, error);
}

bool cnt_write_file(const std::string &path, const std::vector<uint8_t> &bytes, std::string *error) {
    // devices and pipes are written in place; only regular files are replaced whole
    struct stat st;
    if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        FILE *f = fopen(path.c_str(), "wb");
        bool ok = f && (bytes.empty() || fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size());
        // fclose stands first in the test so that it runs even after a failed write; it can itself
        // report an error while flushing the buffer.
        if (f) ok = (fclose(f) == 0) && ok;
        if (!ok) *error = path + ": write failed";
        return ok;
    }
    // The temporary sits beside the target, so rename stays within one directory and can replace
    // the file in one step.
    std::string temp = path + ".part";
    FILE *f = fopen(temp.c_str(), "wb");
    if (!f) {
        *error = path + ": cannot create: " + strerror(errno);
        return false;
    }
    bool ok = bytes.empty() || fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = (fclose(f) == 0) && ok;
    // rename runs only after a complete write and close; on failure the old file stays and the
    // temporary is removed.
    if (!ok || rename(temp.c_str(), path.c_str()) != 0) {
        remove(temp.c_str());
        *error = path + ": write failed";
        return false;
    }
    return true;
}

// *value is written only on success. The sign is read before the prefix, so -0x10 gives -16, and a
// leading + is accepted too.
bool cnt_parse_int(const std::string &word, int64_t *value) {
    if (word.empty() || word.size() > 20) return false;
    const char *s = word.c_str();
    bool negative = false;
    if (*s == '-' || *s == '+') negative = (*s++ == '-');
    int base = 10;
    if (s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        s += 2;
    }
    if (!*s) return false;
    int64_t v = 0;
    for (; *s; s++) {
        int d;
        if (*s >= '0' && *s <= '9') d = *s - '0';
        else if (base == 16 && *s >= 'a' && *s <= 'f') d = *s - 'a' + 10;
        else if (base == 16 && *s >= 'A' && *s <= 'F') d = *s - 'A' + 10;
        else return false;
        v = v * base + d;
        // Checked after each digit: v is at most 2^40 before the next step, so times 16 it stays
        // far below the int64_t limit. 2^40 itself is accepted.
        if (v > (int64_t(1) << 40)) return false;
    }
    *value = negative ? -v : v;
    return true;
}

void cnt_put8(std::vector<uint8_t> &out, uint32_t v) { out.push_back(uint8_t(v)); }
void cnt_put16(std::vector<uint8_t> &out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
void cnt_put32(std::vector<uint8_t> &out, uint32_t v) {
    cnt_put16(out, v & 0xFFFF);
    cnt_put16(out, v >> 16);
}
void cnt_put_bytes(std::vector<uint8_t> &out, const void *data, size_t size) {
    // The data pointer of an empty vector may be null, so it is not touched.
    if (!size) return;
    const uint8_t *p = static_cast<const uint8_t *>(data);
    out.insert(out.end(), p, p + size);
}
void cnt_put_text(std::vector<uint8_t> &out, const char *text) { cnt_put_bytes(out, text, strlen(text)); }
uint32_t cnt_get16(const uint8_t *p) { return p[0] | (p[1] << 8); }
// cnt_get16 returns an unsigned value, so moving the high half up by 16 cannot run into a sign
// bit.
uint32_t cnt_get32(const uint8_t *p) { return cnt_get16(p) | (cnt_get16(p + 2) << 16); }
