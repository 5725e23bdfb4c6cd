#include <gtest/gtest.h>

#include "engine/engine.h"

#include <vector>

namespace {

struct Hull {
    int32_t count;
    std::vector<int64_t> x, y;
};

Hull hull_of(std::vector<int64_t> px, std::vector<int64_t> py, int64_t r)
{
    Hull h{0, std::vector<int64_t>(CLIP_MAX_HULL + 1), std::vector<int64_t>(CLIP_MAX_HULL + 1)};
    h.count = clip_build_hull(px.data(), py.data(), int32_t(px.size()), r, h.x.data(), h.y.data());
    h.x.resize(size_t(h.count > 0 ? h.count + 1 : 0));
    h.y.resize(h.x.size());
    return h;
}

TEST(ClipHull, SlopedSegmentIsAHexagonFromItsLeastCorner)
{
    // given from its upper end: the outline still starts at the lower end's corner
    Hull h = hull_of({700, 100}, {-260, 40}, 30);
    ASSERT_EQ(h.count, 6);
    EXPECT_EQ(h.x, (std::vector<int64_t>{70, 670, 730, 730, 130, 70, 70}));
    EXPECT_EQ(h.y, (std::vector<int64_t>{10, -290, -290, -230, 70, 70, 10}));
}

struct HullCase {
    const char *name;
    int64_t ax, ay, bx, by, r;
};

class ClipHullShapes : public ::testing::TestWithParam<HullCase> {};

// The squares of a point and the outlines of a segment are written down
// directly; four points take the general walk.  A segment given as its two
// ends twice over must come out vertex for vertex the same.
TEST_P(ClipHullShapes, DirectOutlineMatchesTheWalk)
{
    const HullCase &c = GetParam();
    Hull direct = hull_of({c.ax, c.bx}, {c.ay, c.by}, c.r);
    Hull walked = hull_of({c.ax, c.bx, c.ax, c.bx}, {c.ay, c.by, c.ay, c.by}, c.r);
    EXPECT_EQ(direct.count, walked.count);
    EXPECT_EQ(direct.x, walked.x);
    EXPECT_EQ(direct.y, walked.y);
    if (c.ax == c.bx && c.ay == c.by) {
        Hull point = hull_of({c.ax}, {c.ay}, c.r);
        EXPECT_EQ(point.x, walked.x);
        EXPECT_EQ(point.y, walked.y);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClipHullShapes,
    ::testing::Values(HullCase{"point", -37, 91, -37, 91, 12},
                      HullCase{"point_of_no_size", -37, 91, -37, 91, 0},
                      HullCase{"level", 300, -45, -120, -45, 7},
                      HullCase{"upright", 55, 900, 55, 310, 164},
                      HullCase{"rising", -500, -20, 1300, 2200, 192},
                      HullCase{"falling", -500, 2200, 1300, -20, 192},
                      HullCase{"steep_by_one", 10, 10, 11, 5000, 3},
                      HullCase{"shallow_by_one", 10, 10, 5000, 9, 3},
                      HullCase{"shorter_than_the_square", 0, 0, 5, 3, 40},
                      HullCase{"segment_of_no_width", 0, 0, 5000, 1300, 0},
                      HullCase{"far_out", int64_t(1) << 39, -(int64_t(1) << 39), (int64_t(1) << 39) - 9000,
                               -(int64_t(1) << 39) + 77, 1 << 18}),
    [](const ::testing::TestParamInfo<HullCase> &i) { return std::string(i.param.name); });

} // namespace
