// plainaberth: the yardstick of what plain double costs.  Aberth-Ehrlich
// iterations from the circles of the Newton polygon, every operation in
// plain double: Horner on p and p' inside the unit disk, on the reversed
// polynomial outside it; the sweeps Gauss-Seidel (each zero sees the ones
// already moved); a zero stops when |p(z)| is within the reach of the
// rounding of Horner's scheme, 4 n u sum |a_k| |z|^k, or when its correction
// is a few units of its modulus.  No compensation, no radii.
#include "solvers.h"
#include "circles.h"
#include "zeros_internal.h"

#include <cmath>
#include <complex>
#include <vector>

namespace {

using cd = std::complex<double>;

// Newton quotient p(z) / p'(z) in plain double; sets noise when |p(z)| is
// within the rounding of the scheme.
cd newtonquotient(int n, const cd *a, const cd *rev, const double *am, cd z, bool &noise)
{
    double m = std::abs(z);
    if (m <= 1) {
        cd p = a[0], d = 0;
        double e = am[0];
        for (int k = 1; k <= n; k++) {
            d = d * z + p;
            p = p * z + a[k];
            e = e * m + am[k];
        }
        noise = std::abs(p) <= 4 * n * 0x1p-53 * e;
        return p / d;
    }
    // p(z) = z^n q(w), w = 1/z, q the reversed polynomial:
    // p / p' = z q(w) / (n q(w) - w q'(w)).
    cd w = 1.0 / z;
    double mw = 1 / m;
    cd q = rev[0], dq = 0;
    double e = am[n];
    for (int k = 1; k <= n; k++) {
        dq = dq * w + q;
        q = q * w + rev[k];
        e = e * mw + am[n - k];
    }
    noise = std::abs(q) <= 4 * n * 0x1p-53 * e;
    return z * q / (static_cast<double>(n) * q - w * dq);
}

} // namespace

int solveplainaberth(const double *cr, const double *ci, int n, double *zr, double *zi)
{
    std::vector<cd> a(n + 1), rev(n + 1), z(n);
    std::vector<double> am(n + 1);
    for (int k = 0; k <= n; k++) {
        a[k] = cd(cr[k], ci[k]);
        rev[n - k] = a[k];
        am[k] = std::abs(a[k]);
    }
    if (a[n] == 0.0)
        return 0; // zeros at the origin: not handled by the yardstick
    std::vector<double> sr(n), si(n);
    vq::detail::newtonstarts(n, cr, ci, sr.data(), si.data());
    for (int i = 0; i < n; i++)
        z[i] = cd(sr[i], si[i]);
    std::vector<char> active(n, 1);
    int left = n;
    for (int sweep = 0; sweep < 100 && left > 0; sweep++) {
        for (int i = 0; i < n; i++) {
            if (!active[i])
                continue;
            bool noise;
            cd N = newtonquotient(n, a.data(), rev.data(), am.data(), z[i], noise);
            if (noise) {
                active[i] = 0;
                left--;
                continue;
            }
            cd s = 0;
            for (int j = 0; j < n; j++)
                if (j != i)
                    s += 1.0 / (z[i] - z[j]);
            cd c = N / (1.0 - N * s);
            if (!std::isfinite(c.real()) || !std::isfinite(c.imag()))
                continue;
            z[i] -= c;
            if (std::abs(c) <= 2 * 0x1p-53 * std::abs(z[i])) {
                active[i] = 0;
                left--;
            }
        }
    }
    for (int i = 0; i < n; i++) {
        zr[i] = z[i].real();
        zi[i] = z[i].imag();
    }
    return n;
}
