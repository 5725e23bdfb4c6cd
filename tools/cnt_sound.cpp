// Generated sounds and songs, the names the scripts ask for, and the text
// screen shown at exit.
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cmath>

#include "tools/content.h"

namespace {

// FNV-1a over the lowercased name, so spellings that differ only in case give the same sound or
// song.
uint32_t name_hash(const std::string &name) {
    uint32_t h = 2166136261u;
    for (char c : name) {
        h ^= uint8_t(tolower(c));
        h *= 16777619u;
    }
    return h;
}

// Compares without regard to case and keeps the first spelling, so the list stays in order of
// first use.
void add_unique(std::vector<std::string> &list, const std::string &name) {
    for (const std::string &n : list)
        if (strcasecmp(n.c_str(), name.c_str()) == 0) return;
    list.push_back(name);
}

// 8-bit unsigned samples: a falling tone with a little noise, different per name
std::vector<uint8_t> make_samples(const std::string &name, int32_t rate) {
    uint32_t h = name_hash(name);
    int32_t count = rate * (6 + int32_t(h % 10)) / 40;     // 0.15 .. 0.4 s
    // The start pitch is 180 to 879 Hz and the end pitch 0.4 to 0.89 of it, so the tone falls for
    // every hash.
    double f0 = 180.0 + (h >> 8) % 700, f1 = f0 * (0.4 + ((h >> 16) % 50) / 100.0);
    double noise = ((h >> 24) % 4) / 8.0;
    std::vector<uint8_t> out(static_cast<size_t>(count));
    double phase = 0;
    uint32_t seed = h | 1;
    for (int32_t i = 0; i < count; i++) {
        double t = double(i) / count;
        // The phase is summed step by step because the frequency changes with t; sin of the
        // current frequency times the elapsed time would sweep too fast.
        phase += 2 * M_PI * (f0 + (f1 - f0) * t) / rate;
        seed = seed * 1103515245u + 12345u;
        double n = ((seed >> 16) & 0x7FFF) / 16384.0 - 1.0;
        // The noise share is at most 3/8 and the two weights add to 1, so v stays within -1..1.
        // The volume rises over the first fortieth and then fades towards 0, which avoids a click
        // at either end.
        double v = (std::sin(phase) * (1 - noise) + n * noise) * (1 - t) * std::min(1.0, t * 40);
        out[size_t(i)] = uint8_t(std::clamp(int32_t(128 + v * 90), 0, 255));
    }
    return out;
}

}  // namespace

bool snd_scan_script(const std::string &path, const std::string &text, CntScriptNames *names,
                     std::string *error) {
    // words with their lines, comments removed
    struct Word {
        std::string text;
        int32_t line;
    };
    // Words are collected first so that the second pass can look ahead across line ends for file
    // names. Names are added to what the lists already hold, so several scripts can share one
    // result.
    std::vector<Word> words;
    int32_t line = 1;
    for (size_t i = 0; i < text.size();) {
        char c = text[i];
        if (c == '\n') {
            line++;
            i++;
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            while (i < text.size() && text[i] != '\n') i++;
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            size_t end = text.find("*/", i + 2);
            // Newlines inside the comment still count, or later messages would name the wrong
            // line. With no closing mark, end is npos and the rest of the text is skipped.
            for (size_t k = i; k < std::min(end, text.size()); k++) line += text[k] == '\n';
            i = end == std::string::npos ? text.size() : end + 2;
        } else if (isspace(uint8_t(c))) {
            i++;
        } else {
            Word w{"", line};
            while (i < text.size() && !isspace(uint8_t(text[i]))) w.text += text[i++];
            words.push_back(w);
        }
    }
    // Called only while k walks over words, so back() exists; the message gives the line of the
    // last word.
    auto need = [&](size_t k, const char *what) {
        if (k < words.size()) return true;
        *error = cnt_where(path, words.back().line) + what + " is missing its file name";
        return false;
    };
    for (size_t k = 0; k < words.size(); k++) {
        const std::string &w = words[k].text;
        if (w == "definesound") {
            // The file name is the second word after definesound, but the third after
            // definelevelname.
            if (!need(k + 2, "definesound")) return false;
            add_unique(names->sounds, words[k + 2].text);
        } else if (w == "definelevelname") {
            if (!need(k + 3, "definelevelname")) return false;
            add_unique(names->levels, words[k + 3].text);
        } else if (w == "music") {
            // the names run up to the next word that is not a file name
            for (size_t j = k + 2; j < words.size() && words[j].text.find('.') != std::string::npos; j++)
                add_unique(names->songs, words[j].text);
        }
    }
    return true;
}

void snd_make_wav(const std::string &name, std::vector<uint8_t> *bytes) {
    const int32_t rate = 11025;
    std::vector<uint8_t> samples = make_samples(name, rate);
    std::vector<uint8_t> &out = *bytes;
    out.clear();
    cnt_put_text(out, "RIFF");
    cnt_put32(out, uint32_t(36 + samples.size()));
    cnt_put_text(out, "WAVEfmt ");
    cnt_put32(out, 16);
    cnt_put16(out, 1);       // PCM
    cnt_put16(out, 1);       // mono
    cnt_put32(out, rate);
    cnt_put32(out, rate);    // bytes per second
    cnt_put16(out, 1);       // block align
    cnt_put16(out, 8);       // bits
    cnt_put_text(out, "data");
    cnt_put32(out, uint32_t(samples.size()));
    cnt_put_bytes(out, samples.data(), samples.size());
}

void snd_make_voc(const std::string &name, std::vector<uint8_t> *bytes) {
    const int32_t rate = 11111;   // exactly 256 - 1000000 / rate = 166
    std::vector<uint8_t> samples = make_samples(name, rate);
    std::vector<uint8_t> &out = *bytes;
    out.clear();
    cnt_put_text(out, "Creative Voice File\x1A");
    cnt_put16(out, 26);                          // header size
    cnt_put16(out, 0x010A);                      // version 1.10
    // In 16 bits this is 0xFEF5 + 0x1234 = 0x11129, cut to 0x1129.
    cnt_put16(out, uint32_t(~0x010A + 0x1234) & 0xFFFF);   // its check word
    // The block length is 24 bits, low byte first, and counts the rate and format bytes as well as
    // the samples.
    uint32_t block = uint32_t(samples.size() + 2);
    cnt_put8(out, 1);                            // sound data
    cnt_put8(out, block & 0xFF);
    cnt_put8(out, (block >> 8) & 0xFF);
    cnt_put8(out, (block >> 16) & 0xFF);
    cnt_put8(out, uint32_t(256 - 1000000 / rate));
    cnt_put8(out, 0);                            // 8-bit unsigned
    cnt_put_bytes(out, samples.data(), samples.size());
    cnt_put8(out, 0);                            // terminator
}

void snd_make_midi(const std::string &name, std::vector<uint8_t> *bytes) {
    uint32_t h = name_hash(name);
    static const int scale[7] = {0, 2, 3, 5, 7, 8, 10};
    std::vector<uint8_t> track;
    // Writes a MIDI variable-length number: 7-bit groups are gathered lowest first, then pushed in
    // reverse, with the top bit set on all but the last byte. 200 becomes 0x81 0x48. The buffer
    // has room for 28 bits; the longest wait used here is 96 ticks.
    auto delta = [&](uint32_t ticks) {
        uint8_t buf[4];
        int n = 0;
        buf[n++] = ticks & 0x7F;
        while (ticks >>= 7) buf[n++] = uint8_t(0x80 | (ticks & 0x7F));
        while (n) track.push_back(buf[--n]);
    };
    // Microseconds per beat, 400000 to 600000, which is 150 down to 100 beats a minute.
    int32_t tempo = 400000 + int32_t(h % 5) * 50000;
    delta(0);
    track.insert(track.end(), {0xFF, 0x51, 0x03, uint8_t(tempo >> 16), uint8_t(tempo >> 8), uint8_t(tempo)});
    delta(0);
    track.insert(track.end(), {0xC0, uint8_t((h >> 3) % 96)});
    int32_t root = 48 + int32_t(h % 12);
    uint32_t s = h;
    for (int32_t i = 0; i < 32; i++) {
        s = s * 1664525u + 1013904223u;
        // The root is 48..59, so the highest note is 59 + 10 + 12 = 81, inside MIDI's 7 bits.
        int32_t note = root + scale[(s >> 24) % 7] + 12 * int32_t((s >> 20) & 1);
        uint32_t length = 48u << ((s >> 16) & 1);
        delta(0);
        track.insert(track.end(), {0x90, uint8_t(note), 96});
        // The wait comes before the release, and the next note starts at delta 0, so one note
        // sounds at a time.
        delta(length);
        track.insert(track.end(), {0x80, uint8_t(note), 0});
    }
    delta(0);
    track.insert(track.end(), {0xFF, 0x2F, 0x00});
    std::vector<uint8_t> &out = *bytes;
    out.clear();
    auto be32 = [&](uint32_t v) {
        for (int k = 3; k >= 0; k--) out.push_back(uint8_t(v >> (8 * k)));
    };
    cnt_put_text(out, "MThd");
    be32(6);
    out.insert(out.end(), {0, 0, 0, 1, 0, 96});   // format 0, one track, 96 ticks a beat
    cnt_put_text(out, "MTrk");
    // The track is built before the headers because its length must be written ahead of it.
    be32(uint32_t(track.size()));
    out.insert(out.end(), track.begin(), track.end());
}

// 25 lines "AA|text": AA the hex attribute of the line, text up to 80 columns
bool cnt_make_text_screen(const std::string &path, std::vector<uint8_t> *bytes, std::string *error) {
    std::vector<uint8_t> source;
    if (!cnt_read_file(path, &source, error)) return false;
    // 25 rows of 80 cells, two bytes each: the character, then its attribute.
    bytes->assign(4000, 0);
    std::string text(source.begin(), source.end());
    int32_t row = 0, number = 0;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        number++;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Blank lines and ';' lines take no screen row but still count in number.
        if (line.empty() || line[0] == ';') continue;
        // The length test comes first: it guards line[2] and keeps size() - 3 below from wrapping.
        if (line.size() < 3 || line[2] != '|' || !isxdigit(uint8_t(line[0])) || !isxdigit(uint8_t(line[1]))) {
            *error = cnt_where(path, number) + "expected \"AA|text\" with a hex attribute";
            return false;
        }
        // Checked before the cells are written, since a 26th row would index past the 4000 bytes.
        if (row == 25) {
            *error = cnt_where(path, number) + "more than 25 rows";
            return false;
        }
        if (line.size() - 3 > 80) {
            *error = cnt_where(path, number) + "row longer than 80 columns";
            return false;
        }
        uint8_t attr = uint8_t(std::stoi(line.substr(0, 2), nullptr, 16));
        for (int32_t col = 0; col < 80; col++) {
            // A short row is filled up to column 80 with spaces in the row's own attribute.
            size_t k = 3 + size_t(col);
            (*bytes)[size_t(row * 80 + col) * 2] = k < line.size() ? uint8_t(line[k]) : ' ';
            (*bytes)[size_t(row * 80 + col) * 2 + 1] = attr;
        }
        row++;
    }
    if (row != 25) {
        *error = path + ": " + std::to_string(row) + " rows, the screen has 25";
        return false;
    }
    return true;
}
