// The starting points of the sweeps: from the zero finder's zeros and the
// circles of the Newton polygon (complex path), or closed under conjugation
// on those circles (real path); points equal to the bit pulled apart.
#include "zeros_internal.h"
#include "circles.h"
#include "eft.h"
#include "startmath.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vq {
namespace detail {

void pullapart(int m, double *zr, double *zi, bool upward)
{
    // Aberth's sum needs distinct points: a repeated one is moved by a few
    // thousand units of its modulus, t times for the t-th in sorted order
    // (the multiple zeros the finder reports are rarely equal to the bit,
    // so this is seldom needed).  Up to PULLSCANMAX points all pairs are
    // looked at first, which costs less than the sort, and with none equal
    // nothing moves.
    if (m <= PULLSCANMAX) {
        bool equal = false;
        for (int a = 0; a < m && !equal; a++)
            for (int b = a + 1; b < m; b++)
                if (zr[a] == zr[b] && zi[a] == zi[b]) {
                    equal = true;
                    break;
                }
        if (!equal)
            return;
    }
    wvec<int> ord(static_cast<std::size_t>(m));
    for (int i = 0; i < m; i++)
        ord[i] = i;
    std::sort(ord.begin(), ord.end(), [&](int a, int b) {
        if (zr[a] != zr[b])
            return zr[a] < zr[b];
        if (zi[a] != zi[b])
            return zi[a] < zi[b];
        return a < b;
    });
    for (int t = 1; t < m; t++) {
        int a = ord[t - 1], b = ord[t];
        if (zr[a] == zr[b] && zi[a] == zi[b]) {
            double md = std::fabs(zr[b]) + std::fabs(zi[b]);
            double h = (md > 0 ? md : 1) * 4096 * UNIT * static_cast<double>(t);
            zr[b] += h;
            if (upward)
                zi[b] += h * 0.5;
        }
    }
}

void startpoints(int n, const double *ar, const double *ai, double *zr,
                 double *zi, const double *fr, const double *fi, int k)
{
    int used = 0;
    for (int j = 0; j < k; j++) {
        if (!std::isfinite(fr[j]) || !std::isfinite(fi[j]) ||
            std::fabs(fr[j]) > 0x1p1000 || std::fabs(fi[j]) > 0x1p1000)
            continue;
        // Past some degree the deflated polynomials of the finder drift from
        // the original and its later zeros are no zeros of it; keep a zero
        // only when its Newton step on the original is small.
        double pr, pi, dr, di;
        int e;
        if (ceval(n, ar, ai, fr[j], fi[j], pr, pi, dr, di, e) != 0)
            continue;
        double mp = std::fabs(pr) + std::fabs(pi);
        double md = std::fabs(dr) + std::fabs(di);
        double mz = std::fabs(fr[j]) + std::fabs(fi[j]);
        if (mp != 0 && !(mp <= STARTNEWTON * mz * md))
            continue;
        zr[used] = fr[j];
        zi[used] = fi[j];
        used++;
    }
    if (used < n) {
        // The circles' points left once each found zero has taken the one
        // nearest to it.
        wvec<double> nr(static_cast<std::size_t>(n)), ni(nr.size());
        newtonstarts(n, ar, ai, nr.data(), ni.data());
        wvec<char> taken(nr.size(), 0);
        for (int j = 0; j < used; j++) {
            int best = -1;
            double bd = HUGE_VAL;
            for (int t = 0; t < n; t++) {
                if (taken[t])
                    continue;
                double dr = nr[t] - zr[j], di = ni[t] - zi[j];
                double d = dr * dr + di * di;
                if (d < bd || best < 0) {
                    bd = d;
                    best = t;
                }
            }
            taken[best] = 1;
        }
        for (int t = 0; t < n && used < n; t++) {
            if (!taken[t]) {
                zr[used] = nr[t];
                zi[used] = ni[t];
                used++;
            }
        }
    }
    pullapart(n, zr, zi, true);
}

void upperstarts(int n, const double *ar, wvec<point> &re,
                 wvec<point> &up)
{
    // For an edge (k0, k1) the k1 - k0 = m points rho e^(i (2t + 1) pi / m)
    // are symmetric about the axis and miss it but for -rho when m is odd;
    // the upper ones are at the angles 2 pi (t + CIRCLESHIFT) / m.  The
    // points of two odd edges make one pair instead, at the geometric mean
    // of their radii and the angle ODDANGLE; with n odd one of them stays,
    // as the one real point.
    // The elementary functions are startmath's, the same bits on every
    // build.
    auto ln = [](double x) { return startmath::log(x); };
    auto ex = [](double x) { return startmath::exp(x); };
    auto cs = [](double x, double &c, double &s) { startmath::sincos(x, c, s); };
    wvec<double> lg(static_cast<std::size_t>(n) + 1);
    for (int k = 0; k <= n; k++) {
        double a = std::fabs(ar[n - k]);
        lg[k] = a == 0 ? -HUGE_VAL : ln(a);
    }
    wvec<int> hull = upperhull(lg);
    const double pi = 3.141592653589793;
    wvec<double> odd; // log rho of the odd edges
    for (std::size_t h = 0; h + 1 < hull.size(); h++) {
        int k0 = hull[h], k1 = hull[h + 1];
        int m = k1 - k0;
        double lr = std::min(std::max((lg[k0] - lg[k1]) / m, -690.0), 690.0);
        double rho = ex(lr);
        for (int t = 0; 2 * t + 1 < m; t++) {
            double ang = 2 * pi * (t + CIRCLESHIFT) / m, c, s;
            cs(ang, c, s);
            up.push_back({rho * c, rho * s});
        }
        if (m % 2 != 0)
            odd.push_back(lr);
    }
    std::size_t t = 0;
    for (; t + 1 < odd.size(); t += 2) {
        double rho = ex(0.5 * (odd[t] + odd[t + 1])), c, s;
        cs(ODDANGLE, c, s);
        up.push_back({rho * c, rho * s});
    }
    if (t < odd.size())
        re.push_back({-ex(odd[t]), 0.0});
    pullapart(re, false);
    pullapart(up, true);
}

void pullapart(wvec<point> &p, bool upward)
{
    int m = static_cast<int>(p.size());
    wvec<double> zr(p.size()), zi(p.size());
    for (int i = 0; i < m; i++) {
        zr[i] = p[i].re;
        zi[i] = p[i].im;
    }
    pullapart(m, zr.data(), zi.data(), upward);
    for (int i = 0; i < m; i++)
        p[i] = {zr[i], zi[i]};
}

} // namespace detail
} // namespace vq
