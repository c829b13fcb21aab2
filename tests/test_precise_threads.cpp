// The threads of the precise entries: a call asked for one thread starts no
// thread at all (so that a caller running many calls on threads of its own
// has one level of parallelism), and any thread count gives the same
// strings.  Threads are counted by wrapping pthread_create, which this
// program defines in front of the C library's (Linux only).
#include <velquorin/precise.h>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

std::atomic<int> started{0};

} // namespace

// Every thread of the process, std::thread's among them, is started here:
// counted, then handed to the C library's pthread_create.
extern "C" int pthread_create(pthread_t *thread, const pthread_attr_t *attr,
                              void *(*start)(void *), void *arg)
{
    using create_fn = int (*)(pthread_t *, const pthread_attr_t *, void *(*)(void *), void *);
    static const create_fn next =
        reinterpret_cast<create_fn>(dlsym(RTLD_NEXT, "pthread_create"));
    started.fetch_add(1, std::memory_order_relaxed);
    return next(thread, attr, start, arg);
}

namespace {

// The double front end splits a sweep or the radii over threads from two
// threads' worth of pair terms on (2 THREADWORK, about 8.4 million: degree
// 2897 with every point moving); degree 2900 with complex coefficients is
// just past that.
constexpr int DEGREE = 2900;

std::vector<std::complex<double>> coefficients()
{
    std::vector<std::complex<double>> a;
    for (int k = 0; k <= DEGREE; k++)
        a.push_back({std::cos(1.3 * k + 0.2), std::sin(0.7 * k * k + 1.1)});
    return a;
}

std::string flatten(const vq::precise_result &r)
{
    std::string s = std::to_string(static_cast<int>(r.st)) + ":";
    for (const vq::precise_zero &z : r.zeros)
        s += z.re + " " + z.im + " " + z.radius + " " + std::to_string(z.multiplicity) + ";";
    return s;
}

// Both entries, the doubles and the exact text (the doubles written to 17
// digits, a polynomial of its own), with one thread: none started.  The
// doubles once more with four: some started (so the count does see the
// front end's threads), and the same zeros.  One digit, as the threads are
// in the double start only; every call still proves its n disks (about 2.5
// s each in a Release build).
TEST(PreciseThreads, OneThreadAskedStartsNoneAndAnyCountAgrees)
{
    const std::vector<std::complex<double>> a = coefficients();
    std::vector<vq::exact_coefficient> e;
    for (const std::complex<double> &c : a) {
        char re[32], im[32];
        std::snprintf(re, sizeof re, "%.17g", c.real());
        std::snprintf(im, sizeof im, "%.17g", c.imag());
        e.push_back({re, im});
    }
    vq::precise_options o;
    o.digits = 1;
    o.threads = 1;
    int before = started.load();
    const std::string exact = flatten(vq::find_zeros_exact(e, o));
    EXPECT_EQ(started.load() - before, 0) << "find_zeros_exact";
    before = started.load();
    const std::string one = flatten(vq::find_zeros_precise(a, o));
    EXPECT_EQ(started.load() - before, 0) << "find_zeros_precise";
    o.threads = 4;
    before = started.load();
    const std::string four = flatten(vq::find_zeros_precise(a, o));
    EXPECT_GT(started.load() - before, 0);
    EXPECT_EQ(one, four);
    // verified (every zero simple) and proven: not an empty or failed call
    EXPECT_EQ(one.compare(0, 2, "0:"), 0);
    EXPECT_EQ(exact.compare(0, 2, "0:"), 0);
}

} // namespace
