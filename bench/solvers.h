// The root finders that bench/compare runs side by side, each behind one
// calling convention so that a finder is one entry in its table.
#ifndef VELQUORIN_BENCH_SOLVERS_H
#define VELQUORIN_BENCH_SOLVERS_H

// solvefn: finds the zeros of c[0] z^n + c[1] z^(n-1) + ... + c[n].
//   [in]  cr, ci  n + 1 coefficients, highest power first; c[0] != 0.  ci is
//                 all zeros for a finder that takes real coefficients only.
//   [in]  n       degree, 1 or more
//   [out] zr, zi  room for n zeros each; the first (result) entries are set
// Returns the number of zeros delivered (n when all were found; fewer, or 0,
// when the finder gave up or reported a failure).
typedef int (*solvefn)(const double *cr, const double *ci, int n, double *zr, double *zi);

struct solverentry {
    const char *name;  // short name used in tables and plots
    solvefn solve;
    bool complexinput; // false: given only the polynomials with real coefficients
    bool isolated = false; // true: each batch of calls runs in a child process,
                           // so that a crash or hang costs only that polynomial
};

int solvevelquorin(const double *cr, const double *ci, int n, double *zr, double *zi);
int solvefrontend(const double *cr, const double *ci, int n, double *zr, double *zi);
int solveplainaberth(const double *cr, const double *ci, int n, double *zr, double *zi);
int solveeigen(const double *cr, const double *ci, int n, double *zr, double *zi);
int solvegsl(const double *cr, const double *ci, int n, double *zr, double *zi);
int solvempsolve(const double *cr, const double *ci, int n, double *zr, double *zi);
int solvepari(const double *cr, const double *ci, int n, double *zr, double *zi);
int solvearb(const double *cr, const double *ci, int n, double *zr, double *zi);

#endif
