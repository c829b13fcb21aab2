// The circles of the Newton polygon (circles.h): the hull, the edges and
// the starting points on them.
#include "circles.h"
#include "eft.h"
#include "startmath.h"
#include "zeros_internal.h"

#include <algorithm>
#include <cmath>

namespace vq {
namespace detail {

wvec<int> upperhull(const wvec<double> &lg)
{
    // The monotone chain: drop the last vertex while it lies on or below the
    // chord from the one before it to k.
    wvec<int> hull;
    hull.reserve(lg.size());
    for (int k = 0; k < static_cast<int>(lg.size()); k++) {
        if (lg[k] == -HUGE_VAL)
            continue;
        while (hull.size() >= 2) {
            int a = hull[hull.size() - 2], b = hull.back();
            double cross = (b - a) * (lg[k] - lg[a]) - (k - a) * (lg[b] - lg[a]);
            if (cross >= 0)
                hull.pop_back();
            else
                break;
        }
        hull.push_back(k);
    }
    return hull;
}

wvec<newtoncircle> newtoncircles(int n, const double *ar,
                                        const double *ai)
{
    // lg[k] = log|c_k|, c_k = a[n - k]; -inf marks a zero coefficient.  The
    // modulus as m 2^ex keeps every coefficient's logarithm finite.  The
    // logarithms are startmath's, the same bits on every build.
    wvec<double> lg(static_cast<std::size_t>(n) + 1);
    const double ln2 = startmath::LN2;
    for (int k = 0; k <= n; k++) {
        int ex;
        double m = cmodx(ar[n - k], ai[n - k], ex);
        lg[k] = m == 0 ? -HUGE_VAL : startmath::log(m) + ex * ln2;
    }
    wvec<int> hull = upperhull(lg);
    wvec<newtoncircle> out;
    out.reserve(hull.size());
    for (std::size_t h = 0; h + 1 < hull.size(); h++) {
        int k0 = hull[h], k1 = hull[h + 1];
        double l2 = (lg[k0] - lg[k1]) / ((k1 - k0) * ln2);
        out.push_back({k0, k1, std::min(std::max(l2, -1000.0), 1000.0)});
    }
    return out;
}

double circleradius(const newtoncircle &c)
{
    return startmath::exp2(c.lg2rho);
}

void newtonstarts(int n, const double *ar, const double *ai, double *zr,
                  double *zi)
{
    const double twopi = 6.283185307179586;
    int out = 0;
    for (const newtoncircle &c : newtoncircles(n, ar, ai)) {
        int cnt = c.k1 - c.k0;
        double rho = circleradius(c);
        for (int t = 0; t < cnt; t++) {
            double ang = twopi * t / cnt + twopi * c.k0 / n + STARTANGLE;
            double co, si;
            startmath::sincos(ang, co, si);
            zr[out] = rho * co;
            zi[out] = rho * si;
            out++;
        }
    }
}

} // namespace detail
} // namespace vq
