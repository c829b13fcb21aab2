// vq::find_zeros_precise and vq::find_zeros_exact: families with known zeros
// at 30 and 100 digits (closed forms evaluated here in MPFR, a Mignotte pair
// from mpmath), exact decimal input against its rounding to doubles, the
// statuses for multiple zeros, clusters and bad input.
#include <velquorin/precise.h>

#include <gtest/gtest.h>
#include <gmpxx.h>
#include <mpfr.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <thread>
#include <string>
#include <type_traits>
#include <vector>

// The old name of the status enum still compiles, as the shared one, for a
// release.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
static_assert(std::is_same<vq::precise_status, vq::status>::value,
              "precise_status is an alias of vq::status");
#pragma GCC diagnostic pop

using vq::exact_coefficient;
using vq::precise_result;
using vq::status;
using vq::precise_zero;
using vq::zero_kind;

namespace {

// A complex number in MPFR at a fixed working precision.
struct Mpc {
    mpfr_t re, im;
    explicit Mpc(long bits) { mpfr_init2(re, bits); mpfr_init2(im, bits); mpfr_set_zero(re, 1); mpfr_set_zero(im, 1); }
    ~Mpc() { mpfr_clear(re); mpfr_clear(im); }
    Mpc(const Mpc &o) : Mpc(mpfr_get_prec(o.re)) { mpfr_set(re, o.re, MPFR_RNDN); mpfr_set(im, o.im, MPFR_RNDN); }
    Mpc &operator=(const Mpc &) = delete;
};

constexpr long BITS = 600; // far beyond 100 digits for the references

// Whether entry z stands for the zero w: each printed part within one unit
// of its last digit plus the radius, and the radius within the digits.
// Printed parts are correctly rounded centres, so the distance to the zero
// is at most half a unit of the last digit plus the radius.
bool matches(const precise_zero &z, const Mpc &w, int digits)
{
    mpfr_t a, b, mod, tol, r;
    mpfr_inits2(BITS, a, b, mod, tol, r, (mpfr_ptr) nullptr);
    mpfr_hypot(mod, w.re, w.im, MPFR_RNDN);
    mpfr_set_str(r, z.radius.c_str(), 10, MPFR_RNDU);
    // tol = 10^(1 - digits) |w| + radius  (a unit in the last place of the
    // larger part is at most 10^(1 - digits) |w|).
    mpfr_set_ui(tol, 10, MPFR_RNDN);
    mpfr_pow_si(tol, tol, 1 - digits, MPFR_RNDN);
    mpfr_mul(tol, tol, mod, MPFR_RNDN);
    mpfr_add(tol, tol, r, MPFR_RNDN);
    bool ok = mpfr_set_str(a, z.re.c_str(), 10, MPFR_RNDN) == 0 &&
              mpfr_set_str(b, z.im.c_str(), 10, MPFR_RNDN) == 0;
    mpfr_sub(a, a, w.re, MPFR_RNDN);
    mpfr_sub(b, b, w.im, MPFR_RNDN);
    mpfr_hypot(a, a, b, MPFR_RNDN);
    ok = ok && mpfr_lessequal_p(a, tol);
    // radius <= 10^-digits |w|
    mpfr_set_ui(tol, 10, MPFR_RNDN);
    mpfr_pow_si(tol, tol, -digits, MPFR_RNDN);
    mpfr_mul(tol, tol, mod, MPFR_RNDN);
    ok = ok && mpfr_lessequal_p(r, tol);
    mpfr_clears(a, b, mod, tol, r, (mpfr_ptr) nullptr);
    return ok;
}

// How many entries of res stand for the zero w (exactly one, where the
// result is right).
int hits(const precise_result &res, const Mpc &w, int digits)
{
    int n = 0;
    for (const precise_zero &z : res.zeros)
        n += matches(z, w, digits);
    return n;
}

// Every expected zero matched by exactly one entry, each entry a simple
// zero within the digits, and the status verified.
void expect_zeros(const precise_result &res, const std::vector<Mpc> &want, int digits)
{
    EXPECT_EQ(res.st, status::verified);
    ASSERT_EQ(res.zeros.size(), want.size());
    for (const precise_zero &z : res.zeros) {
        EXPECT_EQ(z.kind, zero_kind::simple) << z.re << " " << z.im;
        EXPECT_TRUE(z.meets_digits) << z.re << " " << z.im << " r " << z.radius;
    }
    for (std::size_t k = 0; k < want.size(); k++) {
        EXPECT_EQ(hits(res, want[k], digits), 1)
            << "zero " << k << ": " << mpfr_get_d(want[k].re, MPFR_RNDN) << " "
            << mpfr_get_d(want[k].im, MPFR_RNDN);
    }
}

std::vector<exact_coefficient> integers(const std::vector<mpz_class> &c)
{
    std::vector<exact_coefficient> out;
    for (const mpz_class &x : c)
        out.push_back({x.get_str(), ""});
    return out;
}

// prod_k (z - roots[k]) for integer roots, highest power first.
std::vector<mpz_class> from_roots(const std::vector<mpz_class> &roots)
{
    std::vector<mpz_class> c{1};
    for (const mpz_class &r : roots) {
        c.push_back(0);
        for (std::size_t j = c.size() - 1; j > 0; j--)
            c[j] -= r * c[j - 1];
    }
    return c;
}

struct Family {
    const char *name;
    // Builds the input and the zeros; returns the result at `digits`.
    std::function<precise_result(int digits, std::vector<Mpc> &want)> run;
};

const Family FAMILIES[] = {
    {"roots of unity z^12 - 1, double input",
     [](int digits, std::vector<Mpc> &want) {
         std::vector<std::complex<double>> a(13, 0.0);
         a[0] = 1;
         a[12] = -1;
         mpfr_t t;
         mpfr_init2(t, BITS);
         for (int k = 0; k < 12; k++) {
             want.emplace_back(BITS);
             mpfr_const_pi(t, MPFR_RNDN);
             mpfr_mul_ui(t, t, 2 * k, MPFR_RNDN);
             mpfr_div_ui(t, t, 12, MPFR_RNDN);
             mpfr_sin_cos(want.back().im, want.back().re, t, MPFR_RNDN);
         }
         mpfr_clear(t);
         vq::precise_options o;
         o.digits = digits;
         return vq::find_zeros_precise(a, o);
     }},
    {"Chebyshev T_40, exact integers",
     [](int digits, std::vector<Mpc> &want) {
         // T_{k+1} = 2z T_k - T_{k-1}, lowest power first.
         std::vector<mpz_class> t0{1}, t1{0, 1};
         for (int k = 1; k < 40; k++) {
             std::vector<mpz_class> t2(t1.size() + 1, 0);
             for (std::size_t j = 0; j < t1.size(); j++)
                 t2[j + 1] += 2 * t1[j];
             for (std::size_t j = 0; j < t0.size(); j++)
                 t2[j] -= t0[j];
             t0 = t1;
             t1 = t2;
         }
         std::vector<mpz_class> c(t1.rbegin(), t1.rend());
         mpfr_t t;
         mpfr_init2(t, BITS);
         for (int k = 1; k <= 40; k++) {
             want.emplace_back(BITS);
             mpfr_const_pi(t, MPFR_RNDN);
             mpfr_mul_ui(t, t, 2 * k - 1, MPFR_RNDN);
             mpfr_div_ui(t, t, 80, MPFR_RNDN);
             mpfr_cos(want.back().re, t, MPFR_RNDN);
         }
         mpfr_clear(t);
         vq::precise_options o;
         o.digits = digits;
         return vq::find_zeros_exact(integers(c), o);
     }},
    {"Wilkinson 20, exact integers",
     [](int digits, std::vector<Mpc> &want) {
         std::vector<mpz_class> roots;
         for (int k = 1; k <= 20; k++) {
             roots.push_back(k);
             want.emplace_back(BITS);
             mpfr_set_ui(want.back().re, k, MPFR_RNDN);
         }
         vq::precise_options o;
         o.digits = digits;
         return vq::find_zeros_exact(integers(from_roots(roots)), o);
     }},
    {"zeros k 10^300 for k = 1..8: coefficients up to 10^2500",
     [](int digits, std::vector<Mpc> &want) {
         std::vector<mpz_class> roots;
         mpz_class big;
         mpz_ui_pow_ui(big.get_mpz_t(), 10, 300);
         for (int k = 1; k <= 8; k++) {
             roots.push_back(k * big);
             want.emplace_back(BITS);
             mpfr_set_z(want.back().re, roots.back().get_mpz_t(), MPFR_RNDN);
         }
         vq::precise_options o;
         o.digits = digits;
         return vq::find_zeros_exact(integers(from_roots(roots)), o);
     }},
    {"(z - i/3)(z - 2 - i), Gaussian rationals",
     [](int digits, std::vector<Mpc> &want) {
         want.emplace_back(BITS);
         mpfr_set_ui(want.back().im, 1, MPFR_RNDN);
         mpfr_div_ui(want.back().im, want.back().im, 3, MPFR_RNDN);
         want.emplace_back(BITS);
         mpfr_set_ui(want.back().re, 2, MPFR_RNDN);
         mpfr_set_ui(want.back().im, 1, MPFR_RNDN);
         vq::precise_options o;
         o.digits = digits;
         return vq::find_zeros_exact({{"1", ""}, {"-2", "-4/3"}, {"-1/3", "2/3"}}, o);
     }},
    {"1e-400 z^2 - 1: leading coefficient below the double range",
     [](int digits, std::vector<Mpc> &want) {
         for (int s : {1, -1}) {
             want.emplace_back(BITS);
             mpfr_set_ui(want.back().re, 10, MPFR_RNDN);
             mpfr_pow_ui(want.back().re, want.back().re, 200, MPFR_RNDN);
             mpfr_mul_si(want.back().re, want.back().re, s, MPFR_RNDN);
         }
         vq::precise_options o;
         o.digits = digits;
         return vq::find_zeros_exact({{"1e-400", ""}, {"0", ""}, {"-1", ""}}, o);
     }},
};

class Families : public ::testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(Families, EveryZeroInItsDiskWithinTheDigits)
{
    const Family &f = FAMILIES[std::get<0>(GetParam())];
    int digits = std::get<1>(GetParam());
    SCOPED_TRACE(std::string(f.name) + " at " + std::to_string(digits) + " digits");
    std::vector<Mpc> want;
    precise_result res = f.run(digits, want);
    expect_zeros(res, want, digits);
}

INSTANTIATE_TEST_SUITE_P(Closed, Families,
                         ::testing::Combine(::testing::Range(0, static_cast<int>(std::size(FAMILIES))),
                                            ::testing::Values(30, 100)));

// The two real zeros of z^20 - 2 (4z - 1)^2 near 1/4, about 3.4e-7 apart,
// from mpmath.findroot at 60 digits.
TEST(Precise, MignottePairSeparatedAndVerified)
{
    std::vector<std::complex<double>> a(21, 0.0);
    a[0] = 1;
    a[18] = -32;
    a[19] = 16;
    a[20] = -2;
    vq::precise_options o;
    o.digits = 40;
    precise_result res = vq::find_zeros_precise(a, o);
    EXPECT_EQ(res.st, status::verified);
    ASSERT_EQ(res.zeros.size(), 20u);
    const char *ref[] = {"0.249999831413742813684839435868351463602711772781409824652829",
                         "0.250000168588530923069848276740604681191516252821704659464201"};
    for (const char *r : ref) {
        Mpc w(BITS);
        mpfr_set_str(w.re, r, 10, MPFR_RNDN);
        EXPECT_EQ(hits(res, w, o.digits), 1) << r;
    }
}

// "0.1" is one tenth: the zeros of z^2 - 1/10 are +-sqrt(1/10); the double
// 0.1 is 0.1000000000000000055511151231257827..., whose square roots differ
// from those in the 17th digit.
TEST(Precise, ExactDecimalAgainstRoundedDouble)
{
    vq::precise_options o;
    o.digits = 30;
    precise_result ex = vq::find_zeros_exact({{"1", ""}, {"0", ""}, {"-0.1", ""}}, o);
    precise_result db = vq::find_zeros_precise(std::vector<std::complex<double>>{1, 0, -0.1}, o);
    std::vector<Mpc> want_ex, want_db;
    for (int s : {1, -1}) {
        want_ex.emplace_back(BITS);
        mpfr_set_ui(want_ex.back().re, 1, MPFR_RNDN);
        mpfr_div_ui(want_ex.back().re, want_ex.back().re, 10, MPFR_RNDN);
        mpfr_sqrt(want_ex.back().re, want_ex.back().re, MPFR_RNDN);
        mpfr_mul_si(want_ex.back().re, want_ex.back().re, s, MPFR_RNDN);
        want_db.emplace_back(BITS);
        mpfr_set_d(want_db.back().re, 0.1, MPFR_RNDN); // exact
        mpfr_sqrt(want_db.back().re, want_db.back().re, MPFR_RNDN);
        mpfr_mul_si(want_db.back().re, want_db.back().re, s, MPFR_RNDN);
    }
    expect_zeros(ex, want_ex, o.digits);
    expect_zeros(db, want_db, o.digits);
    ASSERT_EQ(ex.zeros.size(), 2u);
    ASSERT_EQ(db.zeros.size(), 2u);
    EXPECT_NE(ex.zeros[1].re, db.zeros[1].re);
    // Real zeros of a real polynomial are printed with an exact 0.
    EXPECT_EQ(ex.zeros[1].im, "0");
    EXPECT_EQ(ex.zeros[1].re, "0.316227766016837933199889354443");
}

// Multiple zeros, origin zeros and clusters: the entries (value, multiplicity,
// kind) and the status.
struct StatusCase {
    const char *name;
    std::vector<exact_coefficient> a;
    long max_bits;
    status st;
    double min_radius; // of the cluster entries: the zeros they must hold
    // Expected entries, in the order returned (origin first, then by real
    // part): nearest double and multiplicity and kind.
    std::vector<std::tuple<std::complex<double>, int, zero_kind>> entries;
};

const StatusCase STATUS_CASES[] = {
    {"(z - 1)^3 (z + 2), real: multiplicity 3 proven",
     {{"1", ""}, {"-1", ""}, {"-3", ""}, {"5", ""}, {"-2", ""}}, 0, status::multiple, 0,
     {{{-2, 0}, 1, zero_kind::simple}, {{1, 0}, 3, zero_kind::multiple}}},
    {"z^2 (z - 1/2): zeros at the origin",
     {{"1", ""}, {"-1/2", ""}, {"0", ""}, {"0", ""}}, 0, status::multiple, 0,
     {{{0, 0}, 2, zero_kind::multiple}, {{0.5, 0}, 1, zero_kind::simple}}},
    {"(z - i)^2 (z + 1), complex: multiplicity 2 proven",
     {{"1", ""}, {"1", "-2"}, {"-1", "-2"}, {"-1", ""}}, 0, status::multiple, 0,
     {{{-1, 0}, 1, zero_kind::simple}, {{0, 1}, 2, zero_kind::multiple}}},
    {"(z - (1 + 2i)/3)^3 (z + i)^2 (z - 2), complex with fractions: 3 and 2 proven",
     {{"1", "0"}, {"-3", "0"}, {"4", "-2/3"}, {"-142/27", "38/27"}, {"91/27", "-2/3"},
      {"-19/9", "26/27"}, {"22/27", "4/27"}},
     0, status::multiple, 0,
     {{{0, -1}, 2, zero_kind::multiple}, {{1.0 / 3, 2.0 / 3}, 3, zero_kind::multiple},
      {{2, 0}, 1, zero_kind::simple}}},
    {"(z - i)^2 - 10^-40, complex, squarefree: two simple zeros",
     {{"1", ""}, {"", "-2"}, {"-1.0000000000000000000000000000000000000001", ""}}, 0,
     status::verified, 0, {{{0, 1}, 1, zero_kind::simple}, {{0, 1}, 1, zero_kind::simple}}},
    {"(z - 1)^2 - 10^-40, zeros 1 +- 1e-20, cap 128 bits: a cluster",
     {{"1", ""}, {"-2", ""}, {"0.9999999999999999999999999999999999999999", ""}}, 128,
     status::cluster, 1e-20 * (1 - 1e-10), {{{1, 0}, 2, zero_kind::cluster}}},
    {"the same with the default cap: two simple zeros",
     {{"1", ""}, {"-2", ""}, {"0.9999999999999999999999999999999999999999", ""}}, 0,
     status::verified, 0, {{{1, 0}, 1, zero_kind::simple}, {{1, 0}, 1, zero_kind::simple}}},
};

TEST(Precise, StatusesAndMultiplicities)
{
    for (const StatusCase &c : STATUS_CASES) {
        SCOPED_TRACE(c.name);
        vq::precise_options o;
        o.digits = 30;
        o.max_bits = c.max_bits;
        precise_result res = vq::find_zeros_exact(c.a, o);
        EXPECT_EQ(res.st, c.st);
        EXPECT_EQ(res.degree, static_cast<int>(c.a.size()) - 1);
        ASSERT_EQ(res.zeros.size(), c.entries.size());
        int total = 0;
        for (std::size_t k = 0; k < c.entries.size(); k++) {
            const precise_zero &z = res.zeros[k];
            total += z.multiplicity;
            EXPECT_LT(std::abs(z.value - std::get<0>(c.entries[k])), 1e-15) << k;
            EXPECT_EQ(z.multiplicity, std::get<1>(c.entries[k])) << k;
            EXPECT_EQ(z.kind, std::get<2>(c.entries[k])) << k;
            // A cluster disk is wide enough to hold its zeros.
            if (z.kind == zero_kind::cluster) {
                EXPECT_GE(z.radius_d, c.min_radius);
            }
        }
        EXPECT_EQ(total, res.degree);
    }
}

// A double polynomial with a multiple zero: its doubles are exact, so the
// multiplicity is proven as for exact input.
TEST(Precise, DoubleInputMultipleZero)
{
    precise_result res = vq::find_zeros_precise(std::vector<std::complex<double>>{1, -3, 3, -1});
    EXPECT_EQ(res.st, status::multiple);
    ASSERT_EQ(res.zeros.size(), 1u);
    EXPECT_EQ(res.zeros[0].multiplicity, 3);
    EXPECT_EQ(res.zeros[0].re, "1");
}

TEST(Precise, BadInput)
{
    const char *bad[] = {"1..2", "abc", "1/0", "1e", "--1", "1e9999999", "0x10", "1/2/3", "+-1", ". "};
    for (const char *b : bad) {
        SCOPED_TRACE(b);
        EXPECT_EQ(vq::find_zeros_exact({{"1", ""}, {b, ""}}).st, status::bad_coefficient);
        EXPECT_EQ(vq::find_zeros_exact({{"1", b}, {"1", ""}}).st, status::bad_coefficient);
    }
    EXPECT_EQ(vq::find_zeros_exact({}).st, status::leading_zero);
    EXPECT_EQ(vq::find_zeros_exact({{"0", "0"}, {"1", ""}}).st, status::leading_zero);
    EXPECT_EQ(vq::find_zeros_exact({{" 0.0e5 ", " "}, {"1", ""}}).st, status::leading_zero);
    std::vector<std::complex<double>> inf{1, {0, HUGE_VAL}};
    EXPECT_EQ(vq::find_zeros_precise(inf).st, status::not_finite);
    EXPECT_EQ(vq::find_zeros_precise(nullptr, 0).st, status::leading_zero);
    // Accepted forms, each giving the zero 1/8 of 8z - 1.
    const char *forms[] = {"-1/8", "-0.125", "-1.25e-1", "-.125", " -125E-3 ", "-2/16", "-0.125e+0"};
    for (const char *f : forms) {
        SCOPED_TRACE(f);
        precise_result r = vq::find_zeros_exact({{"1", ""}, {f, ""}});
        ASSERT_EQ(r.st, status::verified);
        ASSERT_EQ(r.zeros.size(), 1u);
        EXPECT_EQ(r.zeros[0].re, "0.125");
        EXPECT_EQ(r.zeros[0].im, "0");
    }
    // A constant has no zeros.
    precise_result c = vq::find_zeros_exact({{"3", ""}});
    EXPECT_EQ(c.st, status::verified);
    EXPECT_TRUE(c.zeros.empty());
}

// Digits at the edges: 1 digit still proves a disk and rounds correctly
// (2/3 to "0.7"); 1000 digits of sqrt 2 meet the radius asked.
TEST(Precise, DigitsEdges)
{
    vq::precise_options o;
    o.digits = 1;
    precise_result r = vq::find_zeros_exact({{"3", ""}, {"-2", ""}}, o);
    ASSERT_EQ(r.zeros.size(), 1u);
    EXPECT_EQ(r.zeros[0].re, "0.7");
    o.digits = 1000;
    r = vq::find_zeros_exact({{"1", ""}, {"0", ""}, {"-2", ""}}, o);
    std::vector<Mpc> want;
    for (int s : {1, -1}) {
        want.emplace_back(4000);
        mpfr_set_ui(want.back().re, 2, MPFR_RNDN);
        mpfr_sqrt(want.back().re, want.back().re, MPFR_RNDN);
        mpfr_mul_si(want.back().re, want.back().re, s, MPFR_RNDN);
    }
    EXPECT_EQ(r.st, status::verified);
    ASSERT_EQ(r.zeros.size(), 2u);
    for (const precise_zero &z : r.zeros) {
        EXPECT_TRUE(z.meets_digits);
        EXPECT_LT(z.radius_d, 1e-300);
    }
    // The printed digits of +sqrt 2 against MPFR's own correctly rounded
    // 1000 digits (the centre is within 10^-1000 of sqrt 2, so the two
    // roundings can differ only next to a tie, which sqrt 2 is not near).
    mpfr_exp_t e;
    char *s = mpfr_get_str(nullptr, &e, 10, 1000, want[0].re, MPFR_RNDN);
    std::string ref = std::string("1.") + (s + 1);
    mpfr_free_str(s);
    while (ref.back() == '0')
        ref.pop_back();
    EXPECT_EQ(r.zeros[1].re, ref);
}

// Several threads at once get what one thread gets, string for string.
TEST(Precise, ThreadsAgreeWithOneThread)
{
    std::vector<std::vector<std::complex<double>>> polys;
    for (int n : {8, 25, 40}) {
        std::vector<std::complex<double>> a;
        for (int k = 0; k <= n; k++)
            a.push_back({std::cos(1.7 * k + n), k % 2 ? std::sin(0.9 * k) : 0.0});
        polys.push_back(a);
    }
    vq::precise_options o;
    o.digits = 60;
    auto flatten = [&](const std::vector<std::complex<double>> &a) {
        std::string s;
        for (const precise_zero &z : vq::find_zeros_precise(a, o).zeros)
            s += z.re + " " + z.im + " " + z.radius + ";";
        return s;
    };
    std::vector<std::string> want;
    for (const auto &a : polys)
        want.push_back(flatten(a));
    std::vector<std::vector<std::string>> got(4);
    std::vector<std::thread> pool;
    for (auto &g : got)
        pool.emplace_back([&] {
            for (int round = 0; round < 3; round++)
                for (const auto &a : polys)
                    g.push_back(flatten(a));
        });
    for (auto &t : pool)
        t.join();
    for (const auto &g : got)
        for (std::size_t k = 0; k < g.size(); k++)
            EXPECT_EQ(g[k], want[k % polys.size()]) << k;
}

} // namespace

// Zeros that only many bits tell apart, each separated by the restart of its
// stalled cluster: (z - 1)(z - 1 - 10^-2000), whose second zero printed to
// 2010 digits is exact; and Kameny's (c z^3 - 3)^2 + z^7, c = 10^40, whose
// three pairs near the cube roots of 3/c are about 10^-160 of themselves
// apart (each entry checked: simple, within the digits, the pairs distinct).
TEST(Precise, CloseZerosSeparatedByRestart)
{
    std::string tiny = "1." + std::string(1999, '0') + "1";
    std::string two_plus = "2." + std::string(1999, '0') + "1";
    vq::precise_options o;
    o.digits = 2010;
    precise_result r = vq::find_zeros_exact({{"1", ""}, {"-" + two_plus, ""}, {tiny, ""}}, o);
    ASSERT_EQ(r.st, status::verified);
    ASSERT_EQ(r.zeros.size(), 2u);
    // Both round to the double 1, so their order is the order found.
    std::vector<std::string> re = {r.zeros[0].re, r.zeros[1].re};
    std::sort(re.begin(), re.end());
    EXPECT_EQ(re[0], "1");
    EXPECT_EQ(re[1], tiny);
    EXPECT_EQ(r.zeros[0].im, "0");
    EXPECT_EQ(r.zeros[1].im, "0");

    // z^7 + c^2 z^6 - 6 c z^3 + 9
    std::vector<exact_coefficient> kameny = {{"1", ""}, {"1" + std::string(80, '0'), ""},
                                             {"0", ""}, {"0", ""},
                                             {"-6" + std::string(40, '0'), ""}, {"0", ""},
                                             {"0", ""}, {"9", ""}};
    vq::precise_options k;
    k.digits = 30;
    precise_result q = vq::find_zeros_exact(kameny, k);
    EXPECT_EQ(q.st, status::verified);
    ASSERT_EQ(q.zeros.size(), 7u);
    for (const precise_zero &z : q.zeros) {
        EXPECT_EQ(z.kind, zero_kind::simple);
        EXPECT_TRUE(z.meets_digits);
    }
}

// The progress record: the degree, every zero proven by the end, and the
// precision the result reports.
TEST(Precise, ProgressReportsTheCall)
{
    vq::precise_progress pg;
    vq::precise_options o;
    o.digits = 40;
    o.progress = &pg;
    // (z - 1)^2 (z^3 - 2): a multiple zero and three simple ones.
    precise_result r = vq::find_zeros_exact(
        {{"1", ""}, {"-2", ""}, {"1", ""}, {"-2", ""}, {"4", ""}, {"-2", ""}}, o);
    EXPECT_EQ(r.st, status::multiple);
    EXPECT_EQ(pg.degree.load(), 5);
    EXPECT_EQ(pg.zeros_done.load(), 5);
    EXPECT_EQ(pg.bits.load(), r.max_bits_used);
}

// The order of the entries, by their values: z (z + 3) (z - 2) (z^2 - 2z + 2)
// with its zero at the origin, and 1 + i, 1 - i equal in modulus and in real
// part.
TEST(Precise, OrderOfTheEntries)
{
    // z^5 - z^4 - 6 z^3 + 14 z^2 - 12 z
    const std::vector<exact_coefficient> p = {{"1", ""},  {"-1", ""},  {"-6", ""},
                                              {"14", ""}, {"-12", ""}, {"0", ""}};
    const std::complex<double> o(0, 0), a(-3, 0), b(1, -1), c(1, 1), d(2, 0);
    const struct {
        vq::ordering order;
        std::vector<std::complex<double>> want;
    } cases[] = {
        {vq::ordering::none, {o, a, b, c, d}},
        {vq::ordering::real_imag, {a, o, b, c, d}},
        {vq::ordering::modulus, {o, b, c, d, a}},
    };
    for (const auto &t : cases) {
        SCOPED_TRACE(static_cast<int>(t.order));
        vq::precise_options opt;
        opt.digits = 20;
        opt.order = t.order;
        precise_result r = vq::find_zeros_exact(p, opt);
        EXPECT_EQ(r.st, status::verified);
        std::vector<std::complex<double>> got;
        for (const precise_zero &z : r.zeros)
            got.push_back(z.value);
        EXPECT_EQ(got, t.want);
    }
}

// The region: the entries of z (z + 3) (z - 2) (z^2 - 2z + 2) that may meet
// it, counted, and a triple zero counted three times; a region that is none
// refused in both entries.
TEST(Precise, RegionKeepsTheEntriesThatMayMeetIt)
{
    const std::vector<exact_coefficient> p = {{"1", ""},  {"-1", ""},  {"-6", ""},
                                              {"14", ""}, {"-12", ""}, {"0", ""}};
    const std::complex<double> o(0, 0), a(-3, 0), b(1, -1), c(1, 1), d(2, 0);
    using vq::region;
    const struct {
        const char *name;
        region where;
        std::vector<std::complex<double>> want;
        int inside;
    } cases[] = {
        {"plane", region::plane(), {o, a, b, c, d}, 5},
        {"unit disk", region::unit_disk(), {o}, 1},
        {"disk about 1", region::disk(1, 1.5), {o, b, c, d}, 4},
        {"real axis", region::real_axis(), {o, a, d}, 3},
        {"half-plane", region::re_at_least(1.5), {d}, 1},
        {"upper half-plane", region::im_at_least(0.5), {c}, 1},
    };
    for (const auto &t : cases) {
        SCOPED_TRACE(t.name);
        vq::precise_options opt;
        opt.digits = 20;
        opt.where = t.where;
        precise_result r = vq::find_zeros_exact(p, opt);
        EXPECT_EQ(r.st, status::verified);
        std::vector<std::complex<double>> got;
        for (const precise_zero &z : r.zeros) {
            got.push_back(z.value);
            EXPECT_EQ(z.in_region, vq::placement::inside);
        }
        EXPECT_EQ(got, t.want);
        EXPECT_EQ(r.region_inside, t.inside);
        EXPECT_EQ(r.region_undecided, 0);
    }
    // (z - 1/2)^3 (z + 2) in the unit disk: one entry of three zeros.
    vq::precise_options opt;
    opt.where = region::unit_disk();
    precise_result r = vq::find_zeros_exact({{"1", ""}, {"0.5", ""}, {"-2.25", ""},
                                             {"1.375", ""}, {"-0.25", ""}}, opt);
    ASSERT_EQ(r.zeros.size(), 1u);
    EXPECT_EQ(r.zeros[0].value, std::complex<double>(0.5, 0));
    EXPECT_EQ(r.region_inside, 3);
    EXPECT_EQ(r.st, status::multiple);
    // z^2 - 2 at one digit, in the disk whose radius is the double nearest
    // sqrt 2 (about 1e-16 beyond it): both disks cross its circle.
    opt.digits = 1;
    opt.where = region::disk(0, std::sqrt(2.0));
    r = vq::find_zeros_precise({1.0, 0.0, -2.0}, opt);
    ASSERT_EQ(r.zeros.size(), 2u);
    EXPECT_EQ(r.zeros[0].in_region, vq::placement::undecided);
    EXPECT_EQ(r.zeros[1].in_region, vq::placement::undecided);
    EXPECT_EQ(r.region_inside, 0);
    EXPECT_EQ(r.region_undecided, 2);
    // Not a region: refused before any work, in both entries.
    opt.where = region::disk(0, std::nan(""));
    EXPECT_EQ(vq::find_zeros_exact(p, opt).st, status::bad_region);
    EXPECT_TRUE(vq::find_zeros_exact(p, opt).zeros.empty());
    EXPECT_EQ(vq::find_zeros_precise({1.0, -2.0}, opt).st, status::bad_region);
}

// Evaluation by the polynomial's shape.  z^100 - 2 (4z - 1)^2 has four
// nonzero terms (evaluated term by term): its two real zeros near 1/4, about
// 2.8e-31 apart, against mpmath.findroot at 90 digits.  Mandelbrot's p_7
// (degree 63, by its recurrence) against the same zeros of i p_7, which has
// no such shape and is evaluated densely: every zero of one lies in a disk
// of the other's, entry for entry.
TEST(Precise, ShapedEvaluationAgreesWithReferences)
{
    std::vector<exact_coefficient> mig(101, {"0", ""});
    mig[0] = {"1", ""};
    mig[98] = {"-32", ""};
    mig[99] = {"16", ""};
    mig[100] = {"-2", ""};
    vq::precise_options o;
    o.digits = 40;
    precise_result res = vq::find_zeros_exact(mig, o);
    EXPECT_EQ(res.st, status::verified);
    ASSERT_EQ(res.zeros.size(), 100u);
    const char *ref[] = {"0.2499999999999999999999999999998605477761263160499366813407889",
                         "0.2500000000000000000000000000001394522238736839500633186592189"};
    for (const char *r : ref) {
        Mpc w(BITS);
        mpfr_set_str(w.re, r, 10, MPFR_RNDN);
        EXPECT_EQ(hits(res, w, o.digits), 1) << r;
    }

    // p_1 = 1, p_(j+1) = z p_j^2 + 1, as integers, index 0 the constant term.
    std::vector<mpz_class> p = {1};
    for (int j = 1; j < 7; j++) {
        std::vector<mpz_class> q(2 * p.size(), 0);
        for (std::size_t a = 0; a < p.size(); a++)
            for (std::size_t b = 0; b < p.size(); b++)
                q[a + b + 1] += p[a] * p[b];
        q[0] = 1;
        while (q.size() > 1 && q.back() == 0)
            q.pop_back();
        p = q;
    }
    ASSERT_EQ(p.size(), 64u);
    std::vector<exact_coefficient> real, times_i;
    for (std::size_t k = p.size(); k-- > 0;) {
        real.push_back({p[k].get_str(), ""});
        times_i.push_back({"", p[k].get_str()});
    }
    o.digits = 30;
    precise_result a = vq::find_zeros_exact(real, o), b = vq::find_zeros_exact(times_i, o);
    EXPECT_EQ(a.st, status::verified);
    EXPECT_EQ(b.st, status::verified);
    ASSERT_EQ(a.zeros.size(), 63u);
    ASSERT_EQ(b.zeros.size(), 63u);
    for (const precise_zero &z : a.zeros) {
        Mpc w(BITS);
        mpfr_set_str(w.re, z.re.c_str(), 10, MPFR_RNDN);
        mpfr_set_str(w.im, z.im.c_str(), 10, MPFR_RNDN);
        EXPECT_EQ(hits(b, w, o.digits), 1) << z.re << " " << z.im;
    }
}
