// The sources of --density and the whole step from them to the PNG file.
#include "atomic_file.h"
#include "density.h"
#include "ensemble.h"
#include "progress_line.h"
#include "readers.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace vqcli {

// Splits the ensemble's indices into runs of per rows; at least one row is kept even when a single
// polynomial exceeds the coefficient target.
polynomial_source ensemble_source(const ensemble &e)
{
    // Fewer rows a chunk at high degree, so that the chunks still spread
    // over the threads (a chunk of about density_chunk_coefficients).
    const std::uint64_t per = std::max<std::uint64_t>(
        1, std::min<std::uint64_t>(density_chunk,
                                   density_chunk_coefficients / (std::uint64_t(e.degree) + 1)));
    polynomial_source s;
    // Rounded up so that a remainder gets its own chunk: 10 polynomials at 4 a chunk give 3
    // chunks, and fill cuts the last to 2 rows.
    s.chunks = (e.count + per - 1) / per;
    s.polynomials = e.count;
    // The ensemble is captured by value, so the source does not depend on the caller's object.
    // Rows follow from their index alone, so chunks may be filled in any order.
    s.fill = [e, per](std::uint64_t c, std::vector<std::complex<double>> &buf, std::size_t &size) {
        const std::uint64_t first = c * per;
        const std::size_t rows = std::size_t(std::min<std::uint64_t>(per, e.count - first));
        size = std::size_t(e.degree) + 1;
        buf.resize(rows * size);
        for (std::size_t k = 0; k < rows; k++)
            make_row(e, first + k, buf.data() + k * size);
        return rows;
    };
    return s;
}

// The source refers to polys without copying it: the list must outlive the source and stay
// unchanged.
polynomial_source list_source(const std::vector<polynomial> &polys)
{
    // The chunks as [begin, end) ranges of polys, each of one size.
    auto starts = std::make_shared<std::vector<std::size_t>>();
    // A chunk ends when full or when the coefficient count changes: sizes 3, 3, 5 give starts 0
    // and 2, if two fit in a chunk. The empty test comes first, so polys[k - 1] is not read at k =
    // 0.
    for (std::size_t k = 0; k < polys.size(); k++)
        if (starts->empty() || k - starts->back() >= density_chunk ||
            polys[k].coefficients.size() != polys[k - 1].coefficients.size())
            starts->push_back(k);
    // The closing end lets chunk c read starts[c + 1]; an empty list leaves just this entry, hence
    // zero chunks.
    starts->push_back(polys.size());
    polynomial_source s;
    s.chunks = starts->size() - 1;
    s.polynomials = polys.size();
    s.fill = [&polys, starts](std::uint64_t c, std::vector<std::complex<double>> &buf,
                              std::size_t &size) {
        const std::size_t lo = (*starts)[c], hi = (*starts)[c + 1];
        size = polys[lo].coefficients.size();
        buf.resize((hi - lo) * size);
        for (std::size_t k = lo; k < hi; k++)
            std::copy(polys[k].coefficients.begin(), polys[k].coefficients.end(),
                      buf.begin() + std::ptrdiff_t((k - lo) * size));
        return hi - lo;
    };
    return s;
}

// Returns "" or the message of the failed encoding or write; exceptions from the counting pass
// through once the watcher has been joined.
std::string write_density(const std::string &path, const polynomial_source &src,
                          const density_frame &f, const vq::options &opt, unsigned threads,
                          bool progress)
{
    std::atomic<std::uint64_t> done{0};
    std::mutex m;
    std::condition_variable finished;
    bool over = false;
    std::thread watcher;
    if (progress) {
        watcher = std::thread([&]() {
            const auto start = std::chrono::steady_clock::now();
            std::unique_lock<std::mutex> lock(m);
            // A run that finishes within the delay shows nothing, so there is no line to erase.
            if (finished.wait_until(lock, start + progress_delay, [&] { return over; }))
                return;
            for (;;) {
                show_progress("vqroots: counted " + std::to_string(done.load()) + " of " +
                              std::to_string(src.polynomials) + " polynomials");
                // Waiting releases the mutex, which lets stop set over between updates.
                if (finished.wait_for(lock, progress_period, [&] { return over; }))
                    break;
            }
            erase_progress();
        });
    }
    // Must run before the function is left once the watcher has started: the thread uses these
    // locals by reference, and destroying a joinable std::thread terminates the program.
    auto stop = [&]() {
        if (!watcher.joinable())
            return;
        {
            std::lock_guard<std::mutex> lock(m);
            over = true;
        }
        finished.notify_all();
        watcher.join();
    };
    density_counts d;
    try {
        d = accumulate_density(src, f, opt, threads, &done);
    } catch (...) {
        stop();
        throw;
    }
    stop();
    std::string file;
    const std::string e = encode_png(render_density(d), file);
    if (!e.empty())
        return e;
    std::string error;
    if (!write_file_atomically(path, file, error))
        return error;
    return "";
}

} // namespace vqcli
