// Fixed-point arithmetic, the random generator and the angle tables.
#include "engine/engine.h"

#include <cmath>

int16_t sine_table[2048];
int16_t atan_table[2049];

namespace {

// the same tables tables.dat carries, so that the maths works before it is loaded
struct BuiltinTables {
    BuiltinTables()
    {
        for (int i = 0; i < 2048; i++)
            sine_table[i] = int16_t(std::lround(16384.0 * std::sin(i * (M_PI / 1024.0))));
        for (int i = 0; i <= 2048; i++)
            atan_table[i] = int16_t(std::lround(std::atan(i / 2048.0) * (1024.0 / M_PI)));
    }
} builtin_tables;

} // namespace

int32_t eng_sign(int32_t v) { return (v > 0) - (v < 0); }

int32_t eng_mul_div(int32_t a, int32_t b, int32_t c)
{
    if (c == 0)
        return 0;
    return int32_t(int64_t(a) * b / c);
}

int32_t eng_mul_shift(int32_t a, int32_t b, int32_t n) { return int32_t((int64_t(a) * b) >> (n & 63)); }
int32_t eng_mul_shift14(int32_t a, int32_t b) { return int32_t((int64_t(a) * b) >> 14); }
int32_t eng_mul_shift16(int32_t a, int32_t b) { return int32_t((int64_t(a) * b) >> 16); }
int32_t eng_mul_shift17(int32_t a, int32_t b) { return int32_t((int64_t(a) * b) >> 17); }

int32_t eng_dmul_shift(int32_t a, int32_t b, int32_t c, int32_t d, int32_t n)
{
    return int32_t((int64_t(a) * b + int64_t(c) * d) >> (n & 63));
}

int32_t eng_tmul_shift11(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f)
{
    return int32_t((int64_t(a) * b + int64_t(c) * d + int64_t(e) * f) >> 11);
}

int32_t eng_shift_div(int32_t a, int32_t b, int32_t n)
{
    if (b == 0)
        return 0;
    return int32_t(int64_t(uint64_t(int64_t(a)) << (n & 31)) / b);
}

namespace {

// the root bit by bit, for values too wide for a double's guess to land near
int64_t isqrt_by_bits(unsigned __int128 v)
{
    unsigned __int128 root = 0;
    unsigned __int128 bit = (unsigned __int128)1 << 126;
    while (bit > v)
        bit >>= 2;
    while (bit) {
        if (v >= root + bit) {
            v -= root + bit;
            root = (root >> 1) + bit;
        } else {
            root >>= 1;
        }
        bit >>= 2;
    }
    return int64_t(root);
}

} // namespace

// The floor of the root.  Below 2^104 a double's root is within a few units
// of it, and the integer steps after it settle on the exact floor whatever
// the rounding: the double is only a guess, the answer is integer arithmetic
// and the same on every machine.
int64_t eng_isqrt(unsigned __int128 v)
{
    if (v >> 104)
        return isqrt_by_bits(v);
    uint64_t hi = uint64_t(v >> 64), lo = uint64_t(v);
    double guess = std::sqrt(double(hi) * 18446744073709551616.0 + double(lo));
    uint64_t r = uint64_t(guess);
    while ((unsigned __int128)r * r > v)
        r--;
    while ((unsigned __int128)(r + 1) * (r + 1) <= v)
        r++;
    return int64_t(r);
}

int32_t eng_sqrt(uint32_t v) { return int32_t(eng_isqrt(v)); }

int32_t eng_rand()
{
    random_seed = random_seed * 27584621u + 1u;
    return int32_t(random_seed >> 16);
}

int32_t eng_angle_of(int32_t dx, int32_t dy)
{
    if (dx == 0 && dy == 0)
        return 0;
    int64_t ax = dx < 0 ? -int64_t(dx) : dx;
    int64_t ay = dy < 0 ? -int64_t(dy) : dy;
    int32_t a;
    if (ax >= ay)
        a = atan_table[ay * 2048 / ax];
    else
        a = 512 - atan_table[ax * 2048 / ay];
    if (dx < 0)
        a = 1024 - a;
    if (dy < 0)
        a = 2048 - a;
    return a & 2047;
}

void eng_turn_point(int32_t pivot_x, int32_t pivot_y, int32_t x, int32_t y, int32_t angle,
                    int32_t *out_x, int32_t *out_y)
{
    int64_t dx = int64_t(x) - pivot_x;
    int64_t dy = int64_t(y) - pivot_y;
    int64_t c = eng_cos(angle);
    int64_t s = eng_sin(angle);
    *out_x = int32_t(pivot_x + ((dx * c - dy * s) >> 14));
    *out_y = int32_t(pivot_y + ((dx * s + dy * c) >> 14));
}
