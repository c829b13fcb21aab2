// fma for the WebAssembly build: WebAssembly has no fused multiply-add, and
// the C library's software fma is the larger part of the front end's time
// there (its compensated evaluation forms the rounding error of every
// product as fma(a, b, -fl(a b))).  The linker sends every call of fma here
// (-Wl,--wrap=fma); the call that asks for a product's error is answered by
// Dekker's product of Veltkamp's halves, any other by the library.  Both
// give the exactly rounded result, so the bits are those of every other
// build (CI compares the fingerprints).
#include <cmath>

extern "C" double __real_fma(double a, double b, double c);

namespace {

// a = hi + lo exactly, hi and lo of at most 26 significant bits (Veltkamp's
// split; 2^27 + 1 times a does not overflow for |a| < 2^996).
inline void split(double a, double &hi, double &lo)
{
    const double t = 134217729.0 * a;
    hi = t - (t - a);
    lo = a - hi;
}

} // namespace

// __wrap_fma: a b + c rounded once.
// When c = -p with p = fl(a b), the result is e = a b - p, and:
//  - e is a double: a b and p are multiples of 2^(ea + eb - 104), where
//    2^ea <= |a| and 2^eb <= |b| (a, b normal), and |e| <= ulp(p) / 2, so e
//    has at most 53 significant bits on that grid; the grid lies at or above
//    2^-1074 when ea + eb >= -970, which |p| >= 2^-968 ensures (|a b| <
//    2^(ea + eb + 2)).  So fma returns e exactly.
//  - Dekker's sum below is e exactly (Dekker 1971, Theorem 5.7) when the
//    halves' products neither overflow nor fall below that grid: |a|, |b| in
//    [2^-969, 2^995) and |p| <= 2^1020 keep every term in range, and each
//    product of halves is a multiple of 2^(ea + eb - 104) with at most 53
//    bits, exact even where it is subnormal.
// Outside those ranges, and for any other c, the library's fma.
extern "C" double __wrap_fma(double a, double b, double c)
{
    const double p = a * b;
    const double fa = std::fabs(a), fb = std::fabs(b), fp = std::fabs(p);
    if (c == -p && fp >= 0x1p-968 && fp <= 0x1p1020 && fa >= 0x1p-969 && fa < 0x1p995 &&
        fb >= 0x1p-969 && fb < 0x1p995) {
        double ah, al, bh, bl;
        split(a, ah, al);
        split(b, bh, bl);
        return (((ah * bh - p) + ah * bl) + al * bh) + al * bl;
    }
    return __real_fma(a, b, c);
}
