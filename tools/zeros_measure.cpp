// zeros_measure: accuracy, completeness and speed of vq::find_zeros beside
// the zero finder alone and MPSolve, on one corpus, in one run.  Not part of
// the build; it needs libmps-dev (Debian) and a built tree:
//
//   cmake -S . -B build && cmake --build build --parallel
//   g++ -O2 -ffp-contract=off -Isrc/zeros/include -Isrc/zerofinder/include -Isrc/zerofinder -Ibuild/include tools/zeros_measure.cpp \
//       build/src/zeros/libzeros.a build/src/zerofinder/libzerofinder.a \
//       -lmps -lgmp -lpthread -o build/zeros_measure && build/zeros_measure
//
// Reference zeros: MPSolve at 512 bits; the error of a double zero z against
// a reference r is |(z - hi) - lo| with r = hi + lo, so that it is measured
// well below one unit of r.  Errors are in units of 2^-53 |r| and are taken
// over the zeros whose relative condition number
//   sum |a_k| |r|^k / (|r| |p'(r)|)
// is below 1e15.
#include <mps/mps.h>

#include "solver_internal.h"
#include <velquorin/zeros.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <complex>
#include <cstdio>
#include <ctime>
#include <random>
#include <string>
#include <vector>

using cd = std::complex<double>;
using poly = std::vector<cd>;

namespace {

double now()
{
    return std::chrono::duration<double>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

struct ref {
    cd hi, lo;
};

// MPSolve on p; with bits > 53 the zeros as hi + lo, else as doubles.
std::vector<ref> mpsolve(const poly &p, long bits)
{
    int n = static_cast<int>(p.size()) - 1;
    mps_context *s = mps_context_new();
    mps_monomial_poly *mp = mps_monomial_poly_new(s, n);
    for (int k = 0; k <= n; k++)
        mps_monomial_poly_set_coefficient_d(s, mp, k, p[n - k].real(), p[n - k].imag());
    mps_context_set_input_poly(s, MPS_POLYNOMIAL(mp));
    mps_context_set_output_prec(s, bits);
    mps_context_set_output_goal(s, MPS_OUTPUT_GOAL_APPROXIMATE);
    mps_mpsolve(s);
    std::vector<ref> out(n);
    if (bits <= 53) {
        cplx_t *r = cplx_valloc(n);
        double *rad = static_cast<double *>(malloc(sizeof(double) * n));
        mps_context_get_roots_d(s, &r, &rad);
        for (int k = 0; k < n; k++)
            out[k] = {cd(cplx_Re(r[k]), cplx_Im(r[k])), 0};
        cplx_vfree(r);
        free(rad);
    } else {
        mpc_t *r = nullptr;
        rdpe_t *rad = nullptr;
        mps_context_get_roots_m(s, &r, &rad);
        mpf_t t;
        mpf_init2(t, 1024);
        for (int k = 0; k < n; k++) {
            double hr = mpf_get_d(mpc_Re(r[k])), hi = mpf_get_d(mpc_Im(r[k]));
            mpf_set_d(t, hr);
            mpf_sub(t, mpc_Re(r[k]), t);
            double lr = mpf_get_d(t);
            mpf_set_d(t, hi);
            mpf_sub(t, mpc_Im(r[k]), t);
            double li = mpf_get_d(t);
            out[k] = {cd(hr, hi), cd(lr, li)};
            mpc_clear(r[k]);
        }
        mpf_clear(t);
        free(r);
        free(rad);
    }
    mps_monomial_poly_free(s, MPS_POLYNOMIAL(mp));
    mps_context_free(s);
    return out;
}

double cond(const poly &p, cd r)
{
    int n = static_cast<int>(p.size()) - 1;
    std::complex<long double> z(r.real(), r.imag()), v = 0, d = 0;
    long double m = 0, az = std::abs(z);
    for (int k = 0; k <= n; k++) {
        d = d * z + v;
        v = v * z + std::complex<long double>(p[k].real(), p[k].imag());
        m = m * az + std::abs(std::complex<long double>(p[k].real(), p[k].imag()));
    }
    return static_cast<double>(m / (az * std::abs(d)));
}

double relerr(cd z, const ref &r)
{
    cd e = (z - r.hi) - r.lo;
    return std::abs(e) / std::abs(r.hi) / 0x1p-53;
}

// Largest error (units of 2^-53) over the well-conditioned reference zeros,
// each matched to its nearest computed zero; -1 when none was computed.
double maxerr(const poly &p, const std::vector<ref> &refs, const std::vector<cd> &z,
              int *counted)
{
    double worst = z.empty() ? -1 : 0;
    *counted = 0;
    for (const ref &r : refs) {
        if (!(cond(p, r.hi) < 1e15) || z.empty())
            continue;
        double best = HUGE_VAL;
        for (cd x : z)
            best = std::min(best, relerr(x, r));
        worst = std::max(worst, best);
        ++*counted;
    }
    return worst;
}

poly fromzeros(const poly &r)
{
    poly c{1};
    for (cd z : r) {
        poly n(c.size() + 1);
        for (std::size_t k = 0; k < c.size(); k++) {
            n[k] += c[k];
            n[k + 1] -= c[k] * z;
        }
        c = n;
    }
    return c;
}

poly randompoly(int n, bool real, unsigned seed)
{
    std::mt19937_64 g(seed);
    std::normal_distribution<double> N;
    poly c(n + 1);
    for (cd &x : c)
        x = cd(N(g), real ? 0.0 : N(g));
    return c;
}

poly chebyshev(int n)
{
    std::vector<poly> t{{1}, {1, 0}};
    for (int k = 2; k <= n; k++) {
        poly a = t[k - 1];
        for (cd &x : a)
            x *= 2;
        a.push_back(0);
        for (std::size_t i = 0; i < t[k - 2].size(); i++)
            a[i + 2] -= t[k - 2][i];
        t.push_back(a);
    }
    return t[n];
}

std::vector<cd> solver(const poly &p)
{
    int n = static_cast<int>(p.size()) - 1;
    std::vector<double> ar(n + 1), ai(n + 1), zr(n), zi(n);
    for (int k = 0; k <= n; k++) {
        ar[k] = p[k].real();
        ai[k] = p[k].imag();
    }
    int k = vqsolve(ar.data(), ai.data(), n, zr.data(), zi.data(), nullptr);
    std::vector<cd> z;
    for (int i = 0; i < std::max(k, 0); i++)
        z.push_back(cd(zr[i], zi[i]));
    return z;
}

void accuracy(const char *name, const poly &p)
{
    int n = static_cast<int>(p.size()) - 1;
    std::vector<ref> refs = mpsolve(p, 512);
    std::vector<cd> raw = solver(p);
    vq::result res = vq::find_zeros(p);
    std::vector<ref> md = mpsolve(p, 53);
    std::vector<cd> mz;
    for (const ref &r : md)
        mz.push_back(r.hi);
    int cnt;
    double eraw = maxerr(p, refs, raw, &cnt);
    double efront = maxerr(p, refs, res.zeros, &cnt);
    double emps = maxerr(p, refs, mz, &cnt);
    // Verified disks that miss their reference zero; components and sizes.
    int verified = 0, missed = 0, maxclu = 0;
    for (std::size_t k = 0; k < res.zeros.size(); k++) {
        maxclu = std::max(maxclu, res.cluster[k]);
        if (res.cluster[k] != 1)
            continue;
        verified++;
        // A reference counts as inside when it is within the radius plus
        // 2^-100 of its modulus: MPSolve's zeros were seen off by 2^-106
        // relative where the exact zero is a double.
        double best = HUGE_VAL, slack = 0;
        for (const ref &r : refs) {
            double d = std::abs((res.zeros[k] - r.hi) - r.lo);
            if (d < best) {
                best = d;
                slack = std::ldexp(std::abs(r.hi), -100);
            }
        }
        if (best > res.radius[k] + slack) {
            missed++;
            std::printf("  miss: %s z=(%.17g,%.17g) r=%g dist=%g\n", name, res.zeros[k].real(), res.zeros[k].imag(), res.radius[k], best);
        }
    }
    std::printf("| %-22s | %5d | %5zu/%d | %9.3g | %4d/%d | %9.3g | %9.3g | %4d | %d | %d |\n",
                name, cnt, raw.size(), n, eraw, static_cast<int>(res.zeros.size()), n,
                efront, emps, verified, missed, maxclu);
}

void speed(int n, int polys, int reps)
{
    double ts = 0, tf = 0, tm = 0, cm = 0, tp = 0;
    for (int q = 0; q < polys; q++) {
        poly p = randompoly(n, false, 1000 + q);
        double t0 = now();
        for (int r = 0; r < reps; r++)
            solver(p);
        double t1 = now();
        vq::result res;
        for (int r = 0; r < reps; r++)
            res = vq::find_zeros(p);
        double t2 = now();
        std::clock_t c0 = std::clock();
        for (int r = 0; r < reps; r++)
            mpsolve(p, 53);
        std::clock_t c1 = std::clock();
        double t3 = now();
        ts += t1 - t0;
        tf += t2 - t1;
        tm += t3 - t2;
        cm += static_cast<double>(c1 - c0) / CLOCKS_PER_SEC;
        (void)tp;
    }
    double k = 1e3 / (polys * reps);
    std::printf("| %5d | %8.3f | %8.3f | %8.3f | %8.3f | %8.3f | %5.1f |\n", n, ts * k,
                tf * k, (tf - ts) * k, tm * k, cm * k, tm / tf);
}

} // namespace

int main()
{
    std::printf("Accuracy (errors in units of 2^-53 relative, over zeros with condition < 1e15)\n\n");
    std::printf("| %-22s | %5s | %9s | %9s | %9s | %9s | %9s | %4s | %s | %s |\n", "polynomial",
                "cond<", "raw found", "raw err", "front", "front err", "MPS err", "ver",
                "miss", "maxclu");
    std::printf("|---|---|---|---|---|---|---|---|---|---|\n");
    accuracy("random complex 100", randompoly(100, false, 1));
    accuracy("random real 100", randompoly(100, true, 2));
    accuracy("random complex 200", randompoly(200, false, 3));
    accuracy("random complex 1000", randompoly(1000, false, 4));
    accuracy("random real 1000", randompoly(1000, true, 5));
    {
        poly r;
        for (int k = 1; k <= 20; k++)
            r.push_back(k);
        accuracy("Wilkinson 20", fromzeros(r));
    }
    accuracy("Chebyshev 40", chebyshev(40));
    {
        poly c(21);
        c[0] = 1;
        c[18] = -2048;
        c[19] = 128;
        c[20] = -2;
        accuracy("Mignotte 20, a = 32", c);
    }
    {
        poly r;
        for (int j = 0; j < 5; j++)
            r.push_back(1 + std::ldexp(j, -12));
        r.push_back(3);
        accuracy("cluster 1 + j 2^-12", fromzeros(r));
    }
    accuracy("multiple 1^3 2^2 i", fromzeros(poly{1, 1, 1, 2, 2, cd(0, 1)}));
    {
        poly c = chebyshev(20);
        for (cd &x : c)
            x *= 0x1p664;
        accuracy("Chebyshev 20 x 1e200", c);
        for (cd &x : c)
            x = x * 0x1p-664 * 0x1p-664;
        accuracy("Chebyshev 20 x 1e-200", c);
    }
    {
        poly r{1, 2, 3, cd(0, 4), cd(-5, 1)};
        for (cd &x : r)
            x *= 0x1p150;
        accuracy("zeros x 1e45", fromzeros(r));
    }
    for (int n : {1024, 4096}) {
        poly c(n + 1);
        c[0] = 1;
        c[n] = -1;
        accuracy(n == 1024 ? "z^1024 - 1" : "z^4096 - 1", c);
    }

    std::printf("\nSpeed, random complex polynomials (ms per polynomial, wall; MPSolve also CPU)\n\n");
    std::printf("| %5s | %8s | %8s | %8s | %8s | %8s | %5s |\n", "n", "finder", "front",
                "polish", "MPSolve", "MPS cpu", "ratio");
    std::printf("|---|---|---|---|---|---|---|\n");
    speed(100, 10, 10);
    speed(1000, 3, 1);
}
