#include "engine/engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

TEST(EngineMath, RandomSequenceFromLevelSeed)
{
    random_seed = 17;
    const int32_t expected[] = {7155, 1326, 25075, 34122, 16832};
    for (int32_t v : expected)
        EXPECT_EQ(eng_rand(), v);
}

TEST(EngineMath, SineTable)
{
    const struct { int32_t angle, value; } cases[] = {
        {0, 0}, {256, 11585}, {512, 16384}, {1024, 0}, {1536, -16384}, {2048 + 512, 16384}};
    for (auto c : cases)
        EXPECT_EQ(eng_sin(c.angle), c.value) << c.angle;
    EXPECT_EQ(eng_cos(0), 16384);
    EXPECT_EQ(eng_cos(1024), -16384);
}

TEST(EngineMath, AngleOfAgreesWithTheSineTable)
{
    const struct { int32_t dx, dy, angle; } axes[] = {
        {0, 0, 0},      {100, 0, 0},     {100, 100, 256},   {0, 100, 512},   {-100, 100, 768},
        {-100, 0, 1024}, {-100, -100, 1280}, {0, -100, 1536}, {100, -100, 1792}};
    for (auto c : axes)
        EXPECT_EQ(eng_angle_of(c.dx, c.dy), c.angle) << c.dx << "," << c.dy;
    // every table direction comes back within one unit
    for (int32_t a = 0; a < 2048; a += 7) {
        int32_t got = eng_angle_of(eng_cos(a), eng_sin(a));
        int32_t diff = ((got - a + 1024) & 2047) - 1024;
        EXPECT_LE(std::abs(diff), 1) << a;
    }
    // large and lopsided vectors
    const struct { int32_t dx, dy; } odd[] = {{2000000000, 1}, {-7, 2000000000}, {-2147483647, -3}, {3, -1}};
    for (auto c : odd) {
        double want = std::atan2(double(c.dy), double(c.dx)) * 1024.0 / M_PI;
        int32_t w = int32_t(std::lround(want)) & 2047;
        int32_t diff = ((eng_angle_of(c.dx, c.dy) - w + 1024) & 2047) - 1024;
        EXPECT_LE(std::abs(diff), 1);
    }
}

TEST(EngineMath, WideProductsAndTruncation)
{
    EXPECT_EQ(eng_mul_shift(0x40000000, 4, 16), 0x10000);
    EXPECT_EQ(eng_mul_shift16(0x40000000, 4), 0x10000);
    EXPECT_EQ(eng_mul_shift14(-3, 1), -1);          // arithmetic shift rounds down
    EXPECT_EQ(eng_mul_shift17(1 << 20, 1 << 20), 1 << 23);
    EXPECT_EQ(eng_mul_div(-7, 3, 2), -10);          // C division truncates toward zero
    EXPECT_EQ(eng_mul_div(1 << 30, 1 << 10, 1 << 20), 1 << 20);
    EXPECT_EQ(eng_mul_div(5, 5, 0), 0);
    EXPECT_EQ(eng_tmul_shift11(1 << 20, 1 << 10, 1 << 20, 1 << 10, 1, 2048), (1 << 20) + 1);
    EXPECT_EQ(eng_dmul_shift(1 << 30, 4, 1 << 30, 4, 20), 8192);
    EXPECT_EQ(eng_shift_div(1, 3, 16), 21845);
    EXPECT_EQ(eng_shift_div(-1, 3, 16), -21845);
    EXPECT_EQ(eng_abs(-5), 5);
    EXPECT_EQ(eng_sign(-5), -1);
    EXPECT_EQ(eng_sign(0), 0);
    EXPECT_EQ(eng_sign(9), 1);
}

TEST(EngineMath, IntegerSquareRoot)
{
    const struct { uint32_t v; int32_t root; } cases[] = {
        {0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 2}, {99, 9}, {100, 10}, {65535u * 65535u, 65535},
        {0xFFFFFFFFu, 65535}, {1u << 31, 46340}};
    for (auto c : cases)
        EXPECT_EQ(eng_sqrt(c.v), c.root) << c.v;
    EXPECT_EQ(eng_isqrt(~uint64_t(0)), 4294967295);
    EXPECT_EQ(eng_isqrt((unsigned __int128)(uint64_t(3) << 40) * (uint64_t(3) << 40)), int64_t(3) << 40);
}

namespace {

// the root digit by digit: slow, plainly right, the answer the fast root must give
int64_t root_by_bits(unsigned __int128 v)
{
    unsigned __int128 root = 0, bit = (unsigned __int128)1 << 126;
    while (bit > v)
        bit >>= 2;
    for (; bit; bit >>= 2) {
        if (v >= root + bit) {
            v -= root + bit;
            root = (root >> 1) + bit;
        } else {
            root >>= 1;
        }
    }
    return int64_t(root);
}

} // namespace

// The root takes a guess from a double and settles it with integer steps:
// every square, its neighbours and the widths where a double stops holding
// the value exactly must come out as the exact floor.
TEST(EngineMath, WideSquareRootIsTheExactFloor)
{
    std::vector<unsigned __int128> values = {0, 1, 2, 3, ~(unsigned __int128)0,
                                             ~(unsigned __int128)0 >> 1};
    for (int32_t bits = 1; bits < 128; bits++) {
        unsigned __int128 p = (unsigned __int128)1 << bits;
        values.insert(values.end(), {p - 1, p, p + 1});
    }
    // squares of roots near the widths a double holds, and either side of them
    for (int32_t bits = 20; bits < 64; bits++)
        for (int64_t d = -3; d <= 3; d++) {
            unsigned __int128 r = ((unsigned __int128)1 << bits) + d;
            unsigned __int128 sq = r * r;
            values.insert(values.end(), {sq - 1, sq, sq + 1, sq + 2 * r, sq + 2 * r + 1});
        }
    uint64_t state = 0x9E3779B97F4A7C15ull;
    auto next = [&] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    for (int32_t i = 0; i < 300000; i++) {
        unsigned __int128 v = ((unsigned __int128)next() << 64) | next();
        values.push_back(v >> (next() % 128));             // every width
        uint64_t r = next() >> (next() % 64);
        values.push_back((unsigned __int128)r * r - (i & 1)); // a square or one under it
    }
    for (unsigned __int128 v : values)
        ASSERT_EQ(eng_isqrt(v), root_by_bits(v))
            << uint64_t(v >> 64) << ":" << uint64_t(v);
}

TEST(EngineMath, TurnPointAboutAPivot)
{
    int32_t x, y;
    // a point off both axes of the pivot, so that each term of the turn shows
    eng_turn_point(100, 100, 1100, 400, 512, &x, &y);   // a quarter turn toward +y
    EXPECT_EQ(x, -200);
    EXPECT_EQ(y, 1100);
    eng_turn_point(100, 100, 1100, 400, 1536, &x, &y);  // and back the other way
    EXPECT_EQ(x, 400);
    EXPECT_EQ(y, -900);
    eng_turn_point(0, 0, 1000, 0, 1024 + 2048, &x, &y); // angles are masked
    EXPECT_EQ(x, -1000);
    EXPECT_EQ(y, 0);
}
