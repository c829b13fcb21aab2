// The four-lane kernels of the sweeps, inlined into their callers: the
// pair sum's loop (pairsum.cpp) and plain Horner at four points (eval.cpp),
// and, through them, into the sweep engine's own FMA clone (sweep.cpp), so
// that a visit of a point pays no call for either.  Every routine here is
// VQ_INLINE: none is called across a clone's boundary, which would pass the
// vector types differently in the two builds.
#ifndef VQ_LANES_H
#define VQ_LANES_H

#include "zeros_config.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vq {
namespace detail {
namespace lanes {

// Four doubles processed together.  Every operation on them is the IEEE
// operation on each element, so that a build with 256-bit registers, one
// with 128-bit ones and one that splits them into scalars give the same bits.
typedef double v4 __attribute__((vector_size(32)));
typedef long long v4i __attribute__((vector_size(32)));

// aberthsumt: S = sum over j < n of 1 / (x - y_j), leaving out every y_j
// equal to x.
//   [in]  n       the points; yr, yi hold np of them, np a multiple of 4, the
//                 ones past n padding
//   [out] sr, si  S
//   [out] near    with Near, the least |x - y_j|^2 of the terms kept (+inf
//                 if none, 0 below 2^-1000); else untouched
// Each term is conj(u) / |u|^2, u = x - y_j.  When some |u|^2 leaves
// [2^-1000, 2^1000], the sum is formed again with every u whose larger part
// is above 2^500 or below 2^-500 first scaled by 2^-600 or 2^600, exactly,
// and its term scaled back, so that no approximation, however far or near,
// drops out of the sums or makes them overflow.
// Element w of the accumulators takes j = w mod 4; they are added as
// (s0 + s1) + (s2 + s3), the same order in every build.
template <bool Near, bool Scaled>
VQ_INLINE bool aberthloop(int n, int np, const double *yr, const double *yi,
                          double xr, double xi, double &sr, double &si,
                          double &near)
{
    const v4 x = {xr, xr, xr, xr}, y = {xi, xi, xi, xi}, zero = {0, 0, 0, 0};
    const v4 one = {1, 1, 1, 1};
    const v4 hi = {0x1p500, 0x1p500, 0x1p500, 0x1p500};
    const v4 lo = {0x1p-500, 0x1p-500, 0x1p-500, 0x1p-500};
    const v4 far = {0x1p1000, 0x1p1000, 0x1p1000, 0x1p1000};
    const v4 close = {0x1p-1000, 0x1p-1000, 0x1p-1000, 0x1p-1000};
    const v4 down = {0x1p-600, 0x1p-600, 0x1p-600, 0x1p-600};
    const v4 up = {0x1p600, 0x1p600, 0x1p600, 0x1p600};
    const v4 inf = {HUGE_VAL, HUGE_VAL, HUGE_VAL, HUGE_VAL};
    const v4 last = {static_cast<double>(n), static_cast<double>(n),
                     static_cast<double>(n), static_cast<double>(n)};
    const v4 four = {4, 4, 4, 4};
    const v4i sign = (v4i)(v4){-0.0, -0.0, -0.0, -0.0};
    v4 jv = {0, 1, 2, 3};
    v4 ar = zero, ai = zero, qmin = inf;
    v4i out = (v4i)zero;
    for (int j = 0; j < np; j += 4, jv = jv + four) {
        v4 pr, pi;
        std::memcpy(&pr, yr + j, sizeof pr);
        std::memcpy(&pi, yi + j, sizeof pi);
        v4 ur = x - pr, ui = y - pi;
        v4 sc = one;
        if (Scaled) {
            v4 au = (v4)((v4i)ur & ~sign), av = (v4)((v4i)ui & ~sign);
            v4i ularger = (v4i)(au > av);
            v4 t = (v4)(((v4i)au & ularger) | ((v4i)av & ~ularger));
            v4i isbig = (v4i)(t > hi), issmall = (v4i)(t < lo);
            sc = (v4)(((v4i)down & isbig) | ((v4i)up & issmall) |
                      ((v4i)one & ~(isbig | issmall)));
            // Exact: a power of 2 that brings the larger part into range.
            ur = ur * sc;
            ui = ui * sc;
        }
        v4 q = ur * ur + ui * ui;
        v4i use = (v4i)(q != zero) & (v4i)(jv < last);
        if (!Scaled)
            out = out | (use & ((v4i)(q > far) | (v4i)(q < close)));
        v4 inv = one / q;
        if (Scaled) {
            ar = ar + (v4)((v4i)((ur * inv) * sc) & use);
            ai = ai - (v4)((v4i)((ui * inv) * sc) & use);
        } else {
            ar = ar + (v4)((v4i)(ur * inv) & use);
            ai = ai - (v4)((v4i)(ui * inv) & use);
        }
        if (Near) {
            // |u|^2 = q / sc^2: +inf for the far ones, 0 for the near ones.
            v4 qt = Scaled ? (q / sc) / sc : q;
            v4 qk = (v4)(((v4i)qt & use) | ((v4i)inf & ~use));
            v4i less = (v4i)(qk < qmin);
            qmin = (v4)(((v4i)qk & less) | ((v4i)qmin & ~less));
        }
    }
    if (!Scaled && (out[0] | out[1] | out[2] | out[3]) != 0)
        return false;
    sr = (ar[0] + ar[1]) + (ar[2] + ar[3]);
    si = (ai[0] + ai[1]) + (ai[2] + ai[3]);
    if (Near)
        near = std::min(std::min(qmin[0], qmin[1]), std::min(qmin[2], qmin[3]));
    return true;
}

template <bool Near>
VQ_INLINE void aberthsumt(int n, int np, const double *yr, const double *yi,
                          double xr, double xi, double &sr, double &si,
                          double &near)
{
    // Almost always every |u|^2 lies in [2^-1000, 2^1000] and the plain
    // loop is the answer; else the scaled one is.
    if (!aberthloop<Near, false>(n, np, yr, yi, xr, xi, sr, si, near))
        aberthloop<Near, true>(n, np, yr, yi, xr, xi, sr, si, near);
}

// plain4at: plain Horner at four points of modulus at most about 1.
//   [in]  n, cr, ci  degree and n + 1 coefficients, highest power first
//   [in]  cm         n + 1 moduli |c_k| (any consistent measure)
//   [in]  xr, xi     four points; mx their moduli
//   [out] p, d       p(x) and p'(x); e the sum of |c_k| |x|^k, the scale of
//                    the rounding error of p(x)
// Each of the four lanes sees the operations of a scalar Horner loop.
VQ_INLINE void plain4at(int n, const double *cr, const double *ci,
                        const double *cm, const double *xr, const double *xi,
                        const double *mx, double *pr, double *pi, double *dr,
                        double *di, double *e)
{
    v4 zr, zi, mz;
    std::memcpy(&zr, xr, sizeof zr);
    std::memcpy(&zi, xi, sizeof zi);
    std::memcpy(&mz, mx, sizeof mz);
    v4 sr = {cr[0], cr[0], cr[0], cr[0]}, si = {ci[0], ci[0], ci[0], ci[0]};
    v4 b = {cm[0], cm[0], cm[0], cm[0]};
    v4 qr = {0, 0, 0, 0}, qi = qr;
    for (int k = 1; k <= n; k++) {
        v4 nqr = (qr * zr - qi * zi) + sr;
        qi = (qr * zi + qi * zr) + si;
        qr = nqr;
        v4 akr = {cr[k], cr[k], cr[k], cr[k]}, aki = {ci[k], ci[k], ci[k], ci[k]};
        v4 akm = {cm[k], cm[k], cm[k], cm[k]};
        v4 nsr = (sr * zr - si * zi) + akr;
        si = (sr * zi + si * zr) + aki;
        sr = nsr;
        b = b * mz + akm;
    }
    std::memcpy(pr, &sr, sizeof sr);
    std::memcpy(pi, &si, sizeof si);
    std::memcpy(dr, &qr, sizeof qr);
    std::memcpy(di, &qi, sizeof qi);
    std::memcpy(e, &b, sizeof b);
}

} // namespace lanes
} // namespace detail
} // namespace vq

#endif
