// Polishing on the original polynomial: the compensated Horner evaluation,
// the starting circles of the Newton polygon, the proven radii and the
// clusters of their disks.
#include "zeros_internal.h"

#if defined(VQ_VECTOR)
#include <immintrin.h>
#endif

#include <algorithm>
#include <climits>
#include <cmath>
#include <numeric>
#include <vector>

namespace vq {
namespace detail {

namespace {

// (s, e) with s = fl(a + b) and s + e = a + b exactly (no overflow assumed).
VQ_INLINE void twosum(double a, double b, double &s, double &e)
{
    s = a + b;
    double bb = s - a;
    e = (a - (s - bb)) + (b - bb);
}

#if defined(__MINGW32__)
// a = hi + lo with hi and lo of at most 26 significant bits (Veltkamp's
// split), exact for |a| below 2^995.
VQ_INLINE void split(double a, double &hi, double &lo)
{
    double t = 134217729.0 * a;  // 2^27 + 1
    hi = t - (t - a);
    lo = a - hi;
}
#endif

// (p, e) with p = fl(a b) and p + e = a b exactly, unless a b is so small
// that e underflows (then |error| <= 2^-1075).  std::fma rounds once, so e is
// the same bits on every build.
//
// MinGW-w64's fma is not correctly rounded (its error term is wrong for about
// one product in twenty), which would void the radii; there e comes from
// Dekker's product of the split halves, exact without fma and the same bits.
// A factor of 2^995 or more is scaled by 2^-60 first, exactly, and e back.
VQ_INLINE void twoprod(double a, double b, double &p, double &e)
{
    p = a * b;
#if defined(__MINGW32__)
    double sa = std::fabs(a) >= 0x1p995 ? 0x1p-60 : 1.0;
    double sb = std::fabs(b) >= 0x1p995 ? 0x1p-60 : 1.0;
    double as = a * sa, bs = b * sb, ps = p * (sa * sb);
    double ah, al, bh, bl;
    split(as, ah, al);
    split(bs, bh, bl);
    e = (((ah * bh - ps) + ah * bl) + al * bh) + al * bl;
    e = e / (sa * sb);
#else
    e = std::fma(a, b, -p);
#endif
}

// cmodx: |x + i y| as m 2^ex.  m is sqrt(x'^2 + y'^2) for the parts scaled
// by 2^-ex (exactly, ex = 0 when the larger part lies in [2^-480, 2^480]), so
// m is within a factor (1 + u)^3 of the modulus either way; a part that
// scaling pushes below 2^-1022 of the other changes it by under 2^-1000.
// 0 + 0i gives m = 0, ex = 0; a part that is infinite or NaN gives
// m = |x| + |y| (+inf or NaN), ex = 0, never ilogb's INT_MAX or INT_MIN.
// Range: unscaled, a^2 + b^2 <= 2^961, and a smaller square that underflows
// loses at most 2^-1075 against a^2 >= 2^-960, 2^-115 of it; scaled, the
// larger part lies in [1, 2), so m in [1, 1.5).
double cmodx(double x, double y, int &ex)
{
    double a = std::fabs(x);
    double b = std::fabs(y);
    double big = a > b ? a : b;
    ex = 0;
    if (big >= 0x1p-480 && big <= 0x1p480)
        return std::sqrt(a * a + b * b);
    if (big == 0 || !(big < HUGE_VAL))
        return a + b;
    ex = std::ilogb(big);
    a = std::ldexp(a, -ex);
    b = std::ldexp(b, -ex);
    return std::sqrt(a * a + b * b);
}

// The one Horner loop of ceval and cevalbound; Bound selects the running
// error bound.  Per step, with s the high part, c the correction, z the
// point and a the next coefficient:
//   s z + a = (t1 + e5 + e1 - e2 + e7 ... ) exactly, written out as
//   re: p1 - p2 = t1 + e5, p1 = sr zr - e1, p2 = si zi - e2, t1 + ar = sr' + e7
//   im: p3 + p4 = t2 + e6, p3 = sr zi - e3, p4 = si zr - e4, t2 + ai = si' + e8
// so s' = (sr', si') and the exact local error eps = (e1 - e2 + e5 + e7) +
// i (e3 + e4 + e6 + e8).  The correction follows c' = c z + eps in plain
// arithmetic; p(z) = s_n + C_n exactly, where C_n is the value c would have
// with no rounding.  The derivative is plain Horner: d' = d z + s.
// The state of one evaluation point in the loop below.
struct lane {
    double zr, zi;   // the point
    double sr, si;   // high part of the partial sum
    double cr, ci;   // its correction
    double qr, qi;   // derivative, plain Horner
    double b;        // running error bound (Bound only)
    double mz, lz;   // |z| rounded up, l1(z) (Bound only)
    double sc;       // 2^-e, the scale of the coefficients still to come
    int e;           // scale exponent
    int bad;         // 1 once the exponent would overflow
};

template <bool Bound>
VQ_INLINE void lanestart(lane &l, double zr, double zi, double a0r, double a0i)
{
    l.zr = zr;
    l.zi = zi;
    l.sr = a0r;
    l.si = a0i;
    l.cr = l.ci = l.qr = l.qi = 0;
    l.b = l.mz = l.lz = 0;
    l.sc = 1;
    l.e = 0;
    l.bad = 0;
    if (Bound) {
        int ex;
        double m = cmodx(zr, zi, ex);
        // Any value at least |z| will do for the powers of |z|; the lower
        // limit keeps m a normal number, whose rounding is relative.
        l.mz = std::max(std::ldexp(m, ex), 0x1p-1000);
        l.lz = std::fabs(zr) + std::fabs(zi);
    }
}

// The end of a step: partial sums past RESCALEAT are scaled down.
template <bool Bound>
VQ_INLINE void lanerescale(lane &l)
{
    if (std::fabs(l.sr) + std::fabs(l.si) > RESCALEAT ||
        std::fabs(l.qr) + std::fabs(l.qi) > RESCALEAT) {
        // Scaling by a power of 2 is exact but for parts that become
        // subnormal; their error is covered by BOUNDFLOOR, which is added
        // again so that b stays a normal number.
        constexpr double down = 0x1p-500;
        l.sr *= down;
        l.si *= down;
        l.cr *= down;
        l.ci *= down;
        l.qr *= down;
        l.qi *= down;
        if (Bound)
            l.b = l.b * down + BOUNDFLOOR;
        if (l.e > INT_MAX - 2 * RESCALEBITS)
            l.bad = 1;
        l.e += RESCALEBITS;
        if (l.e <= 1000)
            l.sc = std::ldexp(1.0, -l.e);
    }
}

// One Horner step of the compensated scheme, with the next coefficient
// (akr, aki).  With s the high part, c the correction, z the point and a the
// coefficient:
//   re: p1 - p2 = t1 + e5, p1 = sr zr - e1, p2 = si zi - e2, t1 + ar = sr' + e7
//   im: p3 + p4 = t2 + e6, p3 = sr zi - e3, p4 = si zr - e4, t2 + ai = si' + e8
// exactly, so s z + a = s' + eps with s' = (sr', si') and the exact local
// error eps = (e1 - e2 + e5 + e7) + i (e3 + e4 + e6 + e8).  The correction
// follows c' = c z + eps in plain arithmetic; p(z) = s_n + C_n exactly, where
// C_n is the value c would have with no rounding.  The derivative is plain
// Horner: d' = d z + s.
template <bool Bound>
VQ_INLINE void lanestep(lane &l, double akr, double aki)
{
    if (l.bad)
        return;
    const double zr = l.zr, zi = l.zi;
    double sr = l.sr, si = l.si, cr = l.cr, ci = l.ci;
    double nqr = (l.qr * zr - l.qi * zi) + sr;
    l.qi = (l.qr * zi + l.qi * zr) + si;
    l.qr = nqr;

    double p1, e1, p2, e2, p3, e3, p4, e4, t1, e5, t2, e6, e7, e8;
    twoprod(sr, zr, p1, e1);
    twoprod(si, zi, p2, e2);
    twoprod(sr, zi, p3, e3);
    twoprod(si, zr, p4, e4);
    twosum(p1, -p2, t1, e5);
    twosum(p3, p4, t2, e6);
    if (l.e != 0) {
        // Exact while 2^-e is normal and the product too; past that ldexp
        // rounds once, to within 2^-1075, inside the floor.
        if (l.e <= 1000) {
            akr *= l.sc;
            aki *= l.sc;
        } else {
            akr = std::ldexp(akr, -l.e);
            aki = std::ldexp(aki, -l.e);
        }
    }
    twosum(t1, akr, sr, e7);
    twosum(t2, aki, si, e8);
    if (Bound) {
        // The local rounding of c' = c z + eps below: each part is a sum of
        // terms that pass through at most three roundings, so its error is
        // at most gamma_3 (|cr zr| + |ci zi| + |e1| + |e2| + |e5| + |e7|) for
        // the real part and likewise for the imaginary part; in modulus at
        // most gamma_3 (l1(c) l1(z) + sigma), l1 the sum of the moduli of the
        // parts, sigma the sum of the |e|.  BOUNDFLOOR adds the underflow
        // errors of this step.
        double lc = std::fabs(cr) + std::fabs(ci);
        double sig = ((std::fabs(e1) + std::fabs(e2)) +
                      (std::fabs(e3) + std::fabs(e4))) +
                     (std::fabs(e5) + std::fabs(e6));
        sig = sig + (std::fabs(e7) + std::fabs(e8));
        l.b = l.b * l.mz + ((lc * l.lz + sig) + BOUNDFLOOR);
    }
    double ncr = (cr * zr - ci * zi) + ((e1 - e2) + (e5 + e7));
    ci = (cr * zi + ci * zr) + ((e3 + e4) + (e6 + e8));
    cr = ncr;
    l.sr = sr;
    l.si = si;
    l.cr = cr;
    l.ci = ci;
    lanerescale<Bound>(l);
}

// The Horner loop over W points at once: the points are independent, so
// their steps interleave and the processor overlaps their latencies; each
// point sees exactly the operations it would see alone.  Starts with the
// coefficient k0.
template <int W, bool Bound>
VQ_INLINE void hornerlanes(int n, const double *ar, const double *ai, lane *l,
                           int k0 = 1)
{
    for (int k = k0; k <= n; k++) {
        const double akr = ar[k], aki = ai[k];
        for (int w = 0; w < W; w++)
            lanestep<Bound>(l[w], akr, aki);
    }
}

#if defined(VQ_VECTOR)
// The four lanes of hornerlanes<4, Bound> in the four elements of AVX
// registers, with the fused multiply-subtract for the error of each product
// (it rounds once, as std::fma does): each element sees the operations of
// lanestep, in the same order, while no partial sum has needed rescaling.
// Runs the steps k = 1, 2, ... and stops after the first whose partial sums
// call for a rescale (done then by lanerescale, in scalar); returns the
// last step made, n when none did.
template <bool Bound>
__attribute__((target("avx,fma"))) int hornervec(int n, const double *ar,
                                                 const double *ai, lane *l)
{
    const __m256d sign = _mm256_set1_pd(-0.0);
    const __m256d at = _mm256_set1_pd(RESCALEAT);
    const __m256d fl = _mm256_set1_pd(BOUNDFLOOR);
    // (Macros, not functions: a function of these types that is not
    // inlined would take them differently in the two builds.)
#define VQ_VABS(x) _mm256_andnot_pd(sign, x)
    // twosum(a, b, s, e) as written above, elementwise; a and b variables.
#define VQ_VTWOSUM(a, b, s, e)                                                 \
    do {                                                                       \
        s = _mm256_add_pd(a, b);                                               \
        __m256d bb_ = _mm256_sub_pd(s, a);                                     \
        e = _mm256_add_pd(_mm256_sub_pd(a, _mm256_sub_pd(s, bb_)),             \
                          _mm256_sub_pd(b, bb_));                              \
    } while (0)
    __m256d zr = _mm256_setr_pd(l[0].zr, l[1].zr, l[2].zr, l[3].zr);
    __m256d zi = _mm256_setr_pd(l[0].zi, l[1].zi, l[2].zi, l[3].zi);
    __m256d mz = _mm256_setr_pd(l[0].mz, l[1].mz, l[2].mz, l[3].mz);
    __m256d lz = _mm256_setr_pd(l[0].lz, l[1].lz, l[2].lz, l[3].lz);
    __m256d sr = _mm256_setr_pd(l[0].sr, l[1].sr, l[2].sr, l[3].sr);
    __m256d si = _mm256_setr_pd(l[0].si, l[1].si, l[2].si, l[3].si);
    __m256d cr = _mm256_setzero_pd(), ci = cr, qr = cr, qi = cr, b = cr;
    int k = 1;
    for (; k <= n; k++) {
        __m256d nqr = _mm256_add_pd(_mm256_sub_pd(_mm256_mul_pd(qr, zr), _mm256_mul_pd(qi, zi)), sr);
        qi = _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(qr, zi), _mm256_mul_pd(qi, zr)), si);
        qr = nqr;
        __m256d p1 = _mm256_mul_pd(sr, zr), e1 = _mm256_fmsub_pd(sr, zr, p1);
        __m256d p2 = _mm256_mul_pd(si, zi), e2 = _mm256_fmsub_pd(si, zi, p2);
        __m256d p3 = _mm256_mul_pd(sr, zi), e3 = _mm256_fmsub_pd(sr, zi, p3);
        __m256d p4 = _mm256_mul_pd(si, zr), e4 = _mm256_fmsub_pd(si, zr, p4);
        __m256d t1, e5, t2, e6, e7, e8;
        __m256d np2 = _mm256_xor_pd(p2, sign);
        __m256d akr = _mm256_set1_pd(ar[k]), aki = _mm256_set1_pd(ai[k]);
        VQ_VTWOSUM(p1, np2, t1, e5);
        VQ_VTWOSUM(p3, p4, t2, e6);
        VQ_VTWOSUM(t1, akr, sr, e7);
        VQ_VTWOSUM(t2, aki, si, e8);
        if (Bound) {
            __m256d lc = _mm256_add_pd(VQ_VABS(cr), VQ_VABS(ci));
            __m256d sig = _mm256_add_pd(
                _mm256_add_pd(_mm256_add_pd(VQ_VABS(e1), VQ_VABS(e2)), _mm256_add_pd(VQ_VABS(e3), VQ_VABS(e4))),
                _mm256_add_pd(VQ_VABS(e5), VQ_VABS(e6)));
            sig = _mm256_add_pd(sig, _mm256_add_pd(VQ_VABS(e7), VQ_VABS(e8)));
            b = _mm256_add_pd(_mm256_mul_pd(b, mz),
                              _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(lc, lz), sig), fl));
        }
        __m256d ncr = _mm256_add_pd(_mm256_sub_pd(_mm256_mul_pd(cr, zr), _mm256_mul_pd(ci, zi)),
                                    _mm256_add_pd(_mm256_sub_pd(e1, e2), _mm256_add_pd(e5, e7)));
        ci = _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(cr, zi), _mm256_mul_pd(ci, zr)),
                           _mm256_add_pd(_mm256_add_pd(e3, e4), _mm256_add_pd(e6, e8)));
        cr = ncr;
        __m256d big = _mm256_or_pd(
            _mm256_cmp_pd(_mm256_add_pd(VQ_VABS(sr), VQ_VABS(si)), at, _CMP_GT_OQ),
            _mm256_cmp_pd(_mm256_add_pd(VQ_VABS(qr), VQ_VABS(qi)), at, _CMP_GT_OQ));
        if (_mm256_movemask_pd(big) != 0)
            break;
    }
#undef VQ_VABS
#undef VQ_VTWOSUM
    alignas(32) double v[9][4];
    _mm256_store_pd(v[0], sr);
    _mm256_store_pd(v[1], si);
    _mm256_store_pd(v[2], cr);
    _mm256_store_pd(v[3], ci);
    _mm256_store_pd(v[4], qr);
    _mm256_store_pd(v[5], qi);
    _mm256_store_pd(v[6], b);
    for (int w = 0; w < 4; w++) {
        l[w].sr = v[0][w];
        l[w].si = v[1][w];
        l[w].cr = v[2][w];
        l[w].ci = v[3][w];
        l[w].qr = v[4][w];
        l[w].qi = v[5][w];
        if (Bound)
            l[w].b = v[6][w];
        if (k <= n)
            lanerescale<Bound>(l[w]);
    }
    return k > n ? n : k;
}

// Whether the processor runs hornervec.
bool havevector()
{
    static const bool have = __builtin_cpu_supports("avx") && __builtin_cpu_supports("fma");
    return have;
}

// hornerlanes<4, Bound> by way of hornervec where the processor has it
// (inlined, so that the scalar steps after a rescale are those of the
// calling clone).
template <bool Bound>
VQ_INLINE void horner4(int n, const double *ar, const double *ai, lane *l)
{
    int k0 = 1;
    if (havevector())
        k0 = hornervec<Bound>(n, ar, ai, l) + 1;
    hornerlanes<4, Bound>(n, ar, ai, l, k0);
}
#else
template <bool Bound>
VQ_INLINE void horner4(int n, const double *ar, const double *ai, lane *l)
{
    hornerlanes<4, Bound>(n, ar, ai, l);
}
#endif

// Union-find root with path halving.
int findroot(std::vector<int> &parent, int i)
{
    while (parent[i] != i) {
        parent[i] = parent[parent[i]];
        i = parent[i];
    }
    return i;
}

} // namespace

bool nearnoise(int n, const double *am, double zr, double zi, double mp, int e,
               double f)
{
    // |z| itself, rounded up: an l1 norm in its place would raise ptilde by
    // up to 2^(n/2).
    int ez;
    double x = cmodx(zr, zi, ez);
    x = std::ldexp(x, ez) * (1 + 0x1p-50);
    double s = am[0], sc = 1;
    long long ex = 0;
    for (int k = 1; k <= n; k++) {
        s = s * x + am[k] * sc;
        if (s > RESCALEAT) {
            s *= 0x1p-500;
            ex += 500;
            sc = ex <= 1000 ? std::ldexp(1.0, -static_cast<int>(ex)) : 0.0;
        }
    }
    // A sum that underflowed to 0 (terms far below an earlier partial sum,
    // dropped by the rescaling) says nothing either.
    if (!(s < HUGE_VAL) || s == 0)
        return mp == 0;
    // mp 2^e <= f u^2 s 2^ex, compared with the exponents apart.
    long long d = ex - e;
    d = std::max(std::min(d, 3000LL), -3000LL);
    int fm, fs;
    double m = std::frexp(mp, &fm);
    double t = std::frexp(f * UNIT * UNIT * s, &fs);
    long long lm = fm, ls = fs + d;
    return lm < ls || (lm == ls && m <= t);
}

VQ_CLONES int ceval(int n, const double *ar, const double *ai, double zr,
                    double zi, double &pr, double &pi, double &dr, double &di,
                    int &e)
{
    lane l;
    lanestart<false>(l, zr, zi, ar[0], ai[0]);
    hornerlanes<1, false>(n, ar, ai, &l);
    pr = l.sr + l.cr;
    pi = l.si + l.ci;
    dr = l.qr;
    di = l.qi;
    e = l.e;
    return l.bad;
}

VQ_CLONES void ceval4(int n, const double *ar, const double *ai,
                      const double *zr, const double *zi, double *pr,
                      double *pi, double *dr, double *di, int *e, int *bad)
{
    lane l[4];
    for (int w = 0; w < 4; w++)
        lanestart<false>(l[w], zr[w], zi[w], ar[0], ai[0]);
    horner4<false>(n, ar, ai, l);
    for (int w = 0; w < 4; w++) {
        pr[w] = l[w].sr + l[w].cr;
        pi[w] = l[w].si + l[w].ci;
        dr[w] = l[w].qr;
        di[w] = l[w].qi;
        e[w] = l[w].e;
        bad[w] = l[w].bad;
    }
}

// The bound.  Write u = 2^-53 and gamma_k = k u / (1 - k u).  With the exact
// local errors eps_k and the local roundings delta_k of the correction,
//   c_hat_n - C_n = sum_k delta_k z^(n-k),
//   |delta_k| <= gamma_3 T_k,  T_k = l1(c_hat_(k-1)) l1(z) + sigma_k + floor,
// so |c_hat_n - C_n| <= gamma_3 sum_k T_k |z|^(n-k).  The loop forms
// b = sum_k T_k m^(n-k) with m = fl|z| in floating point from non-negative
// terms only: each T_k passes through at most ten roundings and each power of
// m through two per step, and |z| <= m (1 + u)^4, so the exact sum is at most
// b (1 + u)^(6n + 12).  The final addition s + c rounds each part once, so
// |s + c| <= |pr + i pi| (1 + 2u).  Hence
//   |p(z) 2^-e - (pr + i pi)| <= 2u |pr + i pi| + gamma_3 b (1 + u)^(6n + 12)
// and, as gamma_3 <= 4u, the stated 4u b (1 + u)^(8n + 32) covers the second
// term; the caller adds the first.
//
// Range.  b is a sum of non-negative terms, so it only rounds, never cancels:
//   - underflow: every step adds BOUNDFLOOR, so b >= 2^-1015 from the first
//     step on; an operation of the step whose result underflows loses at most
//     2^-1075, and the ten of them at most 2^-1071, under 2^-56 of b: less than
//     one more rounding per step, inside the 2n + 20 spare ones of the stated
//     exponent.  The errors of p itself that underflow are what the floor
//     covers (see BOUNDFLOOR).
//   - m: ldexp(m, ex) rounds only below 2^-1022, and the lower limit 2^-1000
//     then replaces it by a larger value, still at least |z|.
//   - overflow: m, l1(z) or b past the largest double give +inf (or NaN from
//     0 * inf in l1(c) l1(z)); radii then gives the radius +inf, so an
//     overflow never shrinks a disk.  The sums of p are rescaled with b.
//   - the final pr + i pi, if it underflows, is off by at most 2^-1075 per
//     part, far below 4u b >= 2^-1066.
VQ_CLONES int cevalbound(int n, const double *ar, const double *ai, double zr,
                         double zi, double &pr, double &pi, double &bound,
                         int &e)
{
    lane l;
    lanestart<true>(l, zr, zi, ar[0], ai[0]);
    hornerlanes<1, true>(n, ar, ai, &l);
    pr = l.sr + l.cr;
    pi = l.si + l.ci;
    bound = l.b;
    e = l.e;
    return l.bad;
}

VQ_CLONES void cevalbound4(int n, const double *ar, const double *ai,
                           const double *zr, const double *zi, double *pr,
                           double *pi, double *bound, int *e, int *bad)
{
    lane l[4];
    for (int w = 0; w < 4; w++)
        lanestart<true>(l[w], zr[w], zi[w], ar[0], ai[0]);
    horner4<true>(n, ar, ai, l);
    for (int w = 0; w < 4; w++) {
        pr[w] = l[w].sr + l[w].cr;
        pi[w] = l[w].si + l[w].ci;
        bound[w] = l[w].b;
        e[w] = l[w].e;
        bad[w] = l[w].bad;
    }
}

std::vector<int> upperhull(const std::vector<double> &lg)
{
    // The monotone chain: drop the last vertex while it lies on or below the
    // chord from the one before it to k.
    std::vector<int> hull;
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

void newtonstarts(int n, const double *ar, const double *ai, double *zr,
                  double *zi)
{
    // lg[k] = log|c_k|, c_k = a[n - k]; -inf marks a zero coefficient.
    std::vector<double> lg(static_cast<std::size_t>(n) + 1);
    const double ln2 = std::log(2.0);
    for (int k = 0; k <= n; k++) {
        int ex;
        double m = cmodx(ar[n - k], ai[n - k], ex);
        lg[k] = m == 0 ? -HUGE_VAL : std::log(m) + ex * ln2;
    }
    std::vector<int> hull = upperhull(lg);
    const double twopi = 6.283185307179586;
    int out = 0;
    for (std::size_t h = 0; h + 1 < hull.size(); h++) {
        int k0 = hull[h], k1 = hull[h + 1];
        int cnt = k1 - k0;
        // The radius as 2^l2, l2 its base-2 logarithm, formed as 2^f 2^k with
        // f in [0, 1) so that it covers the whole range of doubles; the circle
        // is kept where its points stay normal and finite (2^-1000 to 2^1000,
        // beyond which no zero of a polynomial with normal coefficients lies
        // far: the coefficients span at most 2^2098).
        double l2 = (lg[k0] - lg[k1]) / (cnt * ln2);
        l2 = std::min(std::max(l2, -1000.0), 1000.0);
        double k2 = std::floor(l2);
        double rho = std::ldexp(std::exp2(l2 - k2), static_cast<int>(k2));
        for (int t = 0; t < cnt; t++) {
            double ang = twopi * t / cnt + twopi * k0 / n + STARTANGLE;
            zr[out] = rho * std::cos(ang);
            zi[out] = rho * std::sin(ang);
            out++;
        }
    }
}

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
    std::vector<double> vr(static_cast<std::size_t>(n)), vi(vr.size()), vb(vr.size());
    std::vector<int> ve(vr.size()), vbad(vr.size());
    int i4 = hi - (hi - lo) % 4;
    for (int i = lo; i < i4; i += 4)
        cevalbound4(n, ar, ai, zr + i, zi + i, &vr[i], &vi[i], &vb[i], &ve[i], &vbad[i]);
    for (int i = i4; i < hi; i++)
        vbad[i] = cevalbound(n, ar, ai, zr[i], zi[i], vr[i], vi[i], vb[i], ve[i]);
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
        double fb = std::frexp(b, &eb);
        eb -= 51;
        int em = eb;
        if (mp != 0) {
            int f;
            mp = std::frexp(mp, &f);
            em = ep + f;
        }
        int E = std::max(em, eb);
        double num = std::ldexp(mp, em - E) + std::ldexp(fb, eb - E);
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
                den = std::frexp(den, &fe);
                ed += fe;
            }
        }
        if (bad)
            continue;
        int fe;
        den = std::frexp(den, &fe);
        ed += fe;
        double x = ((num / den) * n) * F;
        long long net = static_cast<long long>(E) + ve[i] - ed;
        long long lx = std::ilogb(x) + net;
        if (lx > 1023)
            continue;
        rad[i] = lx < -1022 ? 0x1p-1022 : std::ldexp(x, static_cast<int>(net));
    }
}

void clusters(int n, const double *zr, const double *zi, const double *rad,
              int *size)
{
    std::vector<int> parent(static_cast<std::size_t>(n));
    std::iota(parent.begin(), parent.end(), 0);
    // Sweep in order of the real parts: disk j can meet disk i only when
    // x_j - x_i <= r_i + r_j <= r_i + rmax.
    std::vector<int> ord(parent);
    std::sort(ord.begin(), ord.end(), [&](int a, int b) {
        return zr[a] < zr[b] || (zr[a] == zr[b] && a < b);
    });
    double rmax = 0;
    for (int i = 0; i < n; i++)
        rmax = std::max(rmax, rad[i]);
    const double slack = 1 + 8 * UNIT;
    for (int a = 0; a < n; a++) {
        int i = ord[a];
        double reach = (rad[i] + rmax) * slack;
        for (int c = a + 1; c < n; c++) {
            int j = ord[c];
            if (zr[j] - zr[i] > reach)
                break;
            // The distance m 2^ex, compared once its exponent is applied:
            // ldexp is exact for a normal result, gives +inf only for a
            // distance beyond the largest double (then the disks meet only
            // when a radius is +inf) and rounds only a distance below 2^-1022,
            // to at most 2^-1022, which no sum of radii of a nonzero zero is
            // below (radii gives at least 2^-1022, the origin zeros are
            // exact).  A difference that overflows is formed from halves,
            // exact for parts that large.
            double dr = zr[i] - zr[j], di = zi[i] - zi[j];
            int ex, half = 0;
            if (!std::isfinite(dr) || !std::isfinite(di)) {
                dr = zr[i] * 0.5 - zr[j] * 0.5;
                di = zi[i] * 0.5 - zi[j] * 0.5;
                half = 1;
            }
            double m = cmodx(dr, di, ex);
            double sum = rad[i] + rad[j];
            bool meet = std::ldexp(m, ex + half) <= sum * slack;
            if (meet) {
                int ri = findroot(parent, i), rj = findroot(parent, j);
                if (ri != rj)
                    parent[std::max(ri, rj)] = std::min(ri, rj);
            }
        }
    }
    std::vector<int> count(static_cast<std::size_t>(n), 0);
    for (int i = 0; i < n; i++)
        count[findroot(parent, i)]++;
    for (int i = 0; i < n; i++)
        size[i] = count[findroot(parent, i)];
}

} // namespace detail
} // namespace vq
