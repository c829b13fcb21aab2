// Arb's acb_poly_find_roots (simultaneous iteration in ball arithmetic) at
// 53 bits; the midpoints of its balls are taken as the zeros, whether or not
// it could isolate them all.
#include "solvers.h"

#include <acb_poly.h>

int solvearb(const double *cr, const double *ci, int n, double *zr, double *zi)
{
    acb_poly_t p;
    acb_poly_init2(p, n + 1);
    for (int i = 0; i <= n; i++)
        acb_set_d_d(p->coeffs + i, cr[n - i], ci[n - i]); // lowest power first
    _acb_poly_set_length(p, n + 1);
    acb_ptr r = _acb_vec_init(n);
    acb_poly_find_roots(r, p, nullptr, 0, 53);
    for (int k = 0; k < n; k++) {
        zr[k] = arf_get_d(arb_midref(acb_realref(r + k)), ARF_RND_NEAR);
        zi[k] = arf_get_d(arb_midref(acb_imagref(r + k)), ARF_RND_NEAR);
    }
    _acb_vec_clear(r, n);
    acb_poly_clear(p);
    return n;
}
