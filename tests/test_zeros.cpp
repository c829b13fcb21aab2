// The front end vq::find_zeros: what its radii promise on families with known
// zeros, its statuses, and the same bits from many threads as from one.
#include <velquorin/zeros.h>

#include "solver_internal.h"
#include "startmath.h"
#include "sweep.h"
#include "zeros_internal.h"
#include <velquorin/velquorin.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iostream>
#include <numeric>
#include <random>
#include <sstream>
#include <thread>
#include <vector>

#include "polys.h"

namespace {

using cd = std::complex<double>;
using poly = std::vector<cd>;
using testpolys::chebyshev;
using testpolys::chebyshevzeros;
using testpolys::fromzeros;
using testpolys::unity;

struct RefCase {
    const char *name;
    poly coeffs;
    poly zeros;
};
#include "zeros_reference.inc"

// Zeros to about 106 bits, as hi + lo: the disks are checked against the
// zeros themselves, not against their rounding.
struct HardCase {
    const char *name;
    poly coeffs;
    poly hi, lo;
};
#include "hard_reference.inc"

constexpr double U = 0x1p-53;
const double PI = std::acos(-1.0);

poly unityzeros(int n)
{
    poly r;
    for (int k = 0; k < n; k++)
        r.push_back(cd(std::cos(2 * PI * k / n), std::sin(2 * PI * k / n)));
    return r;
}

poly scaled(poly c, int e)
{
    for (cd &x : c)
        x = cd(std::ldexp(x.real(), e), std::ldexp(x.imag(), e));
    return c;
}

poly scaledzeros(poly r, int e)
{
    return scaled(std::move(r), e);
}

// Random coefficients from the raw bits of a fixed generator (portable,
// unlike the library's distributions), uniform in [-1, 1).
poly randompoly(int n, bool real, std::uint64_t seed)
{
    std::mt19937_64 g(seed);
    auto uni = [&] { return std::ldexp(static_cast<double>(g() >> 11), -52) - 1; };
    poly c(static_cast<std::size_t>(n) + 1);
    for (cd &x : c) {
        double re = uni();
        double im = real ? 0.0 : uni();
        x = cd(re, im);
    }
    return c;
}

// Connected components of the disks, by their own test (a tiny slack so that
// rounding in this check never splits what the front end joined).
std::vector<int> components(const vq::result &res)
{
    int n = static_cast<int>(res.zeros.size());
    std::vector<int> comp(n);
    std::iota(comp.begin(), comp.end(), 0);
    std::function<int(int)> root = [&](int i) {
        return comp[i] == i ? i : comp[i] = root(comp[i]);
    };
    for (int i = 0; i < n; i++)
        for (int j = i + 1; j < n; j++)
            if (std::abs(res.zeros[i] - res.zeros[j]) <=
                (res.radius[i] + res.radius[j]) * (1 + 1e-12))
                comp[root(j)] = root(i);
    for (int i = 0; i < n; i++)
        comp[i] = root(i);
    return comp;
}

// What the radii promise, checked against the reference zeros ref (each
// repeated by its multiplicity, each rounded, so allowed tol units of its
// modulus): every reference zero lies in a disk; each component of m disks
// holds exactly m reference zeros; cluster[k] is the size of k's component.
void checkpromise(const vq::result &res, const poly &ref, double tol)
{
    ASSERT_EQ(res.zeros.size(), ref.size());
    ASSERT_EQ(res.radius.size(), ref.size());
    ASSERT_EQ(res.cluster.size(), ref.size());
    std::vector<int> comp = components(res);
    int n = static_cast<int>(ref.size());
    std::vector<int> disks(n, 0), held(n, 0);
    for (int k = 0; k < n; k++)
        disks[comp[k]]++;
    for (int k = 0; k < n; k++)
        EXPECT_EQ(res.cluster[k], disks[comp[k]]) << "zero " << k;
    for (const cd &z : ref) {
        int in = -1;
        for (int k = 0; k < n && in < 0; k++)
            if (std::abs(z - res.zeros[k]) <= res.radius[k] + tol * std::abs(z))
                in = k;
        ASSERT_GE(in, 0) << "reference zero " << z << " lies in no disk";
        held[comp[in]]++;
    }
    for (int k = 0; k < n; k++)
        if (comp[k] == k) {
            EXPECT_EQ(held[k], disks[k]) << "component of zero " << k;
        }
}

// Largest radius relative to the modulus of its zero.
double maxrelradius(const vq::result &res)
{
    double m = 0;
    for (std::size_t k = 0; k < res.zeros.size(); k++)
        m = std::max(m, res.radius[k] / std::abs(res.zeros[k]));
    return m;
}

struct Family {
    const char *name;
    poly coeffs;
    poly zeros;        // with multiplicity; rounded to double
    vq::status st;     // expected status
    double tol;        // reference rounding, in units of its modulus
    double maxrel;     // largest radius expected, relative to its zero
};

std::vector<Family> families()
{
    std::vector<Family> f;
    for (int n : {1, 2, 3, 7, 64, 1024, 4096})
        f.push_back({"unity", unity(n), unityzeros(n), vq::status::verified, 8 * U, 1e-12});
    f.push_back({"chebyshev40", chebyshev(40), chebyshevzeros(40),
                 vq::status::verified, 4 * U, 1e-12});
    f.push_back({"wilkinson20", ref_wilkinson20.coeffs, ref_wilkinson20.zeros,
                 vq::status::verified, U, 1e-12});
    // Two of its zeros, near 1/32, are some twenty units apart: their disks
    // meet, and the pair is one component.
    f.push_back({"mignotte20", ref_mignotte20.coeffs, ref_mignotte20.zeros,
                 vq::status::unverified, U, 0});
    poly mult{1, 1, 1, 2, 2, cd(0, 1)};
    f.push_back({"multiple 3,2,1", fromzeros(mult), mult, vq::status::unverified, 0, 0});
    poly quint(5, cd(-0.5, 0.25));
    f.push_back({"fivefold", fromzeros(quint), quint, vq::status::unverified, 0, 0});
    poly origin{0, 0, 0, 2, -1};
    f.push_back({"origin 3", fromzeros(origin), origin, vq::status::unverified, 0, 0});
    poly clus;
    for (int j = 0; j < 5; j++)
        clus.push_back(1 + std::ldexp(j, -12));
    clus.push_back(3);
    f.push_back({"cluster 2^-12", fromzeros(clus), clus, vq::status::verified, 0, 1e-4});
    // Coefficients scaled by 2^664 and 2^-664 (about 1e200 and 1e-200): the
    // zeros stay; zeros scaled by 2^150 and 2^-150 (about 1e45), which puts
    // the coefficients between 2^-750 and 2^750.
    f.push_back({"coeffs 1e200", scaled(chebyshev(20), 664), chebyshevzeros(20),
                 vq::status::verified, 4 * U, 1e-12});
    f.push_back({"coeffs 1e-200", scaled(chebyshev(20), -664), chebyshevzeros(20),
                 vq::status::verified, 4 * U, 1e-12});
    poly small{1, 2, 3, cd(0, 4), cd(-5, 1)};
    for (int e : {150, -150}) {
        poly r = scaledzeros(small, e);
        f.push_back({e > 0 ? "zeros 1e45" : "zeros 1e-45", fromzeros(r), r,
                     vq::status::verified, 0, 1e-12});
    }
    return f;
}

TEST(FindZeros, RadiiHoldTheKnownZeros)
{
    for (const Family &fam : families()) {
        SCOPED_TRACE(testing::Message() << fam.name << " degree " << fam.zeros.size());
        vq::result res = vq::find_zeros(fam.coeffs);
        EXPECT_EQ(res.st, fam.st);
        checkpromise(res, fam.zeros, fam.tol);
        if (fam.st == vq::status::verified) {
            EXPECT_LT(maxrelradius(res), fam.maxrel);
        }
    }
}

TEST(FindZeros, MultiplicitiesAreClusterSizes)
{
    poly mult{1, 1, 1, 2, 2, cd(0, 1)};
    vq::result res = vq::find_zeros(fromzeros(mult));
    ASSERT_EQ(res.zeros.size(), 6u);
    for (std::size_t k = 0; k < 6; k++) {
        // Each zero sits in the cluster of the nearest exact zero, whose
        // multiplicity is its size.
        double d1 = std::abs(res.zeros[k] - 1.0), d2 = std::abs(res.zeros[k] - 2.0),
               di = std::abs(res.zeros[k] - cd(0, 1));
        int want = d1 < d2 && d1 < di ? 3 : d2 < di ? 2 : 1;
        EXPECT_EQ(res.cluster[k], want) << res.zeros[k];
    }
    // z^3 (z - 2)(z + 1): the origin zeros are exact, radius 0.
    res = vq::find_zeros(poly{1, -1, -2, 0, 0, 0});
    ASSERT_EQ(res.zeros.size(), 5u);
    for (int k = 0; k < 3; k++) {
        EXPECT_EQ(res.zeros[k], cd(0, 0));
        EXPECT_EQ(res.radius[k], 0.0);
        EXPECT_EQ(res.cluster[k], 3);
    }
}

// Completeness at degree 1000: every zero found and proven simple.
TEST(FindZeros, RandomDegree1000)
{
    for (bool real : {false, true}) {
        SCOPED_TRACE(real ? "real" : "complex");
        vq::result res = vq::find_zeros(randompoly(1000, real, real ? 11 : 12));
        EXPECT_EQ(res.st, vq::status::verified);
        ASSERT_EQ(res.zeros.size(), 1000u);
        for (int c : res.cluster)
            EXPECT_EQ(c, 1);
        EXPECT_LT(maxrelradius(res), 1e-10);
    }
}

// Zeros near 4e-150 and 6e201: every pair term of the Aberth sum between
// them has |z_i - z_j|^2 beyond the range of doubles.  Left out of the sum,
// the far zero's Newton steps led it to the near one, where it crept back
// by a factor 1e16 a sweep and ran out of sweeps; scaled, the repulsion
// stays and both are found.
TEST(FindZeros, ZerosTooFarApartToSquare)
{
    poly p{cd(-0x1.15aef1fdfb5ap-328, -0x1.6b4cb5aa843ap-325),
           cd(-0x1.0269660b45018p-88, 0x1.b2773a6d580a6p+345),
           cd(-0x1.9deeffea2284ap-217, 0x1.7da1650b757cap-151)};
    // The zeros: -a2 / a1 (to 2^-100 relative) and -a1 / a0 (likewise).
    poly ref{-p[2] / p[1], -p[1] / p[0]};
    vq::result res = vq::find_zeros(p);
    EXPECT_EQ(res.st, vq::status::verified);
    checkpromise(res, ref, 4 * U);
}

TEST(FindZeros, Statuses)
{
    const double nan = std::nan(""), inf = HUGE_VAL;
    struct Row {
        const char *name;
        poly c;
        vq::status st;
        std::size_t nzeros;
    } rows[] = {
        {"empty", {}, vq::status::leading_zero, 0},
        {"leading 0", {0, 1, 2}, vq::status::leading_zero, 0},
        {"leading -0 - 0i", {cd(-0.0, -0.0), 1}, vq::status::leading_zero, 0},
        {"zero constant", {0}, vq::status::leading_zero, 0},
        {"NaN", {1, cd(2, nan), 3}, vq::status::not_finite, 0},
        {"inf", {1, inf}, vq::status::not_finite, 0},
        {"NaN leading 0", {0, nan}, vq::status::not_finite, 0},
        {"constant", {5}, vq::status::verified, 0},
        {"linear", {2, -1}, vq::status::verified, 1},
        {"double zero", {1, -2, 1}, vq::status::unverified, 2},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        vq::result res = vq::find_zeros(r.c.data(), r.c.size());
        EXPECT_EQ(res.st, r.st);
        EXPECT_EQ(res.zeros.size(), r.nzeros);
        EXPECT_EQ(res.radius.size(), r.nzeros);
        EXPECT_EQ(res.cluster.size(), r.nzeros);
    }
    vq::result lin = vq::find_zeros(poly{2, -1});
    ASSERT_EQ(lin.zeros.size(), 1u);
    EXPECT_EQ(lin.zeros[0], cd(0.5, 0));
}

// Finite coefficients too far apart to be scaled, with a zero beyond the
// range of doubles or of modulus near it: the evaluation at such points
// overflows, which once reached cmodx as NaN (negating ilogb's INT_MIN) and
// could leave a degree-1 result verified with an infinite radius.  Now those
// disks are +inf, the status unverified, and the representable zeros given
// lie in the union.
TEST(FindZeros, OverflowInPolishGivesNoBound)
{
    const double lo = 1e-300, hi = 1e300;
    struct Row {
        const char *name;
        poly c;
        poly inrange; // the zeros that are doubles, rounded
        int sweeps;
    } rows[] = {
        {"(z^2 + 1)(lo z + hi)", {lo, hi, lo, hi}, {cd(0, 1), cd(0, -1)}, 100},
        {"(z^2 - i)(lo z + i hi)", {lo, cd(0, hi), cd(0, -lo), hi},
         {cd(std::sqrt(0.5), std::sqrt(0.5)), cd(-std::sqrt(0.5), -std::sqrt(0.5))}, 100},
        {"lo z + hi", {1e-308, 1e308}, {}, 100},
        {"z^2 = 1e616", {1e-308, 0, -1e308}, {1e308, -1e308}, 100},
        {"lo z^2 + hi z + hi", {lo, hi, hi}, {-1.0}, 100},
        // Found by the fuzzer (seeds found_linear_zero_past_range and
        // found_nan_after_one_sweep).
        {"fuzz: subnormal z - 2^769 i",
         {cd(0x0.0000040000000p-1022, 0x0.00000003ff000p-1022), cd(0, -0x1p769)}, {}, 100},
        {"fuzz: quartic after one sweep",
         {cd(0x1p-1, -0x1p+1), cd(-0x1.bp+776, -0x1.000000000003fp+769),
          cd(0x1.000000000003fp-895, -0x1.00000000000c0p+257), 0x0.000000000003fp-1022,
          cd(-0x1.0000000000040p+769, 0x0.00000000000bfp-1022)},
         {}, 1},
        // The zero at 2^1024, just past the largest double (seed
        // found_zero_at_2_1024); the next one up as well.
        {"fuzz: 2^-1024 z - 1", {0x1p-1024, -1.0}, {}, 100},
        {"(1 + 2^-52) 2^-1024 z - 1", {0x1.0000000000001p-1024, -1.0}, {}, 100},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        vq::options opt;
        opt.max_sweeps = r.sweeps;
        vq::result res = vq::find_zeros(r.c, opt);
        EXPECT_EQ(res.st, vq::status::unverified);
        ASSERT_EQ(res.zeros.size(), r.c.size() - 1);
        bool unbounded = false;
        for (std::size_t k = 0; k < res.zeros.size(); k++) {
            EXPECT_TRUE(std::isfinite(res.zeros[k].real()) &&
                        std::isfinite(res.zeros[k].imag())) << "zero " << k;
            EXPECT_GE(res.radius[k], 0.0) << "zero " << k;
            unbounded = unbounded || res.radius[k] == HUGE_VAL;
        }
        EXPECT_TRUE(unbounded);
        std::vector<int> comp = components(res);
        for (std::size_t k = 0; k < res.zeros.size(); k++)
            EXPECT_EQ(res.cluster[k], std::count(comp.begin(), comp.end(), comp[k]));
        for (const cd &z : r.inrange) {
            bool in = false;
            for (std::size_t k = 0; k < res.zeros.size(); k++)
                in = in || std::abs(z - res.zeros[k]) <= res.radius[k] + 4 * U * std::abs(z);
            EXPECT_TRUE(in) << z << " lies in no disk";
        }
    }
}

// Nothing reaches standard output from the front end or the echo-free path,
// and that path finds what velquorin() finds.
TEST(FindZeros, WritesNothing)
{
    std::ostringstream out;
    std::streambuf *old = std::cout.rdbuf(out.rdbuf());
    vq::result res = vq::find_zeros(chebyshev(10));
    double opr[] = {4, 2, 4}, opi[] = {0, 0, 0}, zr[2], zi[2], yr[2], yi[2];
    int k = vqsolve(opr, opi, 2, zr, zi, nullptr);
    std::string silent = out.str();
    int m = velquorin(opr, opi, 2, yr, yi);
    std::cout.rdbuf(old);
    EXPECT_EQ(silent, "");
    EXPECT_EQ(out.str(), "424");
    EXPECT_EQ(res.st, vq::status::verified);
    ASSERT_EQ(k, 2);
    ASSERT_EQ(m, 2);
    EXPECT_EQ(std::memcmp(zr, yr, sizeof zr), 0);
    EXPECT_EQ(std::memcmp(zi, yi, sizeof zi), 0);
}

bool samebits(const vq::result &a, const vq::result &b)
{
    return a.st == b.st && a.zeros.size() == b.zeros.size() &&
           a.sweeps == b.sweeps && a.solver_found == b.solver_found &&
           std::memcmp(a.zeros.data(), b.zeros.data(), a.zeros.size() * sizeof(cd)) == 0 &&
           std::memcmp(a.radius.data(), b.radius.data(), a.radius.size() * sizeof(double)) == 0 &&
           a.cluster == b.cluster;
}

// Two approximations started on the same zero push each other off with
// corrections that grow while they are still far below 2^-20 of the
// modulus: a stall there is no stall, and one of them must go on to the
// zero that has none (at degree 100,000 the sweeps once stopped such pairs).
TEST(Aberth, PairOnOneZeroIsNotAStall)
{
    // (z - 1)(z - 2)(z - 3), two starts 2^-21 apart around 1, one near 3.
    double ar[] = {1, -6, 11, -6}, ai[] = {0, 0, 0, 0};
    double zr[] = {1 + 0x1p-22, 1 - 0x1p-22, 3.1}, zi[] = {0x1p-30, -0x1p-30, 0.01};
    int left = 0;
    vq::detail::sweep(3, ar, ai, zr, zi, nullptr, nullptr,
                      vq::detail::firstsweeps(3, 1), 100, left);
    std::vector<double> got;
    for (int k = 0; k < 3; k++) {
        EXPECT_LE(std::fabs(zi[k]), 1e-15) << k;
        got.push_back(zr[k]);
    }
    std::sort(got.begin(), got.end());
    for (int k = 0; k < 3; k++)
        EXPECT_NEAR(got[k], k + 1.0, 4 * U * (k + 1)) << k;
}

// The one-division correction p / (p' - p S) holds only where p and
// p' - p S keep its products in range; beyond that the sweeps take Smith's
// two quotients.  Three zeros at scale 1, 2^-300 (p near 2^-900, below the
// range) and 2^300 (p near 2^900, above it), started off by a thousandth:
// every point must reach its zero, which a product that underflowed or
// overflowed on the way would not.
TEST(Aberth, CorrectionAtEveryScale)
{
    for (int e : {0, -300, 300}) {
        const double c = std::ldexp(1.0, e);
        const double r[] = {1 * c, 3 * c, -2 * c};
        // (z - r0)(z - r1)(z - r2), exact: the zeros and their sums are
        // small integers times c.
        double ar[] = {1, -(r[0] + r[1] + r[2]), r[0] * r[1] + r[0] * r[2] + r[1] * r[2],
                       -(r[0] * r[1] * r[2])};
        double ai[] = {0, 0, 0, 0};
        double zr[] = {r[0] * 1.001, r[1] * 0.999, r[2] * 1.001};
        double zi[] = {c * 1e-3, -c * 1e-3, c * 2e-3};
        int left = 0;
        vq::detail::sweep(3, ar, ai, zr, zi, nullptr, nullptr, vq::detail::firstsweeps(3, 1),
                          100, left);
        EXPECT_EQ(left, 0) << e;
        for (int k = 0; k < 3; k++) {
            EXPECT_NEAR(zr[k], r[k], 8 * U * std::fabs(r[k])) << e << " " << k;
            EXPECT_LE(std::fabs(zi[k]), 8 * U * std::fabs(r[k])) << e << " " << k;
        }
    }
}

// The starting points' own log, exp2, exp, cos, sin and atan2 (startmath.h, the
// same bits on every build) against the long double library functions,
// over the range they serve: cos and sin across many quadrants and at
// their boundaries, log from the smallest normal to the largest double and
// near 1, powers of 2 to +-1000, atan2 over the plane.  A wrong series constant costs far more
// than these few units.
TEST(StartMath, WithinAFewUnits)
{
    namespace sm = vq::detail::startmath;
    std::mt19937_64 g(5);
    std::uniform_real_distribution<double> angle(-20, 20), pw(-1000, 1000), lin(-600, 600);
    std::vector<double> angles{0, 0.4, 1.5707963267948966, 3.141592653589793, 4.71238898038469,
                               6.283185307179586, 12.566370614359172, -0.7853981633974483};
    for (int k = 0; k < 2000; k++)
        angles.push_back(angle(g));
    for (double x : angles) {
        double c, s;
        sm::sincos(x, c, s);
        EXPECT_NEAR(c, static_cast<double>(std::cos(static_cast<long double>(x))), 3 * U) << x;
        EXPECT_NEAR(s, static_cast<double>(std::sin(static_cast<long double>(x))), 3 * U) << x;
    }
    std::vector<double> args{0x1p-1022, DBL_MAX, 1, 1 + 0x1p-40, 1 - 0x1p-40, 0.70710678, 1.4142135};
    for (int k = 0; k < 2000; k++)
        args.push_back(std::exp2(pw(g)));
    for (double x : args) {
        long double want = std::log(static_cast<long double>(x));
        // |ln x| may be tiny near 1: its error is a few units of the terms.
        EXPECT_NEAR(sm::log(x), static_cast<double>(want), 4 * U * std::max(1.0L, std::fabs(want)))
            << x;
    }
    for (int k = 0; k < 2000; k++) {
        double x = pw(g);
        long double want = std::exp2(static_cast<long double>(x));
        EXPECT_LE(std::fabs(sm::exp2(x) - want), 4 * U * want) << x;
        // e^x loses up to 1.5 |x| u to x / ln 2 (the rounding of ln 2 and
        // of the quotient).
        double y = lin(g);
        long double wy = std::exp(static_cast<long double>(y));
        EXPECT_LE(std::fabs(sm::exp(y) - wy), (4 + 2 * std::fabs(y)) * U * wy) << y;
    }
    std::uniform_real_distribution<double> side(-1, 1);
    // atan2 in every octant, on the axes and diagonals, at tan(pi/8) where
    // the reduction starts, and with one part tiny against the other.
    std::vector<std::pair<double, double>> yx{{0, 1},  {0, -1}, {1, 0},     {-1, 0},
                                              {1, 1},  {-1, -1}, {1, -1},   {-1, 1},
                                              {0x1.a827999fcef32p-2, 1}, {0x1.a827999fcef33p-2, 1},
                                              {0x1p-1000, 1}, {1, 0x1p-1000}, {-0x1p-1000, -1},
                                              {DBL_MAX, DBL_MAX}, {0x1p-1074, -0x1p-1074}};
    for (int k = 0; k < 4000; k++)
        yx.push_back({side(g) * std::exp2(pw(g) / 10), side(g) * std::exp2(pw(g) / 10)});
    for (const auto &q : yx) {
        long double want = std::atan2(static_cast<long double>(q.first),
                                      static_cast<long double>(q.second));
        EXPECT_LE(std::fabs(sm::atan2(q.first, q.second) - want), 4 * U * std::fabs(want))
            << q.first << " " << q.second;
    }
}

// Where the sweeps are split over threads (degree 4100: up to four threads
// in the first sweeps), any number of them gives the bits of one; a split
// that let a thread see another's moves would not.
// The radii of a whole set form each distance once for both of its ends;
// the radii of a part of the set form them point by point.  Both must give
// every radius to the bit: on random points, on points spread over 10^+-100
// (the products leave [2^-400, 2^400] and are renormalised on the way) and
// on a set with a repeated point (its two radii unbounded, the others not).
TEST(Radii, WholeSetPairwiseSameBitsAsPointByPoint)
{
    std::mt19937_64 g(91);
    std::uniform_real_distribution<double> u(-1, 1);
    struct pointset {
        const char *name;
        std::vector<double> zr, zi;
    };
    std::vector<pointset> sets(3);
    sets[0].name = "random";
    sets[1].name = "spread over 10^+-100";
    sets[2].name = "a repeated point";
    for (int i = 0; i < 13; i++) {
        sets[0].zr.push_back(u(g));
        sets[0].zi.push_back(u(g));
        double s = std::pow(10.0, -100 + 200 * (i % 7) / 6.0);
        sets[1].zr.push_back(s * u(g));
        sets[1].zi.push_back(s * u(g));
    }
    sets[2] = {"a repeated point", sets[0].zr, sets[0].zi};
    sets[2].zr[9] = sets[2].zr[4];
    sets[2].zi[9] = sets[2].zi[4];
    const int n = 13;
    std::vector<double> ar(n + 1), ai(n + 1);
    for (int k = 0; k <= n; k++) {
        ar[k] = u(g);
        ai[k] = u(g);
    }
    for (const pointset &p : sets) {
        std::vector<double> whole(n), parts(n);
        vq::detail::radii(n, ar.data(), ai.data(), p.zr.data(), p.zi.data(), whole.data(), 0, n);
        vq::detail::radii(n, ar.data(), ai.data(), p.zr.data(), p.zi.data(), parts.data(), 0, 5);
        vq::detail::radii(n, ar.data(), ai.data(), p.zr.data(), p.zi.data(), parts.data(), 5, n);
        int finite = 0;
        for (int i = 0; i < n; i++) {
            EXPECT_EQ(std::memcmp(&whole[i], &parts[i], sizeof(double)), 0)
                << p.name << ", point " << i << ": " << whole[i] << " against " << parts[i];
            finite += std::isfinite(whole[i]) ? 1 : 0;
        }
        EXPECT_EQ(finite, p.name == sets[2].name ? n - 2 : n) << p.name;
    }
}

// The radii from the sweeps' last values (lastradii): the disks about the
// points last evaluated, each enlarged by the move since, hold the zeros
// about the moved points, where disks of the same radii about them miss.
// z^4 - 1 (zeros 1, i, -1, -i exactly), the records' points 1e-7 off the
// zeros and the points then moved away from them by 0.9 of their radius.
TEST(Radii, FromLastValuesHoldTheZerosAfterTheMove)
{
    const int n = 4;
    const double ar[] = {1, 0, 0, 0, -1}, ai[] = {0, 0, 0, 0, 0};
    const double zr[] = {1, 0, -1, 0}, zi[] = {0, 1, 0, -1};
    double xr[4], xi[4], pr[4], pi[4], dr[4], di[4], b[4];
    int e[4], bad[4];
    for (int i = 0; i < n; i++) {
        xr[i] = zr[i] + 1e-7 * std::cos(i + 0.5);
        xi[i] = zi[i] + 1e-7 * std::sin(i + 0.5);
    }
    vq::detail::cevaldbound4(n, ar, ai, xr, xi, pr, pi, dr, di, b, e, bad);
    vq::detail::lastvalues last;
    last.reset(n);
    for (int i = 0; i < n; i++) {
        last.xr[i] = xr[i];
        last.xi[i] = xi[i];
        last.pr[i] = pr[i];
        last.pi[i] = pi[i];
        last.b[i] = b[i];
        last.e[i] = e[i];
        last.ok[i] = bad[i] == 0;
    }
    ASSERT_TRUE(last.complete());
    // The records give the radii about the x_i that evaluating there gives.
    double atx[4], fresh[4];
    vq::detail::radii(n, ar, ai, xr, xi, atx, 0, n, nullptr, nullptr, &last);
    vq::detail::radii(n, ar, ai, xr, xi, fresh, 0, n);
    EXPECT_EQ(0, std::memcmp(atx, fresh, sizeof atx));
    double yr[4], yi[4], rad[4];
    for (int i = 0; i < n; i++) {
        double dx = xr[i] - zr[i], dy = xi[i] - zi[i], d = std::hypot(dx, dy);
        yr[i] = xr[i] + 0.9 * atx[i] * dx / d;
        yi[i] = xi[i] + 0.9 * atx[i] * dy / d;
    }
    vq::detail::lastradii(n, ar, ai, yr, yi, rad, last);
    for (int i = 0; i < n; i++) {
        double miss = std::hypot(yr[i] - zr[i], yi[i] - zi[i]);
        EXPECT_GT(miss, atx[i]) << i; // the radius about x_i alone misses it
        EXPECT_LE(miss, rad[i]) << i;
        // the move in the l1 norm (at most sqrt 2 times its length), rounded up
        EXPECT_LE(rad[i], (1 + 0.9 * 1.4143) * atx[i]) << i;
    }
}

// Disks closer than 2^-1000 but apart are apart: the lower bound of their
// distance once flushed everything below 2^-1000 to 0 and joined them (the
// fuzz target's cluster check found it on degree-2 polynomials).
TEST(Clusters, TinyDistancesKeepDisksApart)
{
    double zr[] = {0x1p-1010, 0x1p-1009, 0x1p-1010, 0.5}, zi[] = {0, 0, 0x1p-1009, 0};
    double rad[] = {0x1p-1022, 0x1p-1022, 0x1p-1022, 0x1p-1022};
    auto label = vq::detail::components(4, zr, zi, rad);
    EXPECT_EQ(label[0], 0);
    EXPECT_EQ(label[1], 1);
    EXPECT_EQ(label[2], 2);
    EXPECT_EQ(label[3], 3);
    // The same points with radii that make the first two touch.
    double big[] = {0x1p-1011, 0x1p-1011, 0x1p-1022, 0x1p-1022};
    label = vq::detail::components(4, zr, zi, big);
    EXPECT_EQ(label[1], 0);
    EXPECT_EQ(label[2], 2);
}

// Centres whose difference passes the largest double were joined whenever
// the radii summed to 2^1023 or more, however far apart they lay (found by
// the fuzzer: degree 2, zeros near 2^1022 i and -2^1024 i).
TEST(Clusters, HugeDistancesKeepDisksApart)
{
    double zr[] = {0x1.91db2c8795fcp+1014, 0x1.9e176af9003ap+1017};
    double zi[] = {0x1.394e3f5e87444p+1022, -0x1.c306c853a04bdp+1023};
    double rad[] = {0x1.ae01fb290bb38p+1021, 0x1.bb2e16b185cb8p+1023};
    auto label = vq::detail::components(2, zr, zi, rad);
    EXPECT_EQ(label[0], 0);
    EXPECT_EQ(label[1], 1);
    // Radii that reach across the distance (about 2.4 2^1023) join them.
    double wide[] = {0x1p+1023, 0x1.8p+1023};
    label = vq::detail::components(2, zr, zi, wide);
    EXPECT_EQ(label[1], 0);
}

// The real path scores each candidate set of points by its cluster disks,
// and keeps the disks formed (pelletmemo) for the clusters the next sets
// share.  A kept disk must be the one clusterdisks would form anew.  Here
// (z^30 - 1)^2 (z - 3/2): 30 double zeros with two points each and a lone
// point at 3/2, whose radius depends on every cluster's disk; then sets
// that differ in the second point of one cluster only, and in one
// cluster's points and so in its neighbours' limits (by 1e-9: further, and
// its two points, 2e-8 apart, are no longer near the zero for their
// corrections); then the first again, all through one memo, against
// clusterdisks without it, radii and disks to the bit.
TEST(Clusters, KeptDisksAreThoseFormedAnew)
{
    const int m = 30, n = 2 * m + 1;
    std::vector<double> ar(n + 1, 0.0), ai(n + 1, 0.0);
    ar[0] = 1; // z^61 - 1.5 z^60 - 2 z^31 + 3 z^30 + z - 1.5
    ar[1] = -1.5;
    ar[m] = -2;
    ar[m + 1] = 3;
    ar[n - 1] = 1;
    ar[n] = -1.5;
    struct set {
        std::vector<double> zr, zi;
    };
    // (second: the shift of cluster 7's second point; towards: how far
    // cluster 8's points move towards cluster 7)
    auto points = [&](double second, double towards) {
        set p;
        for (int j = 0; j < m; j++) {
            double t = 2 * PI * j / m, d = 1e-8 * (1 + 0.01 * j);
            if (j == 8)
                t -= towards;
            for (int s : {1, -1}) {
                p.zr.push_back(std::cos(t) + s * d * std::cos(t + 1));
                p.zi.push_back(std::sin(t) + s * d * std::sin(t + 1) +
                               (j == 7 && s < 0 ? second : 0));
            }
        }
        p.zr.push_back(1.5);
        p.zi.push_back(0);
        return p;
    };
    struct run {
        std::vector<double> rad;
        vq::detail::wvec<vq::detail::clusterdisk> groups;
    };
    auto disks = [&](const set &p, vq::detail::pelletmemo *memo) {
        run r;
        r.rad.resize(n);
        vq::detail::allradii(n, ar.data(), ai.data(), p.zr.data(), p.zi.data(), r.rad.data(), 1);
        vq::detail::clusterdisks(n, ar.data(), ai.data(), p.zr.data(), p.zi.data(), r.rad.data(),
                                 -1, r.groups, memo);
        return r;
    };
    const set sets[] = {points(0, 0), points(2e-9, 0), points(0, 1e-9), points(0, 0)};
    vq::detail::pelletmemo memo;
    for (const set &p : sets) {
        SCOPED_TRACE(&p - sets);
        const run fresh = disks(p, nullptr), got = disks(p, &memo);
        ASSERT_GE(fresh.groups.size(), 20u); // most clusters get their disk
        EXPECT_EQ(0, std::memcmp(got.rad.data(), fresh.rad.data(), n * sizeof(double)));
        ASSERT_EQ(got.groups.size(), fresh.groups.size());
        for (std::size_t g = 0; g < got.groups.size(); g++) {
            const vq::detail::clusterdisk &a = got.groups[g], &b = fresh.groups[g];
            EXPECT_TRUE(a.members == b.members) << g;
            EXPECT_EQ(0, std::memcmp(&a.cr, &b.cr, sizeof a.cr)) << g;
            EXPECT_EQ(0, std::memcmp(&a.ci, &b.ci, sizeof a.ci)) << g;
            EXPECT_EQ(0, std::memcmp(&a.r, &b.r, sizeof a.r)) << g;
        }
    }
}

// The first sweeps split over threads, and (with a budget of one sweep,
// which leaves almost every point to them) the fall-back sweeps too.
TEST(FindZeros, SameBitsForAnyThreadCount)
{
    struct Row {
        int degree, seed, budget;
    } rows[] = {{4100, 40, 100}, {1500, 41, 1}};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.degree);
        poly p = randompoly(r.degree, false, r.seed);
        vq::options opt;
        opt.max_sweeps = r.budget;
        opt.threads = 1;
        vq::result one = vq::find_zeros(p, opt);
        EXPECT_EQ(one.st, vq::status::verified);
        if (r.budget < 100) {
            EXPECT_GT(one.sweeps, r.budget); // the fall-back ran
        }
        for (unsigned t : {2u, 3u, 0u}) {
            opt.threads = t;
            EXPECT_TRUE(samebits(vq::find_zeros(p, opt), one)) << t << " threads";
        }
    }
}

std::vector<poly> threadset()
{
    std::vector<poly> set;
    for (int k = 0; k < 12; k++)
        set.push_back(randompoly(60 + 20 * k, k % 2 == 0, 100 + k));
    set.push_back(ref_wilkinson20.coeffs);
    set.push_back(chebyshev(40));
    set.push_back(fromzeros(poly{1, 1, 1, 2, 2, cd(0, 1)}));
    set.push_back(unity(300));
    return set;
}

// Eight threads at once, each solving the whole set in its own order, give
// the bits of one thread; so do the batch function and the zero finder.
TEST(FindZeros, SameBitsFromEightThreads)
{
    std::vector<poly> set = threadset();
    std::vector<vq::result> one;
    for (const poly &p : set)
        one.push_back(vq::find_zeros(p));

    std::vector<std::vector<vq::result>> got(8, std::vector<vq::result>(set.size()));
    std::vector<std::thread> pool;
    for (int t = 0; t < 8; t++)
        pool.emplace_back([&, t] {
            for (std::size_t j = 0; j < set.size(); j++) {
                std::size_t k = (j + 3 * t) % set.size();
                got[t][k] = vq::find_zeros(set[k]);
            }
        });
    for (auto &th : pool)
        th.join();
    for (int t = 0; t < 8; t++)
        for (std::size_t k = 0; k < set.size(); k++)
            EXPECT_TRUE(samebits(got[t][k], one[k])) << "thread " << t << " poly " << k;

    vq::options opt;
    opt.threads = 8;
    std::vector<vq::result> batch = vq::find_zeros_batch(set, opt);
    ASSERT_EQ(batch.size(), set.size());
    for (std::size_t k = 0; k < set.size(); k++)
        EXPECT_TRUE(samebits(batch[k], one[k])) << "batch poly " << k;

    // The zero finder alone: its workspace is per thread.
    auto solve = [](const poly &p, std::vector<double> &z) {
        int n = static_cast<int>(p.size()) - 1;
        std::vector<double> ar(p.size()), ai(p.size());
        for (std::size_t i = 0; i < p.size(); i++) {
            ar[i] = p[i].real();
            ai[i] = p[i].imag();
        }
        z.assign(2 * static_cast<std::size_t>(n) + 1, 0);
        z[2 * n] = vqsolve(ar.data(), ai.data(), n, z.data(), z.data() + n, nullptr);
    };
    std::vector<std::vector<double>> ref(set.size());
    for (std::size_t k = 0; k < set.size(); k++)
        solve(set[k], ref[k]);
    std::vector<int> bad(8, 0);
    pool.clear();
    for (int t = 0; t < 8; t++)
        pool.emplace_back([&, t] {
            std::vector<double> z;
            for (std::size_t k = 0; k < set.size(); k++) {
                solve(set[(k + t) % set.size()], z);
                if (std::memcmp(z.data(), ref[(k + t) % set.size()].data(),
                                z.size() * sizeof(double)) != 0)
                    bad[t]++;
            }
        });
    for (auto &th : pool)
        th.join();
    for (int t = 0; t < 8; t++)
        EXPECT_EQ(bad[t], 0) << "solver on thread " << t;
}

// Every reference zero (hi + lo) lies in a disk, each component of m disks
// holds m of them, and a disk proven alone is no wider than maxrel of its
// zero: the radii hold wherever the zeros and coefficients lie in the range
// of doubles.  The distances are formed as (hi - z) + lo, exact enough that
// only a 2^-100 relative slack is needed.
void checkhard(const vq::result &res, const HardCase &c, double maxrel)
{
    std::size_t n = c.hi.size();
    ASSERT_EQ(res.zeros.size(), n);
    std::vector<int> comp = components(res);
    std::vector<int> disks(n, 0), held(n, 0);
    for (std::size_t k = 0; k < n; k++)
        disks[comp[k]]++;
    for (std::size_t k = 0; k < n; k++)
        EXPECT_EQ(res.cluster[k], disks[comp[k]]) << "zero " << k;
    for (std::size_t r = 0; r < n; r++) {
        int in = -1;
        double best = HUGE_VAL;
        for (std::size_t k = 0; k < n && in < 0; k++) {
            double d = std::abs((c.hi[r] - res.zeros[k]) + c.lo[r]);
            best = std::min(best, d / res.radius[k]);
            if (d <= res.radius[k] + std::ldexp(std::abs(c.hi[r]), -100))
                in = static_cast<int>(k);
        }
        ASSERT_GE(in, 0) << std::hexfloat << "reference zero " << c.hi[r]
                         << " lies in no disk; nearest at " << best << " radii";
        held[comp[in]]++;
        if (res.cluster[in] == 1) {
            EXPECT_LE(res.radius[in], maxrel * std::abs(c.hi[r])) << "zero " << in;
        }
    }
    for (std::size_t k = 0; k < n; k++)
        if (comp[k] == static_cast<int>(k)) {
            EXPECT_EQ(held[k], disks[k]) << "component of zero " << k;
        }
}

// The 14 zeros near 3.6e-22 of z^200 + 1e300 z^14 + z^5 + 1 once came back
// verified with radius 2^-1021 while 2e-38 off: the quotient of the radius
// underflowed before its exponent was applied.  The same polynomial scaled
// by powers of 2 (down to subnormal coefficients) has the same zeros.
// Two disks whose centres are under 2^-1000 apart but far more than the
// sum of their radii apart were once joined: the lower bound on their
// distance was taken as 0 below 2^-1000.
TEST(FindZeros, TinyDisksFarApartAreNotJoined)
{
    const poly cases[] = {
        // z (z - 1e-301): an origin zero and one 1e-301 from it.
        {cd(1, 0), cd(-1e-301, 0), cd(0, 0)},
        // Found by the fuzzer: an origin zero, one near 2^-1001 and a
        // conjugate-like pair near 2^236.
        {cd(0x1.1cp+528, 0x1.dp+527), cd(-0x1.6p-438, 0x1.bcp+411),
         cd(0x1.9p-103, 0x1.2p+1002), cd(0x1.b4p-3, 0x1.8p+1), cd(0, 0)},
    };
    for (const poly &p : cases) {
        SCOPED_TRACE(testing::Message() << "degree " << p.size() - 1);
        vq::result res = vq::find_zeros(p);
        EXPECT_EQ(res.st, vq::status::verified);
        for (std::size_t k = 0; k < res.cluster.size(); k++)
            EXPECT_EQ(res.cluster[k], 1) << "zero " << k << " at " << res.zeros[k]
                                          << ", radius " << res.radius[k];
    }
}

TEST(FindZeros, FalseRadiusFromUnderflowingQuotient)
{
    for (int e : {0, 7, -900, -1040}) {
        SCOPED_TRACE(testing::Message() << "scaled by 2^" << e);
        HardCase c = hard_spike200;
        c.coeffs = scaled(c.coeffs, e);
        vq::result res = vq::find_zeros(c.coeffs);
        EXPECT_EQ(res.st, vq::status::verified);
        checkhard(res, c, 1e-12);
    }
}

TEST(FindZeros, RadiiHoldAcrossTheDoubleRange)
{
    // Where the status is unverified the disks still hold and are counted
    // right: the coefficients of those span more than 2^1900, and the
    // evaluation's error floor, absolute, covers their smallest terms.
    // z^5 - 2^-1074 was unverified while its coefficients stayed unscaled.
    struct Row {
        const HardCase *c;
        vq::status st;
        double maxrel; // largest radius of a lone disk, relative to its zero
    } rows[] = {
        {&hard_unit5_tiny, vq::status::verified, 1e-12},
        {&hard_unit30_tiny, vq::status::verified, 1e-12},
        {&hard_unit7_huge, vq::status::verified, 1e-12},
        {&hard_zeros_1e300, vq::status::verified, 1e-12},
        {&hard_zeros_1em300, vq::status::unverified, 1e-12},
        {&hard_spread600, vq::status::unverified, 1e-12},
        {&hard_spread600_rotated, vq::status::unverified, 1e-12},
        {&hard_coeffs_max, vq::status::verified, 1e-12},
        {&hard_coeffs_min, vq::status::verified, 1e-12},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.c->name);
        vq::result res = vq::find_zeros(r.c->coeffs);
        EXPECT_EQ(res.st, r.st);
        checkhard(res, *r.c, r.maxrel);
    }
}

// |p(z)| / sum |a_k| |z|^k and the relative condition sum |a_k| |z|^k /
// (|z| |p'(z)|), in long double (64 bits on x86: enough for a backward error
// measured against 1e-13 and a condition measured against 1e15).
void backward(const poly &p, cd zd, long double &eta, long double &cond)
{
    using cl = std::complex<long double>;
    cl z(zd.real(), zd.imag()), v = 0, d = 0;
    long double m = 0, az = std::abs(z);
    for (const cd &a : p) {
        d = d * z + v;
        v = v * z + cl(a.real(), a.imag());
        m = m * az + std::abs(cl(a.real(), a.imag()));
    }
    eta = std::abs(v) / m;
    cond = m / (az * std::abs(d));
}

// Close pairs and clusters that the compensated evaluation can separate come
// out resolved, in disks of their own, and every zero of condition below
// 1e15 within 16 units of 2^-53 (once stopped by a correction that stopped
// shrinking well above the rounding level, the Kameny pairs were 1e7 units
// off).  The Mignotte pair at n = 40, a = 10 lies 1.4e-20 of its modulus
// apart, below one unit: one component of two disks.
TEST(FindZeros, ClosePairsToFullAccuracy)
{
    struct Row {
        const HardCase *c;
        vq::status st;
    } rows[] = {
        {&hard_kameny7_c1e12, vq::status::verified},
        {&hard_kameny14_c1e100, vq::status::verified},
        {&hard_mignotte20_a4, vq::status::verified},
        {&hard_mignotte40_a4, vq::status::verified},
        {&hard_mignotte40_a10, vq::status::unverified},
        {&hard_cluster1em8x6, vq::status::verified},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.c->name);
        vq::result res = vq::find_zeros(r.c->coeffs);
        EXPECT_EQ(res.st, r.st);
        checkhard(res, *r.c, 1e-6);
        for (std::size_t k = 0; k < r.c->hi.size(); k++) {
            long double eta, cond;
            backward(r.c->coeffs, r.c->hi[k], eta, cond);
            if (!(cond < 1e15L))
                continue;
            double best = HUGE_VAL;
            for (const cd &z : res.zeros)
                best = std::min(best, std::abs((r.c->hi[k] - z) + r.c->lo[k]));
            EXPECT_LE(best, 16 * U * std::abs(r.c->hi[k]))
                << std::hexfloat << "zero " << r.c->hi[k] << " condition " << cond;
        }
    }
}

// Every zero a zero of a polynomial within 1e-13 of the coefficients, on
// families whose zeros double precision cannot all resolve (condition 1e16
// and more): the iteration must still converge everywhere.  Mandelbrot 255
// once left zeros with backward error 8e-14, Wilkinson 160 4e-12.
TEST(FindZeros, BackwardStableOnHardFamilies)
{
    struct Row {
        const char *name;
        const poly *c;
    } rows[] = {
        {"mandelbrot255", &hardcoef_mandelbrot255},
        {"chebyshev160", &hardcoef_chebyshev160},
        {"hermite160", &hardcoef_hermite160},
        {"wilkinson160", &hardcoef_wilkinson160},
        {"expsum100", &hardcoef_expsum100},
        // Zeros from 1e-300 to 1e300: the tiny ones were left where they
        // started, the evaluation having dropped the coefficients that make
        // them, and the huge ones beyond the range of its sums.
        {"spread600", &hard_spread600.coeffs},
        {"spread600_rotated", &hard_spread600_rotated.coeffs},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        vq::result res = vq::find_zeros(*r.c);
        ASSERT_EQ(res.zeros.size(), r.c->size() - 1);
        long double worst = 0;
        for (const cd &z : res.zeros) {
            long double eta, cond;
            backward(*r.c, z, eta, cond);
            worst = std::max(worst, eta);
        }
        EXPECT_LE(worst, 1e-13L);
    }
}

} // namespace
