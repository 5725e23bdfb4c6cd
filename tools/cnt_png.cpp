// PNG pictures for review: RGB, unfiltered rows, stored (uncompressed) deflate.
#include <algorithm>

#include "tools/content.h"

namespace {

uint32_t crc_table[256];

// Returns the running CRC-32 without its final inversion, which chunk applies. Entry 1 of the
// table is nonzero once built, so it doubles as the built flag.
uint32_t crc32_of(const uint8_t *p, size_t n, uint32_t crc = 0xFFFFFFFFu) {
    if (!crc_table[1])
        for (uint32_t i = 0; i < 256; i++) {
            uint32_t c = i;
            for (int k = 0; k < 8; k++) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            crc_table[i] = c;
        }
    for (size_t i = 0; i < n; i++) crc = crc_table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    return crc;
}

void be32(std::vector<uint8_t> &out, uint32_t v) {
    for (int k = 3; k >= 0; k--) out.push_back(uint8_t(v >> (8 * k)));
}

void chunk(std::vector<uint8_t> &out, const char *type, const std::vector<uint8_t> &data) {
    be32(out, uint32_t(data.size()));
    // The CRC covers the type and the data but not the length, so the start is taken after the
    // length went out.
    size_t start = out.size();
    cnt_put_text(out, type);
    out.insert(out.end(), data.begin(), data.end());
    be32(out, crc32_of(&out[start], out.size() - start) ^ 0xFFFFFFFFu);
}

}  // namespace

void cnt_encode_png(int32_t width, int32_t height, const std::vector<uint8_t> &rgb, std::vector<uint8_t> *png) {
    std::vector<uint8_t> raw;
    for (int32_t y = 0; y < height; y++) {
        // Filter type 0 leads each row; rgb must hold width * height * 3 bytes.
        raw.push_back(0);
        raw.insert(raw.end(), rgb.begin() + size_t(y) * width * 3, rgb.begin() + size_t(y + 1) * width * 3);
    }
    std::vector<uint8_t> z = {0x78, 0x01};
    // A stored block carries at most 65535 bytes: 100000 raw bytes make blocks of 65535 and 34465,
    // the second flagged last. The at == 0 test gives empty input its one final block.
    for (size_t at = 0; at < raw.size() || at == 0;) {
        size_t n = std::min<size_t>(65535, raw.size() - at);
        bool last = at + n >= raw.size();
        z.push_back(last ? 1 : 0);
        cnt_put16(z, uint32_t(n));
        cnt_put16(z, uint32_t(~n & 0xFFFF));
        z.insert(z.end(), raw.begin() + at, raw.begin() + at + n);
        at += n;
        if (last) break;
    }
    uint32_t a = 1, b = 0;
    for (uint8_t c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    // The Adler-32 of the raw rows, not of the blocks, goes out high byte first, unlike the block
    // lengths.
    be32(z, (b << 16) | a);
    png->clear();
    png->insert(png->end(), {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'});
    std::vector<uint8_t> header;
    be32(header, uint32_t(width));
    be32(header, uint32_t(height));
    header.insert(header.end(), {8, 2, 0, 0, 0});
    chunk(*png, "IHDR", header);
    chunk(*png, "IDAT", z);
    chunk(*png, "IEND", {});
}
