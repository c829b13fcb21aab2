// vq::find_zeros_batch: many polynomials over a pool of threads, into a
// vector of results or into caller-provided arrays (struct of arrays).
#include <velquorin/zeros.h>
#include "zeros_internal.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <limits>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

namespace vq {

namespace {

// pool: fn(lo, hi, slot) over chunks [lo, hi) that cover [0, count) once,
// on up to threads threads (the calling thread among them), slot the index
// of the thread (0 .. threads - 1) for state of its own.  Each thread takes
// the next chunk until none is left; a chunk is BATCHCHUNK items or fewer,
// so that one atomic step serves many small polynomials.  The first
// exception of any thread (a failed allocation) is rethrown once every
// thread has joined, and the others stop at their next chunk.
template <class Fn>
void pool(std::size_t count, unsigned threads, Fn fn)
{
    unsigned nt = threads;
    if (nt > count)
        nt = static_cast<unsigned>(std::max<std::size_t>(count, 1));
    // Chunks of at most BATCHCHUNK, and at least 8 per thread so that an
    // uneven chunk at the end costs little.
    std::size_t chunk = std::max<std::size_t>(
        1, std::min<std::size_t>(detail::BATCHCHUNK, count / (8 * std::size_t(nt))));
    std::atomic<std::size_t> next(0);
    std::exception_ptr failure;
    std::mutex lock;
    auto work = [&](unsigned slot) {
        try {
            for (;;) {
                std::size_t lo = next.fetch_add(chunk);
                if (lo >= count)
                    break;
                fn(lo, std::min(count, lo + chunk), slot);
            }
        } catch (...) {
            std::lock_guard<std::mutex> g(lock);
            if (!failure)
                failure = std::current_exception();
            next.store(count);
        }
    };
    // No exception may leave here while a thread runs (its std::thread
    // would end the process): the handles are reserved before the first
    // start, and a thread that cannot be started, for want of a thread or
    // of the memory for its state, just leaves fewer to do the work.
    std::vector<std::thread> threadsrun;
    threadsrun.reserve(nt - 1);
    for (unsigned t = 1; t < nt; t++) {
        try {
            threadsrun.emplace_back(work, t);
        } catch (const std::system_error &) {
            break;
        } catch (const std::bad_alloc &) {
            break;
        }
    }
    work(0);
    for (auto &th : threadsrun)
        th.join();
    if (failure)
        std::rethrow_exception(failure);
}

// Writes result r into row k of the arrays (degree entries a row), padding
// past its zeros as batch_arrays says.
void putrow(const batch_arrays &out, std::size_t k, std::size_t degree, const result &r)
{
    const std::size_t m = r.zeros.size(), at = k * degree;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    out.st[k] = r.st;
    if (out.returned)
        out.returned[k] = static_cast<int>(m);
    if (out.region_inside)
        out.region_inside[k] = r.region_inside;
    if (out.region_undecided)
        out.region_undecided[k] = r.region_undecided;
    if (out.sweeps)
        out.sweeps[k] = r.sweeps;
    std::copy(r.zeros.begin(), r.zeros.end(), out.zeros + at);
    std::fill(out.zeros + at + m, out.zeros + at + degree, std::complex<double>(nan, nan));
    if (out.radius) {
        std::copy(r.radius.begin(), r.radius.end(), out.radius + at);
        std::fill(out.radius + at + m, out.radius + at + degree, nan);
    }
    if (out.cluster) {
        std::copy(r.cluster.begin(), r.cluster.end(), out.cluster + at);
        std::fill(out.cluster + at + m, out.cluster + at + degree, 0);
    }
    if (out.real) {
        std::copy(r.real.begin(), r.real.end(), out.real + at);
        std::fill(out.real + at + m, out.real + at + degree, realness::undecided);
    }
    if (out.in_region) {
        std::copy(r.in_region.begin(), r.in_region.end(), out.in_region + at);
        std::fill(out.in_region + at + m, out.in_region + at + degree, placement::undecided);
    }
    if (out.cluster_of) {
        std::copy(r.cluster_of.begin(), r.cluster_of.end(), out.cluster_of + at);
        std::fill(out.cluster_of + at + m, out.cluster_of + at + degree, -1);
    }
    if (out.cluster_centre || out.cluster_radius)
        for (std::size_t j = 0; j < degree; j++) {
            const int c = j < m ? r.cluster_of[j] : -1;
            if (out.cluster_centre)
                out.cluster_centre[at + j] =
                    c < 0 ? std::complex<double>(nan, nan) : r.clusters[c].centre;
            if (out.cluster_radius)
                out.cluster_radius[at + j] = c < 0 ? nan : r.clusters[c].radius;
        }
}

} // namespace

std::vector<result> find_zeros_batch(
    const std::vector<std::vector<std::complex<double>>> &polys,
    const options &opt)
{
    std::vector<result> out(polys.size());
    // One polynomial to a thread, each on one thread, and no progress
    // reports (they would come from several threads at once).
    options one = opt;
    one.threads = 1;
    one.progress = nullptr;
    pool(polys.size(), detail::threadcount(opt.threads),
         [&](std::size_t lo, std::size_t hi, unsigned) {
             for (std::size_t k = lo; k < hi; k++)
                 out[k] = find_zeros(polys[k], one);
         });
    return out;
}

void find_zeros_batch(const std::complex<double> *coeffs, std::size_t count,
                      std::size_t size, const batch_arrays &out, const options &opt)
{
    const std::size_t degree = size > 0 ? size - 1 : 0;
    options one = opt;
    one.threads = 1;
    one.progress = nullptr;
    // One result per thread, reused for every row it solves: its vectors
    // keep their capacity from row to row.  Each on cache lines of its own:
    // every call writes the result's fields and its vectors' ends, and
    // neighbours in one array would pass those lines between cores.
    struct alignas(64) ownresult {
        result r;
    };
    unsigned nt = detail::threadcount(opt.threads);
    std::vector<ownresult> slots(std::min<std::size_t>(nt, std::max<std::size_t>(count, 1)));
    pool(count, nt, [&](std::size_t lo, std::size_t hi, unsigned slot) {
        result &r = slots[slot].r;
        for (std::size_t k = lo; k < hi; k++) {
            detail::find_zeros_into(r, coeffs + k * size, size, one);
            putrow(out, k, degree, r);
        }
    });
}

void find_zeros_batch(const std::complex<double> *coeffs, std::size_t count,
                      std::size_t size, batch_result &out, const options &opt)
{
    const std::size_t degree = size > 0 ? size - 1 : 0;
    const std::size_t cells = count * degree;
    out.count = count;
    out.degree = degree;
    out.st.resize(count);
    out.returned.resize(count);
    out.region_inside.resize(count);
    out.region_undecided.resize(count);
    out.sweeps.resize(count);
    out.zeros.resize(cells);
    out.radius.resize(cells);
    out.cluster.resize(cells);
    out.real.resize(cells);
    out.in_region.resize(cells);
    find_zeros_batch(coeffs, count, size, out.arrays(), opt);
}

} // namespace vq
