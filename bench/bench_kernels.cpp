// bench_kernels: the kernels that the shift stages spend their time in, per
// coefficient, beside the latency floor of the Horner recurrence.
//
// One Horner step q = q w + c is, in each of its parts, a multiply, an add
// of two products and an add of the coefficient, each waiting for the one
// before: the step cannot finish sooner than mul + add + add latencies after
// the previous one.  "madchain" runs exactly that recurrence with nothing
// else (no loads, no stores), so it measures the floor on this machine;
// "addchain" is a chain of dependent adds, one add latency per step, from
// which the clock can be read (ns per step / add latency in cycles).
//
// Counter "per_coef": time per coefficient (per step for the chains).
#include "solver_internal.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using C = benchmark::Counter;

void percoef(benchmark::State &state, double n)
{
    state.counters["per_coef"] = C(n, C::kIsIterationInvariantRate | C::kInvert);
}

struct arrays {
    std::vector<double> cr, ci, qr, qi;
    explicit arrays(int n) : cr(n + 1), ci(n + 1), qr(n + 1), qi(n + 1)
    {
        for (int k = 0; k <= n; k++) {
            cr[k] = 1.0 / (k + 1);
            ci[k] = -0.5 / (k + 2);
        }
    }
};

// evalquot: Horner with every partial sum stored, at a point of modulus ~0.9
// (the values neither grow nor vanish over the chain).
void evalquotkernel(benchmark::State &state)
{
    int n = static_cast<int>(state.range(0));
    arrays a(n);
    double wr = 0.6, wi = -0.67, vr = 0, vi = 0;
    for (auto _ : state) {
        evalquot(n, wr, wi, a.cr.data(), a.ci.data(), a.qr.data(), a.qi.data(), &vr, &vi);
        benchmark::DoNotOptimize(vr);
        benchmark::DoNotOptimize(vi);
        benchmark::ClobberMemory();
    }
    percoef(state, n + 1);
}

// nexthpoly with a step taken: h[j] = t hq[j-1] + pq[j], independent in j.
void nexthpolykernel(benchmark::State &state)
{
    int n = static_cast<int>(state.range(0));
    std::vector<double> hr(n + 1), hi(n + 1), pqr(n + 1, 0.25), pqi(n + 1, -0.125),
        hqr(n + 1, 0.5), hqi(n + 1, 0.75);
    SolverState &st = vqstate;
    st.hpolyr = hr.data();
    st.hpolyi = hi.data();
    st.pquotr = pqr.data();
    st.pquoti = pqi.data();
    st.hquotr = hqr.data();
    st.hquoti = hqi.data();
    st.ndeg = n;
    st.stepr = 0.3;
    st.stepi = -0.2;
    for (auto _ : state) {
        nexthpoly(0);
        benchmark::DoNotOptimize(hr.data());
        benchmark::ClobberMemory();
    }
    st.hpolyr = st.hpolyi = st.pquotr = st.pquoti = st.hquotr = st.hquoti = nullptr;
    percoef(state, n);
}

// errbound: one modulus (a division and a square root) per partial sum.
void errboundkernel(benchmark::State &state)
{
    int n = static_cast<int>(state.range(0));
    arrays a(n);
    double e = 0;
    for (auto _ : state) {
        e = errbound(n, a.cr.data(), a.ci.data(), 0.9, 1e-3, 2.2e-16, 6.3e-16);
        benchmark::DoNotOptimize(e);
    }
    percoef(state, n + 1);
}

// The Horner recurrence alone, coefficients held in registers.
void madchain(benchmark::State &state)
{
    int n = static_cast<int>(state.range(0));
    double wr = 0.6, wi = -0.67, cr = 0.3, ci = -0.1;
    benchmark::DoNotOptimize(wr);
    benchmark::DoNotOptimize(wi);
    for (auto _ : state) {
        double pr = 1, pi = 0;
        for (int k = 0; k < n; k++) {
            double t = (pr * wr - pi * wi) + cr;
            pi = (pr * wi + pi * wr) + ci;
            pr = t;
        }
        benchmark::DoNotOptimize(pr);
        benchmark::DoNotOptimize(pi);
    }
    percoef(state, n);
}

// A chain of dependent adds (the compiler may not reorder them).
void addchain(benchmark::State &state)
{
    int n = static_cast<int>(state.range(0));
    double d = 1e-300;
    benchmark::DoNotOptimize(d);
    for (auto _ : state) {
        double x = 1;
        for (int k = 0; k < n; k++)
            x = x + d;
        benchmark::DoNotOptimize(x);
    }
    percoef(state, n);
}

} // namespace

BENCHMARK(evalquotkernel)->Name("evalquot")->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(nexthpolykernel)->Name("nexthpoly")->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(errboundkernel)->Name("errbound")->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(madchain)->Arg(1000)->Arg(10000);
BENCHMARK(addchain)->Arg(1000)->Arg(10000);

BENCHMARK_MAIN();
