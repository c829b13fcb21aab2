// real_measure: vq::find_zeros on real polynomials beside the front end of
// an earlier revision (built into the same program under the namespace
// vqbase by tools/real_measure.sh), in one run: time per polynomial, the
// proven radii relative to their zeros, the largest distance between the two
// programs' zeros, and the count of zeros proven real.
//
// Polynomials: Gaussian coefficients (Box-Muller over a fixed mt19937_64),
// 200 of degree 100 and 50 of degree 1000, then Chebyshev T_40 and a table of
// harder real families (timed once each).  Columns: mean time per
// polynomial, its ratio, the largest radius relative to its zero over the
// family for each, the largest relative distance from a new zero to the
// nearest baseline zero, the mean count of proven real zeros, the zeros left
// undecided, the mean sweeps.  Each polynomial is solved by both, alternately, three
// times each; the fastest of the three counts.
#include <velquorin/zeros.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <complex>
#include <cstdio>
#include <random>
#include <vector>

using cd = std::complex<double>;
using poly = std::vector<cd>;

// From the baseline program (real_measure_base.cpp): zeros and radii;
// returns the status.
int basesolve(const poly &p, std::vector<cd> &z, std::vector<double> &rad);

namespace {

double now()
{
    return std::chrono::duration<double>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

poly gaussian(int n, std::uint64_t seed)
{
    std::mt19937_64 g(seed);
    auto uni = [&] { return (static_cast<double>(g() >> 11) + 0.5) * 0x1p-53; };
    poly c(static_cast<std::size_t>(n) + 1);
    for (cd &x : c)
        x = std::sqrt(-2 * std::log(uni())) * std::cos(6.283185307179586 * uni());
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

double maxrel(const std::vector<cd> &z, const std::vector<double> &r)
{
    double m = 0;
    for (std::size_t k = 0; k < z.size(); k++)
        m = std::max(m, r[k] / std::abs(z[k]));
    return m;
}

// Largest distance, relative to the modulus, from a zero of a to the
// nearest zero of b.
double apart(const std::vector<cd> &a, const std::vector<cd> &b)
{
    double m = 0;
    for (cd x : a) {
        double d = HUGE_VAL;
        for (cd y : b)
            d = std::min(d, std::abs(x - y));
        m = std::max(m, d / std::abs(x));
    }
    return m;
}

int provenreal(const vq::result &r)
{
    int c = 0;
    for (vq::realness x : r.real)
        c += x == vq::realness::real;
    return c;
}

} // namespace

int main()
{
    std::printf("%-9s %5s %11s %11s %8s %10s %10s %10s %7s %9s %9s\n", "family", "polys",
                "base ms", "new ms", "speedup", "base rad", "new rad", "apart",
                "real", "undecided", "sweeps");
    struct Row {
        int degree, count;
    } rows[] = {{100, 200}, {1000, 50}};
    for (const Row &row : rows) {
        double tb = 0, tn = 0, rb = 0, rn = 0, ap = 0;
        long realsum = 0, undecided = 0, sweeps = 0;
        int unverified = 0;
        for (int s = 0; s < row.count; s++) {
            poly p = gaussian(row.degree, 1000 * row.degree + s);
            std::vector<cd> zb;
            std::vector<double> radb;
            vq::result res;
            double bestb = HUGE_VAL, bestn = HUGE_VAL;
            for (int rep = 0; rep < 3; rep++) {
                double t0 = now();
                basesolve(p, zb, radb);
                double t1 = now();
                res = vq::find_zeros(p);
                double t2 = now();
                bestb = std::min(bestb, t1 - t0);
                bestn = std::min(bestn, t2 - t1);
            }
            tb += bestb;
            tn += bestn;
            rb = std::max(rb, maxrel(zb, radb));
            rn = std::max(rn, maxrel(res.zeros, res.radius));
            ap = std::max(ap, apart(res.zeros, zb));
            realsum += provenreal(res);
            for (vq::realness x : res.real)
                undecided += x == vq::realness::undecided;
            sweeps += res.sweeps;
            unverified += res.st != vq::status::verified;
        }
        std::printf("gauss%-4d %5d %11.3f %11.3f %7.2fx %10.1e %10.1e %10.1e %7.2f %9ld %9.1f%s\n",
                    row.degree, row.count, 1e3 * tb / row.count, 1e3 * tn / row.count,
                    tb / tn, rb, rn, ap, double(realsum) / row.count, undecided,
                    double(sweeps) / row.count,
                    unverified ? "  (some unverified)" : "");
    }
    poly t40 = chebyshev(40);
    vq::result r40 = vq::find_zeros(t40);
    std::printf("chebyshev40: %d of 40 zeros proven real, status %d\n\n", provenreal(r40),
                static_cast<int>(r40.st));

    // Harder real families, one polynomial each: status (0 verified, 1 not)
    // and the largest relative radius of both, and the time of each.
    struct Named {
        const char *name;
        poly p;
    };
    std::vector<Named> hard;
    for (int n : {20, 40, 60})
        hard.push_back({n == 20 ? "chebyshev20" : n == 40 ? "chebyshev40" : "chebyshev60",
                        chebyshev(n)});
    for (int n : {10, 20, 30}) {
        poly c{1};
        for (int k = 1; k <= n; k++) {
            poly m(c.size() + 1);
            for (std::size_t i = 0; i < c.size(); i++) {
                m[i] += c[i];
                m[i + 1] -= c[i] * double(k);
            }
            c = m;
        }
        hard.push_back({n == 10 ? "wilkinson10" : n == 20 ? "wilkinson20" : "wilkinson30", c});
    }
    for (int n : {100, 1000, 4096}) {
        poly c(static_cast<std::size_t>(n) + 1);
        c[0] = 1;
        c[n] = -1;
        hard.push_back({n == 100 ? "z^100-1" : n == 1000 ? "z^1000-1" : "z^4096-1", c});
    }
    {
        poly c(21);
        c[0] = 1;
        c[18] = -2 * 1024;
        c[19] = 4 * 32;
        c[20] = -2;
        hard.push_back({"mignotte20", c});
    }
    hard.push_back({"(z-1)^6", poly{1, -6, 15, -20, 15, -6, 1}});
    std::mt19937_64 g(99);
    for (int n : {100, 1000}) {
        poly c(static_cast<std::size_t>(n) + 1);
        for (cd &x : c)
            x = std::ldexp(static_cast<double>(g() >> 11), -52) - 1;
        hard.push_back({n == 100 ? "uniform100" : "uniform1000", c});
    }
    std::printf("%-12s %7s %7s %10s %10s %9s %9s %6s\n", "polynomial", "base st", "new st",
                "base rad", "new rad", "base ms", "new ms", "real");
    for (const Named &h : hard) {
        std::vector<cd> zb;
        std::vector<double> radb;
        double t0 = now();
        int sb = basesolve(h.p, zb, radb);
        double t1 = now();
        vq::result res = vq::find_zeros(h.p);
        double t2 = now();
        std::printf("%-12s %7d %7d %10.1e %10.1e %9.3f %9.3f %6d\n", h.name, sb,
                    static_cast<int>(res.st), maxrel(zb, radb), maxrel(res.zeros, res.radius),
                    1e3 * (t1 - t0), 1e3 * (t2 - t1), provenreal(res));
    }

    // Families of 60 polynomials each, timed once each: sparse (70% of the
    // coefficients 0), Littlewood (+-1), products of 10 to 30 random real
    // linear factors in [-2, 2), and coefficients scaled by 10^-10 .. 10^9.
    std::printf("\n%-10s %6s %6s %10s %10s %10s %10s\n", "family", "unv b", "unv n",
                "base ms", "new ms", "base rad", "new rad");
    const char *names[] = {"sparse", "littlewood", "realroots", "scaled"};
    std::mt19937_64 h(7);
    auto uni = [&] { return std::ldexp(static_cast<double>(h() >> 11), -53); };
    for (int fam = 0; fam < 4; fam++) {
        int ub = 0, un = 0;
        double tb = 0, tn = 0, wb = 0, wn = 0;
        for (int it = 0; it < 60; it++) {
            int n = 20 + static_cast<int>(h() % 280);
            poly p(static_cast<std::size_t>(n) + 1);
            if (fam == 0) {
                for (cd &x : p)
                    x = h() % 10 < 7 ? 0.0 : uni() - 0.5;
                p[0] = 1;
                p[n] = 0.5;
            } else if (fam == 1) {
                for (cd &x : p)
                    x = (h() & 1) ? 1.0 : -1.0;
            } else if (fam == 2) {
                poly c{1};
                int m = 10 + static_cast<int>(h() % 20);
                for (int k = 0; k < m; k++) {
                    double r = uni() * 4 - 2;
                    poly d(c.size() + 1);
                    for (std::size_t i = 0; i < c.size(); i++) {
                        d[i] += c[i];
                        d[i + 1] -= c[i] * r;
                    }
                    c = d;
                }
                p = c;
            } else {
                for (std::size_t k = 0; k < p.size(); k++)
                    p[k] = (uni() - 0.5) * std::pow(10.0, static_cast<double>(k % 20) - 10);
            }
            std::vector<cd> zb;
            std::vector<double> radb;
            double t0 = now();
            int sb = basesolve(p, zb, radb);
            double t1 = now();
            vq::result res = vq::find_zeros(p);
            double t2 = now();
            tb += t1 - t0;
            tn += t2 - t1;
            ub += sb != 0;
            un += res.st != vq::status::verified;
            wb = std::max(wb, maxrel(zb, radb));
            wn = std::max(wn, maxrel(res.zeros, res.radius));
        }
        std::printf("%-10s %6d %6d %10.1f %10.1f %10.1e %10.1e\n", names[fam], ub, un,
                    1e3 * tb, 1e3 * tn, wb, wn);
    }
}
