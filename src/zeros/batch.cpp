// vq::find_zeros_batch: find_zeros over many polynomials on a pool of
// threads, one polynomial per thread at a time.
#include <velquorin/zeros.h>
#include "zeros_internal.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

namespace vq {

std::vector<result> find_zeros_batch(
    const std::vector<std::vector<std::complex<double>>> &polys,
    const options &opt)
{
    std::vector<result> out(polys.size());
    unsigned nt = detail::threadcount(opt.threads);
    if (nt > polys.size())
        nt = static_cast<unsigned>(std::max<std::size_t>(polys.size(), 1));

    // Each worker takes the next polynomial until none is left and solves
    // it on its own thread; the first exception of any worker (a failed
    // allocation) is passed on.
    options one = opt;
    one.threads = 1;
    std::atomic<std::size_t> next(0);
    std::exception_ptr failure;
    std::mutex lock;
    auto work = [&]() {
        try {
            for (;;) {
                std::size_t k = next.fetch_add(1);
                if (k >= polys.size())
                    break;
                out[k] = find_zeros(polys[k], one);
            }
        } catch (...) {
            std::lock_guard<std::mutex> g(lock);
            if (!failure)
                failure = std::current_exception();
            next.store(polys.size());
        }
    };
    // No exception may leave here while a thread runs (its std::thread
    // would end the process): the handles are reserved before the first
    // start, and a thread that cannot be started, for want of a thread or
    // of the memory for its state, just leaves fewer to do the work.
    std::vector<std::thread> pool;
    pool.reserve(nt - 1);
    for (unsigned t = 1; t < nt; t++) {
        try {
            pool.emplace_back(work);
        } catch (const std::system_error &) {
            break; // fewer threads: the ones started and this one do the work
        } catch (const std::bad_alloc &) {
            break;
        }
    }
    work();
    for (auto &th : pool)
        th.join();
    if (failure)
        std::rethrow_exception(failure);
    return out;
}

} // namespace vq
