// The file is cut into pieces: each packed block is one piece (found by its
// header; one that does not unpack sends the mutation to the whole file), the bytes between blocks are others.  One piece is mutated
// (a block's contents unpacked, changed at its own size and packed again),
// or now and then the file as it stands.
#include "fuzz/fuzz_blocks.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "engine/engine.h"

extern "C" size_t LLVMFuzzerMutate(uint8_t *data, size_t size, size_t max_size);

namespace {

constexpr size_t BLOCK_HEADER = 20;

struct Piece {
    size_t at, length;              // where it lies in the file
    int32_t element_size, count;    // a block's shape; count < 0 for plain bytes
};

uint32_t u32_at(const uint8_t *p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }

// the contents of the block at p, or false when the reader refuses it
bool unpack(const uint8_t *p, size_t left, int32_t element_size, int32_t count, std::vector<uint8_t> *out)
{
    out->assign(size_t(element_size) * size_t(count), 0);
    FILE *f = fmemopen(const_cast<uint8_t *>(p), left, "rb");
    if (!f)
        return false;
    bool ok = eng_read_compressed_stream(out->data(), element_size, count, f) >= 0;
    std::fclose(f);
    return ok;
}

std::vector<Piece> cut(const uint8_t *data, size_t size)
{
    std::vector<Piece> pieces;
    size_t plain = 0, i = 0;
    while (i + BLOCK_HEADER <= size) {
        const uint8_t *p = data + i;
        int32_t element_size = int32_t(u32_at(p + 4)), count = int32_t(u32_at(p + 8));
        uint64_t length = BLOCK_HEADER + uint64_t(u32_at(p + 12));
        if (std::memcmp(p, "QPAK", 4) != 0 || element_size < 0 || count < 0 ||
            uint64_t(element_size) * uint64_t(count) > (16u << 20) || length > size - i) {
            i++;
            continue;
        }
        if (i > plain)
            pieces.push_back({plain, i - plain, 0, -1});
        pieces.push_back({i, size_t(length), element_size, count});
        i += size_t(length);
        plain = i;
    }
    if (size > plain)
        pieces.push_back({plain, size - plain, 0, -1});
    return pieces;
}

}  // namespace

size_t fuzz_mutate_blocks(uint8_t *data, size_t size, size_t max_size, unsigned seed)
{
    std::minstd_rand rng(seed);
    std::vector<Piece> pieces = cut(data, size);
    if (pieces.empty() || rng() % 8 == 0)
        return LLVMFuzzerMutate(data, size, max_size);

    const Piece &piece = pieces[rng() % pieces.size()];
    std::vector<uint8_t> changed;
    if (piece.count < 0) {
        changed.assign(data + piece.at, data + piece.at + piece.length);
        changed.resize(piece.length + 64);
        changed.resize(LLVMFuzzerMutate(changed.data(), piece.length, changed.size()));
    } else {
        std::vector<uint8_t> contents;
        if (!unpack(data + piece.at, size - piece.at, piece.element_size, piece.count, &contents) ||
            contents.empty())
            return LLVMFuzzerMutate(data, size, max_size);
        // a change of the contents' length would be a change of the block's shape
        LLVMFuzzerMutate(contents.data(), contents.size(), contents.size());
        char *buffer = nullptr;
        size_t length = 0;
        FILE *f = open_memstream(&buffer, &length);
        if (!f)
            return LLVMFuzzerMutate(data, size, max_size);
        int32_t written = eng_write_compressed(contents.data(), piece.element_size, piece.count, f);
        std::fclose(f);
        if (written == 0)
            changed.assign(buffer, buffer + length);
        std::free(buffer);
        if (written != 0)
            return LLVMFuzzerMutate(data, size, max_size);
    }
    size_t tail = size - piece.at - piece.length;
    size_t total = piece.at + changed.size() + tail;
    if (total > max_size)
        return LLVMFuzzerMutate(data, size, max_size);
    std::memmove(data + piece.at + changed.size(), data + piece.at + piece.length, tail);
    std::memcpy(data + piece.at, changed.data(), changed.size());
    return total;
}
