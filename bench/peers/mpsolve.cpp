// MPSolve in double precision only: its default (secular-equation) algorithm,
// told that the coefficients carry 53 bits, asked for zeros to 53 bits, and
// with the step to multiprecision turned off.  (Its standard algorithm is
// faster here but raises the precision on multiple zeros all the same.)
#include "solvers.h"

#include <gmp.h>
#include <mps/mps.h>

#include <cstdlib>

int solvempsolve(const double *cr, const double *ci, int n, double *zr, double *zi)
{
    mps_context *ctx = mps_context_new();
    mps_monomial_poly *p = mps_monomial_poly_new(ctx, n);
    for (int i = 0; i <= n; i++)
        mps_monomial_poly_set_coefficient_d(ctx, p, i, cr[n - i], ci[n - i]); // lowest first
    mps_context_set_input_poly(ctx, MPS_POLYNOMIAL(p));
    mps_context_select_algorithm(ctx, MPS_ALGORITHM_SECULAR_GA);
    mps_context_set_input_prec(ctx, 53);
    mps_context_set_output_prec(ctx, 53);
    mps_context_set_output_goal(ctx, MPS_OUTPUT_GOAL_APPROXIMATE);
    mps_context_set_avoid_multiprecision(ctx, true);
    mps_mpsolve(ctx);
    int count = 0;
    if (!mps_context_has_errors(ctx)) {
        cplx_t *roots = cplx_valloc(n);
        if (roots && mps_context_get_roots_d(ctx, &roots, nullptr) == 0) {
            for (int k = 0; k < n; k++) {
                zr[k] = cplx_Re(roots[k]);
                zi[k] = cplx_Im(roots[k]);
            }
            count = n;
        }
        std::free(roots);
    }
    mps_monomial_poly_free(ctx, MPS_POLYNOMIAL(p));
    mps_context_free(ctx);
    return count;
}
