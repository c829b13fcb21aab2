// random_timing: vq::find_zeros on seeded random polynomials (Gaussian
// coefficients, complex and real, degrees 10, 100 and 1,000), the fastest
// of three runs per family in microseconds per polynomial, the count left
// unverified, and an FNV-1a fingerprint of every zero and radius.  Built
// against two revisions and run in turns, it tells whether a change keeps
// the bits and the time of polynomials without multiple zeros.  Not part
// of the build:
//
//   g++ -std=c++17 -O2 -ffp-contract=off -Isrc/zeros/include -IB/include tools/random_timing.cpp B/src/zeros/libzeros.a B/src/zerofinder/libzerofinder.a -lpthread -o B/random_timing
#include <velquorin/zeros.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

using cd = std::complex<double>;

namespace {

double now()
{
    return std::chrono::duration<double>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// FNV-1a over the bytes of x.
template <class T>
void mix(std::uint64_t &h, const T &x)
{
    unsigned char b[sizeof x];
    std::memcpy(b, &x, sizeof x);
    for (unsigned char c : b) {
        h ^= c;
        h *= 1099511628211ull;
    }
}

} // namespace

int main()
{
    const int degrees[] = {10, 100, 1000};
    const int counts[] = {2000, 200, 10};
    for (int real = 0; real < 2; real++) {
        for (int d = 0; d < 3; d++) {
            std::mt19937_64 g(42 + d + 10 * real);
            std::normal_distribution<double> normal;
            std::vector<std::vector<cd>> polys(static_cast<std::size_t>(counts[d]));
            for (auto &p : polys) {
                p.resize(static_cast<std::size_t>(degrees[d]) + 1);
                for (cd &c : p)
                    c = real ? cd(normal(g), 0) : cd(normal(g), normal(g));
            }
            std::uint64_t h = 14695981039346656037ull;
            double best = 1e300;
            int unverified = 0;
            vq::options opt;
            opt.threads = 1;
            for (int rep = 0; rep < 3; rep++) {
                double t0 = now();
                for (const auto &p : polys) {
                    vq::result r = vq::find_zeros(p, opt);
                    if (rep == 0) {
                        unverified += r.st != vq::status::verified;
                        for (cd z : r.zeros)
                            mix(h, z);
                        for (double x : r.radius)
                            mix(h, x);
                    }
                }
                best = std::min(best, (now() - t0) / static_cast<double>(polys.size()));
            }
            std::printf("%s degree %4d: %9.1f us per polynomial, %d unverified, bits %016llx\n",
                        real ? "real   " : "complex", degrees[d], best * 1e6, unverified,
                        static_cast<unsigned long long>(h));
        }
    }
}
