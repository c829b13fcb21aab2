// p and p' at many points at once, for the plain sweeps of high degree: on
// circles |z| = exp(c DELTA / n), the Taylor coefficients of p at N grid
// points are M FFTs of the scaled coefficients, and a point near the circle
// takes a short Taylor sum from its nearest grid point: O(M N log N) per
// circle in use instead of n per point.
#ifndef VQ_CIRCLEEVAL_H
#define VQ_CIRCLEEVAL_H

namespace vq {
namespace detail {

// evalcircles: p(z) and p'(z) at the listed points, where a circle serves
// them.
//   [in]  n          degree, 1 or more
//   [in]  ar, ai     n + 1 finite coefficients, highest power first
//   [in]  zr, zi     the points (indexed by the list)
//   [in]  list, m    the m points to evaluate
//   [out] pr, pi     p(z_i), indexed by the point i
//   [out] dr, di     p'(z_i)
//   [out] e          the error scale of p(z_i), such that n u e is a few
//                    units of the typical rounding of an FFT of the scaled
//                    coefficients b_k (log2 N ||b||_2 u; the Taylor sum
//                    weighs it by at most 8)
//   [out] ok         1 where the values were formed, 0 where the point is
//                    too far from every circle that can be scaled (its
//                    values are then to come from Horner)
//   [in]  threads    most threads (the values do not depend on them)
// The values are those of a plain evaluation in accuracy, with no bound of
// their own: they steer the plain sweeps, and the compensated evaluation
// with its bounds has the last word.  Their error is the FFT's rounding (a
// few units of log2 N ||b||_2, which e measures) and that of forming
// z - w_j, a move of z by about u |z|, which weighs |p'(z)| u |z| (measured
// at degree 100,000 near the unit circle: 84,000 u ||b||_2 rms, that move);
// the Taylor sums leave out less than 2^-60 of sum |b_k|.  Every value is
// formed in one order fixed by the points, whatever the threads.
void evalcircles(int n, const double *ar, const double *ai, const double *zr,
                 const double *zi, const int *list, int m, double *pr,
                 double *pi, double *dr, double *di, double *e, char *ok,
                 unsigned threads);

} // namespace detail
} // namespace vq

#endif
