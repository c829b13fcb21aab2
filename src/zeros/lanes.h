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

#if defined(__EMSCRIPTEN__) && defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif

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
#if defined(__EMSCRIPTEN__) && defined(__wasm_simd128__)
// WebAssembly's SIMD: the loop of the other builds (after #else) on two
// f64x2 halves, elements 0, 1 and 2, 3 of its four (clang narrows the masks
// of four-element vectors to i32x4 and widens them again at every use;
// two-element ones are i64x2 masks as they stand).  Every element sees the
// same operations in the same order, and the halves are added as
// (s0 + s1) + (s2 + s3).
typedef double v2 __attribute__((vector_size(16)));
typedef long long v2i __attribute__((vector_size(16)));
template <bool Near, bool Scaled>
VQ_INLINE bool aberthloop(int n, int np, const double *yr, const double *yi,
                          double xr, double xi, double &sr, double &si,
                          double &near)
{
    const v2 x = {xr, xr}, y = {xi, xi}, zero = {0, 0}, one = {1, 1};
    const v2 hi = {0x1p500, 0x1p500}, lo = {0x1p-500, 0x1p-500};
    const v2 far = {0x1p1000, 0x1p1000}, close = {0x1p-1000, 0x1p-1000};
    const v2 down = {0x1p-600, 0x1p-600}, up = {0x1p600, 0x1p600};
    const v2 inf = {HUGE_VAL, HUGE_VAL};
    const v2 last = {static_cast<double>(n), static_cast<double>(n)};
    const v2i sign = (v2i)(v2){-0.0, -0.0};
    v2 ar[2] = {zero, zero}, ai[2] = {zero, zero}, qmin[2] = {inf, inf};
    v2i out = (v2i)zero;
    // One block of four from j; with Tail, the elements past n left out (in
    // the blocks before the last one every element is kept, and the mask of
    // the padding, all ones there, would change nothing).
    auto block = [&](int j, bool tail) __attribute__((always_inline)) {
        for (int h = 0; h < 2; h++) {
            v2 pr, pi;
            std::memcpy(&pr, yr + j + 2 * h, sizeof pr);
            std::memcpy(&pi, yi + j + 2 * h, sizeof pi);
            v2 ur = x - pr, ui = y - pi;
            v2 sc = one;
            if (Scaled) {
                v2 au = (v2)((v2i)ur & ~sign), av = (v2)((v2i)ui & ~sign);
                v2i ularger = (v2i)(au > av);
                v2 t = (v2)(((v2i)au & ularger) | ((v2i)av & ~ularger));
                v2i isbig = (v2i)(t > hi), issmall = (v2i)(t < lo);
                sc = (v2)(((v2i)down & isbig) | ((v2i)up & issmall) |
                          ((v2i)one & ~(isbig | issmall)));
                ur = ur * sc;
                ui = ui * sc;
            }
            v2 q = ur * ur + ui * ui;
            v2i use = (v2i)(q != zero);
            if (tail) {
                const double j0 = j + 2 * h;
                use = use & (v2i)((v2){j0, j0 + 1} < last);
            }
            if (!Scaled)
                out = out | (use & ((v2i)(q > far) | (v2i)(q < close)));
            v2 inv = one / q;
            if (Scaled) {
                ar[h] = ar[h] + (v2)((v2i)((ur * inv) * sc) & use);
                ai[h] = ai[h] - (v2)((v2i)((ui * inv) * sc) & use);
            } else {
                ar[h] = ar[h] + (v2)((v2i)(ur * inv) & use);
                ai[h] = ai[h] - (v2)((v2i)(ui * inv) & use);
            }
            if (Near) {
                v2 qt = Scaled ? (q / sc) / sc : q;
                // qk: qt where the term is kept, +inf elsewhere; pmin(a, b)
                // is b < a ? b : a, the select of the other builds.
                v2 qk = (v2)wasm_v128_bitselect((v128_t)qt, (v128_t)inf, (v128_t)use);
                qmin[h] = (v2)wasm_f64x2_pmin((v128_t)qmin[h], (v128_t)qk);
            }
        }
    };
    const int whole = std::min(np, n / 4 * 4);
    int j = 0;
    for (; j < whole; j += 4)
        block(j, false);
    for (; j < np; j += 4)
        block(j, true);
    if (!Scaled && wasm_v128_any_true((v128_t)out))
        return false;
    sr = (ar[0][0] + ar[0][1]) + (ar[1][0] + ar[1][1]);
    si = (ai[0][0] + ai[0][1]) + (ai[1][0] + ai[1][1]);
    if (Near)
        near = std::min(std::min(qmin[0][0], qmin[0][1]), std::min(qmin[1][0], qmin[1][1]));
    return true;
}
#else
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
#endif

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
#if defined(__EMSCRIPTEN__) && defined(__wasm_simd128__)
// WebAssembly's SIMD: the loop after #else on f64x2 halves, points 0, 1
// and 2, 3 (and 4, 5 and 6, 7 for plainat), each element with the same
// operations in the same order (V8 runs this loop some 17% faster than
// clang's own split of the four-element vectors into halves).
template <int H>
VQ_INLINE void plainhalves(int n, const double *cr, const double *ci,
                           const double *cm, const double *xr, const double *xi,
                           const double *mx, double *pr, double *pi, double *dr,
                           double *di, double *e)
{
    v2 zr[H], zi[H], mz[H], sr[H], si[H], b[H], qr[H], qi[H];
    for (int h = 0; h < H; h++) {
        std::memcpy(&zr[h], xr + 2 * h, sizeof zr[h]);
        std::memcpy(&zi[h], xi + 2 * h, sizeof zi[h]);
        std::memcpy(&mz[h], mx + 2 * h, sizeof mz[h]);
        sr[h] = (v2){cr[0], cr[0]};
        si[h] = (v2){ci[0], ci[0]};
        b[h] = (v2){cm[0], cm[0]};
        qr[h] = qi[h] = (v2){0, 0};
    }
    for (int k = 1; k <= n; k++) {
        const v2 akr = {cr[k], cr[k]}, aki = {ci[k], ci[k]}, akm = {cm[k], cm[k]};
        for (int h = 0; h < H; h++) {
            v2 nqr = (qr[h] * zr[h] - qi[h] * zi[h]) + sr[h];
            qi[h] = (qr[h] * zi[h] + qi[h] * zr[h]) + si[h];
            qr[h] = nqr;
            v2 nsr = (sr[h] * zr[h] - si[h] * zi[h]) + akr;
            si[h] = (sr[h] * zi[h] + si[h] * zr[h]) + aki;
            sr[h] = nsr;
            b[h] = b[h] * mz[h] + akm;
        }
    }
    for (int h = 0; h < H; h++) {
        std::memcpy(pr + 2 * h, &sr[h], sizeof sr[h]);
        std::memcpy(pi + 2 * h, &si[h], sizeof si[h]);
        std::memcpy(dr + 2 * h, &qr[h], sizeof qr[h]);
        std::memcpy(di + 2 * h, &qi[h], sizeof qi[h]);
        std::memcpy(e + 2 * h, &b[h], sizeof b[h]);
    }
}

VQ_INLINE void plain4at(int n, const double *cr, const double *ci,
                        const double *cm, const double *xr, const double *xi,
                        const double *mx, double *pr, double *pi, double *dr,
                        double *di, double *e)
{
    plainhalves<2>(n, cr, ci, cm, xr, xi, mx, pr, pi, dr, di, e);
}

// PLAINPOINTS: the points plainat evaluates at once.  Eight here: each step
// of a point is a chain of a product, a difference and a sum, so four points
// a step leave the adders waiting on the chains' latency; eight points fill
// that time (a test program at degree 1,000: 3.5 against 4.4 ns a step for
// four points).  Each point's operations are those of plain4at.
constexpr int PLAINPOINTS = 8;
VQ_INLINE void plainat(int n, const double *cr, const double *ci,
                       const double *cm, const double *xr, const double *xi,
                       const double *mx, double *pr, double *pi, double *dr,
                       double *di, double *e)
{
    plainhalves<4>(n, cr, ci, cm, xr, xi, mx, pr, pi, dr, di, e);
}
#else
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

// PLAINPOINTS: the points plainat evaluates at once (four, in one vector).
constexpr int PLAINPOINTS = 4;
VQ_INLINE void plainat(int n, const double *cr, const double *ci,
                       const double *cm, const double *xr, const double *xi,
                       const double *mx, double *pr, double *pi, double *dr,
                       double *di, double *e)
{
    plain4at(n, cr, ci, cm, xr, xi, mx, pr, pi, dr, di, e);
}
#endif

} // namespace lanes
} // namespace detail
} // namespace vq

#endif
