// The accuracy stage: the zeros whose accuracy the compensated evaluation
// cannot promise get Newton steps with the value from the K = 3 compensated
// scheme (ceval3), then the radii are formed again.
//
// The sweeps stop at the noise of the compensated value, whose error is at
// most u |p| + 4u b (b the running bound of cevalbound, at most about
// gamma_(2n)^2 ptilde(|z|) / (4u), ptilde the sum of the moduli of the
// terms): a simple zero then lies within about (|p| + 4u b) / |p'| of its
// true place, which is what the radius rad = n |W| bounds, W the
// Weierstrass correction.  Where rad / n passes POLISHUNITS units of |z|
// that is no promise of full accuracy: the zero is polished with ceval3,
// whose error, u |p| + O(n^2 u^3) ptilde, leaves a zero of condition below
// 1e15 within the rounding of its parts at every degree the front end
// meets.  The radii are formed again afterwards from the new points, so
// they stay proven whatever the steps did.
#include "zeros_internal.h"
#include "eft.h"

#include <cmath>
#include <vector>

namespace vq {
namespace detail {

namespace {

// Newton steps for the point (xr, xi): the value from ceval3, the
// derivative from ceval2 (compensated too, so that the steps converge
// quadratically).  The point moves only while each step is smaller than
// the last and at most reach (the radius of the disk the zero is proven
// in, so that the steps cannot leave for another zero); axis keeps it on
// the real axis (real arithmetic), upper above it.  Returns whether it
// moved.
bool newtonpolish(int n, const double *ar, const double *ai, double &xr,
                  double &xi, double reach, bool axis, bool upper)
{
    double zr = xr, zi = xi, prev = HUGE_VAL;
    bool moved = false;
    for (int it = 0; it < POLISHSTEPS; it++) {
        double pr, pi, vr, vi, dr, di;
        int e;
        if (ceval3(n, ar, ai, zr, zi, pr, pi) != 0 ||
            ceval2(n, ar, ai, zr, zi, vr, vi, dr, di, e) != 0 || e != 0)
            break;
        if (pr == 0 && pi == 0)
            break;
        double cr, ci;
        if (axis) {
            if (dr == 0)
                break;
            cr = pr / dr;
            ci = 0;
        } else {
            if (dr == 0 && di == 0)
                break;
            smithdiv(pr, pi, dr, di, cr, ci);
        }
        double mc = std::fabs(cr) + std::fabs(ci);
        if (!(mc < prev) || !(mc <= reach))
            break;
        double yr = zr - cr, yi = axis ? 0.0 : zi - ci;
        if (upper && !(yi > 0))
            break;
        if (yr == zr && yi == zi)
            break;
        zr = yr;
        zi = yi;
        prev = mc;
        moved = true;
    }
    if (moved) {
        xr = zr;
        xi = zi;
    }
    return moved;
}

} // namespace

bool accuratezeros(int n, const double *ar, const double *ai, double *zr,
                   double *zi, const double *rad, const int *size,
                   bool realcoeffs)
{
    bool any = false;
    for (int i = 0; i < n; i++) {
        if (size[i] != 1 || !(rad[i] < HUGE_VAL) || (zr[i] == 0 && zi[i] == 0))
            continue;
        // With real coefficients the zeros are real or exact conjugate
        // pairs, the upper member first: a pair is polished through its
        // upper member, and stays a pair.
        bool axis = realcoeffs && zi[i] == 0;
        int mate = -1;
        if (realcoeffs && !axis) {
            if (zi[i] < 0 || i + 1 >= n || zr[i + 1] != zr[i] || zi[i + 1] != -zi[i])
                continue;
            mate = i + 1;
        }
        // rad / n bounds, to first order, the distance to the zero: the
        // Weierstrass correction |W| = rad / n is at least |p(z)| / |p'(z)|
        // with |p(z)| the computed value plus the running bound of its
        // error.  Below POLISHUNITS units the zero is as good as the
        // compensated value makes it.
        double mz = std::fabs(zr[i]) + std::fabs(zi[i]);
        if (!(rad[i] > POLISHUNITS * UNIT * n * mz))
            continue;
        if (newtonpolish(n, ar, ai, zr[i], zi[i], rad[i], axis, mate >= 0)) {
            any = true;
            if (mate >= 0) {
                zr[mate] = zr[i];
                zi[mate] = -zi[i];
            }
        }
    }
    return any;
}

} // namespace detail
} // namespace vq
