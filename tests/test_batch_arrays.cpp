// find_zeros_batch in struct-of-arrays form: every row the bits of
// find_zeros on its polynomial for any thread count, bad rows padded, and a
// reused batch_result that allocates nothing per polynomial.
//
// This program replaces the global operator new to count the allocations
// made while a flag is up.
#include <velquorin/zeros.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <random>
#include <vector>

namespace {

std::atomic<bool> counting(false);
std::atomic<long> news(0);

void *take(std::size_t n)
{
    if (counting.load(std::memory_order_relaxed))
        news.fetch_add(1, std::memory_order_relaxed);
    void *p = std::malloc(n ? n : 1);
    if (!p)
        throw std::bad_alloc();
    return p;
}

} // namespace

void *operator new(std::size_t n) { return take(n); }
void *operator new[](std::size_t n) { return take(n); }
void *operator new(std::size_t n, const std::nothrow_t &) noexcept
{
    try {
        return take(n);
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}
void *operator new[](std::size_t n, const std::nothrow_t &t) noexcept
{
    return operator new(n, t);
}
void operator delete(void *p) noexcept { std::free(p); }
void operator delete[](void *p) noexcept { std::free(p); }
void operator delete(void *p, std::size_t) noexcept { std::free(p); }
void operator delete[](void *p, std::size_t) noexcept { std::free(p); }
void operator delete(void *p, const std::nothrow_t &) noexcept { std::free(p); }
void operator delete[](void *p, const std::nothrow_t &) noexcept { std::free(p); }

namespace {

using cd = std::complex<double>;

// count rows of degree n, random real or complex parts in [-1, 1), and
// among them, when bad is set, a leading zero, an infinite coefficient and
// a double zero at 1.
std::vector<cd> rows(std::size_t count, int n, unsigned seed, bool bad)
{
    std::mt19937_64 g(seed);
    auto uni = [&] { return std::ldexp(static_cast<double>(g() >> 11), -52) - 1; };
    std::vector<cd> a(count * (n + 1));
    for (std::size_t k = 0; k < count; k++)
        for (int j = 0; j <= n; j++) {
            double re = uni(), im = uni();
            a[k * (n + 1) + j] = cd(re, k % 2 ? im : 0.0);
        }
    if (bad && count > 5) {
        a[1 * (n + 1)] = 0;
        a[3 * (n + 1) + 2] = cd(HUGE_VAL, 0);
        std::vector<cd> p{1, -2, 1}; // z^(n - 2) (z - 1)^2
        for (int j = 0; j <= n; j++)
            a[5 * (n + 1) + j] = j < 3 ? p[j] : 0.0;
    }
    return a;
}

bool samebits(double x, double y) { return std::memcmp(&x, &y, sizeof x) == 0; }

TEST(BatchArrays, RowsAreFindZerosOnEachThreadCount)
{
    const int n = 9;
    const std::size_t count = 300;
    std::vector<cd> a = rows(count, n, 3, true);
    vq::options opt;
    opt.order = vq::ordering::modulus;
    for (unsigned threads : {1u, 3u, 0u}) {
        SCOPED_TRACE(threads);
        opt.threads = threads;
        vq::batch_result b;
        vq::find_zeros_batch(a.data(), count, n + 1, b, opt);
        ASSERT_EQ(b.count, count);
        ASSERT_EQ(b.degree, std::size_t(n));
        for (std::size_t k = 0; k < count; k++) {
            vq::options one = opt;
            one.threads = 1;
            vq::result r = vq::find_zeros(a.data() + k * (n + 1), n + 1, one);
            ASSERT_EQ(b.st[k], r.st) << k;
            ASSERT_EQ(b.returned[k], int(r.zeros.size())) << k;
            EXPECT_EQ(b.sweeps[k], r.sweeps) << k;
            for (std::size_t j = 0; j < std::size_t(n); j++) {
                const std::size_t at = k * n + j;
                if (j < r.zeros.size()) {
                    EXPECT_TRUE(samebits(b.zeros[at].real(), r.zeros[j].real()) &&
                                samebits(b.zeros[at].imag(), r.zeros[j].imag()) &&
                                samebits(b.radius[at], r.radius[j]))
                        << k << " " << j;
                    EXPECT_EQ(b.cluster[at], r.cluster[j]);
                    EXPECT_EQ(b.real[at], r.real[j]);
                } else {
                    EXPECT_TRUE(std::isnan(b.zeros[at].real()) && std::isnan(b.radius[at]));
                    EXPECT_EQ(b.cluster[at], 0);
                }
            }
        }
        EXPECT_EQ(b.st[1], vq::status::leading_zero);
        EXPECT_EQ(b.st[3], vq::status::not_finite);
        EXPECT_EQ(b.st[5], vq::status::unverified);
    }
}

// The cluster disks per zero: a triple zero and a triple real zero, zeros
// at the origin beside two double ones, a complex triple zero, and the
// unit disk keeping one of two clusters; each row's ids, centres and radii
// those of find_zeros' clusters, which they give back whole (the sizes as
// the counts of each id), and -1 and NaN past the zeros returned.
TEST(BatchArrays, ClusterDisksPerZero)
{
    const int n = 6;
    const std::vector<std::vector<cd>> polys = {
        {1, 3, -3, -11, 6, 12, -8},                     // (z - 1)^3 (z + 2)^3
        {1, 0, -2, 0, 1, 0, 0},                         // z^2 (z - 1)^2 (z + 1)^2
        {1, cd(-4.5, -3), cd(3, 13.5), cd(11.5, -17), cd(-18, 1.5), cd(6, 6), cd(0, -2)},
                                                        // (z - i)^3 (z - 2)^2 (z - 1/2)
        {1, -9, 26.25, -20, -22.5, 27, -6.75},          // (z - 1/2)^2 (z - 3)^3 (z + 1)
        {1, 0.5, -0.25, 0.75, 0.1, -0.3, 0.2},          // simple zeros: no clusters
    };
    std::vector<cd> a;
    for (const auto &p : polys)
        a.insert(a.end(), p.begin(), p.end());
    for (bool disk : {false, true}) {
        SCOPED_TRACE(disk);
        vq::options opt;
        if (disk)
            opt.where = vq::region::unit_disk();
        const std::size_t count = polys.size(), cells = count * n;
        std::vector<vq::status> st(count);
        std::vector<int> returned(count), of(cells, 7);
        std::vector<cd> z(cells), centre(cells);
        std::vector<double> radius(cells);
        vq::batch_arrays out;
        out.st = st.data();
        out.returned = returned.data();
        out.zeros = z.data();
        out.cluster_of = of.data();
        out.cluster_centre = centre.data();
        out.cluster_radius = radius.data();
        vq::find_zeros_batch(a.data(), count, n + 1, out, opt);
        std::size_t seen = 0;
        for (std::size_t k = 0; k < count; k++) {
            SCOPED_TRACE(k);
            const vq::result r = vq::find_zeros(polys[k], opt);
            ASSERT_EQ(returned[k], int(r.zeros.size()));
            std::vector<int> size(r.clusters.size(), 0);
            for (std::size_t j = 0; j < std::size_t(n); j++) {
                const std::size_t at = k * n + j;
                const int c = j < r.zeros.size() ? r.cluster_of[j] : -1;
                EXPECT_EQ(of[at], c) << j;
                if (c < 0) {
                    EXPECT_TRUE(std::isnan(centre[at].real()) && std::isnan(centre[at].imag()) &&
                                std::isnan(radius[at]))
                        << j;
                    continue;
                }
                size[c]++;
                EXPECT_TRUE(samebits(centre[at].real(), r.clusters[c].centre.real()) &&
                            samebits(centre[at].imag(), r.clusters[c].centre.imag()) &&
                            samebits(radius[at], r.clusters[c].radius))
                    << j;
            }
            for (std::size_t c = 0; c < r.clusters.size(); c++)
                EXPECT_EQ(size[c], r.clusters[c].size) << c;
            seen += r.clusters.size();
        }
        // (z-1)^3 (z+2)^3 has two, the origin row three, the unit disk
        // fewer: the rows do carry clusters.
        EXPECT_GE(seen, disk ? 3u : 7u);
    }
}

TEST(BatchArrays, CallerArraysWithSomeLeftOut)
{
    // Only st and zeros given: the rest stays untouched.
    const int n = 4;
    std::vector<cd> a = rows(10, n, 8, false);
    std::vector<vq::status> st(10, vq::status::bad_region);
    std::vector<cd> z(10 * n);
    vq::batch_arrays out;
    out.st = st.data();
    out.zeros = z.data();
    vq::find_zeros_batch(a.data(), 10, n + 1, out);
    for (std::size_t k = 0; k < 10; k++) {
        vq::result r = vq::find_zeros(a.data() + k * (n + 1), n + 1);
        EXPECT_EQ(st[k], r.st);
        EXPECT_TRUE(std::equal(r.zeros.begin(), r.zeros.end(), z.begin() + k * n));
    }
    // No rows, and rows of size 0 (no coefficients: leading_zero).
    vq::batch_result b;
    vq::find_zeros_batch(a.data(), 0, n + 1, b);
    EXPECT_EQ(b.count, 0u);
    vq::find_zeros_batch(a.data(), 3, 0, b);
    ASSERT_EQ(b.st.size(), 3u);
    EXPECT_EQ(b.st[2], vq::status::leading_zero);
}

// The allocations of a batch into a reused batch_result do not grow with
// the number of polynomials: below degree 64 each thread's scratch comes
// from its workspace and each thread reuses one result.
TEST(BatchArrays, NothingAllocatedPerPolynomial)
{
    for (int n : {5, 10, 20, 40}) {
        SCOPED_TRACE(n);
        std::vector<cd> a = rows(2000, n, 11, false);
        vq::options opt;
        opt.threads = 1;
        opt.order = n == 20 ? vq::ordering::modulus : vq::ordering::none;
        vq::batch_result b;
        vq::find_zeros_batch(a.data(), 2000, n + 1, b, opt); // warm-up
        long used[2];
        std::size_t counts[2] = {100, 2000};
        for (int t = 0; t < 2; t++) {
            news = 0;
            counting = true;
            vq::find_zeros_batch(a.data(), counts[t], n + 1, b, opt);
            counting = false;
            used[t] = news.load();
        }
        EXPECT_EQ(used[0], used[1]);
        EXPECT_LE(used[1], 32);
    }
}

} // namespace
