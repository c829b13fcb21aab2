// vq::find_zeros on real coefficients, regions and ordering: which zeros are
// proven real or non-real on families with known zeros, exact conjugate
// pairs, counts in regions with zeros placed inside, outside and on the
// boundary, and the sorted orders.
#include <velquorin/zeros.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <random>
#include <utility>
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

const double PI = std::acos(-1.0);

poly unityzeros(int n)
{
    poly r;
    for (int k = 0; k < n; k++)
        r.push_back(std::polar(1.0, 2 * PI * k / n));
    r[0] = 1;
    if (n % 2 == 0)
        r[n / 2] = -1;
    return r;
}

// Gaussian coefficients (Box-Muller) or uniform in [-1, 1), from a fixed
// generator's raw bits.
poly randompoly(int n, bool gauss, std::uint64_t seed)
{
    std::mt19937_64 g(seed);
    auto uni = [&] { return (static_cast<double>(g() >> 11) + 0.5) * 0x1p-53; };
    poly c(static_cast<std::size_t>(n) + 1);
    for (cd &x : c)
        x = gauss ? std::sqrt(-2 * std::log(uni())) * std::cos(2 * PI * uni())
                  : 2 * uni() - 1;
    return c;
}

int count(const vq::result &res, vq::realness want)
{
    return static_cast<int>(std::count(res.real.begin(), res.real.end(), want));
}

// Every zero with a nonzero imaginary part has its conjugate, to the bit,
// with the same radius and cluster; zeros on the axis have +0 or -0 there.
void expectconjugatepairs(const vq::result &res)
{
    std::map<std::pair<std::uint64_t, std::uint64_t>, std::vector<std::size_t>> at;
    auto key = [](double re, double im) {
        std::uint64_t a, b;
        std::memcpy(&a, &re, sizeof a);
        std::memcpy(&b, &im, sizeof b);
        return std::make_pair(a, b);
    };
    for (std::size_t k = 0; k < res.zeros.size(); k++)
        at[key(res.zeros[k].real(), res.zeros[k].imag())].push_back(k);
    for (std::size_t k = 0; k < res.zeros.size(); k++) {
        cd z = res.zeros[k];
        if (z.imag() == 0)
            continue;
        auto it = at.find(key(z.real(), -z.imag()));
        ASSERT_TRUE(it != at.end()) << "no conjugate of zero " << k << " " << z;
        // As many copies of z as of its conjugate, with the same disks.
        const std::vector<std::size_t> &mine = at[key(z.real(), z.imag())];
        ASSERT_EQ(it->second.size(), mine.size()) << z;
        for (std::size_t j : it->second) {
            EXPECT_EQ(res.radius[j], res.radius[k]) << z;
            EXPECT_EQ(res.cluster[j], res.cluster[k]) << z;
            EXPECT_EQ(res.real[j], res.real[k]) << z;
        }
    }
}

struct RealCase {
    const char *name;
    poly coeffs;
    poly zeros; // reference, with multiplicity
    int real, nonreal, undecided;
};

std::vector<RealCase> realcases()
{
    std::vector<RealCase> c;
    poly w10;
    for (int k = 1; k <= 10; k++)
        w10.push_back(k);
    c.push_back({"wilkinson10", fromzeros(w10), w10, 10, 0, 0});
    c.push_back({"wilkinson20", ref_wilkinson20.coeffs, ref_wilkinson20.zeros, 20, 0, 0});
    c.push_back({"chebyshev20", chebyshev(20), chebyshevzeros(20), 20, 0, 0});
    c.push_back({"chebyshev40", chebyshev(40), chebyshevzeros(40), 40, 0, 0});
    c.push_back({"unity 64", unity(64), unityzeros(64), 2, 62, 0});
    c.push_back({"unity 101", unity(101), unityzeros(101), 1, 100, 0});
    // Conjugate pairs and real zeros, all exact in the coefficients.
    poly pairs{cd(0, 1), cd(0, -1), 2, cd(1, 2), cd(1, -2), -0.5, cd(-3, 0.25), cd(-3, -0.25)};
    c.push_back({"pairs and reals", fromzeros(pairs), pairs, 2, 6, 0});
    // z^2 - 2^-3 z + (2^-8 + 2^-60), exact: 2^-4 +- 2^-30 i, a pair about
    // 1e-9 off the axis; its disks are far smaller than that.
    poly near{cd(0x1p-4, 0x1p-30), cd(0x1p-4, -0x1p-30)};
    c.push_back({"pair 1e-9 off the axis", poly{1, -0x1p-3, 0x1p-8 + 0x1p-60}, near, 0, 2, 0});
    // (z - 1)^2 (z + 2): the double zero is a cluster of two on the axis.
    c.push_back({"double zero on the axis", poly{1, 0, -3, 2}, poly{1, 1, -2}, 1, 0, 2});
    // A double pair off the axis: two clusters, both proven non-real.
    poly dpair{cd(1, 1), cd(1, -1), cd(1, 1), cd(1, -1)};
    c.push_back({"double pair", fromzeros(dpair), dpair, 0, 4, 0});
    // z^3 (z - 2)(z + 1): the origin zeros are one cluster of three.
    c.push_back({"triple zero at 0", poly{1, -1, -2, 0, 0, 0}, poly{0, 0, 0, 2, -1}, 2, 0, 3});
    // Complex coefficients: a simple zero on the axis is not proven real
    // (the disk's mirror image proves nothing), a lone zero at 0 is.
    poly cplx{2, cd(0, 1), cd(-1, 3)};
    c.push_back({"complex coefficients", fromzeros(cplx), cplx, 0, 2, 1});
    poly cplx0{0, cd(0, 1), cd(2, 1)};
    c.push_back({"complex, zero at 0", fromzeros(cplx0), cplx0, 1, 2, 0});
    return c;
}

// The counts, and each decision against the reference: a proven real zero
// has imaginary part exactly 0 and a real reference zero in its disk; a
// proven non-real one has only non-real reference zeros within its disk.
TEST(RealZeros, ProvenRealAndNonRealOnKnownFamilies)
{
    for (const RealCase &rc : realcases()) {
        SCOPED_TRACE(rc.name);
        vq::result res = vq::find_zeros(rc.coeffs);
        ASSERT_EQ(res.zeros.size(), rc.zeros.size());
        ASSERT_EQ(res.real.size(), rc.zeros.size());
        EXPECT_EQ(count(res, vq::realness::real), rc.real);
        EXPECT_EQ(count(res, vq::realness::nonreal), rc.nonreal);
        EXPECT_EQ(count(res, vq::realness::undecided), rc.undecided);
        bool realcoeffs = std::all_of(rc.coeffs.begin(), rc.coeffs.end(),
                                      [](cd a) { return a.imag() == 0; });
        if (realcoeffs)
            expectconjugatepairs(res);
        for (std::size_t k = 0; k < res.zeros.size(); k++) {
            cd z = res.zeros[k];
            // The references are rounded: a few units of their modulus.
            auto near = [&](cd r) {
                return std::abs(z - r) <= res.radius[k] + 8 * 0x1p-53 * std::abs(r);
            };
            if (res.real[k] == vq::realness::real) {
                EXPECT_EQ(z.imag(), 0.0) << z;
                EXPECT_TRUE(std::any_of(rc.zeros.begin(), rc.zeros.end(),
                                        [&](cd r) { return r.imag() == 0 && near(r); }))
                    << z;
            }
            if (res.real[k] == vq::realness::nonreal) {
                EXPECT_GT(std::fabs(z.imag()), res.radius[k]) << z;
                EXPECT_FALSE(std::any_of(rc.zeros.begin(), rc.zeros.end(),
                                         [&](cd r) { return r.imag() == 0 && near(r); }))
                    << z;
            }
        }
    }
}

// Exact conjugate symmetry and full verification on random real polynomials
// of both kinds, at degrees where the finder finds every zero and where it
// gives up early; the count of real zeros has the parity of the degree.
TEST(RealZeros, ExactConjugatePairsOnRandomPolynomials)
{
    for (int n : {3, 10, 51, 200, 1000}) {
        for (bool gauss : {false, true}) {
            SCOPED_TRACE(testing::Message() << "degree " << n << (gauss ? " gauss" : " uniform"));
            vq::result res = vq::find_zeros(randompoly(n, gauss, 77 + n));
            ASSERT_EQ(res.zeros.size(), static_cast<std::size_t>(n));
            EXPECT_EQ(res.st, vq::status::verified);
            expectconjugatepairs(res);
            int real = count(res, vq::realness::real);
            EXPECT_EQ(real + count(res, vq::realness::nonreal), n);
            EXPECT_EQ((n - real) % 2, 0);
            for (std::size_t k = 0; k < res.zeros.size(); k++)
                EXPECT_LT(res.radius[k], 1e-10 * std::abs(res.zeros[k]));
        }
    }
}

// The zeros the regions below are tried on, each placed exactly: inside the
// unit disk, just inside and outside its boundary (2^-20 away, far more than
// any radius), one on the boundary, and some far out.
const poly placed{0.5, cd(0, -0.5), cd(0, 0.5), 1 - 0x1p-20, 1 + 0x1p-20, -1,
                  cd(0.75, 0.5), cd(0.75, -0.5), 2, cd(-3, 1), cd(-3, -1)};

struct RegionCase {
    const char *name;
    vq::region where;
    int inside, undecided;
};

TEST(Regions, ProvenCounts)
{
    const RegionCase rows[] = {
        {"plane", vq::region::plane(), 11, 0},
        // The zero at -1 lies on the unit circle: its disk crosses it.
        {"unit disk", vq::region::unit_disk(), 6, 1},
        {"real axis", vq::region::real_axis(), 5, 0},
        {"disk about 2", vq::region::disk(2, 1.0 - 0x1p-21), 2, 0},
        {"Re z >= 0", vq::region::re_at_least(0), 6, 2},
        {"Re z <= 0.5", vq::region::re_at_most(0.5), 5, 1},
        // Real zeros lie on the boundary of Im z >= 0 and are inside it.
        {"Im z >= 0", vq::region::im_at_least(0), 8, 0},
        {"Im z <= -0.5", vq::region::im_at_most(-0.5), 1, 2},
        {"rectangle", vq::region::rectangle(0, 1, -1, 0.25), 3, 1},
        {"strip around the axis", vq::region::rectangle(-HUGE_VAL, HUGE_VAL, -0.25, 0.25), 5, 0},
        {"empty corner", vq::region::rectangle(10, 20, 10, 20), 0, 0},
    };
    poly c = fromzeros(placed);
    for (const RegionCase &row : rows) {
        SCOPED_TRACE(row.name);
        vq::options opt;
        opt.where = row.where;
        vq::result res = vq::find_zeros(c, opt);
        EXPECT_EQ(res.st, vq::status::verified);
        EXPECT_EQ(res.region_inside, row.inside);
        EXPECT_EQ(res.region_undecided, row.undecided);
        ASSERT_EQ(res.zeros.size(), static_cast<std::size_t>(row.inside + row.undecided));
        ASSERT_EQ(res.in_region.size(), res.zeros.size());
        ASSERT_EQ(res.radius.size(), res.zeros.size());
        ASSERT_EQ(res.real.size(), res.zeros.size());
        int in = static_cast<int>(std::count(res.in_region.begin(), res.in_region.end(),
                                             vq::placement::inside));
        EXPECT_EQ(in, row.inside);
    }
}

// Complex coefficients: the same decisions by the disks alone; the zero on
// the axis, not provable real, is undecided wherever the axis is a boundary.
TEST(Regions, ProvenCountsComplexCoefficients)
{
    const poly zeros{cd(0.5, 0.5), cd(0, 2), cd(-1, -1), cd(1.5, 0.25), 0.25, cd(3, -0.5)};
    const RegionCase rows[] = {
        {"unit disk", vq::region::unit_disk(), 2, 0},
        {"Re z >= 1", vq::region::re_at_least(1), 2, 0},
        {"Im z >= 0", vq::region::im_at_least(0), 3, 1},
        {"real axis", vq::region::real_axis(), 0, 1},
        {"rectangle", vq::region::rectangle(0, 2, 0, 1), 2, 1},
    };
    poly c = fromzeros(zeros);
    for (const RegionCase &row : rows) {
        SCOPED_TRACE(row.name);
        vq::options opt;
        opt.where = row.where;
        vq::result res = vq::find_zeros(c, opt);
        EXPECT_EQ(res.st, vq::status::verified);
        EXPECT_EQ(res.region_inside, row.inside);
        EXPECT_EQ(res.region_undecided, row.undecided);
        EXPECT_EQ(res.zeros.size(), static_cast<std::size_t>(row.inside + row.undecided));
    }
}

// A cluster is decided as a whole: the double zero at 1 is inside the disk
// of radius 2 and undecided for the unit disk (on whose boundary it lies).
TEST(Regions, ClusterDecidedWhole)
{
    poly c{1, 0, -3, 2}; // (z - 1)^2 (z + 2)
    // st is verified when no returned zero is in a cluster.
    struct Row {
        vq::region where;
        int inside, undecided;
        vq::status st;
    } rows[] = {
        {vq::region::disk(0, 1.5), 2, 0, vq::status::unverified},
        {vq::region::unit_disk(), 0, 2, vq::status::unverified},
        {vq::region::disk(-2, 0.5), 1, 0, vq::status::verified},
        {vq::region::real_axis(), 1, 2, vq::status::unverified},
    };
    for (const Row &row : rows) {
        vq::options opt;
        opt.where = row.where;
        vq::result res = vq::find_zeros(c, opt);
        EXPECT_EQ(res.region_inside, row.inside);
        EXPECT_EQ(res.region_undecided, row.undecided);
        for (std::size_t k = 0; k < res.zeros.size(); k++)
            if (res.in_region[k] == vq::placement::undecided) {
                EXPECT_EQ(res.cluster[k], 2);
            }
        EXPECT_EQ(res.st, row.st);
    }
}

TEST(Regions, BadRegions)
{
    const double nan = std::nan("");
    const vq::region rows[] = {
        vq::region::disk(cd(nan, 0), 1),
        vq::region::disk(0, -1),
        vq::region::disk(0, nan),
        vq::region::disk(0, HUGE_VAL),
        vq::region::disk(cd(HUGE_VAL, 0), 1),
        vq::region::rectangle(1, 0, 0, 1),
        vq::region::rectangle(0, 1, nan, 1),
        vq::region::rectangle(HUGE_VAL, HUGE_VAL, 0, 1),
        vq::region::re_at_least(nan),
    };
    for (const vq::region &w : rows) {
        vq::options opt;
        opt.where = w;
        vq::result res = vq::find_zeros(poly{1, 0, -1}, opt);
        EXPECT_EQ(res.st, vq::status::bad_region);
        EXPECT_TRUE(res.zeros.empty());
    }
}

// The orders: sorted by their keys, every array permuted with the zeros
// (the same records as unsorted), ties in the order found; on real input a
// pair sits together, the negative imaginary part first.
TEST(Ordering, SortedWithTheirDisks)
{
    std::vector<poly> set{fromzeros(placed), randompoly(60, true, 5), unity(12),
                          poly{1, -1, -2, 0, 0, 0}, randompoly(30, false, 6)};
    for (poly &p : set)
        if (p.size() == 31)
            for (cd &x : p)
                x = cd(x.real(), x.real() / 3); // complex coefficients
    for (const poly &p : set) {
        vq::result plain = vq::find_zeros(p);
        for (vq::ordering o : {vq::ordering::real_imag, vq::ordering::modulus}) {
            SCOPED_TRACE(testing::Message() << "degree " << p.size() - 1 << " order "
                                            << static_cast<int>(o));
            vq::options opt;
            opt.order = o;
            vq::result res = vq::find_zeros(p, opt);
            ASSERT_EQ(res.zeros.size(), plain.zeros.size());
            using rec = std::tuple<double, double, double, int, int>;
            std::vector<rec> a, b;
            for (std::size_t k = 0; k < res.zeros.size(); k++) {
                a.emplace_back(res.zeros[k].real(), res.zeros[k].imag(), res.radius[k],
                               res.cluster[k], static_cast<int>(res.real[k]));
                b.emplace_back(plain.zeros[k].real(), plain.zeros[k].imag(),
                               plain.radius[k], plain.cluster[k],
                               static_cast<int>(plain.real[k]));
            }
            std::vector<rec> sa = a, sb = b;
            std::sort(sa.begin(), sa.end());
            std::sort(sb.begin(), sb.end());
            EXPECT_TRUE(sa == sb);
            for (std::size_t k = 1; k < res.zeros.size(); k++) {
                cd x = res.zeros[k - 1], y = res.zeros[k];
                if (o == vq::ordering::real_imag) {
                    EXPECT_TRUE(x.real() < y.real() ||
                                (x.real() == y.real() && x.imag() <= y.imag()))
                        << x << " before " << y;
                } else {
                    EXPECT_LE(std::abs(x), std::abs(y) * (1 + 1e-15)) << x << " before " << y;
                    if (x.real() == y.real() && x.imag() == -y.imag() && x.imag() != 0) {
                        EXPECT_LT(x.imag(), 0) << x << " before " << y;
                    }
                }
            }
        }
    }
}

} // namespace
