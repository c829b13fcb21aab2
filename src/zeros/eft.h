// The error-free transformations and the exact little operations every
// stage of vq::find_zeros builds on: the sum and the product with their exact
// rounding errors, the modulus with an exponent of its own, and Smith's
// complex division.  Each gives the same bits on every build (std::fma and
// sqrt round once), so a stage that uses them keeps its bits wherever it is
// compiled.
#ifndef VQ_EFT_H
#define VQ_EFT_H

#include "zeros_config.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace vq {
namespace detail {

// twosum: (s, e) with s = fl(a + b) and s + e = a + b exactly (no overflow
// assumed), by Knuth's branch-free sum.
VQ_INLINE void twosum(double a, double b, double &s, double &e)
{
    s = a + b;
    double bb = s - a;
    e = (a - (s - bb)) + (b - bb);
}

#if defined(__MINGW32__) || defined(__EMSCRIPTEN__)
// split: a = hi + lo with hi and lo of at most 26 significant bits
// (Veltkamp's split), exact for |a| below 2^995.
VQ_INLINE void split(double a, double &hi, double &lo)
{
    double t = 134217729.0 * a;  // 2^27 + 1
    hi = t - (t - a);
    lo = a - hi;
}
#endif

#if defined(__EMSCRIPTEN__)
// dekkerrange: whether x may be a factor of Dekker's product in twoprod
// (0, or a modulus in [2^-480, 2^480]; the reasons are there).
VQ_INLINE bool dekkerrange(double x)
{
    const double f = std::fabs(x);
    return (f >= 0x1p-480 && f <= 0x1p480) || f == 0;
}
#endif

// twoprod: (p, e) with p = fl(a b) and p + e = a b exactly, unless a b is so
// small that e underflows (then |error| <= 2^-1075).  std::fma rounds once,
// so e is the same bits on every build.
//
// MinGW-w64's fma is not correctly rounded (its error term is wrong for about
// one product in twenty), which would void the radii; there e comes from
// Dekker's product of the split halves, exact without fma and the same bits.
// A factor of 2^995 or more is scaled by 2^-60 first, exactly, and e back.
//
// WebAssembly has no fused multiply-add, and the C library's fma there is
// software, a call far dearer than Dekker's twenty inline operations; so e
// is Dekker's product where that is provably e, and std::fma (correctly
// rounded there) elsewhere, which gives the bits of every other build:
//  - both factors in [2^-480, 2^480] in modulus: they are normal, and
//    2^-960 <= |p| <= 2^961, so a b, p and every product of halves are
//    multiples of 2^(ea + eb - 104) >= 2^-1064 (2^ea <= |a|, 2^eb <= |b|)
//    with at most 53 significant bits, nothing overflows, and e, at most
//    ulp(p) / 2, is a double on that grid: std::fma gives it exactly, and
//    so does Dekker's sum (Dekker 1971, Theorem 5.7).
//  - a factor 0 and the other 0 or in that range: e = +0 both ways (the
//    halves of 0 are 0 and the high half keeps the other factor's sign, so
//    ah bh - p = +0, and adding zeros to +0 leaves +0; fma adds a b and -p,
//    zeros of opposite signs, which is +0).
// The Horner sums are rescaled at 2^500 and the coefficients lie near 1, so
// nearly every product of the sweeps passes; a NaN or infinite factor
// fails and takes std::fma.
VQ_INLINE void twoprod(double a, double b, double &p, double &e)
{
    p = a * b;
#if defined(__EMSCRIPTEN__)
    if (dekkerrange(a) && dekkerrange(b)) {
        double ah, al, bh, bl;
        split(a, ah, al);
        split(b, bh, bl);
        e = (((ah * bh - p) + ah * bl) + al * bh) + al * bl;
    } else {
        e = std::fma(a, b, -p);
    }
#elif defined(__MINGW32__)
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

// mulsum: h = fl(x z + a) part by part and the eight exact error terms of
// one step of the compensated Horner scheme:
//   re: p1 - p2 = t1 + e1', p1 = xr zr - e[0], p2 = xi zi - e[1],
//       p1 - p2 = t1 + e[4], t1 + ar = hr + e[6]
//   im: p3 = xr zi - e[2], p4 = xi zr - e[3], p3 + p4 = t2 + e[5],
//       t2 + ai = hi + e[7]
// so x z + a - h = ((e[0] - e[1]) + (e[4] + e[6])) + i ((e[2] + e[3]) +
// (e[5] + e[7])) exactly, before those last sums are rounded.
VQ_INLINE void mulsum(double xr, double xi, double zr, double zi, double ar,
                      double ai, double &hr, double &hi, double *e)
{
    double p1, p2, p3, p4, t1, t2;
    twoprod(xr, zr, p1, e[0]);
    twoprod(xi, zi, p2, e[1]);
    twoprod(xr, zi, p3, e[2]);
    twoprod(xi, zr, p4, e[3]);
    twosum(p1, -p2, t1, e[4]);
    twosum(p3, p4, t2, e[5]);
    twosum(t1, ar, hr, e[6]);
    twosum(t2, ai, hi, e[7]);
}

// muladd: h = fl(x z + a) and the rest er + i ei of x z + a - h, the sums of
// mulsum's error terms (each sum rounded twice; the callers' bounds count
// them).
VQ_INLINE void muladd(double xr, double xi, double zr, double zi, double ar,
                      double ai, double &hr, double &hi, double &er, double &ei)
{
    double e[8];
    mulsum(xr, xi, zr, zi, ar, ai, hr, hi, e);
    er = (e[0] - e[1]) + (e[4] + e[6]);
    ei = (e[2] + e[3]) + (e[5] + e[7]);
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
inline double cmodx(double x, double y, int &ex)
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

// smithdiv: (ar + i ai) / (br + i bi) by Smith's method, which divides by the
// larger part of the divisor so that no intermediate overflows for a
// quotient in range:
//   |br| >= |bi|: r = bi / br, q = ((ar + ai r) + i (ai - ar r)) / (br + bi r)
//   else:         r = br / bi, q = ((ar r + ai) + i (ai r - ar)) / (bi + br r)
// The same operations wherever it is used, so the same bits.  A zero divisor
// gives parts that are infinite or NaN (callers test for finite results).
VQ_INLINE void smithdiv(double ar, double ai, double br, double bi, double &qr,
                        double &qi)
{
    if (std::fabs(br) >= std::fabs(bi)) {
        double r = bi / br, den = br + bi * r;
        qr = (ar + ai * r) / den;
        qi = (ai - ar * r) / den;
    } else {
        double r = br / bi, den = bi + br * r;
        qr = (ar * r + ai) / den;
        qi = (ai * r - ar) / den;
    }
}

// Powers of 2 and exponents without a library call, each the same bits as
// the library function it stands for.  pow2bits: 2^k for -1022 <= k <= 1023,
// built from its bits.
inline double pow2bits(int k)
{
    const std::uint64_t b = static_cast<std::uint64_t>(k + 1023) << 52;
    double x;
    std::memcpy(&x, &b, sizeof x);
    return x;
}

// scale2: std::ldexp(x, k).  For -1022 <= k <= 1023 the product x 2^k is
// rounded once, to nearest, as ldexp rounds it (only a result below the
// normal range rounds at all, and one that overflows is inf either way).
inline double scale2(double x, int k)
{
    if (k == 0)
        return x;
    if (k >= -1022 && k <= 1023)
        return x * pow2bits(k);
    return std::ldexp(x, k);
}

// fraction2: std::frexp(x, &e) read off the bits of a normal x.
inline double fraction2(double x, int &e)
{
    std::uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    const int be = static_cast<int>((b >> 52) & 0x7ff);
    if (be == 0 || be == 0x7ff)
        return std::frexp(x, &e);
    e = be - 1022;
    b = (b & ~(std::uint64_t(0x7ff) << 52)) | (std::uint64_t(1022) << 52);
    std::memcpy(&x, &b, sizeof x);
    return x;
}

// up, down: the next double above and below x, for comparisons rounded the
// safe way (std::nextafter towards +inf and -inf, from the bits).
inline double up(double x)
{
    if (!(x < HUGE_VAL))
        return x; // +inf, NaN
    if (x == 0)
        return 0x1p-1074;
    std::uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    b = x > 0 ? b + 1 : b - 1;
    std::memcpy(&x, &b, sizeof x);
    return x;
}
inline double down(double x) { return -up(-x); }

} // namespace detail
} // namespace vq

#endif
