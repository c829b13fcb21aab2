// p and p' at many points at once, with a rigorous bound on the error of
// p, for the sweeps and the radii of high degree: on circles
// |z| = exp(c DELTA / n), the Taylor coefficients of p at N grid points are
// M FFTs of the scaled coefficients, and a point near the circle takes a
// short Taylor sum from its nearest grid point: O(M N log N) per circle in
// use instead of n per point.
#ifndef VQ_CIRCLEEVAL_H
#define VQ_CIRCLEEVAL_H

#include "bigmem.h"

#include <atomic>
#include <functional>
#include <vector>

namespace vq {
namespace detail {

// The outputs of evalcircles, each indexed by the point i; bound may be
// null.
struct circleout {
    double *pr, *pi;  // p(z_i)
    double *dr, *di;  // p'(z_i)
    // the error scale of p(z_i), such that n u e is a few units of the
    // typical rounding of an FFT of the scaled coefficients b_k
    // (log2 N ||b||_2 u; the Taylor sum weighs it by at most 8)
    double *e;
    // a rigorous bound on the error, |p(z_i) - (pr + i pi)| <= bound[i],
    // p(z_i) the exact value at the double point (derived in
    // circleeval.cpp: kappa = 4.85 u times the sums of the magnitudes of the
    // FFT's blocks that hold the grid point, plus (3m + 2) u of the sum of
    // |b_k| C(k,m) n^-m, weighed by |s|^m: for random coefficients near the
    // unit circle some 30 to 90 u of sum |b_k|)
    double *bound;
    // 1 where the values were formed, 0 where the point is too far from
    // every circle that can be scaled (its values are then to come from
    // Horner)
    char *ok;
};

// What evalcircles keeps from one call to the next of a run of sweeps: per
// circle the Taylor coefficients F_m[j] at the grid points it served (they
// depend on the coefficients and the circle only, not on the points), so
// that a later call runs a circle's FFTs again only for enough points at
// new grid points.  Belongs to one polynomial; reset when n changes.
struct circlecache {
    struct entry {
        int c = 0;
        bool bound = false, usable = false;
        double rho = 0, b1 = 0, scale = 0;
        double a1[24] = {};             // A_m = sum |x_k| of the m-th FFT
        // (bigvec: kept beside the sweeps' temporaries, and formed again
        // as the points move, so mapped on their own, see bigmem.h)
        bigvec<long long> js;           // the grid points kept, increasing
        bigvec<double> fr, fi;          // F_m[j], 24 per grid point
        bigvec<float> fs;               // the bound's block sums, rounded up
    };
    int n = 0, bits = 0;
    std::vector<entry> entries;
};

// Work evalcircles may run beside its FFTs, on the threads the FFT buffers
// leave idle (FFTBYTES): the caller's evaluation of the points no circle
// will serve.  Either may be empty (nothing runs beside).
struct circleaside {
    // Called once, before the FFTs, with the listed points that no circle
    // will serve this call (in the list's order); the values of the others
    // are not formed yet.  Returns whether work is to run beside.
    std::function<bool(const int *left, int count)> known;
    // Run on each idle thread (slot 0, 1, ...) until it returns; it is to
    // return soon once stop is set (the FFTs are done).
    std::function<void(unsigned slot, const std::atomic<bool> &stop)> work;
};

// evalcircles: p(z) and p'(z) at the listed points, where a circle serves
// them.
//   [in]  n          degree, 1 or more
//   [in]  ar, ai     n + 1 finite coefficients, highest power first
//   [in]  zr, zi     the points (indexed by the list)
//   [in]  list, m    the m points to evaluate
//   [out] out        the values (above)
//   [in]  threads    most threads (the values do not depend on them)
//   [in,out] cache   null, or what earlier calls on the same polynomial
//                    kept: a kept F_m[j] is the bits an FFT would give again,
//                    but which points a call serves depends on what was
//                    kept (the same on every thread count)
//   [in]  fftroom    how many times the usual bytes of FFT buffers the
//                    call may hold at once (more FFT threads; the values do
//                    not depend on it)
//   [in]  aside      null, or work to run beside the FFTs on the threads
//                    they leave idle (above); it must not touch the values
//                    of the points it is not given
// The grid points are exact (their twiddles and the powers of the
// circle's radius are carried in double words), so the values err by the
// FFT's rounding only (a few units of log2 N ||b||_2, which e measures;
// the bound is the worst case of it), and the Taylor sums leave out less
// than 2^-60 of sum |b_k|.  Every value is formed in one order fixed by the
// points, whatever the threads.
void evalcircles(int n, const double *ar, const double *ai, const double *zr,
                 const double *zi, const int *list, int m, const circleout &out,
                 unsigned threads, circlecache *cache = nullptr, unsigned fftroom = 1,
                 const circleaside *aside = nullptr);

} // namespace detail
} // namespace vq

#endif
