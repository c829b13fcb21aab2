// The circles of the Newton polygon: where the zeros of a polynomial lie by
// the sizes of its coefficients alone.  For each edge (k0, k1) of the upper
// convex hull of the points (k, log|c_k|), c_k the coefficient of z^k, about
// k1 - k0 zeros have modulus near (|c_k0| / |c_k1|)^(1 / (k1 - k0)).  Every
// stage that places starting points on circles takes them from here (the
// front end's sweeps, its real path, and any other component that links it).
#ifndef VQ_CIRCLES_H
#define VQ_CIRCLES_H

#include "workspace.h"

#include <vector>

namespace vq {
namespace detail {

// upperhull: the vertices of the upper convex hull of the points (k, lg[k])
// with lg[k] finite (-HUGE_VAL marks a point left out), in increasing k.
wvec<int> upperhull(const wvec<double> &lg);

// One edge of the Newton polygon: the powers k0 < k1 and the base-2
// logarithm of the radius, clamped to [-1000, 1000] (beyond which no zero of
// a polynomial with normal coefficients lies far: they span at most 2^2098).
struct newtoncircle {
    int k0, k1;
    double lg2rho;
};

// newtoncircles: the edges of the Newton polygon of a polynomial.
//   [in] n       degree, 1 or more; ar[0] + i ai[0] and ar[n] + i ai[n]
//                nonzero
//   [in] ar, ai  n + 1 finite coefficients, index 0 the highest power
// Returns the edges in increasing k0; their counts k1 - k0 add up to n.
wvec<newtoncircle> newtoncircles(int n, const double *ar,
                                        const double *ai);

// circleradius: 2^lg2rho by startmath's exp2 (the same bits on every
// build), a normal double over the whole clamped range [2^-1000, 2^1000].
double circleradius(const newtoncircle &c);

// newtonstarts: n points on the circles of the Newton polygon, k1 - k0
// evenly spaced on each, turned by 2 pi k0 / n + STARTANGLE so that circles
// of equal radius do not repeat points and no point lies on an axis.
//   [in]  n, ar, ai  as for newtoncircles
//   [out] zr, zi     n points
void newtonstarts(int n, const double *ar, const double *ai, double *zr,
                  double *zi);

} // namespace detail
} // namespace vq

#endif
