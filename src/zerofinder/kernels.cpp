// Polynomial kernels of the shift stages (evaluation with partial sums, the
// rounding-error bound, the step, the next H polynomial) and stage 1.
#include "solver_internal.h"

// evalquot: v = c(w) by Horner's rule, keeping every partial sum.
//   [in]  n       degree, 0 or more
//   [in]  wr, wi  the point w
//   [in]  cr, ci  n + 1 coefficients
//   [out] qr, qi  n + 1 partial sums: q[0] = c[0], q[i] = q[i-1] w + c[i];
//                 q[0..n-1] is the quotient of c by (z - w), q[n] = c(w)
//   [out] vr, vi  the value c(w)
// With n = 0, q[0] and v are c[0].  All storage must be distinct.
void evalquot(int n, double wr, double wi, const double *cr, const double *ci,
              double *qr, double *qi, double *vr, double *vi)
{
    double pr = cr[0];
    double pi = ci[0];
    qr[0] = pr;
    qi[0] = pi;
    // A wide index, so that i++ past n = INT_MAX cannot overflow.
    for (long long i = 1; i <= n; i++) {
        double t = (pr * wr - pi * wi) + cr[i];
        pi = (pr * wi + pi * wr) + ci[i];
        pr = t;
        qr[i] = pr;
        qi[i] = pi;
    }
    *vr = pr;
    *vi = pi;
}

// errbound: bound on the rounding error of the value that evalquot computed.
//   [in] n       degree
//   [in] qr, qi  the n + 1 partial sums of that evaluation
//   [in] ms      modulus of the evaluation point
//   [in] mp      modulus of the computed value
//   [in] a, b    error bounds of one complex addition and multiplication
// Returns (a + b) e - mp b with e = |q[0]| b / (a + b), then e = e ms + |q[i]|
// for i = 0..n: the leading partial sum enters twice, the value itself once.
double errbound(int n, const double *qr, const double *qi, double ms, double mp,
                double a, double b)
{
    double e = (cplxmod(qr[0], qi[0]) * b) / (a + b);
    for (long long i = 0; i <= n; i++)
        e = e * ms + cplxmod(qr[i], qi[i]);
    return (a + b) * e - mp * b;
}

// calcstep: H(s) and the step t = -p(s)/H(s).
//   [out] bol  1 when |H(s)| <= 10 adderr |H[n-1]| (a tie counts as small), else 0
// Reads ndeg (>= 2), the shift, hpolyr/hpolyi[0..n-1], pvalr/pvali (p at the
// current shift) and adderr.  Writes hquotr/hquoti[0..n-1] (partial sums of H
// at s) and stepr/stepi: both exactly 0 when bol is 1.
void calcstep(int *bol)
{
    SolverState &st = vqstate;
    int n = st.ndeg;
    double hvr, hvi;
    evalquot(n - 1, st.shiftr, st.shifti, st.hpolyr, st.hpolyi, st.hquotr,
             st.hquoti, &hvr, &hvi);
    *bol = cplxmod(hvr, hvi) <= (st.adderr * 10) * cplxmod(st.hpolyr[n - 1], st.hpolyi[n - 1])
               ? 1
               : 0;
    if (*bol) {
        st.stepr = 0;
        st.stepi = 0;
    } else {
        cplxdiv(-st.pvalr, -st.pvali, hvr, hvi, st.stepr, st.stepi);
    }
}

// nexthpoly: replaces H by the next H polynomial at the current shift s.
//   [in] bol  the flag of the last calcstep
// bol 0: H = (p(z) + t H(z)) / (z - s), i.e. h[j] = t hq[j-1] + pq[j] for
//        j = 1..n-1 and h[0] = pq[0];
// bol 1: H = H(z) / (z - s), i.e. h[j] = hq[j-1], h[0] = 0.
// Reads ndeg, stepr/stepi, hquotr/hquoti[0..n-2], pquotr/pquoti[0..n-1];
// writes hpolyr/hpolyi[0..n-1].  Neither H(s) nor p(s) is read.
void nexthpoly(int bol)
{
    SolverState &st = vqstate;
    int n = st.ndeg;
    if (!bol) {
        for (int j = 1; j < n; j++) {
            double hr = st.hquotr[j - 1];
            double hi = st.hquoti[j - 1];
            st.hpolyr[j] = (st.stepr * hr - st.stepi * hi) + st.pquotr[j];
            st.hpolyi[j] = (st.stepr * hi + st.stepi * hr) + st.pquoti[j];
        }
        st.hpolyr[0] = st.pquotr[0];
        st.hpolyi[0] = st.pquoti[0];
    } else {
        for (int j = 1; j < n; j++) {
            st.hpolyr[j] = st.hquotr[j - 1];
            st.hpolyi[j] = st.hquoti[j - 1];
        }
        st.hpolyr[0] = 0;
        st.hpolyi[0] = 0;
    }
}

// noshiftstage: stage 1, the starting H polynomial.
//   [in] nsteps  number of steps with the shift 0
// Starts from H = p'/n (h[i] = ((n - i) p[i]) / n), then, nsteps times: when
// |H(0)| > 10 macheps |p[n-1]| (strictly), takes the step t = -p(0)/H(0) and
// H = (p(z) + t H(z)) / z; otherwise (also when the test is not comparable)
// shifts H = (H(z) - H(0)) / z.
// Reads ndeg (>= 2), polyr/polyi[0..n] and macheps; writes hpolyr/hpolyi
// [0..n-1], and stepr/stepi only when a step is taken.
void noshiftstage(int nsteps)
{
    SolverState &st = vqstate;
    int n = st.ndeg;
    for (int i = 0; i < n; i++) {
        double k = n - i;
        st.hpolyr[i] = (k * st.polyr[i]) / n;
        st.hpolyi[i] = (k * st.polyi[i]) / n;
    }
    for (int step = 0; step < nsteps; step++) {
        if (cplxmod(st.hpolyr[n - 1], st.hpolyi[n - 1]) >
            (st.macheps * 10) * cplxmod(st.polyr[n - 1], st.polyi[n - 1])) {
            cplxdiv(-st.polyr[n], -st.polyi[n], st.hpolyr[n - 1], st.hpolyi[n - 1],
                    st.stepr, st.stepi);
            // Descending, so that h[j-1] is still the old coefficient.
            for (int j = n - 1; j >= 1; j--) {
                double hr = st.hpolyr[j - 1];
                double hi = st.hpolyi[j - 1];
                st.hpolyr[j] = (st.stepr * hr - st.stepi * hi) + st.polyr[j];
                st.hpolyi[j] = (st.stepr * hi + st.stepi * hr) + st.polyi[j];
            }
            st.hpolyr[0] = st.polyr[0];
            st.hpolyi[0] = st.polyi[0];
        } else {
            for (int j = n - 1; j >= 1; j--) {
                st.hpolyr[j] = st.hpolyr[j - 1];
                st.hpolyi[j] = st.hpolyi[j - 1];
            }
            st.hpolyr[0] = 0;
            st.hpolyi[0] = 0;
        }
    }
}
