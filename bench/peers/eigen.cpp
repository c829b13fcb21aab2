// Eigen's PolynomialSolver: eigenvalues of the balanced companion matrix by
// the complex Schur decomposition.
#include "solvers.h"

#include <unsupported/Eigen/Polynomials>

#include <complex>

int solveeigen(const double *cr, const double *ci, int n, double *zr, double *zi)
{
    Eigen::VectorXcd c(n + 1);
    for (int i = 0; i <= n; i++)
        c[i] = std::complex<double>(cr[n - i], ci[n - i]); // Eigen: lowest power first
    Eigen::PolynomialSolver<std::complex<double>, Eigen::Dynamic> ps(c);
    const auto &r = ps.roots();
    int count = static_cast<int>(r.size());
    for (int k = 0; k < count && k < n; k++) {
        zr[k] = r[k].real();
        zi[k] = r[k].imag();
    }
    return count < n ? count : n;
}
