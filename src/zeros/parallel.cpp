// The threads of the front end: a range split over threads, and the number
// of threads options::threads asks for.
#include "zeros_internal.h"

#include <algorithm>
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

} // namespace detail
} // namespace vq
