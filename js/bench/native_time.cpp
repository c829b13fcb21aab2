// native_time: the time of the native front end on polynomials, for the
// Node benchmark (bench.js builds it against a native build and runs it).
//
//   native_time FILE
// FILE: for each polynomial a line with its number of coefficients, then
// one line per coefficient "re im" in C99 hexadecimal, highest power first.
// Prints one line per polynomial: the median seconds of a call of
// vq::find_zeros on one thread, over calls repeated for at least 0.2 s (at
// least 5, after one not counted).
#include <velquorin/zeros.h>

#include <algorithm>
#include <chrono>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: native_time FILE\n");
        return 2;
    }
    std::FILE *f = std::fopen(argv[1], "r");
    if (!f) {
        std::perror(argv[1]);
        return 1;
    }
    vq::options opt;
    opt.threads = 1;
    int size;
    while (std::fscanf(f, "%d", &size) == 1 && size > 0) {
        std::vector<std::complex<double>> a(static_cast<std::size_t>(size));
        for (auto &c : a) {
            double re, im;
            if (std::fscanf(f, "%la %la", &re, &im) != 2) {
                std::fprintf(stderr, "%s: a coefficient is missing\n", argv[1]);
                return 1;
            }
            c = {re, im};
        }
        using clock = std::chrono::steady_clock;
        vq::find_zeros(a, opt);
        std::vector<double> times;
        const auto start = clock::now();
        while (times.size() < 5 || clock::now() - start < std::chrono::milliseconds(200)) {
            const auto t0 = clock::now();
            vq::result r = vq::find_zeros(a, opt);
            times.push_back(std::chrono::duration<double>(clock::now() - t0).count());
            if (r.zeros.size() + 1 != a.size())
                return 1;
        }
        std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
        std::printf("%.9g\n", times[times.size() / 2]);
    }
    return 0;
}
