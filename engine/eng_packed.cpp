// Packed blocks: a checked header, then the elements delta-coded against the
// previous element and compressed with a small LZ coder.
#include "engine/engine.h"

#include <cstring>
#include <vector>

namespace {

// Stores arrays of fixed-size elements as checksummed compressed blocks and reads them back.
// Writing runs delta_encode, then compress, and puts a header in front; read_block undoes those
// steps in reverse order for both read entry points, which differ only in the callback that
// fetches bytes. The reader must ask for the same element size and count the writer used, because
// the header is compared with them. The caller's buffer is written only after every check has
// passed, so a failed read leaves it as it was.
constexpr uint32_t MAX_BLOCK = 64u << 20;
constexpr int HEADER = 20;
constexpr int MIN_MATCH = 3;
constexpr int SHORT_MATCH = 129;          // longest match of a one-byte token
constexpr int MAX_MATCH = 130 + 65535;
constexpr int MAX_LITERALS = 128;
constexpr int WINDOW = 65535;
constexpr int HASH_BITS = 14;

void put_u32(uint8_t *p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

// The remainders are taken once per 5552 bytes, the longest stretch for which b cannot overflow 32
// bits. No input gives 1, so an empty block still has a defined checksum.
uint32_t adler32(const uint8_t *p, size_t n)
{
    uint32_t a = 1, b = 0;
    while (n > 0) {
        size_t chunk = n < 5552 ? n : 5552;
        n -= chunk;
        while (chunk--) {
            a += *p++;
            b += a;
        }
        a %= 65521;
        b %= 65521;
    }
    return b << 16 | a;
}

// Worst case is all literals, one extra byte per 128: 1000 bytes pack to at most 1008 and the
// bound is 1023. The writer sizes its buffer by this, and the reader refuses larger packed lengths
// before allocating.
uint64_t bound(uint64_t raw) { return raw + raw / 128 + 16; }

// Greedy, with one remembered position per hash. Six equal bytes become 0, the byte, 130, 1, 0:
// one literal, then a match of length 5 at distance 1. The table is static, so calls must not
// overlap.
size_t compress(const uint8_t *in, size_t n, uint8_t *out)
{
    static int32_t table[1 << HASH_BITS];
    // Sets each entry to -1, meaning no position yet; entries from an earlier call would point
    // into other data.
    std::memset(table, 0xFF, sizeof table);
    size_t o = 0, lit_start = 0, i = 0;
    auto flush_literals = [&](size_t end) {
        while (lit_start < end) {
            size_t run = end - lit_start < MAX_LITERALS ? end - lit_start : MAX_LITERALS;
            out[o++] = uint8_t(run - 1);
            std::memcpy(out + o, in + lit_start, run);
            o += run;
            lit_start += run;
        }
    };
    // Stops when fewer than four bytes remain, as the shortest match accepted below is four; the
    // tail goes out as literals.
    while (i + MIN_MATCH < n) {
        uint32_t key = (in[i] | in[i + 1] << 8 | in[i + 2] << 16) * 2654435761u >> (32 - HASH_BITS);
        int32_t cand = table[key];
        table[key] = int32_t(i);
        size_t len = 0;
        size_t dist = 0;
        // a run of the previous byte is the common case after delta coding
        if (i > 0 && in[i] == in[i - 1] && in[i + 1] == in[i - 1] && in[i + 2] == in[i - 1]) {
            dist = 1;
        } else if (cand >= 0 && i - size_t(cand) <= WINDOW &&
                   std::memcmp(in + cand, in + i, MIN_MATCH) == 0) {
            dist = i - size_t(cand);
        }
        if (dist) {
            // The match may run past i into the bytes it is producing, which is how distance 1
            // expresses a long run.
            size_t limit = n - i < MAX_MATCH ? n - i : MAX_MATCH;
            while (len < limit && in[i + len] == in[i + len - dist])
                len++;
        }
        // a match of 4 or more always pays for the literal run it splits,
        // which keeps the output within bound()
        if (len > MIN_MATCH) {
            // Pending literals must come out first, since the decoder counts distances back from
            // the end of its output.
            flush_literals(i);
            if (len <= SHORT_MATCH) {
                out[o++] = uint8_t(128 + len - MIN_MATCH);
            } else {
                out[o++] = 255;
                out[o++] = uint8_t(len - 130);
                out[o++] = uint8_t((len - 130) >> 8);
            }
            out[o++] = uint8_t(dist);
            out[o++] = uint8_t(dist >> 8);
            i += len;
            lit_start = i;
        } else {
            i++;
        }
    }
    flush_literals(n);
    return o;
}

// false when the tokens do not make exactly n bytes from exactly len bytes
bool decompress(const uint8_t *in, size_t len, uint8_t *out, size_t n)
{
    size_t i = 0, o = 0;
    while (i < len) {
        uint8_t c = in[i++];
        if (c < 128) {
            size_t run = size_t(c) + 1;
            // Compared with what is left rather than by adding to i or o; both stay within their
            // limits, so the subtractions cannot wrap.
            if (run > len - i || run > n - o)
                return false;
            std::memcpy(out + o, in + i, run);
            i += run;
            o += run;
        } else {
            size_t mlen = size_t(c) - 128 + MIN_MATCH;
            if (c == 255) {
                if (len - i < 2)
                    return false;
                mlen = 130 + (in[i] | size_t(in[i + 1]) << 8);
                i += 2;
            }
            if (len - i < 2)
                return false;
            size_t dist = in[i] | size_t(in[i + 1]) << 8;
            i += 2;
            // Distance 0 or one beyond the bytes already made has no source to copy from.
            if (dist == 0 || dist > o || mlen > n - o)
                return false;
            uint8_t *dst = out + o;
            const uint8_t *src = dst - dist;
            // Must go forward one byte at a time: when dist is less than mlen the source includes
            // bytes this loop has just written, so memcpy would not do.
            for (size_t k = 0; k < mlen; k++)
                dst[k] = src[k];
            o += mlen;
        }
    }
    return o == n;
}

// The first element is kept as it is and differences wrap modulo 256. With 2-byte elements, 10 0
// 12 0 becomes 10 0 2 0.
void delta_encode(const uint8_t *in, uint8_t *out, size_t n, size_t element)
{
    size_t head = element < n ? element : n;
    std::memcpy(out, in, head);
    for (size_t i = head; i < n; i++)
        out[i] = uint8_t(in[i] - in[i - element]);
}

// Runs forwards in place, because each step needs the byte one element back already restored.
void delta_decode(uint8_t *buf, size_t n, size_t element)
{
    for (size_t i = element; i < n; i++)
        buf[i] = uint8_t(buf[i] + buf[i - element]);
}

// The product is taken in 64 bits so that it cannot wrap. Passing also means the byte count fits
// the int32_t that read_block returns; zero sizes are allowed.
bool sizes_ok(int32_t element_size, int32_t count)
{
    return element_size >= 0 && count >= 0 &&
           uint64_t(element_size) * uint64_t(count) <= MAX_BLOCK;
}

// reads the block through read(buffer, length) -> bytes read
template <typename Reader>
int32_t read_block(void *buffer, int32_t element_size, int32_t count, Reader read)
{
    if (!sizes_ok(element_size, count))
        return -1;
    size_t n = size_t(element_size) * size_t(count);
    uint8_t head[HEADER];
    if (read(head, HEADER) != HEADER || std::memcmp(head, "QPAK", 4) != 0)
        return -1;
    // Both fields must match, not just their product: 2 elements of 4 bytes are refused when 4 of
    // 2 are asked for.
    if (eng_get_u32(head + 4) != uint32_t(element_size) || eng_get_u32(head + 8) != uint32_t(count))
        return -1;
    uint32_t packed = eng_get_u32(head + 12);
    if (packed > bound(n))
        return -1;
    std::vector<uint8_t> in(packed), raw(n);
    if (packed > 0 && read(in.data(), int32_t(packed)) != int32_t(packed))
        return -1;
    if (!decompress(in.data(), packed, raw.data(), n))
        return -1;
    delta_decode(raw.data(), n, size_t(element_size));
    // The checksum covers the restored bytes, so it is tested after the delta is undone.
    if (adler32(raw.data(), n) != eng_get_u32(head + 16))
        return -1;
    if (n > 0)
        std::memcpy(buffer, raw.data(), n);
    return int32_t(n);
}

} // namespace

// Returns 0 on success, unlike the readers, which return the byte count. A short write gives -1
// and may leave part of the block in the file.
int32_t eng_write_compressed(const void *buffer, int32_t element_size, int32_t count, FILE *file)
{
    if (!file || !sizes_ok(element_size, count))
        return -1;
    size_t n = size_t(element_size) * size_t(count);
    const uint8_t *raw = static_cast<const uint8_t *>(buffer);
    std::vector<uint8_t> delta(n), out(HEADER + bound(n));
    if (n > 0)
        delta_encode(raw, delta.data(), n, size_t(element_size));
    // Packs behind the space kept for the header, which is filled in afterwards because it holds
    // the packed length.
    size_t packed = compress(delta.data(), n, out.data() + HEADER);
    std::memcpy(out.data(), "QPAK", 4);
    put_u32(out.data() + 4, uint32_t(element_size));
    put_u32(out.data() + 8, uint32_t(count));
    put_u32(out.data() + 12, uint32_t(packed));
    put_u32(out.data() + 16, adler32(raw, n));
    size_t total = HEADER + packed;
    return std::fwrite(out.data(), 1, total, file) == total ? 0 : -1;
}

int32_t eng_read_compressed(void *buffer, int32_t element_size, int32_t count, int32_t handle)
{
    return read_block(buffer, element_size, count, [handle](void *p, int32_t len) {
        return eng_file_read(handle, p, len);
    });
}

int32_t eng_read_compressed_stream(void *buffer, int32_t element_size, int32_t count, FILE *file)
{
    if (!file)
        return -1;
    // An item size of 1 makes fread report bytes, which is what read_block compares with the
    // length it asked for.
    return read_block(buffer, element_size, count, [file](void *p, int32_t len) {
        return int32_t(std::fread(p, 1, size_t(len), file));
    });
}
