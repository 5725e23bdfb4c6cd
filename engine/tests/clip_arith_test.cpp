/*
 * Checks two pieces of collision arithmetic against tables of named cases: a quick division
 * compared with the compiler's own 128-bit one, and a segment-against-box test compared with
 * answers written by hand. Each case is also run with signs flipped or ends swapped, so one table
 * row covers several paths.
 */
#include <gtest/gtest.h>

#include "engine/engine.h"

#include <climits>

namespace {

constexpr __int128 TWO_64 = __int128(1) << 64;

struct DivCase {
    // Becomes part of the test's name, so it must be unique and hold just letters, digits and
    // underscores.
    const char *name;
    __int128 num, den;
};

class ClipDiv : public ::testing::TestWithParam<DivCase> {};

// every path of the quick division gives what the 128-bit one gives,
// truncated toward zero and cut to 64 bits
TEST_P(ClipDiv, SameQuotientAsTheWideDivision)
{
    const DivCase &c = GetParam();
    // The cast keeps the low 64 bits: a quotient of 2^64 becomes 0, and 2^64 - 1 becomes -1.
    EXPECT_EQ(clip_div(c.num, c.den), int64_t(c.num / c.den));
    // Negating in 128 bits cannot overflow here, and it moves cases across the 64-bit limit:
    // INT64_MIN turns into 2^63, which no longer fits, while INT64_MAX + 1 turns into INT64_MIN,
    // which does.
    EXPECT_EQ(clip_div(-c.num, c.den), int64_t(-c.num / c.den));
    EXPECT_EQ(clip_div(c.num, -c.den), int64_t(c.num / -c.den));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClipDiv,
    ::testing::Values(DivCase{"small", 7001, 13},
                      DivCase{"num_at_64_bits", __int128(INT64_MAX), 977},
                      DivCase{"num_past_64_bits", __int128(INT64_MAX) + 1, 977},
                      DivCase{"least_64_bit_num", __int128(INT64_MIN), 3},
                      DivCase{"least_by_minus_one", __int128(INT64_MIN), -1},
                      DivCase{"den_at_64_bits", __int128(3) << 90, __int128(INT64_MAX)},
                      DivCase{"den_of_64_unsigned_bits", __int128(5) << 100, TWO_64 - 1},
                      DivCase{"den_past_64_bits", __int128(5) << 100, TWO_64 + 3},
                      DivCase{"quotient_just_under_2_64", (TWO_64 - 1) * 1000 + 999, 1000},
                      DivCase{"quotient_of_2_64", TWO_64 * 1000, 1000},
                      DivCase{"quotient_past_63_bits", (__int128(1) << 63) * 12345 + 17, 12345},
                      DivCase{"num_below_den", 999, (__int128(1) << 70)}),
    [](const ::testing::TestParamInfo<DivCase> &i) { return std::string(i.param.name); });

struct BoxCase {
    const char *name;
    int64_t ax, ay, bx, by;
    bool touches;
};

class ClipTouchesBox : public ::testing::TestWithParam<BoxCase> {};

// against the box [100, 300] x [-50, 50]
TEST_P(ClipTouchesBox, SegmentAgainstBox)
{
    const BoxCase &c = GetParam();
    EXPECT_EQ(clip_segment_touches_box(c.ax, c.ay, c.bx, c.by, 100, -50, 300, 50), c.touches);
    // The answer must not depend on which end comes first.
    EXPECT_EQ(clip_segment_touches_box(c.bx, c.by, c.ax, c.ay, 100, -50, 300, 50), c.touches);
}

// Edges belong to the box, so x = 300 touches and 301 does not. In past_the_corner the segment's
// bounding rectangle overlaps the box, yet at x = 300 the segment is at y = 51, so comparing
// ranges alone would give the wrong answer.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClipTouchesBox,
    ::testing::Values(BoxCase{"upright_through", 170, -900, 170, 900, true},
                      BoxCase{"upright_on_the_edge", 300, -900, 300, 900, true},
                      BoxCase{"upright_one_past", 301, -900, 301, 900, false},
                      BoxCase{"upright_short_of_it", 170, -900, 170, -51, false},
                      BoxCase{"level_through", -900, 20, 900, 20, true},
                      BoxCase{"level_one_past", -900, 51, 900, 51, false},
                      BoxCase{"point_inside", 250, 0, 250, 0, true},
                      BoxCase{"one_end_inside", 250, 10, 2000, 1234, true},
                      // x + y = 350 meets the corner (300, 50); 351 passes it by
                      BoxCase{"across_the_corner", 0, 350, 350, 0, true},
                      BoxCase{"past_the_corner", 0, 351, 351, 0, false},
                      BoxCase{"diagonal_through", 50, -100, 350, 100, true}),
    [](const ::testing::TestParamInfo<BoxCase> &i) { return std::string(i.param.name); });

} // namespace
