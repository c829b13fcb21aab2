// speed: the front end vq::find_zeros timed against its own variants and
// the plain-double yardstick, side by side in one run.
//
//     speed degrees D1,D2,...  [--polys P] [--rounds R] [--threads T]
//                              [--variants auto,solver,plain,velquorin]
//                              [--kind mixed|complex|real]
//     speed batch N [--degree D] [--threads T1,T2,...] [--forms vector,arrays]
//     speed sums N1,N2,... [--threads T]
//
// degrees: for each degree, P random polynomials (complex, then real, or
// all of the --kind asked; parts uniform in [-1, 1) from a fixed generator).  Each variant solves each
// polynomial once per round, the variants in turns that rotate by one from
// round to round, so that all see the same load of a shared machine; a
// line per degree and variant gives the median time per call over the
// rounds (the sum over the P polynomials, divided by P), the sweeps, the
// starting points the zero finder gave and the largest radius relative to
// its zero.
//   auto      vq::find_zeros as shipped
//   solver    starting points from the zero finder, then the circles of the
//             Newton polygon (auto takes the circles alone)
//   quadratic auto with the direct pair sums and products at every degree
//             (auto takes the multipole ones at high degree)
//   plain     the plain-double Aberth yardstick (bench/plainaberth.cpp)
//   velquorin the zero finder alone
// --threads sets options::threads of the find_zeros variants (default 1).
//
//     speed high D1,D2,... [--threads T] [--variants auto,quadratic] [--stages 1]
//
// high: for each degree one polynomial with complex Gaussian coefficients
// (fixed generator), each variant once, in turns; a line per degree and
// variant gives the time, the zeros in a disk of their own (of the degree),
// the status, the sweeps, the largest radius relative to its zero and the
// peak resident memory of the process so far (run one degree per process
// for the memory of each).  --threads as for degrees, default 0 (all).
// --stages 1 also writes every progress report of each call to standard
// error: the stage, the seconds since the call began, the sweeps, the zeros
// converged and (on Linux) the resident memory at that moment, so that the
// time and memory of each stage and sweep can be read off.
//
// sums: the multipole tree of N points crowded near the unit circle (its
// build on T threads, default 0: all) and, on one thread, its Cauchy and log
// sums per point beside the direct sum (sums() below).
//
// batch: find_zeros_batch on N random complex polynomials of degree D
// (default 10) with each thread count T (0 = one per core, the default), in
// the vector form and the struct-of-arrays form (a batch_result reused from
// run to run); prints polynomials per second, the best of three runs.
#include "solvers.h"
#include "zeros_internal.h"
#include "multipole.h"

#include <velquorin/velquorin.h>
#include <velquorin/zeros.h>

#include <sys/resource.h>
#ifdef __linux__
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using cd = std::complex<double>;
using poly = std::vector<cd>;

double now()
{
    using clock = std::chrono::steady_clock;
    return std::chrono::duration<double>(clock::now().time_since_epoch()).count();
}

poly randompoly(int n, bool real, std::mt19937_64 &g)
{
    auto uni = [&] { return std::ldexp(static_cast<double>(g() >> 11), -52) - 1; };
    poly c(static_cast<std::size_t>(n) + 1);
    for (cd &x : c) {
        double re = uni();
        double im = real ? 0.0 : uni();
        x = cd(re, im);
    }
    return c;
}

std::vector<std::string> splitlist(const std::string &s)
{
    std::vector<std::string> out;
    std::stringstream in(s);
    std::string item;
    while (std::getline(in, item, ','))
        if (!item.empty())
            out.push_back(item);
    return out;
}

struct outcome {
    int sweeps = 0, found = 0;
    double relrad = 0;
};

// One call of variant v on p; the outcome of find_zeros variants.
outcome run(const std::string &v, const poly &p, unsigned threads)
{
    outcome o;
    int n = static_cast<int>(p.size()) - 1;
    if (v == "plain" || v == "velquorin") {
        std::vector<double> cr(p.size()), ci(p.size()), zr(n), zi(n);
        for (std::size_t k = 0; k < p.size(); k++) {
            cr[k] = p[k].real();
            ci[k] = p[k].imag();
        }
        if (v == "plain") {
            o.found = solveplainaberth(cr.data(), ci.data(), n, zr.data(), zi.data());
        } else {
            std::streambuf *saved = std::cout.rdbuf(nullptr);
            o.found = velquorin(cr.data(), ci.data(), n, zr.data(), zi.data());
            std::cout.rdbuf(saved);
            std::cout.clear();
        }
        return o;
    }
    using vq::detail::route;
    route how = v == "solver"      ? route::solver
                : v == "quadratic" ? route::quadratic
                                   : route::automatic;
    vq::options opt;
    opt.threads = threads;
    vq::result r = vq::detail::find_zeros_route(p.data(), p.size(), opt, how);
    o.sweeps = r.sweeps;
    o.found = r.solver_found;
    for (std::size_t k = 0; k < r.zeros.size(); k++)
        o.relrad = std::max(o.relrad, r.radius[k] / std::abs(r.zeros[k]));
    return o;
}

int degrees(const std::vector<int> &degs, int polys, int rounds, unsigned threads,
            const std::vector<std::string> &variants, const std::string &kind)
{
    std::printf("degree\tvariant\tthreads\tseconds\tsweeps\tsolver_found\tmax_rel_radius\n");
    std::mt19937_64 g(12);
    for (int n : degs) {
        std::vector<poly> set;
        for (int k = 0; k < polys; k++)
            set.push_back(randompoly(n, kind == "real" || (kind == "mixed" && k % 2 == 1), g));
        int m = static_cast<int>(variants.size());
        std::vector<std::vector<double>> times(m);
        std::vector<outcome> last(m);
        std::vector<double> sweeps(m, 0);
        std::vector<double> found(m, 0);
        // A call made once before timing, to size the batch of repeats.
        for (int round = 0; round < rounds; round++)
            for (int j = 0; j < m; j++) {
                int v = (j + round) % m;
                double t0 = now();
                double sw = 0, fd = 0, rr = 0;
                for (const poly &p : set) {
                    outcome o = run(variants[v], p, threads);
                    sw += o.sweeps;
                    fd += o.found;
                    rr = std::max(rr, o.relrad);
                }
                times[v].push_back((now() - t0) / polys);
                sweeps[v] = sw / polys;
                found[v] = fd / polys;
                last[v].relrad = rr;
            }
        for (int v = 0; v < m; v++) {
            std::vector<double> &t = times[v];
            std::nth_element(t.begin(), t.begin() + t.size() / 2, t.end());
            std::printf("%d\t%s\t%u\t%.4g\t%.1f\t%.1f\t%.2g\n", n, variants[v].c_str(), threads,
                        t[t.size() / 2], sweeps[v], found[v], last[v].relrad);
        }
        std::fflush(stdout);
    }
    return 0;
}

// The resident memory of the process now, in MB (Linux: /proc/self/statm;
// elsewhere -1).
double residentmb()
{
#ifdef __linux__
    std::FILE *f = std::fopen("/proc/self/statm", "r");
    if (!f)
        return -1;
    long pages = 0, res = 0;
    int got = std::fscanf(f, "%ld %ld", &pages, &res);
    std::fclose(f);
    return got == 2 ? static_cast<double>(res) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1048576.0
                    : -1;
#else
    return -1;
#endif
}

// A progress function for --stages: one line per report on standard error,
// the call's start time in context.
void stageline(const vq::progress_report &r, void *context)
{
    double t0 = *static_cast<const double *>(context);
    std::fprintf(stderr, "stage\t%s\t%d\t%.3f\t%d\t%d\t%.0f\n", r.stage, r.step, now() - t0,
                 r.sweeps, r.converged, residentmb());
}

int high(const std::vector<int> &degs, unsigned threads,
         const std::vector<std::string> &variants, bool stages)
{
    if (stages)
        std::fprintf(stderr, "stage\tname\tstep\tseconds\tsweeps\tconverged\tresident_MB\n");
    std::printf("degree\tvariant\tthreads\tseconds\talone\tstatus\tsweeps\tmax_rel_radius\tpeak_MB\n");
    for (int n : degs) {
        std::mt19937_64 g(static_cast<unsigned long long>(n));
        std::normal_distribution<double> gauss(0, 1);
        poly p(static_cast<std::size_t>(n) + 1);
        for (cd &x : p) {
            double re = gauss(g);
            x = cd(re, gauss(g));
        }
        for (const std::string &v : variants) {
            using vq::detail::route;
            vq::options opt;
            opt.threads = threads;
            double t0 = now();
            if (stages) {
                opt.progress = stageline;
                opt.progress_context = &t0;
            }
            vq::result r = vq::detail::find_zeros_route(
                p.data(), p.size(), opt, v == "quadratic" ? route::quadratic : route::automatic);
            double t = now() - t0;
            int alone = 0;
            double relrad = 0;
            for (std::size_t k = 0; k < r.zeros.size(); k++) {
                alone += r.cluster[k] == 1;
                relrad = std::max(relrad, r.radius[k] / std::abs(r.zeros[k]));
            }
            struct rusage ru;
            getrusage(RUSAGE_SELF, &ru);
            std::printf("%d\t%s\t%u\t%.4g\t%d\t%s\t%d\t%.2g\t%.0f\n", n, v.c_str(), threads, t,
                        alone, r.st == vq::status::verified ? "verified" : "unverified",
                        r.sweeps, relrad, ru.ru_maxrss / 1024.0);
            std::fflush(stdout);
        }
    }
    return 0;
}

// One timed run of find_zeros_batch in the given form on set (vectors) or
// flat (the same polynomials as one row-major array); the verified count.
double batchrun(const std::string &form, const std::vector<poly> &set,
                const std::vector<cd> &flat, int degree, const vq::options &opt,
                vq::batch_result &pooled, std::size_t &verified)
{
    double t0 = now();
    verified = 0;
    if (form == "vector") {
        std::vector<vq::result> out = vq::find_zeros_batch(set, opt);
        double t = now() - t0;
        for (const vq::result &r : out)
            verified += r.st == vq::status::verified;
        return t;
    }
    vq::find_zeros_batch(flat.data(), set.size(), static_cast<std::size_t>(degree) + 1,
                         pooled, opt);
    double t = now() - t0;
    for (vq::status st : pooled.st)
        verified += st == vq::status::verified;
    return t;
}

// batch: N random complex polynomials of degree D, best of three runs per
// thread count and form; the forms take turns within each run.
//   threads  the thread counts, e.g. {0} or {1, 2, 4, 8, 15}
//   forms    "vector" (std::vector<result>) and/or "arrays" (batch_result,
//            reused from run to run: the pooled form)
int batch(int count, int degree, const std::vector<unsigned> &threads,
          const std::vector<std::string> &forms)
{
    std::mt19937_64 g(5);
    std::vector<poly> set;
    std::vector<cd> flat;
    set.reserve(static_cast<std::size_t>(count));
    for (int k = 0; k < count; k++) {
        set.push_back(randompoly(degree, false, g));
        flat.insert(flat.end(), set.back().begin(), set.back().end());
    }
    std::printf("form\tdegree\tthreads\tpolynomials\tseconds\tpolys/s\tverified\n");
    vq::batch_result pooled;
    for (unsigned nt : threads) {
        vq::options opt;
        opt.threads = nt;
        std::vector<double> best(forms.size(), HUGE_VAL);
        std::vector<std::size_t> verified(forms.size(), 0);
        for (int run = 0; run < 3; run++)
            for (std::size_t f = 0; f < forms.size(); f++)
                best[f] = std::min(best[f], batchrun(forms[f], set, flat, degree, opt, pooled,
                                                     verified[f]));
        for (std::size_t f = 0; f < forms.size(); f++)
            std::printf("%s\t%d\t%u\t%d\t%.4g\t%.4g\t%zu verified\n", forms[f].c_str(), degree, nt,
                        count, best[f], count / best[f], verified[f]);
        std::fflush(stdout);
    }
    return 0;
}

// sums: for each n, n points crowded near the unit circle as the zeros of
// a random polynomial of degree n are (radii 1 +- 5/n, angles near the
// n-th roots of unity; fixed generator): the time to build the multipole
// tree on `threads` threads (0: all), and on one thread the time per point
// of its Cauchy sum, its log sum and the direct Cauchy sum (aberthsum), at
// up to 20,000 of the points; the median of three.
int sums(const std::vector<int> &sizes, unsigned threads)
{
    std::printf("points\tthreads\tbuild_s\tcauchy_us\tlogsum_us\tdirect_us\n");
    unsigned nt = vq::detail::threadcount(threads);
    for (int n : sizes) {
        std::mt19937_64 g(5);
        std::uniform_real_distribution<double> u(0, 1);
        const int np = (n + 3) / 4 * 4;
        std::vector<double> x(static_cast<std::size_t>(np), 0.0), y(x.size(), 0.0);
        for (int i = 0; i < n; i++) {
            double r = 1 + (u(g) - 0.5) * 10.0 / n;
            double t = 2 * 3.141592653589793 * (i + 0.5 * u(g)) / n;
            x[i] = r * std::cos(t);
            y[i] = r * std::sin(t);
        }
        vq::detail::multipole tree;
        const int q = std::min(n, 20000), step = std::max(1, n / q);
        double sink = 0;
        auto median = [](std::vector<double> v) {
            std::sort(v.begin(), v.end());
            return v[v.size() / 2];
        };
        std::vector<double> tb, tc, tl, td;
        for (int round = 0; round < 3; round++) {
            double t0 = now();
            tree.build(n, x.data(), y.data(), nt);
            tb.push_back(now() - t0);
            t0 = now();
            for (int i = 0; i < q; i++) {
                double sr, si, err, nearest;
                tree.cauchy(x[i * step], y[i * step], sr, si, err, nearest);
                sink += sr;
            }
            tc.push_back((now() - t0) / q * 1e6);
            t0 = now();
            for (int i = 0; i < q; i++) {
                double l, err;
                int same;
                tree.logsum(x[i * step], y[i * step], l, err, same);
                sink += l;
            }
            tl.push_back((now() - t0) / q * 1e6);
            const int qd = std::max(1, std::min(q, static_cast<int>(2e8 / n)));
            t0 = now();
            for (int i = 0; i < qd; i++) {
                double sr, si;
                vq::detail::aberthsum(n, np, x.data(), y.data(), x[i * step], y[i * step], sr, si);
                sink += sr;
            }
            td.push_back((now() - t0) / qd * 1e6);
        }
        std::printf("%d\t%u\t%.4g\t%.3g\t%.3g\t%.3g\n", n, nt, median(tb), median(tc),
                    median(tl), median(td));
        if (sink == 0.5)
            std::printf("\n"); // keeps the sums from being left out
        std::fflush(stdout);
    }
    return 0;
}

int usage()
{
    std::fprintf(stderr, "usage: speed degrees D1,D2,... [--polys P] [--rounds R] [--threads T] "
                         "[--variants V1,V2,...] [--kind mixed|complex|real]\n"
                         "       speed high D1,D2,... [--threads T] [--variants auto,quadratic] "
                         "[--stages 1]\n"
                         "       speed batch N [--degree D] [--threads T1,T2,...] "
                         "[--forms vector,arrays]\n"
                         "       speed sums N1,N2,... [--threads T]\n");
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3)
        return usage();
    std::string mode = argv[1];
    std::string arg = argv[2];
    int polys = 10, rounds = 5, degree = 10;
    unsigned threads = mode == "batch" || mode == "high" || mode == "sums" ? 0 : 1;
    std::string threadlist = "0";
    std::string variants = mode == "high" ? "auto" : "auto,solver,plain,velquorin";
    std::string forms = "vector,arrays";
    std::string kind = "mixed";
    bool stages = false;
    for (int i = 3; i + 1 < argc; i += 2) {
        std::string o = argv[i];
        const char *v = argv[i + 1];
        if (o == "--polys")
            polys = std::max(1, std::atoi(v));
        else if (o == "--rounds")
            rounds = std::max(1, std::atoi(v));
        else if (o == "--threads")
            threads = static_cast<unsigned>(std::atoi(threadlist.assign(v).c_str()));
        else if (o == "--forms")
            forms = v;
        else if (o == "--kind")
            kind = v;
        else if (o == "--degree")
            degree = std::max(1, std::atoi(v));
        else if (o == "--variants")
            variants = v;
        else if (o == "--stages")
            stages = std::atoi(v) != 0;
        else
            return usage();
    }
    if (mode == "batch") {
        std::vector<unsigned> nts;
        for (const std::string &t : splitlist(threadlist))
            nts.push_back(static_cast<unsigned>(std::atoi(t.c_str())));
        return batch(std::max(1, std::atoi(arg.c_str())), degree, nts, splitlist(forms));
    }
    if (mode != "degrees" && mode != "high" && mode != "sums")
        return usage();
    std::vector<int> degs;
    for (const std::string &d : splitlist(arg))
        degs.push_back(std::max(1, std::atoi(d.c_str())));
    if (mode == "sums")
        return sums(degs, threads);
    if (mode == "high")
        return high(degs, threads, splitlist(variants), stages);
    return degrees(degs, polys, rounds, threads, splitlist(variants), kind);
}
