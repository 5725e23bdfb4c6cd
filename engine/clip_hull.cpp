// The convex outline of a shape widened by the mover's square.
#include "engine/engine.h"

#include <utility>

namespace {

// Andrew's walk over the widened corners, for any shape
int32_t hull_by_walk(const int64_t *px, const int64_t *py, int32_t n, int64_t r, int64_t *hx,
                     int64_t *hy)
{
    // the corners sorted by x, then y; corners that tie are the same point,
    // so the order they came in does not matter
    struct Corner {
        int64_t x, y;
    } q[16];
    int32_t m = 0;
    for (int32_t c = 0; c < 4; c++)
        for (int32_t i = 0; i < n; i++)
            q[m++] = {px[i] + ((c & 2) ? r : -r), py[i] + ((c & 1) ? r : -r)};
    for (int32_t i = 1; i < m; i++) {
        Corner v = q[i];
        int32_t j = i;
        for (; j > 0 && (v.x < q[j - 1].x || (v.x == q[j - 1].x && v.y < q[j - 1].y)); j--)
            q[j] = q[j - 1];
        q[j] = v;
    }
    int64_t qx[16], qy[16];
    for (int32_t i = 0; i < m; i++) {
        qx[i] = q[i].x;
        qy[i] = q[i].y;
    }
    int64_t wx[33], wy[33];
    int32_t k = 0;
    auto turn = [&](int32_t i) {
        return clip_cross(wx[k - 1] - wx[k - 2], wy[k - 1] - wy[k - 2], qx[i] - wx[k - 2],
                          qy[i] - wy[k - 2]);
    };
    for (int32_t i = 0; i < m; i++) {
        while (k >= 2 && turn(i) <= 0)
            k--;
        wx[k] = qx[i];
        wy[k] = qy[i];
        k++;
    }
    for (int32_t i = m - 2, low = k + 1; i >= 0; i--) {
        while (k >= low && turn(i) <= 0)
            k--;
        wx[k] = qx[i];
        wy[k] = qy[i];
        k++;
    }
    int32_t count = k - 1;                   // the last point repeats the first
    if (count < 3 || count > CLIP_MAX_HULL)
        return 0;
    for (int32_t i = 0; i <= count; i++) {
        hx[i] = wx[i];
        hy[i] = wy[i];
    }
    return count;
}

struct HullOut {
    int64_t *hx, *hy;
    int32_t k = 0;
    void add(int64_t x, int64_t y)
    {
        hx[k] = x;
        hy[k] = y;
        k++;
    }
    int32_t close()
    {
        hx[k] = hx[0];
        hy[k] = hy[0];
        return k;
    }
};

} // namespace

// A point's square and a segment's pair of squares are most of what movers
// meet; their outlines are written down directly, vertex for vertex as the
// walk would find them: from the lowest corner (least x, then least y) round
// to the left, corners on a straight edge left out.
int32_t clip_build_hull(const int64_t *px, const int64_t *py, int32_t n, int64_t r, int64_t *hx,
                        int64_t *hy)
{
    if (r <= 0 || n < 1 || n > 2)
        return hull_by_walk(px, py, n, r, hx, hy);
    int64_t ax = px[0], ay = py[0], bx = px[n - 1], by = py[n - 1];
    if (bx < ax || (bx == ax && by < ay)) {
        std::swap(ax, bx);
        std::swap(ay, by);
    }
    HullOut h{hx, hy};
    h.add(ax - r, ay - r);
    if (ay == by) {
        h.add(bx + r, ay - r);               // a square, or a level segment's box
        h.add(bx + r, by + r);
        h.add(ax - r, ay + r);
    } else if (ax == bx) {
        h.add(ax + r, ay - r);               // an upright segment's box
        h.add(bx + r, by + r);
        h.add(bx - r, by + r);
    } else if (by > ay) {
        h.add(ax + r, ay - r);
        h.add(bx + r, by - r);
        h.add(bx + r, by + r);
        h.add(bx - r, by + r);
        h.add(ax - r, ay + r);
    } else {
        h.add(bx - r, by - r);
        h.add(bx + r, by - r);
        h.add(bx + r, by + r);
        h.add(ax + r, ay + r);
        h.add(ax - r, ay + r);
    }
    return h.close();
}
