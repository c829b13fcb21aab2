// The evaluations of the front end, one home for all of them: plain Horner at
// four points (the sweeps' first phase), the compensated Horner scheme with
// a plain derivative (ceval, ceval4), with a rigorous bound on its error
// (cevalbound, cevalbound4, for the radii), with a compensated derivative too
// (ceval2, and ceval2x with exponents of its own where the scaled form cannot
// follow the coefficients), and the noise level of a value (nearnoise).
#include "zeros_internal.h"
#include "eft.h"
#include "lanes.h"

#if defined(VQ_VECTOR)
#include <immintrin.h>
#elif defined(__EMSCRIPTEN__) && defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

namespace vq {
namespace detail {

namespace {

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
        l.mz = std::max(scale2(m, ex), 0x1p-1000);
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
            l.sc = scale2(1.0, -l.e);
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
    double e[8];
    mulsum(sr, si, zr, zi, akr, aki, sr, si, e);
    const double e1 = e[0], e2 = e[1], e3 = e[2], e4 = e[3];
    const double e5 = e[4], e6 = e[5], e7 = e[6], e8 = e[7];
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
#elif defined(__EMSCRIPTEN__) && defined(__wasm_simd128__)
// The four lanes of hornerlanes<4, Bound> in WebAssembly's SIMD registers,
// lanes 0, 1 in one f64x2 and 2, 3 in another, each product's error formed
// as twoprod forms it there, by Dekker's product of the split halves in the
// same order: each element sees the operations of lanestep while no partial
// sum has needed rescaling and every factor of an error term passes
// dekkerrange.  The scalar steps (hornerlanes) then go on from the first
// step not made, so the loop may hand over at any step without a change of
// bits: wherever twoprod would take Dekker's product it is the exact error,
// which std::fma gives too.  The loop takes that freedom to test cheaply:
//  - the point and the first partial sum are tested as dekkerrange does,
//    once; a failure leaves every step to the scalar loop;
//  - after each step, a partial sum with |sr| + |si| above 2^480 (then each
//    part is at most 2^480 while the sum is not) ends the loop, rescaled in
//    scalar by lanerescale where a sum passed RESCALEAT;
//  - a nonzero part below 2^-480 is not tested at each step: the least
//    such part is kept, and if there was one at the end the whole
//    evaluation is left to the scalar loop (such sums are rare);
//  - no part becomes NaN while the loop runs: the factors are at most 2^480,
//    so each product is finite and each part a sum of finite numbers, at
//    worst infinite, which ends the loop.
// (Two-element vectors, not four-element ones: their comparisons are i64x2
// masks as they stand, where clang narrows those of four-element vectors
// and widens them again.)
typedef double v2w __attribute__((vector_size(16)));
typedef long long v2wi __attribute__((vector_size(16)));
// (Macros, not functions, as for the AVX version.)
#define VQ_WABS(x) ((v2w)((v2wi)(x) & ~sign))
#define VQ_WANY(m) wasm_v128_any_true((v128_t)(m))
// dekkerrange, elementwise: 0, or a modulus in [2^-480, 2^480].
#define VQ_WRANGE(x) \
    (((VQ_WABS(x) >= lo) & (VQ_WABS(x) <= hi)) | (VQ_WABS(x) == zero))
// The double below |x| > 0 (its bits less one); a NaN for |x| = +0.
#define VQ_WPRED(ax) ((v2w)((v2wi)(ax) - 1))
#define VQ_WSPLIT(a, h, l)                                                     \
    do {                                                                       \
        v2w t_ = veltkamp * (a);                                               \
        h = t_ - (t_ - (a));                                                   \
        l = (a) - h;                                                           \
    } while (0)
// The partial sums' halves by truncation: h is a with the low 27 bits of
// its significand cleared (one bitwise and, where Veltkamp's split takes a
// product and three additions, on the adders that bound this loop), and
// l = a - h, exact.  Dekker's sum below, with these halves of a and
// Veltkamp's of b (the point), is still exactly e = a b - fl(a b), so the
// same bits as twoprod.  Scaled by powers of 2 (exact: a and b lie in
// [2^-480, 2^480], so every grid below is at least 2^-1064 and nothing
// overflows), take a, b in [1, 2) and p = fl(a b), |a b - p| <= 2^-52:
//  - ah: 26 significant bits, on the grid 2^-25; al: 0 <= |al| < 2^-25, on
//    2^-52, at most 27 bits, the sign of a.  bh: at most 26 bits, on 2^-25,
//    in [1, 2]; bl: at most 26 bits, |bl| <= 2^-26, on 2^-52.  So each
//    product of halves has at most 27 + 26 = 53 bits: exact.
//  - t1 = ah bh - p: on 2^-52, |t1| <= |ah bl + al bh + al bl| + 2^-52
//    < 2^-23, under 2^29 units: exact.
//  - t2 = t1 + ah bl = a b - p - al b: on 2^-77 (ah bl is), and
//    |t2| <= 2^-52 + |al| b < 2^-24, under 2^53 units: exact.
//  - t3 = t2 + al bh = a b - p - al bl: on 2^-77, |t3| < 2^-52 + 2^-51,
//    under 2^27 units: exact.
//  - t3 + al bl = a b - p, a double (the error of a rounded product): the
//    sum is exact.
// When e is 0 it is +0 either way (t1 is +0 or the sums cancel to +0), and
// a = +-0 has the same halves as Veltkamp's (h = a, l = +0).
#define VQ_WTRUNC(a, h, l)                                                     \
    do {                                                                       \
        h = (v2w)((v2wi)(a) & high26);                                         \
        l = (a) - h;                                                           \
    } while (0)
// twoprod's e for p = fl(a b), from the halves of a and b.
#define VQ_WDEKKER(ah, al, bh, bl, p) \
    ((((ah) * (bh) - (p)) + (ah) * (bl)) + (al) * (bh)) + (al) * (bl)
#define VQ_WTWOSUM(a, b, s, e)                                                 \
    do {                                                                       \
        s = (a) + (b);                                                         \
        v2w bb_ = s - (a);                                                     \
        e = ((a) - (s - bb_)) + ((b) - bb_);                                   \
    } while (0)
// hornerpair: lanes l[0] and l[1] in one f64x2 each, from step 1 to step
// last at most, as above.
//   [in]  l     the two lanes' points and first partial sums (tested)
//   [out] v     their state after the last step made: sr, si, cr, ci, qr,
//               qi, b
//   [out] big   whether a partial sum of that step passed RESCALEAT
// Returns the first step not made (last + 1 when every one was), or -1
// when some partial sum had a nonzero part below 2^-480 (v is then
// meaningless: every step goes to the scalar loop).
template <bool Bound>
VQ_INLINE int hornerpair(const double *ar, const double *ai, const lane *l, int last,
                         v2w *v, bool &big)
{
    const v2w zero = {0, 0};
    const v2wi sign = (v2wi)(v2w){-0.0, -0.0};
    const v2w at = {RESCALEAT, RESCALEAT}, fl = {BOUNDFLOOR, BOUNDFLOOR};
    const v2w hi = {0x1p480, 0x1p480};
    const v2w veltkamp = {134217729.0, 134217729.0};
    // The sign, the exponent and the first 25 bits of the fraction.
    const v2wi high26 = {-(1LL << 27), -(1LL << 27)};
    // The double below 2^-480: 0 < |x| < 2^-480 exactly when the double
    // below |x| is below it (positive doubles are ordered as their bits).
    const v2w lobelow = {0x1.fffffffffffffp-481, 0x1.fffffffffffffp-481};
    const v2w zr = {l[0].zr, l[1].zr}, zi = {l[0].zi, l[1].zi};
    const v2w mz = {l[0].mz, l[1].mz}, lz = {l[0].lz, l[1].lz};
    v2w sr = {l[0].sr, l[1].sr}, si = {l[0].si, l[1].si};
    v2w cr = zero, ci = zero, qr = zero, qi = zero, b = zero;
    v2w zrh, zrl, zih, zil;
    VQ_WSPLIT(zr, zrh, zrl);
    VQ_WSPLIT(zi, zih, zil);
    big = false;
    int k = 1;
    // The least double below a nonzero part of the partial sums formed:
    // pmin passes over the NaN that stands for a part +0.
    v2w least = {HUGE_VAL, HUGE_VAL};
    for (; k <= last; k++) {
        const v2w akr = {ar[k], ar[k]}, aki = {ai[k], ai[k]};
        v2w nqr = (qr * zr - qi * zi) + sr;
        qi = (qr * zi + qi * zr) + si;
        qr = nqr;
        v2w srh, srl, sih, sil;
        VQ_WTRUNC(sr, srh, srl);
        VQ_WTRUNC(si, sih, sil);
        v2w p1 = sr * zr, e1 = VQ_WDEKKER(srh, srl, zrh, zrl, p1);
        v2w p2 = si * zi, e2 = VQ_WDEKKER(sih, sil, zih, zil, p2);
        v2w p3 = sr * zi, e3 = VQ_WDEKKER(srh, srl, zih, zil, p3);
        v2w p4 = si * zr, e4 = VQ_WDEKKER(sih, sil, zrh, zrl, p4);
        v2w t1, e5, t2, e6, e7, e8;
        v2w np2 = -p2;
        VQ_WTWOSUM(p1, np2, t1, e5);
        VQ_WTWOSUM(p3, p4, t2, e6);
        VQ_WTWOSUM(t1, akr, sr, e7);
        VQ_WTWOSUM(t2, aki, si, e8);
        if (Bound) {
            v2w lc = VQ_WABS(cr) + VQ_WABS(ci);
            v2w sig = ((VQ_WABS(e1) + VQ_WABS(e2)) + (VQ_WABS(e3) + VQ_WABS(e4))) +
                      (VQ_WABS(e5) + VQ_WABS(e6));
            sig = sig + (VQ_WABS(e7) + VQ_WABS(e8));
            b = b * mz + ((lc * lz + sig) + fl);
        }
        v2w ncr = (cr * zr - ci * zi) + ((e1 - e2) + (e5 + e7));
        ci = (cr * zi + ci * zr) + ((e3 + e4) + (e6 + e8));
        cr = ncr;
        const v2w asr = VQ_WABS(sr), asi = VQ_WABS(si);
        least = (v2w)wasm_f64x2_pmin((v128_t)least, (v128_t)VQ_WPRED(asr));
        least = (v2w)wasm_f64x2_pmin((v128_t)least, (v128_t)VQ_WPRED(asi));
        if (VQ_WANY(((asr + asi) > hi) | ((VQ_WABS(qr) + VQ_WABS(qi)) > at))) {
            big = VQ_WANY(((asr + asi) > at) | ((VQ_WABS(qr) + VQ_WABS(qi)) > at));
            k++;
            break;
        }
    }
    if (VQ_WANY(least < lobelow))
        return -1;
    v[0] = sr;
    v[1] = si;
    v[2] = cr;
    v[3] = ci;
    v[4] = qr;
    v[5] = qi;
    v[6] = b;
    return k;
}

// The four lanes as two pairs, one loop after the other: the two pairs
// interleaved in one loop kept less of their state in registers under V8.
// Both must end at the same step, the first either ends at: the second pair
// runs no further than the first did, and should it end sooner the first
// runs again up to that step (the same operations, so the same state; this
// is rare).  Returns the first step not made, 1 when the scalar loop makes
// them all.
template <bool Bound>
VQ_INLINE int hornervec(int n, const double *ar, const double *ai, lane *l)
{
    const v2w zero = {0, 0};
    const v2wi sign = (v2wi)(v2w){-0.0, -0.0};
    const v2w lo = {0x1p-480, 0x1p-480}, hi = {0x1p480, 0x1p480};
    for (int h = 0; h < 2; h++) {
        const v2w zr = {l[2 * h].zr, l[2 * h + 1].zr}, zi = {l[2 * h].zi, l[2 * h + 1].zi};
        const v2w sr = {l[2 * h].sr, l[2 * h + 1].sr}, si = {l[2 * h].si, l[2 * h + 1].si};
        if (VQ_WANY(~(VQ_WRANGE(zr) & VQ_WRANGE(zi) & VQ_WRANGE(sr) & VQ_WRANGE(si))))
            return 1;
    }
    v2w v[2][7];
    bool big0, big1;
    const int k0 = hornerpair<Bound>(ar, ai, l, n, v[0], big0);
    if (k0 < 0)
        return 1;
    const int k1 = hornerpair<Bound>(ar, ai, l + 2, k0 - 1, v[1], big1);
    if (k1 < 0)
        return 1;
    if (k1 < k0)
        hornerpair<Bound>(ar, ai, l, k1 - 1, v[0], big0); // steps the first run passed
    const bool big = big1 || big0;
    for (int w = 0; w < 4; w++) {
        const int h = w >> 1, e = w & 1;
        l[w].sr = v[h][0][e];
        l[w].si = v[h][1][e];
        l[w].cr = v[h][2][e];
        l[w].ci = v[h][3][e];
        l[w].qr = v[h][4][e];
        l[w].qi = v[h][5][e];
        if (Bound)
            l[w].b = v[h][6][e];
        if (big)
            lanerescale<Bound>(l[w]);
    }
    return k1;
}
#undef VQ_WABS
#undef VQ_WANY
#undef VQ_WRANGE
#undef VQ_WSPLIT
#undef VQ_WTRUNC
#undef VQ_WDEKKER
#undef VQ_WTWOSUM

template <bool Bound>
VQ_INLINE void horner4(int n, const double *ar, const double *ai, lane *l)
{
    hornerlanes<4, Bound>(n, ar, ai, l, hornervec<Bound>(n, ar, ai, l));
}
#else
template <bool Bound>
VQ_INLINE void horner4(int n, const double *ar, const double *ai, lane *l)
{
    hornerlanes<4, Bound>(n, ar, ai, l);
}
#endif

} // namespace

// Four doubles processed together.  Every operation on them is the IEEE
// operation on each element, so that a build with 256-bit registers, one
// with 128-bit ones and one that splits them into scalars give the same bits.
namespace {
typedef double v4 __attribute__((vector_size(32)));
} // namespace
// (No helpers take or return these: a call that is not inlined would pass
// them differently in the two builds.)

// plain4: lanes::plain4at (lanes.h), out of line, one clone set.
VQ_CLONES void plain4(int n, const double *cr, const double *ci,
                      const double *cm, const double *xr, const double *xi,
                      const double *mx, double *pr, double *pi, double *dr,
                      double *di, double *e)
{
    lanes::plain4at(n, cr, ci, cm, xr, xi, mx, pr, pi, dr, di, e);
}

bool nearnoise(int n, const double *am, double zr, double zi, double mp, int e,
               double f)
{
    // A value computed as exactly 0 is below any level: the comparison
    // through the exponents below would read 0 as 0.0 2^0 and could answer
    // false.
    if (mp == 0)
        return true;
    // |z| itself, rounded up: an l1 norm in its place would raise ptilde by
    // up to 2^(n/2).
    int ez;
    double x = cmodx(zr, zi, ez);
    x = scale2(x, ez) * (1 + 0x1p-50);
    double s = am[0], sc = 1;
    long long ex = 0;
    for (int k = 1; k <= n; k++) {
        s = s * x + am[k] * sc;
        if (s > RESCALEAT) {
            s *= 0x1p-500;
            ex += 500;
            sc = ex <= 1000 ? scale2(1.0, -static_cast<int>(ex)) : 0.0;
        }
    }
    // A sum that underflowed to 0 (terms far below an earlier partial sum,
    // dropped by the rescaling) says nothing either.
    if (!(s < HUGE_VAL) || s == 0)
        return false;
    // mp 2^e <= f u^2 s 2^ex, compared with the exponents apart.
    long long d = ex - e;
    d = std::max(std::min(d, 3000LL), -3000LL);
    int fm, fs;
    double m = fraction2(mp, fm);
    double t = fraction2(f * UNIT * UNIT * s, fs);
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

namespace {

// The four lanes of ceval4 (Bound false), cevalbound4 (Bound true, dr and
// di null) and cevaldbound4 (Bound true), inlined into each clone so that
// every clone sees its own operations.  The value and the derivative are
// the same bits with the bound or without: the bound only adds its own sum.
template <bool Bound>
VQ_INLINE void eval4(int n, const double *ar, const double *ai,
                     const double *zr, const double *zi, double *pr,
                     double *pi, double *dr, double *di, double *bound, int *e,
                     int *bad)
{
    lane l[4];
    for (int w = 0; w < 4; w++)
        lanestart<Bound>(l[w], zr[w], zi[w], ar[0], ai[0]);
    horner4<Bound>(n, ar, ai, l);
    for (int w = 0; w < 4; w++) {
        pr[w] = l[w].sr + l[w].cr;
        pi[w] = l[w].si + l[w].ci;
        if (Bound)
            bound[w] = l[w].b;
        if (dr) {
            dr[w] = l[w].qr;
            di[w] = l[w].qi;
        }
        e[w] = l[w].e;
        bad[w] = l[w].bad;
    }
}

} // namespace

VQ_CLONES void ceval4(int n, const double *ar, const double *ai,
                      const double *zr, const double *zi, double *pr,
                      double *pi, double *dr, double *di, int *e, int *bad)
{
    eval4<false>(n, ar, ai, zr, zi, pr, pi, dr, di, nullptr, e, bad);
}

VQ_CLONES void cevaldbound4(int n, const double *ar, const double *ai,
                            const double *zr, const double *zi, double *pr,
                            double *pi, double *dr, double *di, double *bound,
                            int *e, int *bad)
{
    eval4<true>(n, ar, ai, zr, zi, pr, pi, dr, di, bound, e, bad);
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
    eval4<true>(n, ar, ai, zr, zi, pr, pi, nullptr, nullptr, bound, e, bad);
}

// p(z) 2^-e and p'(z) 2^-e, both compensated: with s + c the partial sums of
// p and t + d those of p',
//   t' + eps_t = t z + s,  d' = d z + eps_t + c,
//   s' + eps_s = s z + a,  c' = c z + eps_s,
// so p' = t_n + d_n and p = s_n + c_n to about twice the working precision.
// The sums are scaled down by 2^-RESCALEBITS past RESCALEAT, as in ceval.
// Returns 1 when the scale exponent would pass 2^30, or when a nonzero
// coefficient, scaled, fell below 2^-1022 and lost digits (its polynomial
// spans more than the range the scaling can follow: ceval2x then), or when
// a result is not finite; the outputs are then meaningless.
int ceval2(int n, const double *ar, const double *ai, double zr, double zi,
           double &pr, double &pi, double &dr, double &di, int &e)
{
    double sr = ar[0], si = ai[0], cr = 0, ci = 0;
    double tr = 0, ti = 0, dcr = 0, dci = 0;
    double sc = 1;
    e = 0;
    for (int k = 1; k <= n; k++) {
        double hr, hi, er, ei;
        muladd(tr, ti, zr, zi, sr, si, hr, hi, er, ei);
        double ndr = (dcr * zr - dci * zi) + (er + cr);
        dci = (dcr * zi + dci * zr) + (ei + ci);
        dcr = ndr;
        tr = hr;
        ti = hi;
        double akr = ar[k], aki = ai[k];
        if (e != 0) {
            if (e <= 1000) {
                akr *= sc;
                aki *= sc;
            } else {
                akr = std::ldexp(akr, -e);
                aki = std::ldexp(aki, -e);
            }
            if ((akr != 0 && std::fabs(akr) < 0x1p-1022) ||
                (aki != 0 && std::fabs(aki) < 0x1p-1022) ||
                (akr == 0 && ar[k] != 0) || (aki == 0 && ai[k] != 0))
                return 1;
        }
        muladd(sr, si, zr, zi, akr, aki, hr, hi, er, ei);
        double ncr = (cr * zr - ci * zi) + er;
        ci = (cr * zi + ci * zr) + ei;
        cr = ncr;
        sr = hr;
        si = hi;
        if (std::fabs(sr) + std::fabs(si) > RESCALEAT ||
            std::fabs(tr) + std::fabs(ti) > RESCALEAT) {
            constexpr double down = 0x1p-500;
            sr *= down;
            si *= down;
            cr *= down;
            ci *= down;
            tr *= down;
            ti *= down;
            dcr *= down;
            dci *= down;
            if (e > (1 << 30))
                return 1;
            e += RESCALEBITS;
            if (e <= 1000)
                sc = std::ldexp(1.0, -e);
        }
    }
    pr = sr + cr;
    pi = si + ci;
    dr = tr + dcr;
    di = ti + dci;
    return std::isfinite(pr) && std::isfinite(pi) && std::isfinite(dr) &&
                   std::isfinite(di)
               ? 0
               : 1;
}

namespace {

// ilogb of the larger part, or INT_MIN / 2 for 0 + 0i.
int lg2(double x, double y)
{
    double m = std::fmax(std::fabs(x), std::fabs(y));
    return m == 0 ? INT_MIN / 2 : std::ilogb(m);
}

} // namespace

double sc2(double x, long long k)
{
    return std::ldexp(x, static_cast<int>(std::max(std::min(k, 4000LL), -4000LL)));
}

// ceval2x: ceval2 with an exponent of its own for each of p and p', brought
// up to date at every step: before each step the sums are scaled so that the
// larger of |s z| and |a_k| (for p; of |t z| and |s| for p') lies near 1,
// so no step overflows and nothing that matters underflows, over the whole
// range of doubles (|z| within [2^-1000, 2^1000]).  A part that the scaling
// pushes below 2^-1074 of that is lost: at most a relative 2^-1070 of the
// step, or, for the corrections, digits beyond 2^-75 of the result; enough
// for a backward-stable zero.  About ten times slower than ceval2, so used
// only where ceval2 fails.
//   [out] pr, pi  p(z) 2^-ep;  dr, di  p'(z) 2^-et;  ep, et the exponents
// Returns 1 for |z| outside the range above or an exponent past 2^40.
int ceval2x(int n, const double *ar, const double *ai, double zr, double zi,
            double &pr, double &pi, double &dr, double &di, long long &ep,
            long long &et)
{
    int hz = lg2(zr, zi);
    if (hz < -1000 || hz > 1000)
        return 1;
    double sr = ar[0], si = ai[0], cr = 0, ci = 0;
    double tr = 0, ti = 0, dcr = 0, dci = 0;
    ep = 0;
    et = 0;
    for (int k = 1; k <= n; k++) {
        // p': t' = t z + s, at the exponent of the larger term.
        long long gs = ep + lg2(sr, si);
        long long g = std::max(et + lg2(tr, ti) + hz, gs);
        double hr, hi, er, ei;
        double ur = sc2(sr, ep - g), ui = sc2(si, ep - g);
        double vr = sc2(cr, ep - g), vi = sc2(ci, ep - g);
        tr = sc2(tr, et - g);
        ti = sc2(ti, et - g);
        dcr = sc2(dcr, et - g);
        dci = sc2(dci, et - g);
        et = g;
        muladd(tr, ti, zr, zi, ur, ui, hr, hi, er, ei);
        double ndr = (dcr * zr - dci * zi) + (er + vr);
        dci = (dcr * zi + dci * zr) + (ei + vi);
        dcr = ndr;
        tr = hr;
        ti = hi;
        // p: s' = s z + a_k, likewise.
        g = std::max(gs + hz, static_cast<long long>(lg2(ar[k], ai[k])));
        sr = sc2(sr, ep - g);
        si = sc2(si, ep - g);
        cr = sc2(cr, ep - g);
        ci = sc2(ci, ep - g);
        ep = g;
        muladd(sr, si, zr, zi, sc2(ar[k], -g), sc2(ai[k], -g), hr, hi, er, ei);
        double ncr = (cr * zr - ci * zi) + er;
        ci = (cr * zi + ci * zr) + ei;
        cr = ncr;
        sr = hr;
        si = hi;
        if (ep > (1LL << 40) || ep < -(1LL << 40) || et > (1LL << 40) ||
            et < -(1LL << 40))
            return 1;
    }
    pr = sr + cr;
    pi = si + ci;
    dr = tr + dcr;
    di = ti + dci;
    return 0;
}


namespace {

// One compensated Horner pass over the n + 1 coefficients c (complex, as
// pairs) at z, with no rescaling: s the plain Horner sums, and the exact
// error terms of every step written to err (four complex polynomials of
// degree n - 1, see ceval3), unless err is null; the running correction of
// the compensated scheme in (cr, ci).  Returns false when a sum is not
// finite or passes RESCALEAT (the caller then keeps what it has).
bool eftpass(int n, const double *cr0, const double *ci0, double zr,
             double zi, double &sr, double &si, double &cr, double &ci,
             double *err)
{
    sr = cr0[0];
    si = ci0[0];
    cr = ci = 0;
    for (int k = 1; k <= n; k++) {
        double e[8];
        mulsum(sr, si, zr, zi, cr0[k], ci0[k], sr, si, e);
        double ncr = (cr * zr - ci * zi) + ((e[0] - e[1]) + (e[4] + e[6]));
        ci = (cr * zi + ci * zr) + ((e[2] + e[3]) + (e[5] + e[7]));
        cr = ncr;
        if (err) {
            // err[j][k - 1] of polynomial j, real parts then imaginary parts.
            std::size_t m = static_cast<std::size_t>(n);
            err[0 * m + k - 1] = e[0];
            err[1 * m + k - 1] = -e[1];
            err[2 * m + k - 1] = e[4];
            err[3 * m + k - 1] = e[6];
            err[4 * m + k - 1] = e[2];
            err[5 * m + k - 1] = e[3];
            err[6 * m + k - 1] = e[5];
            err[7 * m + k - 1] = e[7];
        }
        if (!(std::fabs(sr) + std::fabs(si) <= RESCALEAT))
            return false;
    }
    return std::isfinite(cr) && std::isfinite(ci);
}

// Adds the m doubles t (destroyed) as hi + lo: one error-free pass (each
// partial sum and its error by twosum), then the errors summed plainly:
// |hi + lo - sum| <= u |sum| + gamma_(m-1)^2 sum |t| (the second pass of
// Ogita, Rump and Oishi's SumK).
void sum2(double *t, int m, double &hi, double &lo)
{
    for (int i = 1; i < m; i++)
        twosum(t[i], t[i - 1], t[i], t[i - 1]);
    double rest = 0;
    for (int i = 0; i + 1 < m; i++)
        rest += t[i];
    twosum(t[m - 1], rest, hi, lo);
}

} // namespace

int ceval3(int n, const double *ar, const double *ai, double zr, double zi,
           double &pr, double &pi)
{
    // p(z) = s_n + e(z) exactly, s_n the plain Horner value and e the
    // polynomial of the exact local errors of its steps, e(z) = sum_k
    // eps_k z^(n-k), eps_k itself a sum of four doubles per part
    // (mulsum): e = e_1 + e_2 + e_3 + e_4, each with double coefficients.
    // Each e_j by the compensated scheme, kept as its sum s_j plus
    // correction c_j, then s_n + sum_j (s_j + c_j) by sum2.  The compensated
    // e_j is off by at most u |e_j(z)| + gamma_(2n)^2 etilde_j(|z|), and
    // etilde_j is at most gamma_2 ptilde(|z|), so the value is within
    // u |p(z)| + O(n^2 u^3) ptilde(|z|): the K = 3 compensated scheme.
    if (n == 0) {
        pr = ar[0];
        pi = ai[0];
        return 0;
    }
    wvec<double> err(8 * static_cast<std::size_t>(n));
    double sr, si, cr, ci;
    if (!eftpass(n, ar, ai, zr, zi, sr, si, cr, ci, err.data()))
        return 1;
    double tr[9], ti[9];
    tr[0] = sr;
    ti[0] = si;
    const std::size_t m = static_cast<std::size_t>(n);
    for (int j = 0; j < 4; j++) {
        double er, ei, dr, di;
        if (!eftpass(n - 1, &err[j * m], &err[(4 + j) * m], zr, zi, er, ei, dr,
                     di, nullptr))
            return 1;
        tr[1 + 2 * j] = er;
        tr[2 + 2 * j] = dr;
        ti[1 + 2 * j] = ei;
        ti[2 + 2 * j] = di;
    }
    double lo;
    sum2(tr, 9, pr, lo);
    pr += lo;
    sum2(ti, 9, pi, lo);
    pi += lo;
    return std::isfinite(pr) && std::isfinite(pi) ? 0 : 1;
}

} // namespace detail
} // namespace vq
