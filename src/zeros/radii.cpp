// The radii stage: a proven radius for every zero from its Weierstrass
// correction, with every rounding bounded.
#include "zeros_internal.h"
#include "eft.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vq {
namespace detail {

// The radius of zero i.  With the same notation as for cevalbound, the exact
// quantities are bounded from the computed ones:
//   numerator:   |p(z_i)| 2^-e <= |pv| (1 + 2u) + 4u b (1 + u)^(8n + 32),
//                |pv| <= m_pv (1 + u)^3,  so
//                |p(z_i)| 2^-e <= num (1 + u)^(8n + 36), num = fl(m_pv + 4u b)
//                (two more roundings in forming num);
//   denominator: each difference z_i - z_j is rounded once per part and its
//                modulus is within (1 + u)^3, so |z_i - z_j| >= m_j / (1 + u)^4;
//                |a_0| >= m_a / (1 + u)^3; the product of these n factors is
//                rounded n - 1 times (renormalising by powers of 2 is exact), so
//                D >= den / (1 + u)^(5n + 3);
//   the ratio:   q = fl(fl(num / den) n) is two roundings more.
// Altogether r_i <= q (1 + u)^K 2^(e - ed) with K = 13n + 41 <= 16n + 64.  As
// (1 + u)^K <= 1 + 2Ku for Ku <= 1, the radius is q F 2^(e - ed) with
// F = fl(1 + (2K + 4) u): the extra 4u cover the roundings of F and of q F.
//
// Range.  Every quantity above is carried as a fraction and a binary
// exponent, and the exponents meet once, at the end, so that nothing
// underflows or overflows on the way whatever the size of the zeros:
//   - m_pv 2^ep from cmodx and b = fb 2^eb (b >= BOUNDFLOOR, a normal number)
//     are both brought to the larger exponent E of the two; the larger then
//     lies in [1/2, 1) and the smaller is rounded by ldexp at worst to within
//     2^-1075 of it, which is 2^-1074 of num >= 1/2: far inside one of the
//     roundings counted for num.  num lies in [1/2, 2].
//   - den is kept in [2^-400, 2^400] by exact renormalisation; each factor
//     m_j lies in [2^-481, 2^481] (cmodx scales whatever leaves
//     [2^-480, 2^480]), so no product leaves the normal range; at the end den
//     is brought to [1/2, 1).  A difference z_i - z_j that overflows is taken
//     as 2 (z_i / 2 - z_j / 2), the halves exact for parts that large.
//   - num / den then lies in (1/2, 4] and q F at most 5n: both normal and
//     finite, so their roundings are relative ones.
//   - the radius q F 2^net, net = E + e - ed, is exact when normal; above the
//     range it is +inf, below it the smallest normal power of 2, 2^-1022,
//     which is above q F 2^net since q F < 2^(ilogb(q F) + 1).
void radii(int n, const double *ar, const double *ai, const double *zr,
           const double *zi, double *rad, int lo, int hi)
{
    const double K = 16.0 * n + 64.0;
    const double F = 1 + (2 * K + 4) * UNIT;
    int ea;
    double ma = cmodx(ar[0], ai[0], ea);
    wvec<double> vr(static_cast<std::size_t>(n)), vi(vr.size()), vb(vr.size());
    wvec<int> ve(vr.size()), vbad(vr.size());
    int i4 = hi - (hi - lo) % 4;
    for (int i = lo; i < i4; i += 4)
        cevalbound4(n, ar, ai, zr + i, zi + i, &vr[i], &vi[i], &vb[i], &ve[i], &vbad[i]);
    if (i4 < hi) {
        // The last one to three points as a group of four, the last point
        // repeated: the lanes do not mix, and four cost about what one
        // scalar evaluation costs.
        double gr[4], gi[4], pr[4], pi[4], pb[4];
        int pe[4], pbad[4];
        for (int w = 0; w < 4; w++) {
            gr[w] = zr[std::min(i4 + w, hi - 1)];
            gi[w] = zi[std::min(i4 + w, hi - 1)];
        }
        cevalbound4(n, ar, ai, gr, gi, pr, pi, pb, pe, pbad);
        for (int i = i4; i < hi; i++) {
            vr[i] = pr[i - i4];
            vi[i] = pi[i - i4];
            vb[i] = pb[i - i4];
            ve[i] = pe[i - i4];
            vbad[i] = pbad[i - i4];
        }
    }
    for (int i = lo; i < hi; i++) {
        double b = vb[i];
        rad[i] = HUGE_VAL;
        // A Horner step with |z| past 2^400 can leave the range of doubles
        // before its rescaling (the points of the sweeps may lie anywhere
        // below 2^1024, and so may the zeros of coefficients too far apart to
        // be scaled): an overflow there turns p or b into inf or NaN, and
        // then no bound is formed.
        if (vbad[i] != 0 || !(b > 0 && b < HUGE_VAL) || !std::isfinite(vr[i]) ||
            !std::isfinite(vi[i]))
            continue;
        // num 2^E = m_pv 2^ep + 4u b, 4u = 2^-51.
        int ep, eb;
        double mp = cmodx(vr[i], vi[i], ep);
        double fb = fraction2(b, eb);
        eb -= 51;
        int em = eb;
        if (mp != 0) {
            int f;
            mp = fraction2(mp, f);
            em = ep + f;
        }
        int E = std::max(em, eb);
        double num = scale2(mp, em - E) + scale2(fb, eb - E);
        // den 2^ed = |a_0| prod |z_i - z_j|.
        double den = ma;
        long long ed = ea;
        bool bad = false;
        for (int j = 0; j < n; j++) {
            if (j == i)
                continue;
            double dr = zr[i] - zr[j], di = zi[i] - zi[j];
            int ex, half = 0;
            if (!std::isfinite(dr) || !std::isfinite(di)) {
                dr = zr[i] * 0.5 - zr[j] * 0.5;
                di = zi[i] * 0.5 - zi[j] * 0.5;
                half = 1;
            }
            double m = cmodx(dr, di, ex);
            if (m == 0) {
                bad = true;
                break;
            }
            den *= m;
            ed += ex + half;
            if (den > 0x1p400 || den < 0x1p-400) {
                int fe;
                den = fraction2(den, fe);
                ed += fe;
            }
        }
        if (bad)
            continue;
        int fe;
        den = fraction2(den, fe);
        ed += fe;
        double x = ((num / den) * n) * F;
        long long net = static_cast<long long>(E) + ve[i] - ed;
        long long lx = std::ilogb(x) + net;
        if (lx > 1023)
            continue;
        rad[i] = lx < -1022 ? 0x1p-1022 : scale2(x, static_cast<int>(net));
    }
}

void allradii(int n, const double *ar, const double *ai, const double *zr,
              const double *zi, double *rad, unsigned threads)
{
    // One thread per THREADWORK pair terms, up to threads.
    double work = static_cast<double>(n) * n / THREADWORK;
    unsigned nt = work < threads ? static_cast<unsigned>(work) : threads;
    if (nt > 1)
        parallelfor(nt, n, [&](int lo, int hi) {
            radii(n, ar, ai, zr, zi, rad, lo, hi);
        });
    else
        radii(n, ar, ai, zr, zi, rad, 0, n);
}

} // namespace detail
} // namespace vq
