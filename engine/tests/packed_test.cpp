#include "engine/tests/fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

std::vector<uint8_t> sample(size_t n, uint32_t seed)
{
    // records that repeat with small changes, as world arrays do
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; i++) {
        seed = seed * 1103515245u + 12345u;
        v[i] = (i % 7 == 0) ? uint8_t(seed >> 24) : uint8_t(i / 97);
    }
    return v;
}

std::string pack(const void *data, int32_t size, int32_t count)
{
    FILE *f = std::tmpfile();
    EXPECT_EQ(eng_write_compressed(data, size, count, f), 0);
    std::string out(size_t(std::ftell(f)), '\0');
    std::rewind(f);
    EXPECT_EQ(std::fread(out.data(), 1, out.size(), f), out.size());
    std::fclose(f);
    return out;
}

int32_t unpack(const std::string &bytes, void *out, int32_t size, int32_t count)
{
    FILE *f = std::tmpfile();
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::rewind(f);
    int32_t r = eng_read_compressed_stream(out, size, count, f);
    std::fclose(f);
    return r;
}

} // namespace

TEST(EnginePacked, RoundTripsOverSavedGameShapes)
{
    // element sizes and counts the saved-game and demo blocks use
    const struct { int32_t size, count; } shapes[] = {
        {1, 1},    {2, 1},    {4, 1},     {12, 1},   {12, 210}, {24, 2520}, {192, 2520},
        {44, 4096}, {40, 1024}, {32, 8192}, {2, 1025}, {72, 4096}, {4, 20460}, {916, 16},
        {1, 9216}, {4096, 1}, {0, 5},     {3, 0},    {14656, 1}};
    uint32_t seed = 1;
    for (auto s : shapes) {
        std::vector<uint8_t> in = sample(size_t(s.size) * size_t(s.count), seed++);
        std::string bytes = pack(in.data(), s.size, s.count);
        std::vector<uint8_t> out(in.size() + 8, 0xAB);
        EXPECT_EQ(unpack(bytes, out.data(), s.size, s.count), int32_t(in.size())) << s.size << "x" << s.count;
        EXPECT_TRUE(std::equal(in.begin(), in.end(), out.begin()));
        for (size_t i = in.size(); i < out.size(); i++)
            EXPECT_EQ(out[i], 0xAB);   // nothing past size x count
    }
}

TEST(EnginePacked, ZeroRecordsPackSmall)
{
    std::vector<uint8_t> zeros(44 * 4096, 0);
    EXPECT_LT(pack(zeros.data(), 44, 4096).size(), 2000u);
}

TEST(EnginePacked, BlocksFollowOneAnotherInAFile)
{
    TempDir dir;
    std::vector<uint8_t> a = sample(1000, 3), b = sample(44 * 10, 4);
    FILE *f = std::fopen("game0.sav", "wb");
    eng_write_compressed(a.data(), 1, 1000, f);
    eng_write_compressed(b.data(), 44, 10, f);
    std::fclose(f);
    int32_t h = eng_file_open("game0.sav", 0);
    std::vector<uint8_t> ra(1000), rb(440);
    EXPECT_EQ(eng_read_compressed(ra.data(), 1, 1000, h), 1000);
    EXPECT_EQ(eng_read_compressed(rb.data(), 44, 10, h), 440);
    eng_file_close(h);
    EXPECT_EQ(ra, a);
    EXPECT_EQ(rb, b);
}

TEST(EnginePacked, DamagedBlocksAreRefusedCleanly)
{
    std::vector<uint8_t> in = sample(24 * 300, 9);
    std::string good = pack(in.data(), 24, 300);
    std::vector<std::string> bad;
    for (size_t cut : {size_t(0), size_t(10), size_t(20), good.size() / 2, good.size() - 1})
        bad.push_back(good.substr(0, cut));
    for (size_t at : {size_t(0), size_t(5), size_t(13), size_t(17), size_t(25), good.size() / 2, good.size() - 1}) {
        std::string flipped = good;
        flipped[at] ^= 0x10;
        bad.push_back(flipped);
    }
    std::string long_claim = good;
    long_claim[14] = 0x7F;   // a packed length past the bound
    bad.push_back(long_claim);
    for (const std::string &b : bad) {
        std::vector<uint8_t> out(in.size(), 0x5A);
        EXPECT_EQ(unpack(b, out.data(), 24, 300), -1);
        for (uint8_t v : out)
            ASSERT_EQ(v, 0x5A);   // the buffer is left as it was
    }
    // a block read with another shape is refused as well
    std::vector<uint8_t> out(in.size());
    EXPECT_EQ(unpack(good, out.data(), 12, 600), -1);
    EXPECT_EQ(unpack(good, out.data(), 24, 299), -1);
}

TEST(EnginePacked, RunsAroundEveryTokenLengthRoundTrip)
{
    // Runs of one byte between stretches of noise, the run lengths on both
    // sides of each length the coder switches at: the shortest match worth a
    // token, the longest one-byte token, the longest long token, and a literal
    // stretch just over its longest token. The noise between runs keeps
    // each run's match starting afresh.
    const size_t runs[] = {3, 4, 5, 6, 127, 128, 129, 130, 131, 132, 133,
                           65664, 65665, 65666, 65667, 65668, 2 * 65665 + 3};
    for (uint32_t element : {1u, 4u}) {
        std::vector<uint8_t> in;
        uint32_t seed = 77;
        auto noise = [&](size_t n) {
            for (size_t k = 0; k < n; k++) {
                seed = seed * 1103515245u + 12345u;
                in.push_back(uint8_t(seed >> 23));
            }
        };
        noise(130);
        for (size_t run : runs) {
            in.insert(in.end(), run, uint8_t(run));
            noise(element * 7);
        }
        while (in.size() % element)
            in.push_back(0);
        int32_t count = int32_t(in.size() / element);
        std::string bytes = pack(in.data(), int32_t(element), count);
        std::vector<uint8_t> out(in.size(), 0xAB);
        ASSERT_EQ(unpack(bytes, out.data(), int32_t(element), count), int32_t(in.size())) << element;
        EXPECT_TRUE(in == out) << "element " << element;
    }

    // long zero records, as saved games are full of, at and past the longest match
    for (size_t n : {size_t(65666), size_t(65667), size_t(65668), size_t(44 * 4096)}) {
        std::vector<uint8_t> zeros(n, 0), out(n, 0xAB);
        std::string bytes = pack(zeros.data(), 1, int32_t(n));
        ASSERT_EQ(unpack(bytes, out.data(), 1, int32_t(n)), int32_t(n));
        EXPECT_TRUE(zeros == out) << n;
    }
}

TEST(EnginePacked, LongRunTokenLayoutIsFixed)
{
    // saved games written earlier must stay readable: 300 zero bytes are one
    // literal, then a long match of 299 (stored as 299 - 130) at distance 1
    std::vector<uint8_t> zeros(300, 0);
    std::string bytes = pack(zeros.data(), 1, 300);
    ASSERT_EQ(bytes.size(), 20u + 7u);
    const uint8_t expect[] = {0x00, 0x00, 0xFF, 0xA9, 0x00, 0x01, 0x00};
    EXPECT_EQ(std::memcmp(bytes.data() + 20, expect, sizeof expect), 0);
    // a run of 100 takes the one-byte token: 128 + 100 - 3 after the literal
    std::vector<uint8_t> hundred(101, 0);
    bytes = pack(hundred.data(), 1, 101);
    ASSERT_EQ(bytes.size(), 20u + 5u);
    const uint8_t short_expect[] = {0x00, 0x00, uint8_t(128 + 100 - 3), 0x01, 0x00};
    EXPECT_EQ(std::memcmp(bytes.data() + 20, short_expect, sizeof short_expect), 0);
}
