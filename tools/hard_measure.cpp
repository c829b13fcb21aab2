// hard_measure: vq::find_zeros on the hard families of tools/hard_families.py,
// one table row per polynomial: status, sweeps, backward error, largest
// relative error against references, the radius check and the time, beside
// MPSolve in double precision.  Not part of the build; it needs libmps-dev
// (Debian) and a built tree:
//
//   cmake -S . -B build && cmake --build build --parallel
//   g++ -O2 -ffp-contract=off -Isrc/zeros/include -Ibuild/include
//       tools/hard_measure.cpp build/src/zeros/libzeros.a
//       build/src/zerofinder/libzerofinder.a -lmps -lgmp -lpthread
//       -o build/hard_measure                            (one command)
//   /usr/bin/python3 tools/hard_families.py | build/hard_measure [max_sweeps]
//   build/hard_measure random SEED COUNT
//
// The second form is a radius check on COUNT random polynomials of degree 1
// to 25 whose coefficient parts range over the doubles (some 0, some
// subnormal); it prints every polynomial with a reference zero in no disk,
// with the returned zeros and radii.  Confirm such a report with an
// independent reference: on a polynomial of degree 1, MPSolve's zero at 1,024
// bits was seen 2.7e-20 (relative) off the exact -a_1 / a_0.
//
// Reference zeros: MPSolve at 1024 bits with goal approximate, each part kept
// as hi + lo, so that errors are measured well below one unit.
//   backward error: max over the zeros z of |p(z)| / sum |a_k| |z|^k, in long
//                   double (64-bit significand: exact enough above 1e-18);
//   error:          each reference zero r matched to its nearest computed
//                   zero, |z - r| / |r| in units of 2^-53; "all" over every
//                   zero, "cond<1e15" over those whose relative condition
//                   sum |a_k| |r|^k / (|r| |p'(r)|) is below 1e15;
//   radius check:   reference zeros lying in no disk (a 2^-100 relative slack
//                   covers the references' own rounding); must be 0;
//   time:           wall time of one call, the least of several runs.
#include <mps/mps.h>

#include <velquorin/zeros.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using cd = std::complex<double>;
using cl = std::complex<long double>;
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
        mpf_init2(t, 2048);
        for (int k = 0; k < n; k++) {
            // A part beyond the range of doubles: NaN (GMP traps on
            // converting the infinite double back).
            long x1, x2;
            mpf_get_d_2exp(&x1, mpc_Re(r[k]));
            mpf_get_d_2exp(&x2, mpc_Im(r[k]));
            if ((mpf_sgn(mpc_Re(r[k])) != 0 && (x1 > 1000 || x1 < -1000)) ||
                (mpf_sgn(mpc_Im(r[k])) != 0 && (x2 > 1000 || x2 < -1000))) {
                out[k] = {cd(NAN, NAN), 0};
                mpc_clear(r[k]);
                continue;
            }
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

// |p(z)| / sum |a_k| |z|^k and the condition at z, in long double.
void evalld(const poly &p, cd zd, long double &eta, long double &cond)
{
    cl z(zd.real(), zd.imag()), v = 0, d = 0;
    long double m = 0, az = std::abs(z);
    for (const cd &a : p) {
        d = d * z + v;
        v = v * z + cl(a.real(), a.imag());
        m = m * az + std::abs(cl(a.real(), a.imag()));
    }
    eta = m > 0 ? std::abs(v) / m : 0;
    cond = m / (az * std::abs(d));
}

double relerr(cd z, const ref &r)
{
    cd e = (z - r.hi) - r.lo;
    return std::abs(e) / std::abs(r.hi) / 0x1p-53;
}

const char *stname(vq::status s)
{
    switch (s) {
    case vq::status::verified:
        return "verified";
    case vq::status::unverified:
        return "unverified";
    case vq::status::leading_zero:
        return "leading_zero";
    default:
        return "not_finite";
    }
}

struct row {
    long double eta = 0;
    double errall = 0, errwell = -1;
    int miss = 0, lone = 0;
};

row measure(const poly &p, const vq::result &res, const std::vector<ref> &refs)
{
    row w;
    for (const cd &z : res.zeros) {
        long double eta, c;
        evalld(p, z, eta, c);
        w.eta = std::max(w.eta, eta);
    }
    for (const ref &r : refs) {
        double best = HUGE_VAL;
        bool in = false;
        for (std::size_t k = 0; k < res.zeros.size(); k++) {
            best = std::min(best, relerr(res.zeros[k], r));
            double d = std::abs((r.hi - res.zeros[k]) + r.lo);
            if (d <= res.radius[k] + std::ldexp(std::abs(r.hi), -100))
                in = true;
        }
        if (!in)
            w.miss++;
        w.errall = std::max(w.errall, best);
        long double eta, c;
        evalld(p, r.hi, eta, c);
        if (c < 1e15L)
            w.errwell = std::max(w.errwell, best);
    }
    for (int c : res.cluster)
        w.lone += c == 1;
    return w;
}

} // namespace

// The radius check on random polynomials (see the top of the file).
int randomcheck(unsigned long seed, int count)
{
    std::mt19937_64 g(seed);
    int checked = 0, verified = 0, outside = 0;
    for (int it = 0; it < count; it++) {
        int n = 1 + static_cast<int>(g() % 25);
        int mode = static_cast<int>(g() % 3);
        // Exponents over the whole range, over [-60, 60], or over
        // [-1000, 1000]; a quarter of the parts 0.
        int lo = mode == 0 ? -1074 : mode == 1 ? -60 : -1000;
        int span = mode == 0 ? 2097 : mode == 1 ? 120 : 2000;
        auto part = [&]() {
            if (g() % 4 == 0)
                return 0.0;
            double m = std::ldexp(1.0 + static_cast<double>(g() >> 12) * 0x1p-52,
                                  static_cast<int>(g() % static_cast<unsigned>(span)) + lo);
            return g() % 2 ? m : -m;
        };
        poly c(static_cast<std::size_t>(n) + 1);
        for (cd &x : c) {
            double re = part();
            x = cd(re, g() % 2 ? part() : 0.0);
        }
        if (c[0] == cd(0, 0))
            c[0] = 1;
        // MPSolve takes no zero constant term: the origin zeros are exact.
        int m = 0;
        while (m < n && c[n - m] == cd(0, 0))
            m++;
        if (m == n)
            continue;
        poly q(c.begin(), c.end() - m);
        std::vector<ref> refs = mpsolve(q, 1024);
        bool finite = true;
        for (const ref &r : refs)
            finite = finite && std::isfinite(r.hi.real()) && std::isfinite(r.hi.imag()) &&
                     std::abs(r.hi) < 0x1p1000 && (r.hi == cd(0, 0) || std::abs(r.hi) > 0x1p-1000);
        if (!finite)
            continue; // zeros beyond the range of doubles
        for (int k = 0; k < m; k++)
            refs.push_back({0, 0});
        vq::result res = vq::find_zeros(c);
        row w = measure(c, res, refs);
        checked++;
        verified += res.st == vq::status::verified;
        if (w.miss) {
            outside++;
            std::printf("outside: polynomial %d, degree %d, status %s, %d reference zeros in no disk\n",
                        it, n, stname(res.st), w.miss);
            for (const cd &x : c)
                std::printf("  coefficient %a %a\n", x.real(), x.imag());
            for (std::size_t k = 0; k < res.zeros.size(); k++)
                std::printf("  zero %a %a radius %a\n", res.zeros[k].real(),
                            res.zeros[k].imag(), res.radius[k]);
        }
    }
    std::printf("checked %d, verified %d, with a reference zero outside: %d\n", checked,
                verified, outside);
    return outside != 0;
}

int main(int argc, char **argv)
{
    if (argc == 4 && std::string(argv[1]) == "random")
        return randomcheck(std::strtoul(argv[2], nullptr, 10), std::atoi(argv[3]));
    vq::options opt;
    if (argc > 1)
        opt.max_sweeps = std::atoi(argv[1]);
    std::printf("| polynomial | n | status | lone | sweeps | backward | err all | "
                "err cond<1e15 | outside | time ms | MPS backward | MPS err cond<1e15 | MPS ms |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|---|---|---|---|\n");
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream in(line);
        std::string name;
        int n;
        in >> name >> n;
        poly p(static_cast<std::size_t>(n) + 1);
        for (cd &a : p) {
            std::string re, im;
            in >> re >> im;
            a = cd(std::strtod(re.c_str(), nullptr), std::strtod(im.c_str(), nullptr));
        }
        vq::result res;
        double best = HUGE_VAL, spent = 0;
        for (int r = 0; r < 5 && (r == 0 || spent < 0.5); r++) {
            double t0 = now();
            res = vq::find_zeros(p, opt);
            double t = now() - t0;
            best = std::min(best, t);
            spent += t;
        }
        double t0 = now();
        std::vector<ref> md = mpsolve(p, 53);
        double tm = now() - t0;
        std::vector<ref> refs = mpsolve(p, 1024);
        row w = measure(p, res, refs);
        vq::result mres;
        for (const ref &r : md) {
            mres.zeros.push_back(r.hi);
            mres.radius.push_back(0);
            mres.cluster.push_back(0);
        }
        row m = measure(p, mres, refs);
        std::printf("| %s | %d | %s | %d | %d | %.2Lg | %.3g | %.3g | %d | %.3g | %.2Lg | %.3g | %.3g |\n",
                    name.c_str(), n, stname(res.st), w.lone, res.sweeps, w.eta, w.errall,
                    w.errwell, w.miss, best * 1e3, m.eta, m.errwell, tm * 1e3);
        std::fflush(stdout);
    }
}
