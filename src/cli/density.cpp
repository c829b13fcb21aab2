// The counting half of --density: the window and size options, the pixel of
// a zero, and the solving of a stream of chunks over threads.
#include "density.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace vqcli {

namespace {

// Reads the doubles of a comma-separated list; false unless every item is a
// whole finite number and there are exactly want of them.
bool read_list(const std::string &text, std::size_t want, std::vector<double> &out)
{
    out.clear();
    std::size_t at = 0;
    // The bound includes text.size() so that a trailing comma is seen as an empty item and
    // refused: in "1,2," the third item starts at 4, the length of the text. Empty text fails the
    // same way.
    while (at <= text.size()) {
        std::size_t comma = text.find(',', at);
        if (comma == std::string::npos)
            comma = text.size();
        const std::string item = text.substr(at, comma - at);
        if (item.empty())
            return false;
        char *end = nullptr;
        // strtod sets errno on a range error but does not clear it on success, so an old value
        // would reject a good number.
        errno = 0;
        const double v = std::strtod(item.c_str(), &end);
        if (*end != '\0' || errno == ERANGE || !std::isfinite(v))
            return false;
        out.push_back(v);
        at = comma + 1;
    }
    return out.size() == want;
}

} // namespace

std::string parse_window(const std::string &text, density_frame &f)
{
    std::vector<double> v;
    if (!read_list(text, 4, v))
        return "the window must be four finite numbers X0,X1,Y0,Y1, not '" + text + "'";
    // Equal bounds are refused too, since pixel_of divides by both differences. f is written only
    // after every check, so a failure leaves it unchanged.
    if (!(v[0] < v[1]) || !(v[2] < v[3]))
        return "the window needs X0 < X1 and Y0 < Y1";
    f.x0 = v[0];
    f.x1 = v[1];
    f.y0 = v[2];
    f.y1 = v[3];
    return "";
}

std::string parse_size(const std::string &text, density_frame &f)
{
    const std::size_t x = text.find('x');
    // Without an 'x', substr(0, npos) is the whole text and serves for both sides. Only the first
    // 'x' splits: "20x30x40" leaves "30x40" as the height, which the digit test refuses.
    const std::string w = text.substr(0, x), h = x == std::string::npos ? w : text.substr(x + 1);
    auto side = [](const std::string &s, int &out) {
        // Six digits at most keep atoi within the range of int; allowing digits alone rules out
        // signs and blanks.
        if (s.empty() || s.size() > 6 || s.find_first_not_of("0123456789") != std::string::npos)
            return false;
        out = std::atoi(s.c_str());
        return out >= 16 && out <= max_density_side;
    };
    int wi = 0, hi = 0;
    if (!side(w, wi) || !side(h, hi))
        return "the size must be WxH or N, each side from 16 to " +
               std::to_string(max_density_side) + " pixels, not '" + text + "'";
    f.width = wi;
    f.height = hi;
    return "";
}

long long pixel_of(const density_frame &f, std::complex<double> z)
{
    const double re = z.real(), im = z.imag();
    // Written as a negated conjunction so that a NaN part, for which every comparison is false,
    // also gives -1.
    if (!(re >= f.x0 && re <= f.x1 && im >= f.y0 && im <= f.y1))
        return -1;
    // In the default window z = 0 gives column 2 / 4 * 1024 = 512 and row 512, index 512 * 1024 +
    // 512 = 524800. At Re z = 2 the quotient is 1024, which the minimum brings back to 1023. The
    // cast truncates, which equals floor because the value is not negative here.
    const long long col = std::min<long long>(
        f.width - 1, static_cast<long long>((re - f.x0) / (f.x1 - f.x0) * f.width));
    const long long row = std::min<long long>(
        f.height - 1, static_cast<long long>((f.y1 - im) / (f.y1 - f.y0) * f.height));
    return row * f.width + col;
}

density_counts accumulate_density(const polynomial_source &src, const density_frame &f,
                                  const vq::options &opt, unsigned threads,
                                  std::atomic<std::uint64_t> *done)
{
    const std::size_t cells = std::size_t(f.width) * std::size_t(f.height);
    // Shared counts, added to with relaxed atomic steps: a sum does not
    // depend on the order of its terms, so the picture is the same for any
    // thread count, and one array serves every thread.
    std::unique_ptr<std::atomic<std::uint64_t>[]> shared(new std::atomic<std::uint64_t>[cells]);
    // The array form of new used above need not zero the atomics, so each is set before any thread
    // can add to it.
    for (std::size_t k = 0; k < cells; k++)
        shared[k].store(0, std::memory_order_relaxed);
    std::atomic<std::uint64_t> next{0}, polys{0}, zeros{0}, inside{0};
    std::exception_ptr failure;
    std::mutex lock;
    // The threads started below supply the parallelism; each batch call is told to use one, or the
    // two levels would multiply.
    vq::options one = opt;
    one.threads = 1;
    auto work = [&]() {
        try {
            // The buffers of this thread, reused for every chunk it takes.
            std::vector<std::complex<double>> rows;
            vq::batch_result res;
            std::uint64_t mypolys = 0, myzeros = 0, myinside = 0;
            // fetch_add gives each chunk number to exactly one thread, and a thread that finishes
            // early simply takes the next, so slow chunks do not hold up the others.
            for (std::uint64_t c; (c = next.fetch_add(1)) < src.chunks;) {
                std::size_t size = 0;
                const std::size_t m = src.fill(c, rows, size);
                vq::find_zeros_batch(rows.data(), m, size, res, one);
                const std::size_t degree = res.degree;
                for (std::size_t k = 0; k < m; k++) {
                    // The zeros of polynomial k start at k * degree, whatever number was returned:
                    // with degree 3, those of polynomial 2 start at index 6. Only the first got
                    // entries of that stretch are read.
                    const int got = res.returned[k];
                    for (int j = 0; j < got; j++) {
                        const long long at = pixel_of(f, res.zeros[k * degree + std::size_t(j)]);
                        if (at >= 0) {
                            shared[std::size_t(at)].fetch_add(1, std::memory_order_relaxed);
                            myinside++;
                        }
                    }
                    myzeros += std::uint64_t(got);
                }
                mypolys += m;
                if (done)
                    done->fetch_add(m, std::memory_order_relaxed);
            }
            // Totals are kept per thread and added once, which spares the shared counters an
            // atomic step for every zero.
            polys += mypolys;
            zeros += myzeros;
            inside += myinside;
        } catch (...) {
            // An exception leaving a thread's function would end the program, so the first is kept
            // for the caller to rethrow. Moving next to the end makes the other threads stop after
            // the chunk they are on.
            std::lock_guard<std::mutex> g(lock);
            if (!failure)
                failure = std::current_exception();
            next.store(src.chunks);
        }
    };
    if (threads == 0)
        threads = std::max(1u, std::thread::hardware_concurrency());
    // No more threads than chunks, but at least one, so that threads - 1 below cannot wrap around.
    // With no chunks the single worker finds nothing to take and the counts stay zero.
    threads = unsigned(std::min<std::uint64_t>(threads, std::max<std::uint64_t>(src.chunks, 1)));
    std::vector<std::thread> pool;
    pool.reserve(threads - 1);
    for (unsigned t = 1; t < threads; ++t) {
        try {
            pool.emplace_back(work);
        } catch (const std::system_error &) {
            break; // fewer threads do the work
        }
    }
    // The calling thread is a worker too, so the run completes even if no other thread could be
    // started.
    work();
    // Joining makes every relaxed addition visible here and lets failure be read without the lock.
    for (auto &t : pool)
        t.join();
    if (failure)
        std::rethrow_exception(failure);
    density_counts d;
    d.frame = f;
    // Both arrays exist during the copy, 16 bytes a pixel: about 4 GB for a window of 16384 x
    // 16384.
    d.counts.resize(cells);
    for (std::size_t k = 0; k < cells; k++)
        d.counts[k] = shared[k].load(std::memory_order_relaxed);
    d.polynomials = polys.load();
    d.zeros = zeros.load();
    d.inside = inside.load();
    return d;
}

} // namespace vqcli
