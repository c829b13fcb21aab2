// Polynomials with known zeros that several test programs build, as
// coefficient vectors, highest power first.
#ifndef VQ_TESTS_POLYS_H
#define VQ_TESTS_POLYS_H

#include <cmath>
#include <complex>
#include <cstddef>
#include <vector>

namespace testpolys {

using cd = std::complex<double>;
using poly = std::vector<cd>;

// Coefficients of prod (z - r).  Exact whenever every partial product is
// (the tests choose their cases so).
inline poly fromzeros(const poly &r)
{
    poly c{1};
    for (cd z : r) {
        poly n(c.size() + 1);
        for (std::size_t k = 0; k < c.size(); k++) {
            n[k] += c[k];
            n[k + 1] -= c[k] * z;
        }
        c = n;
    }
    return c;
}

// z^n - 1.
inline poly unity(int n)
{
    poly c(static_cast<std::size_t>(n) + 1);
    c[0] = 1;
    c[n] = -1;
    return c;
}

// Chebyshev T_n by T_(k+1) = 2z T_k - T_(k-1); integer coefficients, exact
// in double up to n = 40 (the largest has 48 bits).
inline poly chebyshev(int n)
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

// The zeros of T_n, cos((2k - 1) pi / 2n), written as sines so that the
// zeros near 0 keep their relative accuracy.
inline poly chebyshevzeros(int n)
{
    const double pi = std::acos(-1.0);
    poly r;
    for (int k = 1; k <= n; k++)
        r.push_back(std::sin((n - 2 * k + 1) * pi / (2 * n)));
    return r;
}

} // namespace testpolys

#endif
