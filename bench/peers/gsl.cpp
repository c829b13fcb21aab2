// GSL's gsl_poly_complex_solve: eigenvalues of the companion matrix by
// Hessenberg QR, for real coefficients only.
#include "solvers.h"

#include <gsl/gsl_errno.h>
#include <gsl/gsl_poly.h>

#include <vector>

int solvegsl(const double *cr, const double *, int n, double *zr, double *zi)
{
    static bool quiet = (gsl_set_error_handler_off(), true); // failures come back as codes
    (void)quiet;
    std::vector<double> a(n + 1), z(2 * static_cast<size_t>(n));
    for (int i = 0; i <= n; i++)
        a[i] = cr[n - i]; // GSL: lowest power first
    gsl_poly_complex_workspace *w = gsl_poly_complex_workspace_alloc(n + 1);
    if (!w)
        return 0;
    int rc = gsl_poly_complex_solve(a.data(), n + 1, w, z.data());
    gsl_poly_complex_workspace_free(w);
    if (rc != GSL_SUCCESS)
        return 0;
    for (int k = 0; k < n; k++) {
        zr[k] = z[2 * k];
        zi[k] = z[2 * k + 1];
    }
    return n;
}
