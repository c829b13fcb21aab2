// The threads of the front end: a range split over threads, and the number
// of threads options::threads asks for.
#include "zeros_internal.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace vq {
namespace detail {

unsigned threadcount(unsigned asked)
{
    unsigned nt = asked ? asked : std::thread::hardware_concurrency();
    return nt ? nt : 1;
}

void parallelfor(unsigned threads, int m, const std::function<void(int, int)> &fn)
{
    unsigned use = std::max(1u, std::min(threads, static_cast<unsigned>(std::max(m, 1))));
    auto bound = [&](unsigned t) {
        return static_cast<int>(static_cast<long long>(m) * t / use);
    };
    // An exception (a failed allocation) in any range is passed on once
    // every thread has ended; the first one wins.
    std::exception_ptr failure;
    std::mutex lock;
    auto run = [&](int lo, int hi) {
        try {
            fn(lo, hi);
        } catch (...) {
            std::lock_guard<std::mutex> g(lock);
            if (!failure)
                failure = std::current_exception();
        }
    };
    std::vector<std::thread> pool;
    unsigned t = 1;
    for (; t < use; t++) {
        try {
            pool.emplace_back(run, bound(t), bound(t + 1));
        } catch (const std::system_error &) {
            break;
        }
    }
    run(0, bound(1));
    if (t < use)
        run(bound(t), m);
    for (auto &th : pool)
        th.join();
    if (failure)
        std::rethrow_exception(failure);
}

void parallelchunks(unsigned threads, int m, int chunk,
                    const std::function<void(unsigned, int, int)> &fn)
{
    chunk = std::max(chunk, 1);
    const int chunks = m <= 0 ? 0 : (m - 1) / chunk + 1;
    unsigned use = std::max(1u, std::min(threads, static_cast<unsigned>(std::max(chunks, 1))));
    // The next chunk to be taken; a thread takes one, runs it, and comes
    // back until none are left.  After a failure the others stop taking.
    std::atomic<int> next{0};
    std::atomic<bool> failed{false};
    std::exception_ptr failure;
    std::mutex lock;
    auto run = [&](unsigned slot) {
        try {
            for (;;) {
                if (failed.load(std::memory_order_relaxed))
                    return;
                int k = next.fetch_add(1, std::memory_order_relaxed);
                if (k >= chunks)
                    return;
                long long lo = static_cast<long long>(k) * chunk;
                fn(slot, static_cast<int>(lo), static_cast<int>(std::min<long long>(lo + chunk, m)));
            }
        } catch (...) {
            failed.store(true, std::memory_order_relaxed);
            std::lock_guard<std::mutex> g(lock);
            if (!failure)
                failure = std::current_exception();
        }
    };
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < use; t++) {
        try {
            pool.emplace_back(run, t);
        } catch (const std::system_error &) {
            // The chunks left are taken by the threads that did start.
            break;
        }
    }
    run(0);
    for (auto &th : pool)
        th.join();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace detail
} // namespace vq
