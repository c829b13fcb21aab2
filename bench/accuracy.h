// Accuracy of computed zeros: forward error against reference zeros and
// backward error, for bench/compare.
#ifndef VELQUORIN_BENCH_ACCURACY_H
#define VELQUORIN_BENCH_ACCURACY_H

// relerror: the largest relative error of the computed zeros.
//   [in] zr, zi   count computed zeros
//   [in] rr, ri   n reference zeros (long double, read from 30 digits)
// Each computed zero is matched to its nearest reference zero r; its error is
// |z - r| / |r| (|z - r| where r = 0).  Returns the largest of them, infinity
// when a computed zero is not finite, and 0 when count is 0.
double relerror(int count, const double *zr, const double *zi, int n,
                const long double *rr, const long double *ri);

// backerror: the largest backward error of the computed zeros,
//     |p(z)| / sum_k |c[k]| |z|^(n-k),
// with p(z) evaluated in double-double arithmetic (about 106 bits) and the
// coefficients first scaled by a power of 2 so that overflow cannot arise;
// where |z| > 1 the reversed polynomial is evaluated at 1/z, which leaves the
// ratio unchanged.
//   [in] cr, ci  n + 1 coefficients, highest power first
//   [in] zr, zi  count computed zeros
// Returns infinity when a zero is not finite, 0 when count is 0.
double backerror(const double *cr, const double *ci, int n, int count,
                 const double *zr, const double *zi);

#endif
