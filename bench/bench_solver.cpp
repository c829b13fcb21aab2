// bench_solver: velquorin on generated polynomials, by family and degree.
// Counters: "per_zero" is the time per zero found, "per_zero_deg" that time
// divided by the degree as well (flat where the cost grows as degree^2);
// "found" is the number of zeros that the call returned.  Standard output is
// a null sink while a benchmark runs, so the echo costs nothing.
#include <velquorin/velquorin.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <iostream>
#include <vector>

namespace {

// Normal deviates from a seeded splitmix64 and Box-Muller: the same numbers
// with every compiler and standard library.
struct gauss {
    std::uint64_t s;
    bool have = false;
    double spare = 0;
    explicit gauss(std::uint64_t seed) : s(seed) {}
    double uniform()
    {
        std::uint64_t z = (s += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        z ^= z >> 31;
        return (static_cast<double>(z >> 11) + 0.5) * 0x1p-53; // (0, 1)
    }
    double next()
    {
        if (have) {
            have = false;
            return spare;
        }
        double r = std::sqrt(-2 * std::log(uniform()));
        double t = 6.283185307179586 * uniform();
        spare = r * std::sin(t);
        have = true;
        return r * std::cos(t);
    }
};

struct poly {
    std::vector<double> r, i; // highest power first
};

poly randompoly(int n, bool real, std::uint64_t seed)
{
    gauss g(seed);
    poly p;
    for (int k = 0; k <= n; k++) {
        p.r.push_back(g.next());
        p.i.push_back(real ? 0.0 : g.next());
    }
    return p;
}

// prod (z - w) over the given zeros, in double.
poly fromzeros(const std::vector<std::complex<double>> &zeros)
{
    std::vector<std::complex<double>> c{1.0};
    for (const auto &w : zeros) {
        c.push_back(0.0);
        for (size_t k = c.size() - 1; k >= 1; k--)
            c[k] -= w * c[k - 1];
    }
    poly p;
    for (const auto &x : c) {
        p.r.push_back(x.real());
        p.i.push_back(x.imag());
    }
    return p;
}

void run(benchmark::State &state, const poly &p)
{
    int n = static_cast<int>(p.r.size()) - 1;
    std::vector<double> zr(n), zi(n);
    int found = 0;
    std::streambuf *saved = std::cout.rdbuf(nullptr);
    for (auto _ : state) {
        found = velquorin(p.r.data(), p.i.data(), n, zr.data(), zi.data());
        benchmark::DoNotOptimize(zr.data());
        benchmark::ClobberMemory();
    }
    std::cout.rdbuf(saved);
    std::cout.clear();
    using C = benchmark::Counter;
    state.counters["per_zero"] = C(n, C::kIsIterationInvariantRate | C::kInvert);
    state.counters["per_zero_deg"] =
        C(static_cast<double>(n) * n, C::kIsIterationInvariantRate | C::kInvert);
    state.counters["found"] = found;
}

void randomcomplex(benchmark::State &state)
{
    int n = static_cast<int>(state.range(0));
    run(state, randompoly(n, false, 1000 + n));
}

void randomreal(benchmark::State &state)
{
    int n = static_cast<int>(state.range(0));
    run(state, randompoly(n, true, 2000 + n));
}

// z^n - 1.
void unity(benchmark::State &state)
{
    int n = static_cast<int>(state.range(0));
    poly p;
    p.r.assign(n + 1, 0.0);
    p.i.assign(n + 1, 0.0);
    p.r[0] = 1;
    p.r[n] = -1;
    run(state, p);
}

// (z - 1)(z - 2)...(z - n).
void wilkinson(benchmark::State &state)
{
    int n = static_cast<int>(state.range(0));
    std::vector<std::complex<double>> z;
    for (int k = 1; k <= n; k++)
        z.emplace_back(k, 0);
    run(state, fromzeros(z));
}

// Five zeros on a circle of radius 1e-5 about 0.5 + 0.5i, the rest normal.
void clustered(benchmark::State &state)
{
    int n = static_cast<int>(state.range(0));
    gauss g(3000 + n);
    std::vector<std::complex<double>> z;
    for (int k = 0; k < 5; k++)
        z.push_back(std::complex<double>(0.5, 0.5) + std::polar(1e-5, 1.2566370614359172 * k));
    while (static_cast<int>(z.size()) < n) {
        double a = g.next();
        z.emplace_back(a, g.next());
    }
    run(state, fromzeros(z));
}

const std::vector<std::int64_t> DEGREES = {10, 20, 50, 100, 200, 500, 1000};

} // namespace

BENCHMARK(randomcomplex)->ArgsProduct({DEGREES})->Unit(benchmark::kMicrosecond);
BENCHMARK(randomreal)->ArgsProduct({DEGREES})->Unit(benchmark::kMicrosecond);
BENCHMARK(unity)->ArgsProduct({DEGREES})->Unit(benchmark::kMicrosecond);
BENCHMARK(wilkinson)->Arg(10)->Arg(15)->Arg(20)->Unit(benchmark::kMicrosecond);
BENCHMARK(clustered)->Arg(20)->Arg(50)->Arg(100)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
