// The solver entry velquorin(): its contract, and zeros of polynomials built
// from known zeros.
#include "testutil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <complex>
#include <limits>
#include <random>

namespace {

using cd = std::complex<double>;
const double PI = std::acos(-1.0);

// ---------------------------------------------------------------------------
// The contract.
// ---------------------------------------------------------------------------

TEST(Entry, LeadingZeroIsRejected)
{
    const double zeros[][2] = {{0.0, 0.0}, {-0.0, 0.0}, {0.0, -0.0}, {-0.0, -0.0}};
    for (const auto &z : zeros) {
        Solved s = solve({z[0], 1, 2}, {z[1], 0, 0});
        EXPECT_EQ(s.result, VELQUORIN_LEADING_ZERO);
        EXPECT_EQ(s.result, -1);
        EXPECT_EQ(s.echo, "");
        EXPECT_EQ(s.zr[0], UNTOUCHED);
        EXPECT_EQ(s.zi[1], UNTOUCHED);
    }
}

// A negative degree is rejected before anything is read or written.
TEST(Entry, NegativeDegreeIsRejected)
{
    for (int degree : {-1, -2, INT_MIN})
        EXPECT_EQ(velquorin(nullptr, nullptr, degree, nullptr, nullptr), -1) << degree;
}

// Regression: a coefficient with an infinite or NaN part, anywhere, is
// rejected like a zero leading coefficient.  Such a polynomial has no zeros
// to speak of; the search used to run on it and give up, or report garbage as
// found (z^3 + inf z^2 gave 3, its last zero -inf + NaN i).
TEST(Entry, NonFiniteCoefficientIsRejected)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct {
        const char *name;
        std::vector<double> re, im;
    } const rows[] = {
        {"NaN leading", {nan, 1, 2}, {0, 0, 0}},
        {"infinite leading imaginary part", {1, 1, 2}, {-inf, 0, 0}},
        {"NaN in the middle", {1, 2, 3, 4}, {0, nan, 0, 0}},
        {"infinite constant", {1, 2, inf}, {0, 0, 0}},
        {"-inf constant beside zeros at the origin", {1, -inf, 0, 0}, {0, 0, 0, 0}},
        {"NaN in a trailing zero's imaginary part", {1, 2, 0}, {0, 0, nan}},
        {"degree 0", {nan}, {0}},
        {"degree 1", {1, inf}, {0, 0}},
        {"negative NaN", {1, -nan}, {0, 0}},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        Solved s = solve(r.re, r.im);
        EXPECT_EQ(s.result, VELQUORIN_LEADING_ZERO);
        EXPECT_EQ(s.echo, "");
        for (std::size_t k = 0; k < s.zr.size(); k++) {
            EXPECT_EQ(s.zr[k], UNTOUCHED) << k;
            EXPECT_EQ(s.zi[k], UNTOUCHED) << k;
        }
    }
}

struct ContractCase {
    const char *name;
    std::vector<double> re, im;
    int result;
    const char *echo;
    std::vector<cd> zeros;  // in the order stored
};

// Small cases whose zeros are exact or within a few units of rounding.
TEST(Entry, ContractTable)
{
    const double r = std::sqrt(15.0) / 4;
    const ContractCase rows[] = {
        {"degree 0", {5}, {0}, 0, "5", {}},
        {"degree 1", {2, 4}, {0, 0}, 1, "24", {-2}},
        {"leading 0 + 1i: iz + 1", {0, 1}, {1, 0}, 1, "01", {cd(0, 1)}},
        {"all zeros at the origin", {1, 0, 0}, {0, 0, 0}, 2, "1", {0, 0}},
        {"origin first, stages, then linear factor", {1, 0, -1, 0}, {0, 0, 0, 0}, 3,
         "10-1", {0, -1, 1}},
        {"test polynomial", {4, 2, 4}, {0, 0, 0}, 2, "424",
         {cd(-0.25, -r), cd(-0.25, r)}},
        {"origin zero with complex rest", {1, 0, 1, 0, 0}, {0, 0, 0, 0, 0}, 4, "101",
         {0, 0, cd(0, -1), cd(0, 1)}},
    };
    for (const auto &c : rows) {
        SCOPED_TRACE(c.name);
        Solved s = solve(c.re, c.im);
        EXPECT_EQ(s.result, c.result);
        EXPECT_EQ(s.echo, c.echo);
        ASSERT_EQ(c.zeros.size(), static_cast<std::size_t>(c.result));
        for (int k = 0; k < c.result; k++) {
            EXPECT_NEAR(s.zr[k], c.zeros[k].real(), 1e-15) << k;
            EXPECT_NEAR(s.zi[k], c.zeros[k].imag(), 1e-15) << k;
        }
        if (c.result == 0) {
            EXPECT_EQ(s.zr[0], UNTOUCHED);
        }
    }
}

// The zeros at the origin are stored as exact 0 + 0i; the test polynomial's
// zeros print as the console shows them.
TEST(Entry, ExactValues)
{
    Solved s = solve({1, 0, -1, 0}, {0, 0, 0, 0});
    EXPECT_EQ(bits(s.zr[0]), bits(0.0));
    EXPECT_EQ(bits(s.zi[0]), bits(0.0));

    s = solve({4, 2, 4}, {0, 0, 0});
    std::ostringstream out;
    out.precision(15);
    out << s.zr[0] << " " << s.zi[0] << " " << s.zr[1] << " " << s.zi[1];
    EXPECT_EQ(out.str(), "-0.25 -0.968245836551854 -0.25 0.968245836551854");
}

// Nothing carries over from one call to the next.
TEST(Entry, TwoCallsGiveTheSameBits)
{
    std::mt19937_64 gen(42);
    std::normal_distribution<double> g;
    std::vector<double> re(41), im(41);
    for (int k = 0; k <= 40; k++) {
        re[k] = g(gen);
        im[k] = g(gen);
    }
    Solved a = solve(re, im);
    Solved b = solve(re, im);
    ASSERT_EQ(a.result, 40);
    EXPECT_EQ(a.result, b.result);
    EXPECT_EQ(a.echo, b.echo);
    for (int k = 0; k < a.result; k++) {
        EXPECT_EQ(bits(a.zr[k]), bits(b.zr[k])) << k;
        EXPECT_EQ(bits(a.zi[k]), bits(b.zi[k])) << k;
    }
}

// The echo writes the caller's real parts before scaling, with the stream's
// settings, and omits the trailing zero coefficients.
TEST(Entry, EchoUsesStreamSettingsAndCallersValues)
{
    std::ostringstream out;
    std::streambuf *old = std::cout.rdbuf(out.rdbuf());
    std::cout.precision(3);
    double re[] = {1e200, 3.14159, 0};
    double im[] = {0, 0, 0};
    double zr[2], zi[2];
    int k = velquorin(re, im, 2, zr, zi);
    std::cout.precision(6);
    std::cout.rdbuf(old);
    EXPECT_EQ(k, 2);
    EXPECT_EQ(out.str(), "1e+2003.14");
    EXPECT_EQ(re[0], 1e200);  // the caller's arrays are never written
}

// ---------------------------------------------------------------------------
// Polynomials built from known zeros.
// ---------------------------------------------------------------------------

// Coefficients of lead * prod (z - zeros[k]), highest power first, expanded
// in long double so that the doubles are the correctly rounded coefficients
// (nearly: the expansion itself rounds in 64 bits).
void frompoly(const std::vector<cd> &zeros, cd lead, std::vector<double> &re,
              std::vector<double> &im)
{
    using cl = std::complex<long double>;
    std::vector<cl> c{cl(lead.real(), lead.imag())};
    for (const cd &z : zeros) {
        c.push_back(0);
        for (std::size_t k = c.size() - 1; k >= 1; k--)
            c[k] -= cl(z.real(), z.imag()) * c[k - 1];
    }
    re.clear();
    im.clear();
    for (const cl &x : c) {
        re.push_back(static_cast<double>(x.real()));
        im.push_back(static_cast<double>(x.imag()));
    }
}

// Largest error |found - nearest unmatched reference| / |reference|
// (absolute for a reference 0), matching each found zero in turn.
double matcherror(const Solved &s, std::vector<cd> ref)
{
    double worst = 0;
    for (int k = 0; k < s.result; k++) {
        cd z(s.zr[k], s.zi[k]);
        auto best = std::min_element(ref.begin(), ref.end(), [&](const cd &a, const cd &b) {
            return std::abs(z - a) < std::abs(z - b);
        });
        double scale = std::abs(*best) > 0 ? std::abs(*best) : 1;
        worst = std::max(worst, std::abs(z - *best) / scale);
        ref.erase(best);
    }
    return worst;
}

struct KnownCase {
    const char *name;
    std::vector<cd> zeros;
    cd lead;
    double tol;  // bound on the relative error of every zero, and why
};

std::vector<cd> range(int n, cd first, cd step)
{
    std::vector<cd> z;
    for (int k = 0; k < n; k++)
        z.push_back(first + static_cast<double>(k) * step);
    return z;
}

std::vector<cd> circle(int n, double radius, double phase)
{
    std::vector<cd> z;
    for (int k = 0; k < n; k++)
        z.push_back(std::polar(radius, 2 * PI * k / n + phase));
    return z;
}

std::vector<cd> join(std::vector<cd> a, const std::vector<cd> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<cd> scaled(std::vector<cd> z, double f)
{
    for (cd &x : z)
        x *= f;
    return z;
}

// The tolerances: a simple zero of condition number K moves by about K times
// the rounding of the coefficients (2^-53) and of the deflations before it;
// an m-fold zero by about (2^-53)^(1/m).  Each bound leaves a margin of ten
// to a hundred over the error measured when the case was written.
//
// The stopping test of stage 3 grows with the modulus of the zero, so zeros
// far from the unit circle lose accuracy (relative 1e-10 near 1e6, worse
// beyond); the large-modulus cases here stay near 1e3.  Scaling the
// coefficients toward the limits of the double range leaves the zeros alone.
TEST(Entry, KnownZeros)
{
    const KnownCase rows[] = {
        {"(z-1)(z-2)(z-3)", range(3, 1, 1), 1, 1e-14},
        {"well separated complex",
         {cd(1, 2), cd(-3, 0.5), cd(0.25, -1), cd(2, -2), cd(-1, -1)}, cd(0.5, -2), 1e-12},
        {"Wilkinson 10, condition about 1e7", range(10, 1, 1), 1, 1e-8},
        {"cluster of three, 1e-3 apart", join(range(3, 1, 1e-3), {cd(-2, 1), cd(0, -3)}), 1,
         1e-8},
        {"triple zero at 1", {1, 1, 1, -2}, 1, 1e-4},
        {"double complex zero", {cd(0, 1), cd(0, 1), -1, 3}, 1, 1e-7},
        {"zeros near 1e3", {cd(1e3, 2e3), cd(-3e3, 1e3), cd(500, -700)}, 1, 1e-12},
        {"zeros near 1e-100, leading 1e200 (scaled down)", scaled(range(4, 1, 1), 1e-100),
         1e200, 1e-13},
        {"zeros near 1e-150", {cd(1e-150, 0), cd(-3e-150, 2e-150)}, 1, 1e-13},
        {"leading 1e300 (scaled down)", range(5, cd(1, 1), cd(-0.5, 0.25)), 1e300, 1e-12},
        {"leading 1e-300 (left unscaled)", range(3, 1, 1), 1e-300, 1e-13},
        {"leading 1e-200 + 1e-200i (left unscaled)",
         {cd(1, 0), cd(-2, 1)}, cd(1e-200, 1e-200), 1e-13},
        {"two circles, degree 40", join(circle(20, 0.5, 0.1), circle(20, 2, 0.2)), 1, 1e-12},
        {"spiral, degree 24", {}, 1, 1e-12},
    };
    for (const auto &c0 : rows) {
        KnownCase c = c0;
        if (c.zeros.empty())  // the spiral
            for (int k = 0; k < 24; k++)
                c.zeros.push_back(std::polar(0.5 + k / 16.0, 2.4 * k));
        SCOPED_TRACE(c.name);
        std::vector<double> re, im;
        frompoly(c.zeros, c.lead, re, im);
        Solved s = solve(re, im);
        ASSERT_EQ(s.result, static_cast<int>(c.zeros.size()));
        EXPECT_LE(matcherror(s, c.zeros), c.tol);
    }
}

// z^n - 1, z^64 + 1 and the Chebyshev polynomial T_40: the first Cauchy
// estimate of these lies so far below the bound that Newton's method
// overflows from it; all zeros must still be found.
TEST(Entry, NonFiniteBoundRetried)
{
    // The later zeros of these carry the rounding of up to n - 1 deflations
    // by zeros of equal modulus, which here grows by orders of magnitude
    // (measured: 6e-10 for n = 33, 4e-7 for n = 60, 4e-6 for n = 64, 4e-5 for
    // n = 100, and a few zeros of z^64 + 1 off by 0.15): the bounds below
    // cover the first zero, found on the polynomial as given, and a loose
    // check of the rest.
    struct {
        const char *name;
        int n;
        double c;    // z^n + c
        double tol;  // on every zero; 0 for none
    } const rows[] = {
        {"z^33 - 1", 33, -1, 1e-8},
        {"z^60 - 1", 60, -1, 1e-4},
        {"z^64 - 1", 64, -1, 1e-4},
        {"z^64 + 1", 64, 1, 0},
        {"z^100 - 1", 100, -1, 1e-3},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        std::vector<double> re(r.n + 1, 0.0), im(r.n + 1, 0.0);
        re[0] = 1;
        re[r.n] = r.c;
        Solved s = solve(re, im);
        ASSERT_EQ(s.result, r.n);
        cd z0(s.zr[0], s.zi[0]);
        EXPECT_LE(std::abs(std::pow(z0, r.n) + r.c), 1e-13);
        EXPECT_NEAR(std::abs(z0), 1.0, 1e-15);
        if (r.tol > 0) {
            EXPECT_LE(matcherror(s, circle(r.n, 1, r.c < 0 ? 0 : PI / r.n)), r.tol);
        }
    }

    // T_40 from T_{k+1} = 2z T_k - T_{k-1}; its zeros cos((2k - 1) pi / 80)
    // are badly conditioned in the monomial basis (coefficients up to 1e15),
    // hence the loose bound.
    std::vector<std::vector<double>> t{{1}, {1, 0}};
    for (int k = 2; k <= 40; k++) {
        std::vector<double> c(k + 1, 0.0);
        for (std::size_t j = 0; j < t[k - 1].size(); j++)
            c[j] += 2 * t[k - 1][j];
        for (std::size_t j = 0; j < t[k - 2].size(); j++)
            c[j + 2] -= t[k - 2][j];
        t.push_back(c);
    }
    std::vector<cd> ref;
    for (int k = 1; k <= 40; k++)
        ref.push_back(std::cos((2 * k - 1) * PI / 80));
    Solved s = solve(t[40], std::vector<double>(41, 0.0));
    SCOPED_TRACE("T_40");
    ASSERT_EQ(s.result, 40);
    EXPECT_LE(matcherror(s, ref), 1e-3);
}

// Regression: coefficients whose moduli overflow (1.6e308 + 1e308i) made the
// scale factor's logarithm infinite, an undefined conversion to int that in
// practice scaled the polynomial to 0 and gave up.  Scaled by a power of two,
// the polynomial now has the zeros of 1.7 z^2 + (-1.6 + i) z + 1.5.
TEST(Entry, OverflowedModulusIsScaled)
{
    Solved big = solve({1.7e308, -1.6e308, 1.5e308}, {0, 1e308, 0});
    Solved ref = solve({1.7, -1.6, 1.5}, {0, 1, 0});
    ASSERT_EQ(big.result, 2);
    ASSERT_EQ(ref.result, 2);
    for (int k = 0; k < 2; k++) {
        EXPECT_NEAR(big.zr[k], ref.zr[k], 1e-15) << k;
        EXPECT_NEAR(big.zi[k], ref.zi[k], 1e-15) << k;
    }
}

// Regression (found by the fuzzer): a constant coefficient of 1.8e-322i put
// the root of the Cauchy bound polynomial among the subnormals, where its
// Newton iteration never ended.  All four zeros are now found: the origin,
// the tiny zero -(1.8e-322i) / (-1 + i) and the two of z^2 - 1 + i.
TEST(Entry, SubnormalBoundEnds)
{
    Solved s = solve({1, 0, -1, 0, 0}, {4.450147717014403e-308, 0, 1, 1.8e-322, 0});
    ASSERT_EQ(s.result, 4);
    EXPECT_EQ(s.zr[0], 0.0);
    EXPECT_NEAR(s.zr[1], -1.8e-322 / 2, 2e-323);
    EXPECT_NEAR(s.zi[1], 1.8e-322 / 2, 2e-323);
    std::complex<double> w = std::sqrt(std::complex<double>(1, -1));
    for (int k = 2; k < 4; k++) {
        EXPECT_NEAR(std::fabs(s.zr[k]), w.real(), 1e-15) << k;
        EXPECT_NEAR(std::fabs(s.zi[k]), std::fabs(w.imag()), 1e-15) << k;
    }
}

// Regression (found by the fuzzer): polynomials whose coefficients are all
// subnormal are left unscaled, and the Newton iteration of their Cauchy bound
// never ended.  Every call now returns, with a result the contract allows
// (such a search may well give up: its arithmetic has a few bits at most).
TEST(Entry, SubnormalCoefficientsEnd)
{
    struct {
        const char *name;
        std::vector<double> re, im;
    } const rows[] = {
        {"5e-324 z^2 + 1.518e-320", {5e-324, 0, 1.518e-320}, {0, 0, 0}},
        {"3e-323 z^4 + 6e-323 z", {3e-323, 0, 0, 6e-323, 0}, {0, 0, 0, 0, 0}},
        {"3e-323 z^8 + 2.42764e-319i", {3e-323, 0, 0, 0, 0, 0, 0, 0, 0},
         {0, 0, 0, 0, 0, 0, 0, 0, 2.42764e-319}},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        int degree = static_cast<int>(r.re.size()) - 1;
        Solved s = solve(r.re, r.im);
        ASSERT_GE(s.result, 0);
        ASSERT_TRUE(s.result == degree || s.result <= degree - 2) << s.result;
        for (int k = s.result; k < degree; k++)
            EXPECT_EQ(s.zr[k], UNTOUCHED) << k;
    }
}

// At high degree deflation in double precision loses accuracy and the search
// may give up; what the contract promises still holds: the call ends, the
// count is in range, the zeros found fill the first entries, the rest is
// untouched.
TEST(Entry, HighDegreeKeepsTheContract)
{
    std::mt19937_64 gen(7);
    std::normal_distribution<double> g;
    for (int n : {100, 200, 500, 1000}) {
        for (bool real : {false, true}) {
            SCOPED_TRACE(std::to_string(n) + (real ? " real" : " complex"));
            std::vector<double> re(n + 1), im(n + 1, 0.0);
            for (int k = 0; k <= n; k++) {
                re[k] = g(gen);
                if (!real)
                    im[k] = g(gen);
            }
            Solved s = solve(re, im);
            ASSERT_GE(s.result, 0);
            ASSERT_LE(s.result, n);
            if (s.result < n) {
                EXPECT_LE(s.result, n - 2);
            }
            for (int k = 0; k < s.result; k++)
                EXPECT_TRUE(std::isfinite(s.zr[k]) && std::isfinite(s.zi[k])) << k;
            for (int k = s.result; k < n; k++) {
                EXPECT_EQ(s.zr[k], UNTOUCHED) << k;
                EXPECT_EQ(s.zi[k], UNTOUCHED) << k;
            }
        }
    }
}

} // namespace
