// The workspace of one call: exactly ten arrays of degree + 1 doubles, each
// released before the call returns, and nothing else allocated; and
// find_zeros_batch when an allocation fails on any of its threads.
//
// This program replaces the global operator new and delete.  They count only
// while a call of velquorin() runs (the flag is set just around the call), the
// echo goes to a stream buffer that allocates nothing, and each count follows
// a warm-up call of the same kind, so that neither the stream's first use nor
// the test framework can add to it.
#include <velquorin/velquorin.h>
#include <velquorin/zeros.h>

#include <gtest/gtest.h>

#include <atomic>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <new>
#include <random>
#include <streambuf>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {

constexpr int MAXRECORD = 64;
struct Record {
    bool counting = false;
    std::size_t refuseabove = SIZE_MAX;  // requests larger than this throw
    int news = 0, deletes = 0;
    std::size_t sizes[MAXRECORD];
    void *ptrs[MAXRECORD];
    void *freed[MAXRECORD];
};
Record rec;
// From any thread: while failat >= 0, the allocation that finds calls equal
// to failat is refused.
std::atomic<long> failat{-1}, calls{0};

void *take(std::size_t n)
{
    if (failat.load() >= 0 && calls.fetch_add(1) == failat.load())
        throw std::bad_alloc();
    if (rec.counting) {
        if (rec.news < MAXRECORD)
            rec.sizes[rec.news] = n;
        if (n > rec.refuseabove) {
            rec.news++;
            throw std::bad_alloc();
        }
    }
    void *p = std::malloc(n ? n : 1);
    if (!p)
        throw std::bad_alloc();
    if (rec.counting) {
        if (rec.news < MAXRECORD)
            rec.ptrs[rec.news] = p;
        rec.news++;
    }
    return p;
}

void give(void *p)
{
    if (rec.counting && p) {
        if (rec.deletes < MAXRECORD)
            rec.freed[rec.deletes] = p;
        rec.deletes++;
    }
    std::free(p);
}

} // namespace

void *operator new(std::size_t n) { return take(n); }
void *operator new[](std::size_t n) { return take(n); }
void operator delete(void *p) noexcept { give(p); }
void operator delete[](void *p) noexcept { give(p); }
void operator delete(void *p, std::size_t) noexcept { give(p); }
void operator delete[](void *p, std::size_t) noexcept { give(p); }

namespace {

// Swallows the echo without allocating.
class nullbuf : public std::streambuf {
protected:
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char *, std::streamsize n) override { return n; }
};

// Runs velquorin() on the coefficients, counting inside the call only.
int counted(const std::vector<double> &re, const std::vector<double> &im)
{
    int degree = static_cast<int>(re.size()) - 1;
    std::vector<double> zr(re.size()), zi(re.size());
    nullbuf sink;
    std::streambuf *old = std::cout.rdbuf(&sink);
    // Warm-up: the stream's first output of a double may set up its locale.
    velquorin(re.data(), im.data(), degree, zr.data(), zi.data());
    rec.news = rec.deletes = 0;
    rec.counting = true;
    int k = velquorin(re.data(), im.data(), degree, zr.data(), zi.data());
    rec.counting = false;
    std::cout.rdbuf(old);
    return k;
}

std::vector<double> gaussian(int n, unsigned seed)
{
    std::mt19937_64 gen(seed);
    std::normal_distribution<double> g;
    std::vector<double> c(n + 1);
    for (double &x : c)
        x = g(gen);
    return c;
}

TEST(Workspace, TenArraysPerCall)
{
    struct {
        const char *name;
        std::vector<double> re, im;
        bool allfound;
    } const rows[] = {
        {"degree 0", {5}, {0}, true},
        {"degree 1", {2, 4}, {0, 0}, true},
        {"test polynomial", {4, 2, 4}, {0, 0, 0}, true},
        {"zeros at the origin only", {1, 0, 0, 0}, {0, 0, 0, 0}, true},
        {"complex degree 40", gaussian(40, 1), gaussian(40, 2), true},
        {"complex degree 300", gaussian(300, 3), gaussian(300, 4), false},
        {"real degree 300", gaussian(300, 5), std::vector<double>(301, 0.0), false},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        int degree = static_cast<int>(r.re.size()) - 1;
        int k = counted(r.re, r.im);
        if (r.allfound) {
            EXPECT_EQ(k, degree);
        } else {
            EXPECT_GE(k, 0);  // found all or gave up: the workspace is the same
        }
        ASSERT_EQ(rec.news, 10);
        ASSERT_EQ(rec.deletes, 10);
        for (int j = 0; j < 10; j++) {
            EXPECT_EQ(rec.sizes[j], (static_cast<std::size_t>(degree) + 1) * sizeof(double))
                << j;
            // Released in the order obtained.
            EXPECT_EQ(rec.freed[j], rec.ptrs[j]) << j;
        }
    }
}

// A rejected input allocates nothing.
TEST(Workspace, NoneForRejectedInput)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(counted({0, 1, 2}, {0, 0, 0}), -1);
    EXPECT_EQ(rec.news, 0);
    EXPECT_EQ(counted({1, nan, 2}, {0, 0, 0}), -1);
    EXPECT_EQ(rec.news, 0);
}

#if defined(__linux__) && SIZE_MAX > 0xffffffffu
// Regression for the size at degree INT_MAX: each array must be asked for as
// INT_MAX + 1 doubles (2^34 bytes), not for a count that wrapped.  The
// caller's coefficient arrays are mapped but never touched beyond their first
// page, so they cost no memory; the first request is refused, and the call
// ends with std::bad_alloc before any output.
TEST(Workspace, SizeAtIntMax)
{
    const std::size_t len = static_cast<std::size_t>(INT_MAX) + 1;
    const std::size_t bytes = len * sizeof(double);
    void *a = mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    void *b = mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (a == MAP_FAILED || b == MAP_FAILED)
        GTEST_SKIP() << "cannot map two arrays of 2^31 doubles";
    // Huge pages, where the system has them, make the read of 2^35 bytes of
    // untouched memory quick (the huge zero page backs it).
    madvise(a, bytes, MADV_HUGEPAGE);
    madvise(b, bytes, MADV_HUGEPAGE);
    double *opr = static_cast<double *>(a);
    double *opi = static_cast<double *>(b);
    opr[0] = 1;  // z^INT_MAX, every other coefficient 0
    double zr[1], zi[1];
    nullbuf sink;
    std::streambuf *old = std::cout.rdbuf(&sink);
    rec.news = rec.deletes = 0;
    rec.refuseabove = std::size_t(1) << 30;
    rec.counting = true;
    bool threw = false;
    try {
        velquorin(opr, opi, INT_MAX, zr, zi);
    } catch (const std::bad_alloc &) {
        threw = true;
    }
    rec.counting = false;
    rec.refuseabove = SIZE_MAX;
    std::cout.rdbuf(old);
    munmap(a, bytes);
    munmap(b, bytes);
    EXPECT_TRUE(threw);
    ASSERT_EQ(rec.news, 1);
    EXPECT_EQ(rec.sizes[0], bytes);
}
#endif

} // namespace

namespace {

// An allocation refused anywhere in find_zeros_batch, in the pool or in a
// worker's solve, either leaves every result in place or ends the call with
// std::bad_alloc after every thread has joined (a thread left running would
// end the process).  Each run refuses one more allocation, in turn the k-th
// one, until a run needs no more than k.
TEST(Batch, RefusedAllocationJoinsEveryThread)
{
    std::vector<std::vector<std::complex<double>>> set;
    for (int k = 0; k < 8; k++) {
        std::vector<double> re = gaussian(10 + 5 * k, 20 + k), im = gaussian(10 + 5 * k, 40 + k);
        std::vector<std::complex<double>> p(re.size());
        for (std::size_t j = 0; j < re.size(); j++)
            p[j] = {re[j], im[j]};
        set.push_back(p);
    }
    vq::options opt;
    opt.threads = 4;
    std::vector<vq::result> want = vq::find_zeros_batch(set, opt);
    int threw = 0, completed = 0;
    for (long k = 0;; k++) {
        calls = 0;
        failat = k;
        std::vector<vq::result> got;
        bool failed = false;
        try {
            got = vq::find_zeros_batch(set, opt);
        } catch (const std::bad_alloc &) {
            failed = true;
        }
        long used = calls.load();
        failat = -1;
        if (failed) {
            threw++;
        } else {
            completed++;
            ASSERT_EQ(got.size(), want.size()) << "refused allocation " << k;
            for (std::size_t j = 0; j < set.size(); j++)
                EXPECT_EQ(got[j].zeros, want[j].zeros) << "refused allocation " << k;
        }
        if (used <= k)
            break;
    }
    EXPECT_GT(threw, 0);
    EXPECT_GT(completed, 0);
}

} // namespace
