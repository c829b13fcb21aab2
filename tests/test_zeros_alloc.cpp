// A failed allocation in one of the threads that share the sweeps of a large
// polynomial reaches the caller of vq::find_zeros as std::bad_alloc, as it
// does on one thread, instead of ending the program.
//
// This program replaces the global operator new: while armed, a request
// from any thread but the one that armed it throws.
#include <velquorin/zeros.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <random>
#include <thread>
#include <vector>

namespace {

std::atomic<bool> armed(false);
std::thread::id owner;

void *take(std::size_t n)
{
    if (armed.load() && std::this_thread::get_id() != owner)
        throw std::bad_alloc();
    void *p = std::malloc(n ? n : 1);
    if (!p)
        throw std::bad_alloc();
    return p;
}

} // namespace

void *operator new(std::size_t n) { return take(n); }
void *operator new[](std::size_t n) { return take(n); }
void operator delete(void *p) noexcept { std::free(p); }
void operator delete[](void *p) noexcept { std::free(p); }
void operator delete(void *p, std::size_t) noexcept { std::free(p); }
void operator delete[](void *p, std::size_t) noexcept { std::free(p); }

namespace {

TEST(FindZerosAlloc, FailureInASweepThreadReachesTheCaller)
{
    // Degree 4100: the first sweeps are split over up to four threads.
    std::mt19937_64 g(40);
    auto uni = [&] { return std::ldexp(static_cast<double>(g() >> 11), -52) - 1; };
    std::vector<std::complex<double>> p(4101);
    for (auto &x : p) {
        double re = uni();
        x = {re, uni()};
    }
    vq::options opt;
    opt.threads = 4;
    owner = std::this_thread::get_id();
    armed = true;
    bool threw = false;
    try {
        vq::find_zeros(p, opt);
    } catch (const std::bad_alloc &) {
        threw = true;
    }
    armed = false;
    EXPECT_TRUE(threw);
    // And the library still works afterwards.
    vq::result r = vq::find_zeros(p, opt);
    EXPECT_EQ(r.st, vq::status::verified);
}

} // namespace
