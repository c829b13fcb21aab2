// The elementary functions of the starting points (the circles of the Newton
// polygon and the real path's pairs), formed from + - * /, floor and exact
// scalings only, so that every build gives the same bits.  The C libraries'
// log, exp2, cos, sin and atan2 are not correctly rounded and differ between builds
// in the last bit (glibc's and WebAssembly's cos and sin on 43 of 654 angles
// of start circles, measured), and a starting point one bit off can end,
// after the sweeps, in other bits.  The starts use these at every degree,
// and so does the evaluation on circles to form its radii and to pick a
// point's circle and grid point.
// Each result is within a few units of 2^-53 of the exact value, all that a
// starting point needs.
#ifndef VQ_STARTMATH_H
#define VQ_STARTMATH_H

#include <cmath>

namespace vq {
namespace detail {
namespace startmath {

constexpr double LN2 = 0x1.62e42fefa39efp-1;
constexpr double SQRT2 = 0x1.6a09e667f3bcdp+0;
constexpr double SQRTHALF = 0x1.6a09e667f3bcdp-1;
constexpr double TWOOVERPI = 0x1.45f306dc9c883p-1;
// pi / 2 = PIO2HI + PIO2LO, PIO2HI of 30 significant bits, so that
// q PIO2HI is exact for |q| < 2^23.
constexpr double PIO2HI = 0x1.921fb548p+0;
constexpr double PIO2LO = -0x1.de973dcb3b39ap-31;
// pi, pi / 2, pi / 4 and tan(pi / 8) rounded to nearest, for atan2.
constexpr double PI = 0x1.921fb54442d18p+1;
constexpr double PIO2 = 0x1.921fb54442d18p+0;
constexpr double PIO4 = 0x1.921fb54442d18p-1;
constexpr double TANPIO8 = 0x1.a827999fcef32p-2;

// ln x for finite x > 0: x = m 2^e with m in [sqrt(1/2), sqrt 2) (frexp
// and the doubling are exact), ln m = 2 atanh s = 2 (s + s^3/3 + ... ),
// s = (m - 1) / (m + 1), |s| <= 0.1716, to s^23 (the rest below 2^-60 of
// the sum), plus e ln 2.
inline double log(double x)
{
    int e;
    double m = std::frexp(x, &e);
    if (m < SQRTHALF) {
        m *= 2;
        e -= 1;
    }
    const double s = (m - 1) / (m + 1), s2 = s * s;
    constexpr double inv[] = {1.0 / 23, 1.0 / 21, 1.0 / 19, 1.0 / 17, 1.0 / 15, 1.0 / 13,
                              1.0 / 11, 1.0 / 9,  1.0 / 7,  1.0 / 5,  1.0 / 3,  1.0};
    double t = inv[0];
    for (int k = 1; k < 12; k++)
        t = t * s2 + inv[k];
    return 2 * s * t + e * LN2;
}

// 2^x for finite x with 2^x within the normal range: x = k + r, k =
// floor(x), r in [0, 1) (exact); 2^r = sqrt 2 exp(y), y = (r - 1/2) ln 2,
// |y| <= 0.347, by Taylor's series to y^16 (the rest below 2^-67); times 2^k
// exactly.
inline double exp2(double x)
{
    const double k = std::floor(x);
    const double y = ((x - k) - 0.5) * LN2;
    // 1/j! for j = 16 down to 0.
    constexpr double f[] = {1.0 / 20922789888000.0, 1.0 / 1307674368000.0,
                            1.0 / 87178291200.0,    1.0 / 6227020800.0,
                            1.0 / 479001600.0,      1.0 / 39916800.0,
                            1.0 / 3628800.0,        1.0 / 362880.0,
                            1.0 / 40320.0,          1.0 / 5040.0,
                            1.0 / 720.0,            1.0 / 120.0,
                            1.0 / 24.0,             1.0 / 6.0,
                            0.5,                    1.0,
                            1.0};
    double t = f[0];
    for (int j = 1; j < 17; j++)
        t = t * y + f[j];
    return std::ldexp(SQRT2 * t, static_cast<int>(k));
}

// e^x, as 2^(x / ln 2): the rounding of ln 2 and of the quotient add up to
// 1.5 |x| units to the error (the starts take |x| <= 690).
inline double exp(double x)
{
    return exp2(x / LN2);
}

// cos x and sin x for |x| < 2^20: x = q pi/2 + r, q the nearest integer to
// x 2/pi, r = (x - q PIO2HI) - q PIO2LO, |r| <= pi/4 + 2^-30; Taylor's
// series of sin r to r^21 and of cos r to r^20 (the rest below 2^-70), and
// the quadrant q mod 4.
inline void sincos(double x, double &c, double &s)
{
    const double q = std::floor(x * TWOOVERPI + 0.5);
    const double r = (x - q * PIO2HI) - q * PIO2LO, r2 = r * r;
    // sin: 1/(2j+1)! for 2j+1 = 21 down to 1; cos: 1/(2j)! for 2j = 20 down
    // to 0, with the signs of the series.
    constexpr double fs[] = {1.0 / 51090942171709440000.0, -1.0 / 121645100408832000.0,
                             1.0 / 355687428096000.0,      -1.0 / 1307674368000.0,
                             1.0 / 6227020800.0,           -1.0 / 39916800.0,
                             1.0 / 362880.0,               -1.0 / 5040.0,
                             1.0 / 120.0,                  -1.0 / 6.0,
                             1.0};
    constexpr double fc[] = {1.0 / 2432902008176640000.0, -1.0 / 6402373705728000.0,
                             1.0 / 20922789888000.0,      -1.0 / 87178291200.0,
                             1.0 / 479001600.0,           -1.0 / 3628800.0,
                             1.0 / 40320.0,               -1.0 / 720.0,
                             1.0 / 24.0,                  -0.5,
                             1.0};
    double ts = fs[0], tc = fc[0];
    for (int j = 1; j < 11; j++) {
        ts = ts * r2 + fs[j];
        tc = tc * r2 + fc[j];
    }
    const double sr = r * ts, cr = tc;
    const long long quad = static_cast<long long>(q) & 3;
    switch (quad) {
    case 0:
        c = cr;
        s = sr;
        break;
    case 1:
        c = -sr;
        s = cr;
        break;
    case 2:
        c = -cr;
        s = -sr;
        break;
    default:
        c = sr;
        s = -cr;
        break;
    }
}

// atan2(y, x) in [-pi, pi] for finite x and y, not both zero.  With
// t = min(|x|, |y|) / max(|x|, |y|) in [0, 1] (one rounding): past
// TANPIO8 = tan(pi/8), atan t = pi/4 + atan u, u = (t - 1) / (t + 1) (two
// roundings), so that the series atan u = u (1 - u^2/3 + u^4/5 - ...) runs
// on |u| <= 0.4143, to u^51 (the rest below 0.4143^52 / 53 < 2^-70 of
// u).  Its sum, in [0.93, 1], errs by about 2 units; the result then by
// pi/2 - a for |y| > |x|, pi - a for x < 0 and the sign of y, each adding
// a value of the same sign or a constant of half a unit, within 4 units of
// 2^-53 of its size (measured against long double in the tests).
inline double atan2(double y, double x)
{
    const double ax = std::fabs(x), ay = std::fabs(y);
    const bool swap = ay > ax;
    const double t = swap ? ax / ay : ay / ax;
    const bool shift = t > TANPIO8;
    const double u = shift ? (t - 1) / (t + 1) : t, u2 = u * u;
    // (-1)^k / (2k + 1) for k = 25 down to 0.
    constexpr double c[] = {-1.0 / 51, 1.0 / 49, -1.0 / 47, 1.0 / 45, -1.0 / 43, 1.0 / 41,
                            -1.0 / 39, 1.0 / 37, -1.0 / 35, 1.0 / 33, -1.0 / 31, 1.0 / 29,
                            -1.0 / 27, 1.0 / 25, -1.0 / 23, 1.0 / 21, -1.0 / 19, 1.0 / 17,
                            -1.0 / 15, 1.0 / 13, -1.0 / 11, 1.0 / 9, -1.0 / 7, 1.0 / 5,
                            -1.0 / 3, 1.0};
    double p = c[0];
    for (int k = 1; k < 26; k++)
        p = p * u2 + c[k];
    double a = u * p;
    if (shift)
        a = PIO4 + a;
    if (swap)
        a = PIO2 - a;
    if (x < 0)
        a = PI - a;
    return y < 0 ? -a : a;
}

} // namespace startmath
} // namespace detail
} // namespace vq

#endif
