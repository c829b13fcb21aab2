// Numeric support of the zero finder: constants, complex modulus and
// division, the integer power, the scale factor and the Cauchy bound.
#include "testutil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>

namespace {

std::string hexbits(double x)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(bits(x)));
    return buf;
}

TEST(Constants, BitPatterns)
{
    double macheps, infin, smalno, base;
    machconst(macheps, infin, smalno, base);
    double dirr = DIRSTART, diri = -DIRSTART;
    struct {
        const char *name;
        double value;
        const char *hex;
    } const rows[] = {
        {"macheps", macheps, "3cb0000000000000"},
        {"infin", infin, "7fefffffffffffff"},
        {"smalno", smalno, "0010000000000000"},
        {"base", base, "4000000000000000"},
        {"dirr start", dirr, "3fe6a09e65dc27df"},
        {"diri start", diri, "bfe6a09e65dc27df"},
        {"rotc", ROTC, "bfaf1b78f9b35727"},
        {"rots", ROTS, "bfefec0b714d4a36"},
        {"mulerr", std::sqrt(2.0) * 2.0 * macheps, "3cc6a09e667f3bcd"},
    };
    for (const auto &r : rows)
        EXPECT_EQ(hexbits(r.value), r.hex) << r.name;
}

TEST(Constants, FirstDirectionAfterOneRotation)
{
    double dirr = DIRSTART, diri = -DIRSTART;
    rotatedir(dirr, diri);
    EXPECT_EQ(dirr, -0.7483456179335528) << std::hexfloat << dirr;
    EXPECT_EQ(diri, -0.6624229885449653) << std::hexfloat << diri;
}

TEST(Cplxmod, Table)
{
    struct {
        double re, im, want;
    } const rows[] = {
        {3, 4, 5},
        {-4, 3, 5},
        {1, 1, std::sqrt(2.0)},  // the equal branch
        {-2, 2, 2 * std::sqrt(2.0)},
        {0, 0, 0},
        {0, -7, 7},
        {1e300, 1e300, 1e300 * std::sqrt(2.0)},  // no overflow
        {3e-310, 4e-310, 5e-310},                // subnormal parts
    };
    for (const auto &r : rows)
        EXPECT_DOUBLE_EQ(cplxmod(r.re, r.im), r.want) << r.re << " " << r.im;
    EXPECT_EQ(cplxmod(1, 1), std::sqrt(2.0));
    EXPECT_EQ(cplxmod(0, 0), 0.0);
}

// The square inside the modulus is the correctly rounded product on every
// build; a run-time pow(t, 2.0) is off by one unit for about one argument in
// a thousand, which this sample would show.
TEST(Cplxmod, SquareIsCorrectlyRounded)
{
    std::mt19937_64 gen(20261222);
    std::uniform_real_distribution<double> u(1.0, 2.0);
    for (int k = 0; k < 100000; k++) {
        double a = u(gen), b = u(gen);
        double big = a > b ? a : b, small = a > b ? b : a;
        volatile double t = small / big;
        double want = big * std::sqrt(t * t + 1.0);
        ASSERT_EQ(bits(cplxmod(a, b)), bits(want)) << std::hexfloat << a << " " << b;
    }
}

TEST(Cplxdiv, Table)
{
    double big = std::numeric_limits<double>::max();
    struct {
        const char *name;
        double ar, ai, br, bi, cr, ci;
    } const rows[] = {
        {"zero divisor", 1, 0, 0, 0, big, big},
        {"zero divisor, negative zeros and dividend", -1, -3, -0.0, -0.0, big, big},
        {"|bi| <= |br| branch", 1, 1, 1, 1, 1, 0},
        {"|bi| > |br| branch", 1, 0, 0, 2, 0, -0.5},
        {"(3+4i)/(1+2i)", 3, 4, 1, 2, 2.2, -0.4},
    };
    for (const auto &r : rows) {
        double cr = -1, ci = -1;
        cplxdiv(r.ar, r.ai, r.br, r.bi, cr, ci);
        EXPECT_DOUBLE_EQ(cr, r.cr) << r.name;
        EXPECT_DOUBLE_EQ(ci, r.ci) << r.name;
    }
    double cr, ci;
    cplxdiv(1, 0, 0, 0, cr, ci);
    EXPECT_EQ(bits(cr), bits(big));
    EXPECT_EQ(bits(ci), bits(big));
}

TEST(Ipow, Table)
{
    EXPECT_EQ(ipow(2, 0), 1.0);
    EXPECT_EQ(ipow(2, -3), 0.125);
    EXPECT_EQ(ipow(2, 10), 1024.0);
    EXPECT_EQ(ipow(3, 5), 243.0);
    EXPECT_EQ(ipow(2, -1023), std::ldexp(1.0, -1023));  // subnormal, exact
    EXPECT_EQ(ipow(2, 1023), std::ldexp(1.0, 1023));
}

TEST(Scalefactor, Table)
{
    double eps, big, small, base;
    machconst(eps, big, small, base);
    double hi = std::sqrt(big), lo = small / eps;
    struct {
        const char *name;
        std::vector<double> m;
        double want;
    } const rows[] = {
        {"test polynomial", {4, 2, 4}, 1},
        {"all 1e-300: tiny but not scaled up", {1e-300, 1e-300, 1e-300}, 1},
        // log2(1e-200) + 0.5 = -663.89, truncated toward zero to -663.
        {"all 1e200: truncation toward zero", {1e200, 1e200, 1e200}, std::ldexp(1.0, -663)},
        {"moduli exactly at both limits", {hi, 0, lo}, 1},
        // sc = 1/sqrt(mmax) = 2^-256 less a little; -255.5... truncates to -255.
        {"one above the upper limit", {std::nextafter(hi, big), 1}, std::ldexp(1.0, -255)},
        {"zeros do not count as smallest", {1, 0, 0, 1}, 1},
    };
    for (const auto &r : rows) {
        double got = scalefactor(static_cast<int>(r.m.size()) - 1, r.m.data(), eps, big,
                                 small, base);
        EXPECT_EQ(got, r.want) << r.name << ": " << std::hexfloat << got;
    }
}

// Regression: the modulus of 1.7e308 + 1e308i overflows to infinity, which
// made the factor 1 / (sqrt(inf) sqrt(mmin)) = 0 and its logarithm -inf, an
// undefined conversion to int.  An infinite modulus now counts as the largest
// double, and a NaN modulus is ignored.
TEST(Scalefactor, OverflowedModulusCountsAsLargest)
{
    double eps, big, small, base;
    machconst(eps, big, small, base);
    double inf = std::numeric_limits<double>::infinity();
    double nan = std::numeric_limits<double>::quiet_NaN();
    struct {
        const char *name;
        std::vector<double> m;
        double want;
    } const rows[] = {
        // 1 / (sqrt(big) sqrt(1.5e308)) = 6.09e-309: log2 + 0.5 = -1023.37, so -1023.
        {"overflowed next to 1.5e308", {cplxmod(1.7e308, 1e308), 1.5e308}, std::ldexp(1.0, -1023)},
        {"all infinite", {inf, inf}, std::ldexp(1.0, -1023)},
        {"infinite next to 1", {inf, 1}, std::ldexp(1.0, -511)},
        {"NaN ignored", {1, nan, 1}, 1},
        {"only NaN", {nan, nan}, 1},
    };
    for (const auto &r : rows) {
        double got = scalefactor(static_cast<int>(r.m.size()) - 1, r.m.data(), eps, big,
                                 small, base);
        EXPECT_EQ(got, r.want) << r.name << ": " << std::hexfloat << got;
    }
}

// Runs cauchybound on a copy of the moduli.
double bound(std::vector<double> m, double *last = nullptr)
{
    std::vector<double> q(m.size(), -1);
    double b = -1;
    cauchybound(static_cast<int>(m.size()) - 1, m.data(), q.data(), b);
    if (last)
        *last = m.back();
    return b;
}

TEST(Cauchybound, TestPolynomial)
{
    double last;
    double b = bound({4, 2, 4}, &last);
    // The positive root of 4x^2 + 2x - 4 is (sqrt(17) - 1)/4 = 0.7807764...;
    // Newton stops once the relative step is at most 0.005.
    EXPECT_NEAR(b, 0.780777, 5e-7);
    EXPECT_EQ(last, -4.0);  // the caller's array keeps the negated value
}

TEST(Cauchybound, EdgeCases)
{
    // No linear term: the Newton step at the origin is skipped, the rest runs.
    EXPECT_NEAR(bound({1, 0, 1}), 1.0, 1e-4);
    // A last modulus of 0 gives 0: the Newton test on 0/0 is false.
    EXPECT_EQ(bound({1, 2, 0}), 0.0);
    // The first estimate overflows (ratio 1e600) and no linear term can
    // replace it: the routine ends, near the root 1e300 of 1e-300 x^2 - 1e300.
    double b = bound({1e-300, 0, 1e300});
    EXPECT_TRUE(std::isfinite(b));
    EXPECT_NEAR(b / 1e300, 1.0, 1e-4);
}

// Regressions (found by the fuzzer): where the coefficients of the bound
// polynomial are subnormal, f and f' are a few units of the last place, the
// Newton step stays above 0.005 x, and x ran round a cycle (root 1.3e-322) or
// wandered about the root (5e-324 x^2 - 1.5e-320, root 55.4) for ever.  The
// iteration now stops at a step that moves x up after the first RISESTEPS.
TEST(Cauchybound, SubnormalCoefficientsEnd)
{
    struct {
        const char *name;
        std::vector<double> m;
        double root;
    } const rows[] = {
        {"subnormal root", {1, 0, std::sqrt(2.0), 1.8e-322}, 1.8e-322 / std::sqrt(2.0)},
        {"subnormal coefficients, root near 55", {5e-324, 0, 1.518e-320},
         std::sqrt(1.518e-320 / 5e-324)},
        {"subnormal coefficients, degree 3", {3e-323, 0, 0, 6e-323}, std::cbrt(2.0)},
    };
    for (const auto &r : rows) {
        double b = bound(r.m);
        EXPECT_GT(b, 0.5 * r.root) << r.name;
        EXPECT_LT(b, 2 * r.root) << r.name;
    }
}

// Starting at ratio / n = 1/64, Newton's first step on x^64 - 1 overflows and
// the iteration ends on NaN; the estimate is then made again from the n-th
// root of the ratio.  Polynomials whose bound stays finite are not affected.
TEST(Cauchybound, NotFiniteBoundRetriedFromNthRoot)
{
    std::vector<double> m(65, 0.0);
    m[0] = 1;
    m[64] = 1;
    double b = bound(m);
    EXPECT_NEAR(b, 1.0, 1e-3);

    // z^64 + 2: the n-th root start, 2^(1/64).
    m[64] = 2;
    EXPECT_NEAR(bound(m), std::pow(2.0, 1.0 / 64), 1e-3);
}

} // namespace
