// precise_threads: many precise calls at once, as vqroots --digits -j runs
// them, with the front end inside each call on one thread (what callers that
// run calls in parallel now pass) against one thread per core (what every
// call used before precise_options::threads).
//
//   precise_threads [digits [calls [rounds [degree ...]]]]
//
// For each degree: `calls` random complex polynomials (coefficients uniform
// in the unit square, a fixed seed) solved on `calls` threads at once, the
// two variants taking turns `rounds` times; prints the median wall time of
// each and whether both gave the same strings.  Takes calls threads and
// more: hold the benchmark lock while it runs on a shared machine.
#include <velquorin/precise.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using poly = std::vector<std::complex<double>>;

std::string flatten(const vq::precise_result &r)
{
    std::string s = std::to_string(static_cast<int>(r.st)) + ":";
    for (const vq::precise_zero &z : r.zeros)
        s += z.re + " " + z.im + " " + z.radius + ";";
    return s;
}

// Every polynomial on a thread of its own, the front end of each call on
// `inner` threads (0: one per core); the wall time in seconds.
double run(const std::vector<poly> &polys, int digits, unsigned inner,
           std::vector<std::string> &out)
{
    out.assign(polys.size(), std::string());
    auto t0 = std::chrono::steady_clock::now();
    std::vector<std::thread> pool;
    for (std::size_t k = 0; k < polys.size(); k++)
        pool.emplace_back([&, k] {
            vq::precise_options o;
            o.digits = digits;
            o.threads = inner;
            out[k] = flatten(vq::find_zeros_precise(polys[k], o));
        });
    for (std::thread &t : pool)
        t.join();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    int digits = argc > 1 ? std::atoi(argv[1]) : 16;
    int calls = argc > 2 ? std::atoi(argv[2]) : 4;
    int rounds = argc > 3 ? std::atoi(argv[3]) : 3;
    std::vector<int> degrees;
    for (int i = 4; i < argc; i++)
        degrees.push_back(std::atoi(argv[i]));
    if (degrees.empty())
        degrees = {1000, 2000};
    if (digits < 1 || calls < 1 || rounds < 1) {
        std::fprintf(stderr, "usage: precise_threads [digits [calls [rounds [degree ...]]]]\n");
        return 2;
    }
    std::printf("%d calls at once, %d digits, %u cores, median of %d rounds taking turns\n",
                calls, digits, std::thread::hardware_concurrency(), rounds);
    std::printf("degree  inner one per core  inner one thread  same strings\n");
    std::mt19937_64 rng(20261224);
    std::uniform_real_distribution<double> u(-1, 1);
    for (int n : degrees) {
        std::vector<poly> polys(static_cast<std::size_t>(calls));
        for (poly &p : polys)
            for (int k = 0; k <= n; k++)
                p.push_back({u(rng), u(rng)});
        std::vector<double> all, one;
        std::vector<std::string> a, b;
        bool same = true;
        for (int r = 0; r < rounds; r++) {
            // Alternate which variant goes first, so that neither always
            // meets the machine's load of the other.
            if (r % 2 == 0) {
                all.push_back(run(polys, digits, 0, a));
                one.push_back(run(polys, digits, 1, b));
            } else {
                one.push_back(run(polys, digits, 1, b));
                all.push_back(run(polys, digits, 0, a));
            }
            same = same && a == b;
        }
        std::printf("%6d  %16.3f s  %14.3f s  %s\n", n, median(all), median(one),
                    same ? "yes" : "NO");
    }
    return 0;
}
