// The sweep engine: simultaneous Aberth-Ehrlich sweeps over a set of
// points, for every stage of vq::find_zeros that moves points (the first
// sweeps, the fall-back sweeps, the real path's folded sweeps).  One routine
// owns the list of moving points, the groups of four, Gauss-Seidel against
// Jacobi and the split over threads, the correction and the stop rules; what
// differs between its uses is a configuration: the evaluation, the pair sum
// and a set of named stop rules.
#ifndef VQ_SWEEP_H
#define VQ_SWEEP_H

#include "zeros_internal.h"

namespace vq {
namespace detail {

// The kind of a point: how it moves.
enum pointkind : char {
    FREE = 0,   // anywhere in the plane
    ONAXIS = 1, // on the real axis, moved along it (real coefficients)
    UPPER = 2,  // above the axis; its conjugate follows at the next index
    LOWER = 3,  // the conjugate of the point before it, never moved itself
};

// The state of a point.
enum pointstate : char {
    STOPPED = 0, // converged, or as close as the evaluation can tell
    MOVING = 1,  // still swept
    STALLED = 2, // stopped because its correction no longer shrank
};

// How a sweep evaluates p and forms the Newton quotient at first (a point
// moves on to the later evaluations as the stop rules say).
enum class evaluation : char {
    // plain double Horner (on the reversed polynomial outside the unit
    // disk) until the PLAIN rules hand a point on, then compensated Horner
    // with a plain derivative
    plainfirst,
    // as plainfirst, but at the start of each Jacobi sweep where at least
    // FASTEVALPOINTS points are in the plain or compensated phase their
    // values come from the circles' FFTs and Taylor sums with their bound
    // (circleeval.h): the plain points' always, the compensated points'
    // where the bound leaves their step within CIRCLESTEPULPS units; Horner
    // for the points no circle serves and the others
    circlesfirst,
    // compensated Horner with a plain derivative (ceval4)
    compensated,
    // compensated value and derivative (ceval2), with exponents of their
    // own where the scaled form cannot follow the coefficients (ceval2x)
    compensatedpair,
};

// How a sweep forms the pair sum S = sum_{j != i} 1 / (z_i - z_j); another
// way of forming it (faster at high degree) is another value here and one
// more case in correct (sweep.cpp).
enum class pairsum : char {
    lanes, // four terms at a time, rescaled at extreme distances (aberthsum)
    // the multipole sums of a tree built at the start of each Jacobi sweep
    // (multipole.h), while at least FASTSUMPOINTS points move; lanes
    // otherwise, or when the points are beyond the tree's range
    multipole,
};

// The stop rules, each a named switch or level; the constants they use are
// in zeros_internal.h with their reasons.
struct stoprules {
    // A value within NOISESTOP u^2 ptilde ends the point before its
    // correction is formed, whatever the size of the correction.
    bool noisefirst = false;
    // A correction within CONVULPS units of |z| ends the point without
    // being taken (else it is taken first, then ends the point).
    bool convbefore = false;
    // After a move: converged at CONVULPS units, or the value within
    // NOISESTOP u^2 ptilde once the correction is below NOISENEAR.
    bool convafter = true;
    // ... or, with quickstop, once the correction is at most QUICKULPS
    // units of |z| and small beside the nearest other point (STALLNEAR).
    bool quickstop = false;
    // A correction that no longer shrinks ends (stalls) the point when the
    // value is within NOISESTALL n^2 u^2 ptilde, with stallsmall only when
    // the correction is at most STALLREL of |z| ...
    bool stallsmall = true;
    // ... and, with stallnear, small beside the nearest other point
    // (STALLNEAR).
    bool stallnear = true;
    // A small move that lands on another point to the bit stalls the point.
    bool landstop = false;
    // The sweeps end early once STAGNANT sweeps in a row stopped no point
    // with at most an eighth still moving, and a pair whose Newton target
    // lies on the axis (AIMAXIS, AIMSWEEPS) is set free.
    bool stagnate = false;
    // A compensated point whose correction stalls while its value is above
    // NOISESTOP u^2 ptilde goes on with the derivative compensated too.
    bool promote = false;
};

// One use of the engine.
struct sweepconfig {
    evaluation eval = evaluation::plainfirst;
    pairsum sum = pairsum::lanes;
    stoprules stop;
    // Jacobi sweeps (every correction from the points at the start of the
    // sweep, split over up to `threads` threads) instead of Gauss-Seidel
    // (each point sees the moves made before it).
    bool jacobi = false;
    unsigned threads = 1;
    // The correction p / (p' - p S) in one division (one reciprocal of
    // |p' - p S|^2) where its parts are in range, instead of the Newton
    // quotient and N / (1 - N S), two of Smith's quotients in a row
    // (ONEDIVMAX).
    bool onediv = false;
    // The name the progress reports give the run (progress.h).
    const char *stage = "sweeps";
};

// The presets, on one rule set: the stall rule with the nearest-point test,
// the landing test and the promote rule (but for the fall-back, which starts
// past it, and for the first sweeps' landing test: its scan of every point
// at every small step cost 8 % at degree 100 and 1,000, measured, and a
// complex step lands on another point to the bit only where the real path's
// points meet on the axis).  firstsweeps: the sweeps from the
// starting points, plain double first, Jacobi from degree THREADMIN on.
// fallback: the points still moving when the first sweeps used their
// budget, value and derivative compensated, Jacobi from THREADMIN on; it alone stops a point on its
// value before the correction (noisefirst, convbefore) and lets a stall of
// any size end a point (measured: with the first sweeps' rules the Kameny
// polynomial of degree 14, c = 1e140, is left unverified after 1,041
// sweeps).  foldedsweeps: the real path's sweeps of real points and upper
// members of pairs, stagnating or not.
sweepconfig firstsweeps(int n, unsigned threads);
sweepconfig fallback(int n, unsigned threads);
sweepconfig foldedsweeps(int n, bool stagnate);

// sweep: Aberth-Ehrlich sweeps over the moving points of a set.
//   [in]     n          degree and number of points, 1 or more
//   [in]     ar, ai     n + 1 finite coefficients
//   [in,out] zr, zi     n distinct finite points, laid out as kind says
//   [in,out] kind       n kinds (LOWER only right after UPPER), or null for
//                       all FREE; the stagnate rule may set pairs FREE
//   [in,out] state      n states, or null for all MOVING; MOVING for the
//                       points still moving, set to STOPPED or STALLED as
//                       they stop
//   [in]     cfg        the configuration
//   [in]     maxsweeps  most sweeps
//   [out]    left       points still moving at the end
//   [in,out] last       null, or the points' records (lastvalues, reset by
//                       the caller): each compensated evaluation with a
//                       plain derivative is then formed with its bound and
//                       recorded, and any other visit of a point after
//                       its compensated phase began clears its record
// Each step is z_i -= N / (1 - N S), N = p(z_i) / p'(z_i), formed as
// p / (p' - p S) where cfg.onediv says so.  For a point on
// the axis every quantity is real: p and p' have imaginary parts 0, and in S
// the terms of a pair, 1/(x - w) + 1/(x - conj w), are conjugate, so only
// real parts are formed.  An upper point that steps below the axis is
// reflected (its pair is the same two points), one that would land on the
// axis keeps its place this sweep, and its conjugate follows its moves to
// the bit.  Returns the number of sweeps made.
int sweep(int n, const double *ar, const double *ai, double *zr, double *zi,
          char *kind, char *state, const sweepconfig &cfg, int maxsweeps,
          int &left, lastvalues *last = nullptr);

} // namespace detail
} // namespace vq

#endif
