// What the three source files of the zero finder share: the workspace record,
// the constants of the search, and the routines each file provides.
//
// Conventions throughout: a complex quantity is a pair of doubles whose names
// end in r (real part) and i (imaginary part), real before imaginary, inputs
// before outputs.  A polynomial of degree n is n + 1 coefficients at indices
// 0..n, index 0 the highest power: c[0] z^n + c[1] z^(n-1) + ... + c[n].
#ifndef VELQUORIN_SOLVER_INTERNAL_H
#define VELQUORIN_SOLVER_INTERNAL_H

#include <iosfwd>

// ---------------------------------------------------------------------------
// Constants of the search.  The machine constants come from machconst().
// ---------------------------------------------------------------------------

// Start of the rotating direction of the stage-2 shift, (DIRSTART, -DIRSTART).
// The eight-digit decimal is deliberate; it is not sqrt(0.5).
constexpr double DIRSTART = 0.70710678;
// Each shift turns the direction by rotc + i*rots: about 93.4853 degrees
// clockwise, its length shrinking by 0.9994125189256513.
constexpr double ROTC = -0.060756474;
constexpr double ROTS = -0.99756405;

// rotatedir: turns the direction (dirr, diri) by ROTC + i*ROTS, both new
// parts formed from the old ones.
inline void rotatedir(double &dirr, double &diri)
{
    double r = ROTC * dirr - ROTS * diri;
    diri = ROTS * dirr + ROTC * diri;
    dirr = r;
}

constexpr int NOSHIFTSTEPS = 5;   // stage-1 steps at the start of an attempt
constexpr int ATTEMPTS = 2;       // attempts per working polynomial
constexpr int SHIFTS = 9;         // shifts per attempt; shift j gets 10*j steps
constexpr int FIXSTEPSPERSHIFT = 10;
constexpr int VARLIM = 10;        // stage-3 iterations per run
constexpr int WEAKSKIP = 12;      // stage-2 iteration that makes no weak test
constexpr int ESCAPESTEPS = 5;    // H steps after a cluster escape in stage 3
// Newton steps of the Cauchy bound after which a step that moves x up (only
// rounding does that) ends the iteration.
constexpr long long RISESTEPS = 1000;

// ---------------------------------------------------------------------------
// The workspace of one solver call.
// ---------------------------------------------------------------------------

// The ten arrays hold degree + 1 doubles each and exist only while a call of
// velquorin() runs (the pointers are null in between).  The scalars keep their
// last values between calls, but every call sets them before reading them.
struct SolverState {
    double *polyr, *polyi;   // working polynomial, entries 0..ndeg
    double *hpolyr, *hpolyi; // H polynomial, entries 0..ndeg-1
    double *pquotr, *pquoti; // Horner partial sums of p at the shift, 0..ndeg
    double *hquotr, *hquoti; // Horner partial sums of H at the shift, 0..ndeg-1
    double *hsaver;          // coefficient moduli, later stage 2's copy of H
    double *hsavei;          // scratch of cauchybound, later stage 2's copy of H
    int ndeg;                // degree of the working polynomial
    double shiftr, shifti;   // shift s
    double stepr, stepi;     // step t = -p(s)/H(s)
    double pvalr, pvali;     // p(s) from the last evalquot of p
    double infin;            // largest finite double
    double macheps;          // 2^-52
    double mulerr;           // error bound of one complex multiplication
    double adderr;           // error bound of one complex addition
};

// The workspace shared by every routine below, one per thread: calls on
// different threads never meet, calls on one thread must not overlap.
extern thread_local SolverState vqstate;

// ---------------------------------------------------------------------------
// Numeric support and the entry (solver.cpp).
// ---------------------------------------------------------------------------
// vqsolve: velquorin() with the echo made optional.  The arguments and the
// result are those of velquorin(); echo is the stream that receives the real
// parts of the coefficients, or null for no echo.  velquorin() is
// vqsolve(..., &std::cout); with a null echo nothing is written anywhere, and
// the zeros and the result are the same bits.
int vqsolve(const double *opr, const double *opi, int degree, double *zeror,
            double *zeroi, std::ostream *echo);

void machconst(double &macheps, double &infin, double &smalno, double &base);
double cplxmod(double re, double im);
void cplxdiv(double ar, double ai, double br, double bi, double &cr, double &ci);
double ipow(double base, int l);
double scalefactor(int n, const double *moduli, double eps, double big,
                   double small, double base);
void cauchybound(int n, double *moduli, double *scratch, double &bound);

// ---------------------------------------------------------------------------
// Polynomial kernels and stage 1 (kernels.cpp).
// ---------------------------------------------------------------------------
void evalquot(int n, double wr, double wi, const double *cr, const double *ci,
              double *qr, double *qi, double *vr, double *vi);
double errbound(int n, const double *qr, const double *qi, double ms, double mp,
                double a, double b);
void calcstep(int *bol);
void nexthpoly(int bol);
void noshiftstage(int nsteps);

// ---------------------------------------------------------------------------
// Fixed-shift and variable-shift stages (stages.cpp).
// ---------------------------------------------------------------------------
void fixshiftstage(int fixlim, double &zr, double &zi, int &conv);
void varshiftstage(int varlim, double &zr, double &zi, int &conv);

#endif
