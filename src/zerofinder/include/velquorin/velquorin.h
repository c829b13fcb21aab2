// velquorin: zeros of a polynomial with complex coefficients.
//
// This header is the whole public contract of the zero finder.
#ifndef VELQUORIN_H
#define VELQUORIN_H

// Result of velquorin() for input it rejects: the leading coefficient is
// 0 + 0i (either zero may be negative), degree is negative, or some
// coefficient has a part that is infinite or NaN.  Nothing is then allocated,
// written to standard output or stored.
#define VELQUORIN_LEADING_ZERO (-1)

// velquorin: finds the zeros of
//     (opr[0] + i*opi[0]) z^degree + (opr[1] + i*opi[1]) z^(degree-1) + ...
//         + (opr[degree] + i*opi[degree])
// by the three-stage complex shift iteration, one zero at a time, deflating
// the polynomial after each.  Index 0 holds the highest power: opr = {4, 2, 4},
// opi = {0, 0, 0} is 4z^2 + 2z + 4.
//
//   [in]  opr, opi      degree + 1 doubles each: real and imaginary parts of
//                       the coefficients, finite (any finite value, subnormal
//                       and -0 included).  Never written.
//   [in]  degree        degree of the polynomial, 0 or more.
//   [out] zeror, zeroi  at least degree doubles each: real and imaginary parts
//                       of the zeros found, filled from index 0 upward.
//
// Result:
//   VELQUORIN_LEADING_ZERO (-1)  opr[0] and opi[0] are both 0, degree < 0,
//                                or a coefficient is infinite or NaN; nothing
//                                is echoed, zeror and zeroi are untouched.
//   degree                       every zero was found, at indices 0..degree-1.
//   k, 0 <= k <= degree - 2      the search gave up after k zeros; indices
//                                0..k-1 are valid, the later ones untouched.
// Every call returns, whatever the coefficients: each working polynomial gets
// at most two attempts of nine shifts, and each stage a fixed number of steps.
//
// Order of the zeros: first one 0 + 0i for each trailing zero coefficient
// (the zeros at the origin); then the zeros of the iteration in the order
// they were found; the zero of the last linear factor comes last.
//
// Side effect: writes the real parts opr[0..m] (m = degree less the number of
// zeros at the origin) to std::cout with the stream's current format and
// nothing between them, as an echo of the input.
//
// The finder works on one workspace per thread: calls on different threads
// may run at the same time and find the same bits as on one thread; calls on
// one thread must not overlap.  Its ten work arrays of degree + 1 doubles are
// obtained at the start of each call and released before it returns; a
// failed allocation throws std::bad_alloc, which the finder does not catch.
int velquorin(const double *opr, const double *opi, int degree,
              double *zeror, double *zeroi);

#endif
