// The clusters stage: the one clustering of the front end.  Two disks are
// joined whenever they may meet, the test rounded the safe way, so that a
// component meets no disk outside it; its labels give the cluster sizes of
// the result, and realness and regions are decided per component.
#include "zeros_internal.h"
#include "eft.h"
#include "neighbours.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numeric>
#include <vector>

namespace vq {
namespace detail {

namespace {

int findroot(wvec<int> &parent, int i)
{
    while (parent[i] != i) {
        parent[i] = parent[parent[i]];
        i = parent[i];
    }
    return i;
}

} // namespace

// Bounds on the modulus of the exact difference D = (x1 - x2) + i (y1 - y2)
// of doubles, from the rounded parts dx = fl(x1 - x2), dy = fl(y1 - y2).
// Each rounded part is within a factor (1 +- u) of the exact one (and exact
// when it falls below the normal range).  With both parts scaled by 2^-e (e
// the exponent of the larger; exact, but for a smaller part that falls below
// the normal range, which changes the modulus of the scaled pair, at least 1,
// by under 2^-1074), m = fl(sqrt(fl(fl(a^2) + fl(b^2)))) is within a factor
// (1 +- 4u) of |(dx, dy)| 2^-e.  So
//   |D| <= m (1 + 4u)(1 + u) 2^e <= fl(m (1 + 8u)) 2^e,
//   |D| >= m (1 - 4u)(1 - u) 2^e >= fl(m (1 - 8u)) 2^e,
// and the last step up or down after scaling back covers its rounding: only
// a result below the normal range rounds, by at most half of 2^-1074, which
// one step of 2^-1074 covers.  So a distance far below 2^-1000 still gets a
// true lower bound, and disks that far apart and that small stay apart.  A
// part that overflowed gives no upper bound (+inf) and the lower bound
// 2^1023, which every exact difference beyond the doubles' range exceeds.
void modbounds(double dx, double dy, double &lo, double &hi)
{
    double a = std::fabs(dx), b = std::fabs(dy);
    double big = std::max(a, b);
    if (!(big <= DBL_MAX)) {
        lo = 0x1p1023;
        hi = HUGE_VAL;
        return;
    }
    if (big == 0) {
        lo = hi = 0;
        return;
    }
    int e = std::ilogb(big);
    a = scale2(a, -e);
    b = scale2(b, -e);
    double m = std::sqrt(a * a + b * b);
    hi = up(scale2(m * (1 + 8 * UNIT), e));
    lo = scale2(m * (1 - 8 * UNIT), e);
    if (std::isinf(lo))
        lo = 0x1p1023;
    lo = std::max(0.0, down(lo));
}

namespace {

// maymeet: true when disks i and j may meet (the exact distance of their
// centres is at most r_i + r_j, bounded below by modbounds), and only when
// they nearly do.  A difference of centres beyond the doubles' range is
// formed from the halves of the centres, against the halves of the radii:
// halving is exact but for a part below 2^-1021, whose rounding (at most
// 2^-1075) is nothing beside a difference of 2^1023 or more.  (Without the
// halves the lower bound would be only 2^1023, and two disks of radius
// near 2^1023 would be joined whatever their distance.)
bool maymeet(const double *zr, const double *zi, const double *rad, int i, int j)
{
    double dx = zr[i] - zr[j], dy = zi[i] - zi[j];
    double lo, hi;
    if (std::isfinite(dx) && std::isfinite(dy)) {
        modbounds(dx, dy, lo, hi);
        return lo <= up(rad[i] + rad[j]);
    }
    modbounds(zr[i] * 0.5 - zr[j] * 0.5, zi[i] * 0.5 - zi[j] * 0.5, lo, hi);
    return lo <= up(rad[i] * 0.5 + rad[j] * 0.5);
}

} // namespace

wvec<int> components(int n, const double *zr, const double *zi,
                            const double *rad, unsigned threads)
{
    // The pair test, as below.  It answers true when the exact distance is
    // at most r_i + r_j (lo is below it) and only when it is at most
    // (r_i + r_j)(1 + 13u) plus a few units of 2^-1074 (lo is within 10u
    // of it in the normal range, up within 2u): what the grids ask of it
    // (neighbours.h).  Radii are not NaN.
    if (n >= GRIDMIN) {
        std::vector<int> g = gridcomponents(n, zr, zi, rad, [&](int i, int j) {
            return maymeet(zr, zi, rad, i, j);
        }, threads);
        return wvec<int>(g.begin(), g.end());
    }
    wvec<int> parent(static_cast<std::size_t>(n));
    std::iota(parent.begin(), parent.end(), 0);
    wvec<int> ord(parent);
    std::sort(ord.begin(), ord.end(), [&](int a, int b) {
        return zr[a] < zr[b] || (zr[a] == zr[b] && a < b);
    });
    double rmax = 0;
    for (int i = 0; i < n; i++)
        rmax = std::max(rmax, rad[i]);
    for (int a = 0; a < n; a++) {
        int i = ord[a];
        // Disks farther apart in the real part than r_i + rmax cannot meet;
        // fl(x_j - x_i) >= (x_j - x_i)(1 - u), hence the margin.
        double reach = up((rad[i] + rmax) * (1 + 4 * UNIT));
        for (int c = a + 1; c < n; c++) {
            int j = ord[c];
            if (zr[j] - zr[i] > reach)
                break;
            if (maymeet(zr, zi, rad, i, j)) {
                int ri = findroot(parent, i), rj = findroot(parent, j);
                if (ri != rj)
                    parent[std::max(ri, rj)] = std::min(ri, rj);
            }
        }
    }
    wvec<int> g(parent.size());
    for (int i = 0; i < n; i++)
        g[i] = findroot(parent, i);
    return g;
}

void componentsizes(const wvec<int> &label, int *size)
{
    wvec<int> count(label.size(), 0);
    for (int g : label)
        count[static_cast<std::size_t>(g)]++;
    for (std::size_t i = 0; i < label.size(); i++)
        size[i] = count[static_cast<std::size_t>(label[i])];
}

} // namespace detail
} // namespace vq
