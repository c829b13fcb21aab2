// The radii stage: a proven radius for every zero from its Weierstrass
// correction, with every rounding bounded.
#include "zeros_internal.h"
#include "eft.h"
#include "multipole.h"
#include "circleeval.h"
#include "progress.h"

#if defined(__EMSCRIPTEN__) && defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstring>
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
namespace {

// exp2low: a lower bound on 2^f for f in [0, 1), within 64u of it.
// x = fl(f LN2DOWN), LN2DOWN = ln 2 rounded down, is at most f ln 2 (1 + u);
// the 18 terms of sum x^k / k! are positive, and Horner on them with the
// coefficients rounded once gives at most their sum (1 + 40u); the terms
// left out (below 0.7^18 / 18! < 2^-62) only lower it.  So the computed sum
// is at most 2^f (1 + 42u), and that times (1 - 48u), rounded, is below 2^f.
double exp2low(double f)
{
    constexpr double LN2DOWN = 0x1.62e42fefa39efp-1;
    static const double c[18] = {
        1.0, 1.0, 1.0 / 2, 1.0 / 6, 1.0 / 24, 1.0 / 120, 1.0 / 720, 1.0 / 5040,
        1.0 / 40320, 1.0 / 362880, 1.0 / 3628800, 1.0 / 39916800, 1.0 / 479001600,
        1.0 / 6227020800.0, 1.0 / 87178291200.0, 1.0 / 1307674368000.0,
        1.0 / 20922789888000.0, 1.0 / 355687428096000.0};
    double x = f * LN2DOWN;
    double s = c[17];
    for (int k = 16; k >= 0; k--)
        s = s * x + c[k];
    return s * (1 - 48 * UNIT);
}

// pairmod: |z_i - z_j| as m 2^ex (cmodx); a difference that overflows is
// taken as 2 (z_i / 2 - z_j / 2), the halves exact for parts that large, and
// the 2 goes into ex.  |z_j - z_i| gives the same m and ex to the bit: a
// difference, and a difference of halves, rounds the same either way round.
double pairmod(double ar, double ai, double br, double bi, int &ex)
{
    double dr = ar - br, di = ai - bi;
    int half = 0;
    if (!std::isfinite(dr) || !std::isfinite(di)) {
        dr = ar * 0.5 - br * 0.5;
        di = ai * 0.5 - bi * 0.5;
        half = 1;
    }
    double m = cmodx(dr, di, ex);
    ex += half;
    return m;
}

// times: den 2^ed times m 2^ex, den kept in [2^-400, 2^400] by exact
// renormalisation (m lies in [2^-481, 2^481], so no product leaves the
// normal range).
inline void times(double &den, long long &ed, double m, int ex)
{
    den *= m;
    ed += ex;
    if (den > 0x1p400 || den < 0x1p-400) {
        int fe;
        den = fraction2(den, fe);
        ed += fe;
    }
}

// pairfactor: the factor |z_i - z_j| of the products of points i and j,
// or, for z_i = z_j, both marked in zero.
inline void pairfactor(int i, int j, const double *zr, const double *zi,
                       double *den, long long *ed, int *zero)
{
    int ex;
    double m = pairmod(zr[i], zi[i], zr[j], zi[j], ex);
    if (m == 0) {
        zero[i] = zero[j] = 1;
        return;
    }
    times(den[i], ed[i], m, ex);
    times(den[j], ed[j], m, ex);
}

#if defined(__EMSCRIPTEN__) && defined(__wasm_simd128__)
// pairrow: pairfactor for j = i + 1, ..., n - 1, in that order for point i.
// WebAssembly's SIMD: two distances at a time where both differences have
// parts of modulus at most 2^480 and one part at least 2^-480, where cmodx
// takes sqrt(a^2 + b^2) unscaled (ex = 0); sqrt, like the other operations,
// is the IEEE one on each element, so m is the same bits.  Point i takes
// the two factors in order; j and j + 1 each take their own, renormalised
// as times does.  Any other pair goes to pairfactor.
typedef double v2r __attribute__((vector_size(16)));
typedef long long v2ri __attribute__((vector_size(16)));
void pairrow(int n, int i, const double *zr, const double *zi, double *den,
             long long *ed, int *zero)
{
    const v2r xr = {zr[i], zr[i]}, xi = {zi[i], zi[i]};
    const v2r lo = {0x1p-480, 0x1p-480}, hi = {0x1p480, 0x1p480};
    const v2r dlo = {0x1p-400, 0x1p-400}, dhi = {0x1p400, 0x1p400};
    const v2ri sign = (v2ri)(v2r){-0.0, -0.0};
    int j = i + 1;
    for (; j + 1 < n; j += 2) {
        v2r yr, yi, dj;
        std::memcpy(&yr, zr + j, sizeof yr);
        std::memcpy(&yi, zi + j, sizeof yi);
        v2r a = (v2r)((v2ri)(xr - yr) & ~sign);
        v2r b = (v2r)((v2ri)(xi - yi) & ~sign);
        v2ri in = (a <= hi) & (b <= hi) & ((a >= lo) | (b >= lo));
        if (!wasm_i8x16_all_true((v128_t)in)) {
            pairfactor(i, j, zr, zi, den, ed, zero);
            pairfactor(i, j + 1, zr, zi, den, ed, zero);
            continue;
        }
        v2r m = (v2r)wasm_f64x2_sqrt((v128_t)(a * a + b * b));
        times(den[i], ed[i], m[0], 0);
        times(den[i], ed[i], m[1], 0);
        std::memcpy(&dj, den + j, sizeof dj);
        dj = dj * m;
        std::memcpy(den + j, &dj, sizeof dj);
        if (wasm_v128_any_true((v128_t)((dj > dhi) | (dj < dlo))))
            for (int w = 0; w < 2; w++)
                times(den[j + w], ed[j + w], 1.0, 0);
    }
    for (; j < n; j++)
        pairfactor(i, j, zr, zi, den, ed, zero);
}
#else
// pairrow: pairfactor for j = i + 1, ..., n - 1, in that order for point i.
// Four distances at a time where all four differences have parts of modulus
// at most 2^480 and one part at least 2^-480, where cmodx takes
// sqrt(a^2 + b^2) unscaled (ex = 0); the differences, squares and square
// roots are the IEEE operations on each element, so m is the same bits.
// Point i takes the four factors in order; j, ..., j + 3 each take their
// own, renormalised as times does (times by 1 is exact, and renormalises
// just where times by m would).  Any other pair, and the last n - j < 4,
// go to pairfactor.  (At degree 10 the scalar row was 7 % of a call.)
typedef double v4r __attribute__((vector_size(32)));
typedef long long v4ri __attribute__((vector_size(32)));
VQ_INLINE void pairrow(int n, int i, const double *zr, const double *zi,
                       double *den, long long *ed, int *zero)
{
    const v4r xr = {zr[i], zr[i], zr[i], zr[i]}, xi = {zi[i], zi[i], zi[i], zi[i]};
    const v4r lo = {0x1p-480, 0x1p-480, 0x1p-480, 0x1p-480};
    const v4r hi = {0x1p480, 0x1p480, 0x1p480, 0x1p480};
    const v4r dlo = {0x1p-400, 0x1p-400, 0x1p-400, 0x1p-400};
    const v4r dhi = {0x1p400, 0x1p400, 0x1p400, 0x1p400};
    const v4ri sign = (v4ri)(v4r){-0.0, -0.0, -0.0, -0.0};
    int j = i + 1;
    for (; j + 3 < n; j += 4) {
        v4r yr, yi, dj;
        std::memcpy(&yr, zr + j, sizeof yr);
        std::memcpy(&yi, zi + j, sizeof yi);
        v4r a = (v4r)((v4ri)(xr - yr) & ~sign);
        v4r b = (v4r)((v4ri)(xi - yi) & ~sign);
        v4ri in = (a <= hi) & (b <= hi) & ((a >= lo) | (b >= lo));
        if ((in[0] & in[1] & in[2] & in[3]) == 0) {
            for (int w = 0; w < 4; w++)
                pairfactor(i, j + w, zr, zi, den, ed, zero);
            continue;
        }
        v4r q = a * a + b * b;
        v4r m = {std::sqrt(q[0]), std::sqrt(q[1]), std::sqrt(q[2]), std::sqrt(q[3])};
        for (int w = 0; w < 4; w++)
            times(den[i], ed[i], m[w], 0);
        std::memcpy(&dj, den + j, sizeof dj);
        dj = dj * m;
        std::memcpy(den + j, &dj, sizeof dj);
        v4ri out = (dj > dhi) | (dj < dlo);
        if ((out[0] | out[1] | out[2] | out[3]) != 0)
            for (int w = 0; w < 4; w++)
                times(den[j + w], ed[j + w], 1.0, 0);
    }
    for (; j < n; j++)
        pairfactor(i, j, zr, zi, den, ed, zero);
}
#endif

// pairproducts: pairrow for every row i = 0, ..., n - 2 in order, in one
// clone set (the four-element vectors in one register each where the
// processor has AVX).
VQ_CLONES void pairproducts(int n, const double *zr, const double *zi, double *den,
                            long long *ed, int *zero)
{
    for (int i = 0; i + 1 < n; i++)
        pairrow(n, i, zr, zi, den, ed, zero);
}

// With a tree the denominator comes from the log sum L of the distances,
// |L - L_exact| <= err (multipole.h): prod |z_i - z_j| >= 2^(L - err), and
// lo = fl(L - err) - 2u (|L| + err) is below L - err.  With k = floor(lo)
// and f = lo - k (exact: |lo| < 2^52), the product is at least
// 2^k exp2low(f), and den = fl(m_a exp2low(f)) rounds once: the
// denominator then takes 4 roundings instead of 5n + 3, well inside K.
//
// With an upper bound U >= |p(z_i)| given (pu[i] >= 0, from the circles'
// evaluation with its bound), the value is taken as pv = U, e = 0 and
// b = BOUNDFLOOR: then |p(z_i)| <= |pv| <= |pv| (1 + 2u) + 4u b (...), the
// inequality the numerator's bound starts from, and the rest holds as it
// stands.
//
// radiiof: the radii of the count points idx(0), ..., idx(count - 1); whole
// when they are 0, ..., n - 1 in order.
// With given records (lastvalues), the value, bound and exponent of each
// point are taken from them instead of evaluating: they are cevalbound4's
// at zr/zi, which are then the records' points.
template <class Index>
void radiiof(int n, const double *ar, const double *ai, const double *zr,
             const double *zi, double *rad, int count, Index idx, bool whole,
             const multipole *tree, const double *pu, const lastvalues *given)
{
    const double K = 16.0 * n + 64.0;
    const double F = 1 + (2 * K + 4) * UNIT;
    int ea;
    double ma = cmodx(ar[0], ai[0], ea);
    // The values of the range's points, at [t]: the range's size, so that
    // threads with many ranges hold O(n) memory together.
    // With the whole set in one range and no tree, the products of all
    // points are formed together, each distance once for both of its ends
    // (pairmod): point k still takes its factors in the order j = 0, 1, ...
    // (those with j < k from the earlier rows, then its own row), so every
    // product is the one formed point by point, to the bit, at half the
    // distances.  (The arrays in three blocks: at degree 10 each allocation
    // from the workspace is about 1 % of a call.)
    const bool together = !tree && whole;
    const std::size_t len = static_cast<std::size_t>(count);
    const std::size_t pn = together ? static_cast<std::size_t>(n) : 0;
    wvec<double> dblock(3 * len + pn);
    wvec<int> iblock(2 * len + pn, 0);
    wvec<long long> ped(pn, ea);
    double *vr = dblock.data(), *vi = vr + len, *vb = vi + len, *pden = vb + len;
    int *ve = iblock.data(), *vbad = ve + len, *pzero = vbad + len;
    std::fill(pden, pden + pn, ma);
    if (together)
        pairproducts(n, zr, zi, pden, ped.data(), pzero);
    // The compensated evaluation with its bound, four points at a time, for
    // the points with no bound given (all of them without pu, with no list
    // formed); a short last group repeats its last point: the lanes do not
    // mix, and four cost about what one scalar evaluation costs.
    wvec<int> horner;
    if (pu) {
        horner.reserve(len);
        for (int t = 0; t < count; t++) {
            int i = idx(t);
            if (pu[i] >= 0) {
                vr[t] = pu[i];
                vi[t] = 0;
                vb[t] = BOUNDFLOOR;
                ve[t] = 0;
                vbad[t] = 0;
            } else {
                horner.push_back(t);
            }
        }
    }
    if (given) {
        for (int t = 0; t < count; t++) {
            int i = idx(t);
            vr[t] = given->pr[i];
            vi[t] = given->pi[i];
            vb[t] = given->b[i];
            ve[t] = given->e[i];
            vbad[t] = 0;
        }
    }
    const std::size_t nh = given ? 0 : pu ? horner.size() : len;
    for (std::size_t g = 0; g < nh; g += 4) {
        double gr[4], gi[4], pr[4], pi[4], pb[4];
        int pe[4], pbad[4];
        const std::size_t cnt = std::min<std::size_t>(4, nh - g);
        auto at = [&](std::size_t k) { return pu ? horner[k] : static_cast<int>(k); };
        for (std::size_t w = 0; w < 4; w++) {
            int i = idx(at(g + std::min(w, cnt - 1)));
            gr[w] = zr[i];
            gi[w] = zi[i];
        }
        cevalbound4(n, ar, ai, gr, gi, pr, pi, pb, pe, pbad);
        for (std::size_t w = 0; w < cnt; w++) {
            int t = at(g + w);
            vr[t] = pr[w];
            vi[t] = pi[w];
            vb[t] = pb[w];
            ve[t] = pe[w];
            vbad[t] = pbad[w];
        }
    }
    for (int t = 0; t < count; t++) {
        const int i = idx(t), v = t;
        double b = vb[v];
        rad[i] = HUGE_VAL;
        // A Horner step with |z| past 2^400 can leave the range of doubles
        // before its rescaling (the points of the sweeps may lie anywhere
        // below 2^1024, and so may the zeros of coefficients too far apart to
        // be scaled): an overflow there turns p or b into inf or NaN, and
        // then no bound is formed.
        if (vbad[v] != 0 || !(b > 0 && b < HUGE_VAL) || !std::isfinite(vr[v]) ||
            !std::isfinite(vi[v]))
            continue;
        // num 2^E = m_pv 2^ep + 4u b, 4u = 2^-51.
        int ep, eb;
        double mp = cmodx(vr[v], vi[v], ep);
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
        if (tree) {
            double l, err;
            int same;
            tree->logsum(zr[i], zi[i], l, err, same);
            double low = (l - err) - 2 * UNIT * (std::fabs(l) + err);
            if (same > 1 || !std::isfinite(low))
                continue;
            double k = std::floor(low);
            den = ma * exp2low(low - k);
            ed += static_cast<long long>(k);
        }
        if (together) {
            den = pden[i];
            ed = ped[i];
            bad = pzero[i] != 0;
        }
        for (int j = 0; j < n && !tree && !together; j++) {
            if (j == i)
                continue;
            int ex;
            double m = pairmod(zr[i], zi[i], zr[j], zi[j], ex);
            if (m == 0) {
                bad = true;
                break;
            }
            times(den, ed, m, ex);
        }
        if (bad)
            continue;
        int fe;
        den = fraction2(den, fe);
        ed += fe;
        double x = ((num / den) * n) * F;
        long long net = static_cast<long long>(E) + ve[v] - ed;
        long long lx = std::ilogb(x) + net;
        if (lx > 1023)
            continue;
        rad[i] = lx < -1022 ? 0x1p-1022 : scale2(x, static_cast<int>(net));
    }
}

} // namespace

void radii(int n, const double *ar, const double *ai, const double *zr,
           const double *zi, double *rad, int lo, int hi, const multipole *tree,
           const double *pu, const lastvalues *given)
{
    radiiof(n, ar, ai, zr, zi, rad, hi - lo, [lo](int t) { return lo + t; },
            lo == 0 && hi == n, tree, pu, given);
}

namespace {

// enlarged: a radius r about x made one about y that holds the disk
// |z - x| <= r, that is r + |y - x| rounded up.  Each part of y - x is
// rounded once, so the exact part is at most the computed one times
// 1 / (1 - u) <= 1 + 2u (a difference that is subnormal is exact), and
// |y - x| <= |dr| + |di|, whose sum m rounds once more: |y - x| <= m
// (1 + 2u)^2 <= m (1 + 5u).  With t = fl(r + m) >= (r + m)(1 - u), the
// result fl(t (1 + 8u)) >= (r + m)(1 - u)^2 (1 + 8u) >= (r + m)(1 + 5u),
// which is at least r + |y - x|.  r is at least 2^-1022 (or +inf), so every
// rounding here is relative; an overflow gives +inf.
double enlarged(double r, double xr, double xi, double yr, double yi)
{
    if (xr == yr && xi == yi)
        return r;
    double m = std::fabs(yr - xr) + std::fabs(yi - xi);
    return (r + m) * (1 + 8 * UNIT);
}

} // namespace

void lastradii(int n, const double *ar, const double *ai, const double *zr,
               const double *zi, double *rad, const lastvalues &last, unsigned threads)
{
    // The disks about the points x_i last evaluated are proven as all radii
    // are: each component of m of them holds m zeros.  The enlarged disks
    // about the z_i hold them, so each enlarged disk meets the enlarged
    // disks of every disk its own meets, and a component C of the enlarged
    // disks is the union of the enlarged disks of whole components of the
    // disks about the x_i.  So C holds those components' zeros, as many as
    // it has disks, and no other: every zero lies in a disk about some
    // x_j, inside the enlarged disk of j, which is in C only if j is.  Every
    // radius depends on its own point alone (the ranges' products are those
    // of the whole set to the bit), so the split over threads changes none.
    auto range = [&](int lo, int hi) {
        radii(n, ar, ai, last.xr, last.xi, rad, lo, hi, nullptr, nullptr, &last);
        for (int i = lo; i < hi; i++)
            rad[i] = enlarged(rad[i], last.xr[i], last.xi[i], zr[i], zi[i]);
    };
    if (threads > 1)
        parallelfor(threads, n, range);
    else
        range(0, n);
}

// The radii's circles' FFTs may hold twice the sweeps' bytes of FFT
// buffers: this stage keeps about half of what the sweeps keep (at degree
// 10^6 about 0.9 GB against 1.6 GB, measured), so the FFTs get five more
// threads (fifteen instead of ten) and the run's peak stays the sweeps'.
constexpr unsigned RADIIFFTROOM = 2;

void allradii(int n, const double *ar, const double *ai, const double *zr,
              const double *zi, double *rad, unsigned threads, bool fast,
              const lastvalues *last)
{
    stagebegins(STAGERADII);
    // One thread per THREADWORK pair terms (the evaluations are still n
    // terms each), up to threads.
    double work = static_cast<double>(n) * n / THREADWORK;
    unsigned nt = work < threads ? static_cast<unsigned>(work) : threads;
    multipole tree;
    const multipole *t = nullptr;
    if (fast && n >= FASTRADIIMIN && tree.build(n, zr, zi, std::max(nt, 1u)))
        t = &tree;
    // |p(z_i)| from the circles where they serve the point, bounded above
    // by the computed modulus (cmodx, within (1 + u)^3, times 1 + 8u) plus
    // the evaluation's bound, the sum rounded up by 1 + 4u; -1 where the
    // compensated Horner is to give it.
    std::vector<double> pu;
    if (t) {
        const std::size_t sz = static_cast<std::size_t>(n);
        std::vector<double> pr(sz), pi(sz), dr(sz), di(sz), e(sz), b(sz);
        std::vector<char> ok(sz, 0);
        std::vector<int> all(sz);
        pu.assign(sz, -1.0);
        for (int i = 0; i < n; i++)
            all[i] = i;
        evalcircles(n, ar, ai, zr, zi, all.data(), n,
                    circleout{pr.data(), pi.data(), dr.data(), di.data(), e.data(), b.data(),
                              ok.data()},
                    threads, nullptr, RADIIFFTROOM);
        for (int i = 0; i < n; i++) {
            if (!ok[i] || !std::isfinite(pr[i]) || !std::isfinite(pi[i]) || !(b[i] < HUGE_VAL))
                continue;
            int ex;
            double m = cmodx(pr[i], pi[i], ex);
            pu[i] = (scale2(m * (1 + 8 * UNIT), ex) + b[i]) * (1 + 4 * UNIT);
            if (!(pu[i] < HUGE_VAL))
                pu[i] = -1;
        }
    }
    const double *up = pu.empty() ? nullptr : pu.data();
    // Every radius depends on its own point alone: the ranges go to
    // whichever thread is free (SWEEPCHUNKS, as in the sweeps), which
    // evens out a thread that the machine's other work holds back.  With
    // the circles' values, the points left to the compensated Horner (n
    // terms each, against a tree walk for the others) may lie side by side
    // in the list: a range ends at its share of either kind of point, so
    // that no range holds many of them (at degree 10^6 one range of equal
    // length held some seconds of them, run on one thread at the end).
    wvec<int> cut;
    if (nt > 1) {
        cut.push_back(0);
        const int per = std::max(4, n / static_cast<int>(nt * SWEEPCHUNKS) / 4 * 4);
        if (up) {
            int nh = 0;
            for (int i = 0; i < n; i++)
                nh += up[i] < 0;
            const int hper = std::max(4, nh / static_cast<int>(nt * SWEEPCHUNKS) / 4 * 4);
            int pts = 0, hs = 0;
            for (int i = 0; i < n; i++) {
                pts++;
                hs += up[i] < 0;
                if (pts == per || hs == hper) {
                    cut.push_back(i + 1);
                    pts = hs = 0;
                }
            }
            if (cut.back() != n)
                cut.push_back(n);
        } else {
            for (int lo = per; lo < n; lo += per)
                cut.push_back(lo);
            cut.push_back(n);
        }
    }
    // The radii of the points (cr, ci), with the records' values when given.
    auto formall = [&](const double *cr, const double *ci, const lastvalues *given) {
        if (nt > 1)
            parallelchunks(nt, static_cast<int>(cut.size()) - 1, 1,
                           [&](unsigned, int lo, int hi) {
                               for (int r = lo; r < hi; r++)
                                   radii(n, ar, ai, cr, ci, rad, cut[r], cut[r + 1], t, up,
                                         given);
                           });
        else
            radii(n, ar, ai, cr, ci, rad, 0, n, t, up, given);
    };
    // The radii from the sweeps' last values (lastradii) where none of them
    // would send its zero to the accuracy stage (it then measures the
    // zero's distance by the radius); else all formed here at z_i (the
    // disks of one set of centres, the x_i or the z_i, go together).
    if (!t && last && last->complete()) {
        lastradii(n, ar, ai, zr, zi, rad, *last, nt);
        bool kept = true;
        for (int i = 0; i < n && kept; i++)
            kept = rad[i] <= POLISHUNITS * UNIT * n * (std::fabs(zr[i]) + std::fabs(zi[i]));
        if (kept)
            return;
    }
    formall(zr, zi, nullptr);
    if (!up)
        return;
    // The circles' bound is a worst case, some tens of units of the scale
    // of p: where it leaves a disk meeting another, the compensated value
    // (its error some units of |p'| |z| u) may keep them apart; and where
    // the radius passes POLISHUNITS units of |z| times n, the accuracy
    // stage would polish a zero that may well be accurate already (the
    // radius is its only measure of that).  Those points get their radii
    // again from Horner: 4 % of the points at degree 20,000, 2 % at 50,000
    // (measured); as the bound over |p'| falls like 1 / sqrt(n) for random
    // coefficients, so does their share.
    wvec<int> label = components(n, zr, zi, rad, threads);
    wvec<int> size(label.size());
    componentsizes(label, size.data());
    std::vector<int> again;
    for (int i = 0; i < n; i++)
        if (pu[i] >= 0 && (size[i] > 1 || !(rad[i] <= POLISHUNITS * UNIT * n *
                                                      (std::fabs(zr[i]) + std::fabs(zi[i])))))
            again.push_back(i);
    if (again.empty())
        return;
    const int na = static_cast<int>(again.size());
    double awork = static_cast<double>(na) * n / THREADWORK;
    unsigned at = std::max(awork < threads ? static_cast<unsigned>(awork) : threads, 1u);
    auto redo = [&](int lo, int hi) {
        radiiof(n, ar, ai, zr, zi, rad, hi - lo, [&](int k) { return again[lo + k]; }, false, t,
                static_cast<const double *>(nullptr), nullptr);
    };
    if (at > 1)
        parallelfor(at, na, redo);
    else
        redo(0, na);
}

} // namespace detail
} // namespace vq
