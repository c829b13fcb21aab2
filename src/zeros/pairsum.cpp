// The pair sum of the sweeps, S = sum over j != i of 1 / (x - y_j): four
// differences at a time with exact rescaling at extreme distances.  Every
// term is conj(u) / |u|^2, u = x - y_j.
#include "zeros_internal.h"
#include "eft.h"
#include "lanes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vq {
namespace detail {

// aberthsumt without and with the nearest distance, one clone set each
// (clang++ makes no clones of a template).
VQ_CLONES void aberthsum(int n, int np, const double *yr, const double *yi,
                         double xr, double xi, double &sr, double &si)
{
    double unused;
    lanes::aberthsumt<false>(n, np, yr, yi, xr, xi, sr, si, unused);
}

VQ_CLONES void aberthsumnear(int n, int np, const double *yr, const double *yi,
                             double xr, double xi, double &sr, double &si,
                             double &near)
{
    lanes::aberthsumt<true>(n, np, yr, yi, xr, xi, sr, si, near);
}

} // namespace detail
} // namespace vq
