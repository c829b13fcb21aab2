// The front end vq::find_zeros as one more finder of bench/compare: zeros
// polished on the original polynomial, with proven radii; on one thread,
// as every finder there.
#include "solvers.h"
#include <velquorin/zeros.h>

#include <complex>
#include <vector>

int solvefrontend(const double *cr, const double *ci, int n, double *zr, double *zi)
{
    std::vector<std::complex<double>> a(n + 1);
    for (int k = 0; k <= n; k++)
        a[k] = {cr[k], ci[k]};
    vq::options opt;
    opt.threads = 1;
    vq::result r = vq::find_zeros(a.data(), a.size(), opt);
    if (r.st == vq::status::leading_zero || r.st == vq::status::not_finite)
        return 0;
    int m = static_cast<int>(r.zeros.size());
    for (int k = 0; k < m; k++) {
        zr[k] = r.zeros[k].real();
        zi[k] = r.zeros[k].imag();
    }
    return m;
}
