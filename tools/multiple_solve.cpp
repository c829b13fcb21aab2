// multiple_solve: the zeros of every polynomial of a set written by
// tools/multiple_set.py, by vq::find_zeros and by MPSolve at 53 bits, one
// JSON object per line for tools/multiple_measure.py, which scores them.
// Not part of the build; it needs libmps-dev and a built tree (B/):
//
//   g++ -std=c++17 -O2 -ffp-contract=off -Isrc/zeros/include -IB/include tools/multiple_solve.cpp B/src/zeros/libzeros.a B/src/zerofinder/libzerofinder.a -lmps -lgmp -lpthread -o B/multiple_solve
//   B/multiple_solve < set.jsonl > solved.jsonl
//
// (--no-mpsolve leaves MPSolve out.)
// Each output line: {"vq": [[re, im], ...], "vq_radius": [...],
// "vq_cluster": [...], "vq_groups": [[size, re, im, radius], ...],
// "vq_seconds": t, "mps": [[re, im], ...], "mps_seconds": t}; t the fastest
// of three runs.
#include <nlohmann/json.hpp>
#include <velquorin/zeros.h>
// After the others: MPSolve's headers define isnan and isinf as macros.
#include <mps/mps.h>

#include <algorithm>
#include <chrono>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <iostream>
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

// MPSolve on p (highest power first) at 53 bits, approximating.
std::vector<cd> mpsolve(const poly &p)
{
    int n = static_cast<int>(p.size()) - 1;
    mps_context *s = mps_context_new();
    mps_monomial_poly *mp = mps_monomial_poly_new(s, n);
    for (int k = 0; k <= n; k++)
        mps_monomial_poly_set_coefficient_d(s, mp, k, p[n - k].real(), p[n - k].imag());
    mps_context_set_input_poly(s, MPS_POLYNOMIAL(mp));
    mps_context_set_output_prec(s, 53);
    mps_context_set_output_goal(s, MPS_OUTPUT_GOAL_APPROXIMATE);
    mps_mpsolve(s);
    std::vector<cd> out(static_cast<std::size_t>(n));
    cplx_t *r = cplx_valloc(n);
    double *rad = static_cast<double *>(std::malloc(sizeof(double) * n));
    mps_context_get_roots_d(s, &r, &rad);
    for (int k = 0; k < n; k++)
        out[k] = cd(cplx_Re(r[k]), cplx_Im(r[k]));
    cplx_vfree(r);
    std::free(rad);
    mps_monomial_poly_free(s, MPS_POLYNOMIAL(mp));
    mps_context_free(s);
    return out;
}

// The clusters of a result as [size, re, im, radius] rows; none from a
// front end without them (to measure an earlier revision with this tool).
template <class R>
auto groups(const R &r, int) -> decltype(r.clusters, nlohmann::json())
{
    nlohmann::json g = nlohmann::json::array();
    for (const auto &c : r.clusters)
        g.push_back({c.size, c.centre.real(), c.centre.imag(), c.radius});
    return g;
}
template <class R>
nlohmann::json groups(const R &, long)
{
    return nlohmann::json::array();
}

nlohmann::json pairs(const std::vector<cd> &z)
{
    nlohmann::json a = nlohmann::json::array();
    for (cd x : z)
        a.push_back({x.real(), x.imag()});
    return a;
}

} // namespace

int main(int argc, char **argv)
{
    bool withmps = !(argc > 1 && std::string(argv[1]) == "--no-mpsolve");
    std::string line;
    while (std::getline(std::cin, line)) {
        nlohmann::json in = nlohmann::json::parse(line);
        poly p;
        for (const auto &c : in["coeffs"])
            p.emplace_back(c[0].get<double>(), c[1].get<double>());
        nlohmann::json out;
        vq::result r;
        double best = 1e300;
        for (int t = 0; t < 3; t++) {
            double t0 = now();
            r = vq::find_zeros(p);
            best = std::min(best, now() - t0);
        }
        out["vq"] = pairs(r.zeros);
        out["vq_radius"] = r.radius;
        out["vq_cluster"] = r.cluster;
        out["vq_groups"] = groups(r, 0);
        out["vq_seconds"] = best;
        if (withmps) {
            std::vector<cd> z;
            best = 1e300;
            for (int t = 0; t < 3; t++) {
                double t0 = now();
                z = mpsolve(p);
                best = std::min(best, now() - t0);
            }
            out["mps"] = pairs(z);
            out["mps_seconds"] = best;
        }
        std::cout << out.dump() << '\n';
    }
}
