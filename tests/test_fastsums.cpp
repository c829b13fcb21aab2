// The fast pieces of the front end against the direct ones: the multipole
// pair sums (Cauchy and log kernels) against sums in long double with their
// bounds, the grid clustering against the test of every pair, the noise
// test's table against the test itself, and the chunks that spread a sweep
// over threads.
#include "circleeval.h"
#include "multipole.h"
#include "neighbours.h"
#include "noisetable.h"
#include "zeros_internal.h"

#include <velquorin/zeros.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <complex>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <numeric>
#include <random>
#include <thread>
#include <vector>

// M_PI is no part of standard C++: MinGW-w64's <cmath> leaves it out under
// -std=c++17.  glibc's value, so that the points are the same everywhere.
#ifndef M_PI
#define M_PI 3.14159265358979323846
#endif

namespace {

using vq::detail::multipole;

struct points {
    const char *name;
    std::vector<double> x, y;
};

std::uint64_t bits(double v)
{
    std::uint64_t u;
    std::memcpy(&u, &v, sizeof u);
    return u;
}

// The point sets: spread over a square, crowded near the unit circle as the
// zeros of a random polynomial are, a tight cluster beside far points,
// repeated points, and a line at a large scale.
std::vector<points> pointsets()
{
    std::vector<points> sets;
    std::mt19937_64 g(7);
    std::uniform_real_distribution<double> u(-1, 1);
    std::normal_distribution<double> nrm(0, 1);
    points sq{"square", {}, {}};
    for (int j = 0; j < 3000; j++) {
        sq.x.push_back(u(g));
        sq.y.push_back(u(g));
    }
    sets.push_back(sq);
    points ring{"ring", {}, {}};
    const int m = 5000;
    for (int j = 0; j < m; j++) {
        double a = 2 * M_PI * (j + 0.3 * u(g)) / m;
        double rr = 1 + nrm(g) / m;
        ring.x.push_back(rr * std::cos(a));
        ring.y.push_back(rr * std::sin(a));
    }
    sets.push_back(ring);
    points cl{"cluster", {}, {}};
    for (int j = 0; j < 1500; j++) {
        cl.x.push_back(0.25 + 1e-9 * u(g));
        cl.y.push_back(-0.5 + 1e-9 * u(g));
    }
    for (int j = 0; j < 1500; j++) {
        cl.x.push_back(100 * u(g));
        cl.y.push_back(100 * u(g));
    }
    sets.push_back(cl);
    points rep{"repeated", {}, {}};
    for (int j = 0; j < 2000; j++) {
        rep.x.push_back(std::floor(8 * u(g)) / 8);
        rep.y.push_back(std::floor(8 * u(g)) / 8);
    }
    sets.push_back(rep);
    points line{"line at 1e100", {}, {}};
    for (int j = 0; j < 2000; j++) {
        line.x.push_back(1e100 * u(g));
        line.y.push_back(1e99 * (j % 3));
    }
    sets.push_back(line);
    return sets;
}

// The targets: every tenth point of the set and a point beside each.
std::vector<std::pair<double, double>> targets(const points &p)
{
    std::vector<std::pair<double, double>> t;
    for (std::size_t j = 0; j < p.x.size(); j += 10) {
        t.push_back({p.x[j], p.y[j]});
        t.push_back({p.x[j] * (1 + 1e-7), p.y[j] + 1e-9 * std::fabs(p.x[j])});
    }
    return t;
}

TEST(Multipole, CauchySumWithinItsBound)
{
    for (const points &p : pointsets()) {
        SCOPED_TRACE(p.name);
        const int n = static_cast<int>(p.x.size());
        multipole mp;
        ASSERT_TRUE(mp.build(n, p.x.data(), p.y.data(), 4));
        double worst = 0;
        for (auto [xr, xi] : targets(p)) {
            double sr, si, err, near;
            mp.cauchy(xr, xi, sr, si, err, near);
            // The direct sum in long double (64-bit significand), with its
            // own error at most n 2^-63 of the sum of the moduli.
            long double rr = 0, ri = 0, mod = 0, nearest = HUGE_VALL;
            for (int j = 0; j < n; j++) {
                long double ux = (long double)xr - p.x[j], uy = (long double)xi - p.y[j];
                if (ux == 0 && uy == 0)
                    continue;
                long double q = ux * ux + uy * uy;
                rr += ux / q;
                ri -= uy / q;
                mod += 1 / std::sqrt(q);
                nearest = std::min(nearest, q);
            }
            double refbound = static_cast<double>(2 * mod * n * 0x1p-63L);
            double dev = static_cast<double>(std::hypot(sr - rr, si - ri));
            ASSERT_LE(dev, err + refbound) << xr << " " << xi;
            // The bound is of use: far below the sum of the moduli (it is
            // a worst case, summed over up to 20 levels of shifts, and grows
            // with the points of a leaf at the deepest level).
            ASSERT_LE(err, 0x1p-32 * static_cast<double>(mod));
            ASSERT_LE(near, static_cast<double>(nearest) * (1 + 1e-15));
            worst = std::max(worst, dev / static_cast<double>(mod));
        }
        // The sums are to a few units of their scale.
        EXPECT_LT(worst, 1e-14);
    }
}

TEST(Multipole, LogSumWithinItsBound)
{
    for (const points &p : pointsets()) {
        SCOPED_TRACE(p.name);
        const int n = static_cast<int>(p.x.size());
        multipole mp;
        ASSERT_TRUE(mp.build(n, p.x.data(), p.y.data(), 3));
        for (auto [xr, xi] : targets(p)) {
            double l, err;
            int same;
            mp.logsum(xr, xi, l, err, same);
            long double ref = 0, mod = 0;
            int eq = 0;
            for (int j = 0; j < n; j++) {
                long double ux = (long double)xr - p.x[j], uy = (long double)xi - p.y[j];
                if (ux == 0 && uy == 0) {
                    eq++;
                    continue;
                }
                // log2 of the modulus, scaled so that the squares stay in range.
                long double s = std::max(std::fabs(ux), std::fabs(uy));
                long double v = std::log2(s) + 0.5L * std::log2((ux / s) * (ux / s) + (uy / s) * (uy / s));
                ref += v;
                mod += std::fabs(v) + 1;
            }
            double refbound = static_cast<double>(4 * mod * n * 0x1p-63L);
            ASSERT_EQ(same, eq);
            ASSERT_LE(std::fabs(l - static_cast<double>(ref)), err + refbound) << xr << " " << xi;
            ASSERT_LE(err, 0x1p-32 * static_cast<double>(mod));
        }
    }
}

// The ring, and one of 40,000 points whose tree is sorted in three runs
// merged on the threads (one thread sorts it whole).
TEST(Multipole, SameBitsForAnyThreadCount)
{
    points big{"big ring", {}, {}};
    std::mt19937_64 g(11);
    std::uniform_real_distribution<double> u(-1, 1);
    for (int j = 0; j < 40000; j++) {
        double a = 2 * M_PI * (j + 0.3 * u(g)) / 40000, rr = 1 + u(g) / 40000;
        big.x.push_back(rr * std::cos(a));
        big.y.push_back(rr * std::sin(a));
    }
    for (const points &p : {pointsets()[1], big}) {
        const int n = static_cast<int>(p.x.size());
        multipole one, many;
        ASSERT_TRUE(one.build(n, p.x.data(), p.y.data(), 1));
        ASSERT_TRUE(many.build(n, p.x.data(), p.y.data(), 7));
        for (auto [xr, xi] : targets(p)) {
            double a[4], b[4];
            int s1, s2;
            one.cauchy(xr, xi, a[0], a[1], a[2], a[3]);
            many.cauchy(xr, xi, b[0], b[1], b[2], b[3]);
            for (int k = 0; k < 4; k++)
                ASSERT_EQ(bits(a[k]), bits(b[k]));
            one.logsum(xr, xi, a[0], a[1], s1);
            many.logsum(xr, xi, b[0], b[1], s2);
            ASSERT_EQ(bits(a[0]), bits(b[0]));
            ASSERT_EQ(bits(a[1]), bits(b[1]));
        }
    }
}

TEST(Multipole, RefusesWhatItCannotScale)
{
    multipole mp;
    std::vector<double> x = {1, 0x1p501}, y = {0, 0};
    EXPECT_FALSE(mp.build(2, x.data(), y.data(), 1));
    std::vector<double> same = {3, 3, 3}, zero = {0, 0, 0};
    EXPECT_FALSE(mp.build(3, same.data(), zero.data(), 1));
    EXPECT_TRUE(mp.build(0, nullptr, nullptr, 1));
    double sr, si, err, near;
    mp.cauchy(1, 1, sr, si, err, near);
    EXPECT_EQ(sr, 0);
    EXPECT_EQ(near, HUGE_VAL);
}

// ---------------------------------------------------------------------------
// The evaluation on circles.
// ---------------------------------------------------------------------------

// p(z) and p'(z) at the double point z in long double (64-bit
// significand), with a bound on the error of the value: complex Horner errs
// by at most 8 n 2^-64 of sum |a_k| |z|^k.
struct ldvalue {
    long double pr, pi, dr, di, err;
};
ldvalue ldhorner(const std::vector<double> &ar, const std::vector<double> &ai, double zr, double zi)
{
    const int n = static_cast<int>(ar.size()) - 1;
    long double vr = 0, vi = 0, wr = 0, wi = 0, scale = 0, mz = std::hypot((long double)zr, (long double)zi);
    for (int k = 0; k <= n; k++) {
        long double nwr = wr * zr - wi * zi + vr, nwi = wr * zi + wi * zr + vi;
        wr = nwr;
        wi = nwi;
        long double nvr = vr * zr - vi * zi + ar[k], nvi = vr * zi + vi * zr + ai[k];
        vr = nvr;
        vi = nvi;
        scale = scale * mz + std::hypot((long double)ar[k], (long double)ai[k]);
    }
    return {vr, vi, wr, wi, 8 * (n + 1) * 0x1p-64L * scale * (1 + 0x1p-40L)};
}

// Against Horner in long double at points near the unit circle, where the
// zeros of a random polynomial crowd, and at points too far from every
// circle (those are left to Horner): the values within their rigorous bound,
// the bound of use (at most 10^4 u of the scale of the rounding), and the
// same bits on any thread count.  z^n - 1 has two coefficients, so there
// |p'| is large beside the sum of the |b_k|: a grid point or an s off by a
// unit of |z| would show in the value (n u |z|) beyond its bound.
TEST(CircleEval, WithinItsBound)
{
    struct cse {
        int n;
        bool unity;
    };
    // Degree 20,000 (N = 2^16) runs the FFT's stages longer than its
    // in-cache block, two in one pass and the last alone.
    for (cse c : {cse{1, false}, cse{7, false}, cse{3000, false}, cse{3000, true},
                  cse{20000, false}}) {
        const int n = c.n;
        SCOPED_TRACE(n);
        SCOPED_TRACE(c.unity);
        std::mt19937_64 g(n);
        std::normal_distribution<double> nrm(0, 1);
        std::uniform_real_distribution<double> ang(0, 2 * M_PI);
        std::vector<double> ar(n + 1, 0.0), ai(n + 1, 0.0);
        for (int k = 0; k <= n; k++) {
            ar[k] = c.unity ? 0.0 : nrm(g);
            ai[k] = c.unity ? 0.0 : nrm(g);
        }
        if (c.unity) {
            ar[0] = 1;
            ar[n] = -1;
        }
        std::vector<double> zr, zi;
        // Enough points that the busiest circles are worth their FFTs.
        for (int t = 0; t < 4000; t++) {
            double rr = t % 40 == 0 ? 1.5 + 2.0 * n : 1 + 3 * nrm(g) / n;
            double a = ang(g);
            zr.push_back(rr * std::cos(a));
            zi.push_back(rr * std::sin(a));
        }
        int m = static_cast<int>(zr.size());
        std::vector<int> list(m);
        std::iota(list.begin(), list.end(), 0);
        std::vector<double> pr(m), pi(m), dr(m), di(m), e(m), b(m);
        std::vector<char> ok(m);
        vq::detail::evalcircles(n, ar.data(), ai.data(), zr.data(), zi.data(), list.data(), m,
                                {pr.data(), pi.data(), dr.data(), di.data(), e.data(), b.data(),
                                 ok.data()},
                                3);
        // The same bits from one thread.
        std::vector<double> qr(m), qi(m), er(m), ei(m), f(m), b1(m);
        std::vector<char> ok1(m);
        vq::detail::evalcircles(n, ar.data(), ai.data(), zr.data(), zi.data(), list.data(), m,
                                {qr.data(), qi.data(), er.data(), ei.data(), f.data(), b1.data(),
                                 ok1.data()},
                                1);
        for (int i = 0; i < m; i++) {
            ASSERT_EQ(ok[i], ok1[i]);
            if (ok[i]) {
                ASSERT_EQ(bits(pr[i]), bits(qr[i]));
                ASSERT_EQ(bits(pi[i]), bits(qi[i]));
                ASSERT_EQ(bits(dr[i]), bits(er[i]));
                ASSERT_EQ(bits(di[i]), bits(ei[i]));
                ASSERT_EQ(bits(b[i]), bits(b1[i]));
            }
        }
        int taken = 0;
        double worst = 0;
        for (int i = 0; i < m; i++) {
            double rmod = std::hypot(zr[i], zi[i]);
            // Far beyond the circles that can be scaled at degree 3000.
            if (i % 40 == 0 && n == 3000) {
                EXPECT_FALSE(ok[i]) << i;
            }
            if (!ok[i])
                continue;
            taken++;
            // At the highest degree every fifth point is enough (the long
            // double Horner is most of the test's time).
            if (n > 5000 && i % 5 != 1)
                continue;
            ldvalue ref = ldhorner(ar, ai, zr[i], zi[i]);
            // The scale of the plain evaluation's rounding, sum |a_k| |z|^k,
            // and that of p', both by Horner in |z|.
            double scale = 0, dscale = 0;
            for (int k = 0; k <= n; k++) {
                dscale = dscale * rmod + scale;
                scale = scale * rmod + (std::fabs(ar[k]) + std::fabs(ai[k]));
            }
            double dev = static_cast<double>(std::hypot(pr[i] - ref.pr, pi[i] - ref.pi));
            ASSERT_LE(dev, b[i] + static_cast<double>(ref.err)) << i;
            EXPECT_LE(b[i], 1e4 * 0x1p-53 * scale) << i;
            EXPECT_LE(std::hypot(dr[i] - (double)ref.dr, di[i] - (double)ref.di), 1e-13 * dscale) << i;
            worst = std::max(worst, dev / scale);
        }
        // The values themselves are far better than the worst case.
        EXPECT_LT(worst, 1e-14);
        // Circles with few points are left to Horner (at degree 3000 those
        // of |c| >= 2 here), and at low degree a circle's band is wide in
        // |z| and some points are outside every band.
        EXPECT_GE(taken, 1800);
    }
}

// Work beside the FFTs: at degree 65,536 the FFT buffers (FFTBYTES) allow
// 170 threads, so 180 leave some idle.  The work is given points no circle
// serves (each left with ok = 0, the far ones among them), runs on the idle
// threads until the FFTs are done, and changes no value.  With fewer
// threads than the buffers allow nothing runs beside.
TEST(CircleEval, WorkBesideTheFFTs)
{
    const int n = 65536;
    std::mt19937_64 g(11);
    std::normal_distribution<double> nrm(0, 1);
    std::uniform_real_distribution<double> ang(0, 2 * M_PI);
    std::vector<double> ar(n + 1), ai(n + 1);
    for (int k = 0; k <= n; k++) {
        ar[k] = nrm(g);
        ai[k] = nrm(g);
    }
    std::vector<double> zr, zi;
    for (int t = 0; t < 6000; t++) {
        double rr = t % 50 == 0 ? 3.0 : 1 + 2 * nrm(g) / n;
        double a = ang(g);
        zr.push_back(rr * std::cos(a));
        zi.push_back(rr * std::sin(a));
    }
    const int m = static_cast<int>(zr.size());
    std::vector<int> list(m);
    std::iota(list.begin(), list.end(), 0);
    struct outs {
        std::vector<double> v;
        std::vector<char> ok;
        explicit outs(int m) : v(6 * static_cast<std::size_t>(m)), ok(m) {}
        vq::detail::circleout at(int m)
        {
            double *p = v.data();
            return {p, p + m, p + 2 * m, p + 3 * m, p + 4 * m, p + 5 * m, ok.data()};
        }
    };
    outs plain(m);
    vq::detail::evalcircles(n, ar.data(), ai.data(), zr.data(), zi.data(), list.data(), m,
                            plain.at(m), 4);
    for (unsigned threads : {180u, 8u}) {
        SCOPED_TRACE(threads);
        std::vector<int> given;
        std::atomic<int> ran{0}, stopped{0};
        vq::detail::circleaside side;
        side.known = [&](const int *left, int count) {
            given.assign(left, left + count);
            return true;
        };
        side.work = [&](unsigned, const std::atomic<bool> &stop) {
            ran++;
            while (!stop.load())
                std::this_thread::yield();
            stopped++;
        };
        outs beside(m);
        vq::detail::evalcircles(n, ar.data(), ai.data(), zr.data(), zi.data(), list.data(), m,
                                beside.at(m), threads, nullptr, 1, &side);
        ASSERT_EQ(beside.ok, plain.ok);
        for (std::size_t k = 0; k < plain.v.size(); k++)
            if (plain.ok[k % m]) {
                ASSERT_EQ(bits(beside.v[k]), bits(plain.v[k])) << k;
            }
        ASSERT_TRUE(std::is_sorted(given.begin(), given.end()));
        for (int i : given)
            ASSERT_FALSE(plain.ok[i]) << i;
        for (int i = 0; i < m; i += 50)
            EXPECT_TRUE(std::binary_search(given.begin(), given.end(), i)) << i;
        EXPECT_GT(std::count(plain.ok.begin(), plain.ok.end(), 1), m / 2);
        if (threads == 180) {
            EXPECT_GT(ran.load(), 0);
        } else {
            EXPECT_EQ(ran.load(), 0);
        }
        EXPECT_EQ(stopped.load(), ran.load());
    }
}

// ---------------------------------------------------------------------------
// The grid clustering.
// ---------------------------------------------------------------------------

struct disks {
    const char *name;
    std::vector<double> x, y, r;
};

// The pair test of the clustering, done in long double: the disks meet when
// the distance of the centres is at most the sum of the radii.
bool meets(const disks &d, int i, int j)
{
    long double dx = (long double)d.x[i] - d.x[j], dy = (long double)d.y[i] - d.y[j];
    long double s = (long double)d.r[i] + d.r[j];
    return std::sqrt(dx * dx + dy * dy) <= s;
}

std::vector<int> allpairs(const disks &d)
{
    int n = static_cast<int>(d.x.size());
    std::vector<int> parent(static_cast<std::size_t>(n));
    std::iota(parent.begin(), parent.end(), 0);
    auto find = [&](int i) {
        while (parent[i] != i)
            i = parent[i] = parent[parent[i]];
        return i;
    };
    for (int i = 0; i < n; i++)
        for (int j = i + 1; j < n; j++)
            if (!std::isnan(d.r[i]) && !std::isnan(d.r[j]) && meets(d, i, j)) {
                int a = find(i), b = find(j);
                parent[std::max(a, b)] = std::min(a, b);
            }
    std::vector<int> label(static_cast<std::size_t>(n));
    for (int i = 0; i < n; i++)
        label[i] = find(i);
    return label;
}

std::vector<disks> disksets()
{
    std::vector<disks> sets;
    std::mt19937_64 g(11);
    std::uniform_real_distribution<double> u(-1, 1), e(-30, 0);
    disks a{"radii over 30 powers of ten", {}, {}, {}};
    for (int j = 0; j < 3000; j++) {
        a.x.push_back(u(g));
        a.y.push_back(u(g));
        a.r.push_back(0.02 * std::pow(10.0, e(g)));
    }
    sets.push_back(a);
    disks b{"chains of touching disks", {}, {}, {}};
    for (int j = 0; j < 2000; j++) {
        b.x.push_back(j * 0.01);
        b.y.push_back((j % 7) * 1e-3);
        b.r.push_back(j % 50 == 0 ? 1e-4 : 0.00501);
    }
    sets.push_back(b);
    disks c{"repeated centres, zero and NaN radii", {}, {}, {}};
    for (int j = 0; j < 2000; j++) {
        c.x.push_back(std::floor(10 * u(g)) / 4);
        c.y.push_back(j % 3 == 0 ? 0.0 : -0.0);
        c.r.push_back(j % 11 == 0 ? NAN : j % 5 == 0 ? 0.0 : 1e-3 * (j % 4));
    }
    sets.push_back(c);
    disks d{"a few large disks over many small ones", {}, {}, {}};
    for (int j = 0; j < 3000; j++) {
        d.x.push_back(1e5 * u(g));
        d.y.push_back(1e5 * u(g));
        d.r.push_back(j % 300 == 0 ? 2e4 : 1e-8 * (1 + (j % 3)));
    }
    sets.push_back(d);
    disks f{"one disk of radius +inf", {}, {}, {}};
    for (int j = 0; j < 500; j++) {
        f.x.push_back(u(g));
        f.y.push_back(u(g));
        f.r.push_back(j == 250 ? HUGE_VAL : j == 3 ? NAN : 1e-6);
    }
    sets.push_back(f);
    disks h{"tiny and huge coordinates", {}, {}, {}};
    for (int j = 0; j < 1000; j++) {
        double s = j % 2 ? 1e-300 : 1e300;
        h.x.push_back(s * u(g));
        h.y.push_back(s * u(g));
        h.r.push_back(s * (j % 4 < 2 ? 0.3 : 1e-6));
    }
    sets.push_back(h);
    return sets;
}

TEST(GridComponents, SameLabelsAsEveryPair)
{
    for (const disks &d : disksets()) {
        SCOPED_TRACE(d.name);
        int n = static_cast<int>(d.x.size());
        auto label = vq::detail::gridcomponents(
            n, d.x.data(), d.y.data(), d.r.data(), [&](int i, int j) { return meets(d, i, j); });
        ASSERT_EQ(label, allpairs(d));
    }
}

// A zero of multiplicity 200,000 (one centre, radius 0) and as many disks
// that all overlap around one point: the groups keep the number of pair
// tests linear (all pairs would be 2e10).
TEST(GridComponents, ManyEqualOrOverlappingDisksTakeFewTests)
{
    const int n = 200000;
    std::mt19937_64 g(3);
    std::uniform_real_distribution<double> u(-1, 1);
    disks same{"one centre", std::vector<double>(n, 0.0), std::vector<double>(n, 0.0),
               std::vector<double>(n, 0.0)};
    disks over{"overlapping", {}, {}, {}};
    for (int j = 0; j < n; j++) {
        over.x.push_back(1 + 1e-6 * u(g));
        over.y.push_back(1e-6 * u(g));
        over.r.push_back(3e-6 * (1 + 0.5 * u(g)));
    }
    for (const disks *d : {&same, &over}) {
        SCOPED_TRACE(d->name);
        long long calls = 0;
        auto label = vq::detail::gridcomponents(n, d->x.data(), d->y.data(), d->r.data(),
                                                [&](int i, int j) {
                                                    calls++;
                                                    return meets(*d, i, j);
                                                });
        for (int i = 0; i < n; i++)
            ASSERT_EQ(label[i], 0);
        EXPECT_LT(calls, 20LL * n);
    }
}

// On threads the walk shares its groups out and joins what they found
// afterwards: the labels are those of one thread, on disks of many sizes
// in chains across cells and on one overlapping heap, where the tests stay
// linear although a thread does not see the others' joins.
TEST(GridComponents, ThreadsGiveTheSameLabels)
{
    const int n = 150000;
    static_assert(n > vq::detail::GRIDTHREADMIN, "enough disks for the threads");
    std::mt19937_64 g(5);
    std::uniform_real_distribution<double> u(0, 1);
    disks mixed{"chains, large disks and points", {}, {}, {}};
    for (int j = 0; j < n; j++) {
        mixed.x.push_back(400 * u(g));
        mixed.y.push_back(400 * u(g));
        mixed.r.push_back(j % 97 == 0 ? 6.0 : j % 7 == 0 ? 0.0 : 0.45 * u(g));
    }
    disks over{"overlapping", {}, {}, {}};
    for (int j = 0; j < n; j++) {
        over.x.push_back(1 + 1e-6 * (2 * u(g) - 1));
        over.y.push_back(1e-6 * (2 * u(g) - 1));
        over.r.push_back(3e-6 * (1.5 - u(g)));
    }
    for (const disks *d : {&mixed, &over}) {
        SCOPED_TRACE(d->name);
        auto one = vq::detail::gridcomponents(n, d->x.data(), d->y.data(), d->r.data(),
                                              [&](int i, int j) { return meets(*d, i, j); });
        // The fixture has components of one disk and of many.
        std::vector<int> size(n, 0);
        for (int l : one)
            size[l]++;
        int most = *std::max_element(size.begin(), size.end());
        EXPECT_GT(most, d == &over ? n - 1 : 10);
        if (d == &mixed) {
            EXPECT_GT(std::count(size.begin(), size.end(), 1), n / 20);
        }
        for (unsigned threads : {2u, 7u}) {
            SCOPED_TRACE(threads);
            std::atomic<long long> calls{0};
            auto label = vq::detail::gridcomponents(
                n, d->x.data(), d->y.data(), d->r.data(),
                [&](int i, int j) {
                    calls.fetch_add(1, std::memory_order_relaxed);
                    return meets(*d, i, j);
                },
                threads);
            ASSERT_EQ(label, one);
            if (d == &over) {
                EXPECT_LT(calls.load(), 20LL * n);
            }
        }
    }
}

// ---------------------------------------------------------------------------
// The noise test from its table.
// ---------------------------------------------------------------------------

// nearnoise at its edges: a value of exactly 0 is noise wherever it is asked
// (it once answered false whenever the level was below 2^(e - 1), as at any
// small polynomial near 0), a value at the level is and the next double
// above it is not, with e moving the scale, and a sum of ptilde that
// overflows decides nothing but the zero value.  z^2 + z + 1 has l1
// moduli 1, 1, 1: at z = 0 ptilde is 1 and the level 4 u^2 = 2^-104.
TEST(NoiseTable, NearnoiseEdges)
{
    const double am[] = {1, 1, 1};
    const double level = 0x1p-104, above = std::nextafter(level, 1.0);
    struct row {
        const char *what;
        double zr, mp;
        int e;
        bool want;
    };
    const row rows[] = {
        {"0 at z = 0", 0, 0, 0, true},
        {"0, e = 900", 0, 0, 900, true},
        {"0, e = -900", 0, 0, -900, true},
        {"0 where ptilde overflows", 1e300, 0, 0, true},
        {"at the level", 0, level, 0, true},
        {"above the level", 0, above, 0, false},
        {"at the level, e = 900", 0, std::ldexp(level, -900), 900, true},
        {"above the level, e = 900", 0, std::ldexp(above, -900), 900, false},
        {"where ptilde overflows", 1e300, 0x1p-1000, 0, false},
    };
    for (const row &r : rows)
        EXPECT_EQ(vq::detail::nearnoise(2, am, r.zr, 0, r.mp, r.e, 4.0), r.want) << r.what;
}

// The table answers as nearnoise does, for values swept finely through the
// noise level (where the grid must hand the question on) and far from it
// (where it decides), at points crowded near the unit circle, just inside
// and outside it, where |z|^n is near 2^216 and 2^360, at 0, far out (past
// the grid's reach) and at a huge modulus; with coefficients whose moduli
// span many powers of 2.
TEST(NoiseTable, SameAnswersAsNearnoise)
{
    const int n = 5000;
    std::mt19937_64 g(7);
    std::normal_distribution<double> gauss(0, 1);
    std::uniform_real_distribution<double> uni(0, 1);
    for (int spread : {0, 40}) {
        std::vector<double> am(n + 1);
        for (double &a : am)
            a = std::ldexp(std::fabs(gauss(g)) + 1e-3, spread ? static_cast<int>(uni(g) * spread) : 0);
        vq::detail::noisetable table(n, am.data());
        std::vector<std::pair<double, double>> at = {
            {0, 0}, {1e300, 0}, {1.5, 0}, {0, -0.5}, {1 + 150.0 / n, 0}, {0, -(1 + 250.0 / n)}};
        for (int k = 0; k < 100; k++) {
            double r = 1 + (uni(g) - 0.5) * 20.0 / n, t = 2 * M_PI * uni(g);
            at.push_back({r * std::cos(t), r * std::sin(t)});
        }
        // The entries formed ahead, as a sweep does (on four threads where
        // the work is worth it; a second call finds nothing left to form).
        std::vector<double> xr, xi;
        std::vector<int> list;
        for (auto z : at) {
            list.push_back(static_cast<int>(xr.size()));
            xr.push_back(z.first);
            xi.push_back(z.second);
        }
        const int m = static_cast<int>(list.size());
        table.prepare(xr.data(), xi.data(), list.data(), m, 4);
        long long first = table.formed();
        table.prepare(xr.data(), xi.data(), list.data(), m, 4);
        EXPECT_GT(first, 0) << "spread " << spread;
        EXPECT_EQ(table.formed(), first) << "spread " << spread;
        int diff = 0;
        for (auto z : at) {
            for (double f : {4.0, 1.0 * n * n}) {
                // Through the level in steps of 2^(3/64) within a factor 4 of
                // it, coarser out to 2^12 of it; e moves the scale of the
                // value.
                for (int e : {0, -37, 900}) {
                    for (int q = -12 * 64; q <= 12 * 64; q += std::abs(q) <= 128 ? 3 : 61) {
                        double mp = std::ldexp(std::exp2(q / 64.0), -e) * f * 0x1p-106 * n;
                        bool want = vq::detail::nearnoise(n, am.data(), z.first, z.second, mp, e, f);
                        diff += table.test(z.first, z.second, mp, e, f) != want;
                    }
                }
            }
            diff += table.test(z.first, z.second, 0, 0, 4.0) !=
                    vq::detail::nearnoise(n, am.data(), z.first, z.second, 0, 0, 4.0);
            // The last value nearnoise takes as noise (by bisection on the
            // bits of positive doubles, whose order is that of the values)
            // and the few doubles on either side of it.
            auto noise = [&](std::uint64_t b) {
                double mp;
                std::memcpy(&mp, &b, sizeof mp);
                return vq::detail::nearnoise(n, am.data(), z.first, z.second, mp, 0, 4.0);
            };
            std::uint64_t yes = bits(0x1p-1000), no = bits(0x1p1000);
            if (noise(yes) && !noise(no)) {
                while (no - yes > 1) {
                    std::uint64_t mid = yes + (no - yes) / 2;
                    (noise(mid) ? yes : no) = mid;
                }
                for (std::uint64_t b = yes - 3; b <= yes + 4; b++) {
                    double mp;
                    std::memcpy(&mp, &b, sizeof mp);
                    diff += table.test(z.first, z.second, mp, 0, 4.0) != noise(b);
                }
            }
        }
        EXPECT_EQ(diff, 0) << "spread " << spread;
        EXPECT_GT(table.decided(), 10 * table.passed()) << "spread " << spread;
        EXPECT_GT(table.passed(), 0) << "spread " << spread;
    }
}

// ---------------------------------------------------------------------------
// The chunks of a threaded sweep.
// ---------------------------------------------------------------------------

// Every index in exactly one range, each range one chunk long (the last cut
// at m), never two ranges of one slot at once; and a failure in one range
// comes back to the caller.  Chunks of unequal cost (every 7th one slow)
// make the threads take them out of turn.
TEST(ParallelChunks, EveryIndexOnceAndFailuresPassedOn)
{
    struct shape {
        unsigned threads;
        int m, chunk;
    };
    for (shape c : {shape{4, 1000, 16}, shape{8, 7, 3}, shape{3, 0, 5}, shape{1, 50, 64},
                    shape{16, 5, 1}, shape{4, 10, 0}}) {
        std::vector<std::atomic<int>> seen(static_cast<std::size_t>(c.m));
        std::vector<std::atomic<int>> busy(c.threads);
        std::atomic<int> bad{0};
        const int step = std::max(c.chunk, 1);
        vq::detail::parallelchunks(c.threads, c.m, c.chunk, [&](unsigned slot, int lo, int hi) {
            if (slot >= c.threads || busy[slot].fetch_add(1) != 0 || lo % step != 0 ||
                hi != std::min(lo + step, c.m) || lo >= hi)
                bad++;
            if ((lo / step) % 7 == 0)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            for (int i = lo; i < hi; i++)
                seen[i]++;
            busy[slot]--;
        });
        EXPECT_EQ(bad.load(), 0) << c.threads << " " << c.m << " " << c.chunk;
        for (int i = 0; i < c.m; i++)
            ASSERT_EQ(seen[i].load(), 1) << i;
    }
    EXPECT_THROW(vq::detail::parallelchunks(4, 100, 10,
                                            [](unsigned, int lo, int) {
                                                if (lo == 50)
                                                    throw std::bad_alloc();
                                            }),
                 std::bad_alloc);
}

// ---------------------------------------------------------------------------
// The route with the fast pieces, above the degrees where it is taken.
// ---------------------------------------------------------------------------

using cd = std::complex<double>;

// A polynomial of degree n with independent complex Gaussian coefficients
// drawn from g (real part first), the same for a seed on every build.
std::vector<cd> gaussianpoly(int n, std::mt19937_64 &g)
{
    std::normal_distribution<double> gauss(0, 1);
    std::vector<cd> p(n + 1);
    for (cd &x : p) {
        double re = gauss(g);
        x = cd(re, gauss(g));
    }
    return p;
}

// For each point x_i: how many of the disks (c_j, r_j) meet the disk
// (x_i, s_i) (s_i = 0: hold the point), by a window in the real part.
std::vector<int> meetings(const std::vector<cd> &x, const std::vector<double> &s,
                          const std::vector<cd> &c, const std::vector<double> &r)
{
    double reach = 0;
    for (double v : s)
        reach = std::max(reach, v);
    for (double v : r)
        reach = std::max(reach, v);
    std::vector<int> o(c.size());
    std::iota(o.begin(), o.end(), 0);
    std::sort(o.begin(), o.end(), [&](int a, int b) { return c[a].real() < c[b].real(); });
    std::vector<int> count(x.size(), 0);
    for (std::size_t i = 0; i < x.size(); i++) {
        auto from = std::lower_bound(o.begin(), o.end(), x[i].real() - 2 * reach,
                                     [&](int j, double v) { return c[j].real() < v; });
        for (auto it = from; it != o.end() && c[*it].real() <= x[i].real() + 2 * reach; ++it) {
            long double dx = (long double)x[i].real() - c[*it].real();
            long double dy = (long double)x[i].imag() - c[*it].imag();
            count[i] += std::sqrt(dx * dx + dy * dy) <= (long double)s[i] + r[*it];
        }
    }
    return count;
}

// z^n - c, |c| = 1: the zeros are c^(1/n) e^(2 pi i k / n), known here in
// long double to far below the radii.  The result must be verified and every
// zero must lie in exactly one disk.
TEST(FastRoute, RadiiHoldTheZerosOfZnMinusC)
{
    const int n = 20500;
    // c = 1: real coefficients, the real path (its sweeps and radii on
    // threads, the tree radii).
    for (cd c : {cd(0, 1), cd(0.6, -0.8), cd(1, 0)}) {
        SCOPED_TRACE(c.real() + 10 * c.imag());
        std::vector<cd> p(n + 1, cd(0, 0));
        p[0] = 1;
        p[n] = -c;
        vq::options opt;
        opt.threads = 4;
        vq::result r = vq::find_zeros(p, opt);
        ASSERT_EQ(r.st, vq::status::verified);
        long double a0 = std::atan2((long double)c.imag(), (long double)c.real());
        const long double pi = 3.141592653589793238462643383279502884L;
        std::vector<cd> ref;
        for (int k = 0; k < n; k++) {
            long double a = (a0 + 2 * pi * k) / n;
            ref.push_back(cd(static_cast<double>(std::cos(a)), static_cast<double>(std::sin(a))));
        }
        // The references rounded to doubles are within 2^-53 of the exact
        // zeros: a disk 2^-52 around each must meet exactly one radius disk.
        std::vector<int> m = meetings(ref, std::vector<double>(n, 0x1p-52), r.zeros, r.radius);
        for (int k = 0; k < n; k++)
            ASSERT_EQ(m[k], 1) << k;
    }
}

// A random polynomial: the fast route and the quadratic one both verified,
// and each disk of one meets exactly one disk of the other (the one around
// the same zero), so neither holds a false radius.
TEST(FastRoute, AgreesWithTheQuadraticOne)
{
    using vq::detail::route;
    const int n = 20500;
    std::mt19937_64 g(21);
    std::vector<cd> p = gaussianpoly(n, g);
    vq::options opt;
    opt.threads = 4;
    vq::result a = vq::detail::find_zeros_route(p.data(), p.size(), opt, route::automatic);
    vq::result b = vq::detail::find_zeros_route(p.data(), p.size(), opt, route::quadratic);
    ASSERT_EQ(a.st, vq::status::verified);
    ASSERT_EQ(b.st, vq::status::verified);
    std::vector<int> m = meetings(a.zeros, a.radius, b.zeros, b.radius);
    for (int i = 0; i < n; i++)
        ASSERT_EQ(m[i], 1) << i;
}

// |p(z)| at the double point z, less its error: Horner in binary128 where
// the compiler has it (error at most 8 (n + 1) 2^-113 of sum |a_k| |z|^k,
// far below the circles' bound, so that a radius formed without that bound
// shows), in long double elsewhere.
#if defined(__SIZEOF_FLOAT128__)
using wide = __float128;
constexpr long double WIDEUNIT = 0x1p-113L;
#else
using wide = long double;
constexpr long double WIDEUNIT = 0x1p-64L;
#endif
long double pbelow(const std::vector<double> &ar, const std::vector<double> &ai, double zr, double zi)
{
    const int n = static_cast<int>(ar.size()) - 1;
    wide vr = 0, vi = 0;
    long double scale = 0, mz = std::hypot((long double)zr, (long double)zi);
    for (int k = 0; k <= n; k++) {
        wide nvr = vr * zr - vi * zi + ar[k], nvi = vr * zi + vi * zr + ai[k];
        vr = nvr;
        vi = nvi;
        scale = scale * mz + std::hypot((long double)ar[k], (long double)ai[k]);
    }
    long double m = std::sqrt((long double)(vr * vr + vi * vi)) * (1 - 0x1p-60L);
    return m - 8 * (n + 1) * WIDEUNIT * scale * (1 + 0x1p-40L);
}

// The radii above the crossover, where |p(z_i)| comes from the circles
// with their bound: each at least the Weierstrass quantity
// n |p(z_i)| / (|a_0| prod |z_i - z_j|), formed here with a lower bound on
// |p| (pbelow) and the product in long double rounded up.  At the zeros as
// found (|p| at its rounding, the bound the larger part) and moved by 2^-53 and 2^-45 of their modulus (|p| about the bound,
// and far above it); the radii from Horner alone as the yardstick of use.
TEST(FastRoute, RadiiBoundTheWeierstrassCorrection)
{
    const int n = 13000;
    std::mt19937_64 g(13);
    std::vector<cd> p = gaussianpoly(n, g);
    vq::options opt;
    opt.threads = 4;
    vq::result r = vq::find_zeros(p, opt);
    ASSERT_EQ(r.st, vq::status::verified);
    std::vector<double> ar(n + 1), ai(n + 1);
    for (int k = 0; k <= n; k++) {
        ar[k] = p[k].real();
        ai[k] = p[k].imag();
    }
    std::uniform_real_distribution<double> ang(0, 2 * M_PI);
    for (double move : {0.0, 0x1p-53, 0x1p-45}) {
        SCOPED_TRACE(move);
        std::vector<double> zr(n), zi(n);
        for (int i = 0; i < n; i++) {
            double a = ang(g), m = std::abs(r.zeros[i]) * move;
            zr[i] = r.zeros[i].real() + m * std::cos(a);
            zi[i] = r.zeros[i].imag() + m * std::sin(a);
        }
        std::vector<double> fast(n), slow(n);
        vq::detail::allradii(n, ar.data(), ai.data(), zr.data(), zi.data(), fast.data(), 4, true);
        vq::detail::allradii(n, ar.data(), ai.data(), zr.data(), zi.data(), slow.data(), 4, false);
        for (int i = 0; i < n; i += 41) {
            long double plow = pbelow(ar, ai, zr[i], zi[i]);
            long double prod = std::hypot((long double)ar[0], (long double)ai[0]);
            int ex = 0;
            for (int j = 0; j < n; j++) {
                if (j == i)
                    continue;
                prod *= std::hypot((long double)zr[i] - zr[j], (long double)zi[i] - zi[j]);
                int f;
                prod = std::frexp(prod, &f);
                ex += f;
            }
            // Each factor within 2^-63 of itself, n of them.
            prod *= 1 + n * 0x1p-62L;
            long double w = plow > 0 ? std::ldexp(n * plow / prod, -ex) : 0;
            ASSERT_GE((long double)fast[i], w) << i;
            ASSERT_LE(fast[i], 1e4 * slow[i]) << i;
        }
    }
}

} // namespace
