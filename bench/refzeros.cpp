// refzeros: reference zeros of the corpus polynomials, by MPSolve in its
// multiprecision mode with guaranteed digits.
//
//     refzeros CORPUS [NAME...]  >  zeros
//
// Writes, for every polynomial of CORPUS (or only those named), a block
// "poly NAME FAMILY DEGREE REAL" and DEGREE lines "re im" with 30 significant
// digits, sorted by real part, then imaginary part.  The coefficients are handed over as exact rationals (a double is
// one), and MPSolve is asked for zeros whose inclusion radius is at most
// 2^-110 relative; a polynomial on which it reports an error, or returns a
// larger radius, is reported on standard error and the run fails.
#include "corpus.h"

#include <gmp.h>
#include <mps/mps.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr long OUTBITS = 128;      // precision asked of MPSolve
constexpr double MAXRELRAD = -110; // log2 of the largest relative radius

// Solves p; writes its block to stdout.  Returns 0, or 1 on failure.
int solve(const benchpoly &p)
{
    int n = p.degree;
    mps_context *ctx = mps_context_new();
    mps_monomial_poly *mp = mps_monomial_poly_new(ctx, n);
    mpq_t re, im;
    mpq_init(re);
    mpq_init(im);
    for (int i = 0; i <= n; i++) {
        // MPSolve numbers coefficients by their power; the corpus from the top.
        mpq_set_d(re, p.cr[n - i]);
        mpq_set_d(im, p.ci[n - i]);
        mps_monomial_poly_set_coefficient_q(ctx, mp, i, re, im);
    }
    mpq_clear(re);
    mpq_clear(im);
    mps_context_set_input_poly(ctx, MPS_POLYNOMIAL(mp));
    mps_context_set_output_prec(ctx, OUTBITS);
    mps_context_set_output_goal(ctx, MPS_OUTPUT_GOAL_APPROXIMATE);
    mps_mpsolve(ctx);
    int rc = 0;
    if (mps_context_has_errors(ctx)) {
        std::fprintf(stderr, "%s: MPSolve: %s\n", p.name.c_str(), mps_context_error_msg(ctx));
        rc = 1;
    }
    mpc_t *roots = nullptr;
    rdpe_t *radii = nullptr;
    if (rc == 0)
        mps_context_get_roots_m(ctx, &roots, &radii);
    double worst = -1e300;
    if (rc == 0) {
        std::printf("poly %s %s %d %d\n", p.name.c_str(), p.family.c_str(), n, p.real ? 1 : 0);
        std::vector<int> order(n);
        for (int k = 0; k < n; k++)
            order[k] = k;
        std::sort(order.begin(), order.end(), [roots](int a, int b) {
            int c = mpf_cmp(mpc_Re(roots[a]), mpc_Re(roots[b]));
            return c != 0 ? c < 0 : mpf_cmp(mpc_Im(roots[a]), mpc_Im(roots[b])) < 0;
        });
        for (int k : order)
            gmp_printf("%.29Fe %.29Fe\n", mpc_Re(roots[k]), mpc_Im(roots[k]));
        for (int k = 0; k < n; k++) {
            // log2 of |root|, within half a bit: the larger of the parts.
            double lg = -1e300;
            for (mpf_srcptr part : {mpc_Re(roots[k]), mpc_Im(roots[k])}) {
                long e = 0;
                double d = std::fabs(mpf_get_d_2exp(&e, part));
                if (d > 0 && std::log2(d) + static_cast<double>(e) > lg)
                    lg = std::log2(d) + static_cast<double>(e);
            }
            double rel = rdpe_log(radii[k]) / std::log(2.0) - lg;
            if (rel > worst)
                worst = rel;
            mpc_clear(roots[k]);
        }
        std::free(roots);
        std::free(radii);
        if (worst > MAXRELRAD) {
            std::fprintf(stderr, "%s: relative radius 2^%.1f too large\n", p.name.c_str(), worst);
            rc = 1;
        }
    }
    mps_monomial_poly_free(ctx, MPS_POLYNOMIAL(mp));
    mps_context_free(ctx);
    std::fprintf(stderr, "%-24s degree %4d  largest relative radius 2^%.0f\n", p.name.c_str(), n,
                 worst);
    return rc;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: refzeros CORPUS [NAME...]\n");
        return 2;
    }
    // One thread, so that the run does not depend on the machine's cores.
    setenv("MPS_JOBS", "1", 1);
    std::vector<benchpoly> corpus;
    if (readblocks(argv[1], false, corpus))
        return 1;
    std::set<std::string> only(argv + 2, argv + argc);
    int rc = 0;
    for (const benchpoly &p : corpus)
        if (only.empty() || only.count(p.name))
            rc |= solve(p);
    return rc;
}
