// What the source files of vq::find_zeros share: the constants, each with
// the reason for its value, and the contract of every stage and kernel.
// Polynomials are n + 1 coefficients in two arrays of doubles, real and
// imaginary parts, index 0 the highest power; complex quantities are pairs
// ending in r and i.  The sweep engine has its own header (sweep.h), as do
// the circles of the Newton polygon (circles.h) and the error-free
// transformations (eft.h).
#ifndef VQ_ZEROS_INTERNAL_H
#define VQ_ZEROS_INTERNAL_H

#include "workspace.h"
#include "zeros_config.h"

#include <velquorin/zeros.h>

#include <cmath>
#include <complex>
#include <cstddef>
#include <functional>
#include <vector>

namespace vq {
namespace detail {

class multipole;
class pelletmemo;

// ---------------------------------------------------------------------------
// Constants.
// ---------------------------------------------------------------------------

constexpr double UNIT = 0x1p-53;    // unit roundoff u of double precision
// Horner partial sums larger than this (in |re| + |im|) are scaled down by
// 2^-RESCALEBITS, exactly, so that nothing overflows for |z| up to 2^400.
constexpr double RESCALEAT = 0x1p500;
constexpr int RESCALEBITS = 500;
// Added to every term of the running error bound: times the 4u of the bound
// (2^-1066) it covers the absolute error, at most 2^-1075 per operation, of
// every result of one step that underflows (fewer than 30 of them).
constexpr double BOUNDFLOOR = 0x1p-1015;
// Real coefficients: a point the complex sweeps have polished is put on the
// real axis when its imaginary part is at most this much of its modulus (l1).
constexpr double REALPOLISHED = 0x1p-40;
// The same, tried second in the first, fast attempt when REALPOLISHED leaves
// a zero unproven: a simple real zero of an ill-conditioned polynomial can
// keep an imaginary part far above REALPOLISHED after the complex sweeps
// (seen: 1.4e-11 of the modulus, inside a disk of radius 1e-7, on a
// Mandelbrot polynomial), and would be paired off the axis.  A pair this
// close to the axis is put on it by mistake only at the cost of its proof
// (two real points in one disk); the better of the two folds is kept.
constexpr double REALNEAR = 0x1p-20;
// The upper points of a circle of m points are at the angles
// 2 pi (t + CIRCLESHIFT) / m, t < m / 2: not midway (1/2) between the zeros
// of z^m - c, where the symmetric sweeps would start on a saddle.
constexpr double CIRCLESHIFT = 0.3;
// The angle (radians) of the pairs made of two odd edges' points, one the
// circles' own points do not have for small m.
constexpr double ODDANGLE = 1.9;
// A point set free on the axis is moved off it by this much of its modulus
// (alternately up and down), so that the complex sweeps can take it away
// from the axis if no real zero holds it there.
constexpr double FREENUDGE = 0x1p-6;
// A pair whose Newton target lies this close to the axis, relative to the
// Newton step, in this many sweeps in a row is set free (the stagnate rule
// of the sweep engine, sweep.h).
constexpr double AIMAXIS = 0x1p-4;
constexpr int AIMSWEEPS = 1;
// Sweeps stop early once this many sweeps in a row have stopped no point
// while at most an eighth of the points are still moving: what is left then
// is points that cannot converge as they are (a pair above a real zero).
constexpr int STAGNANT = 4;
// A correction no larger than this many units of |z| ends a zero's sweeps.
constexpr double CONVULPS = 2.0;
// Below this relative size a correction that stops shrinking ends the
// sweeps of its zero when the value there is at the level of its rounding
// (NOISESTALL below): the correction is then made of rounding, not of
// distance.
constexpr double STALLREL = 0x1p-20;
// A zero whose compensated value is at most NOISESTOP u^2 ptilde(|z|)
// (ptilde the sum of the moduli of the terms) is as close as the evaluation
// can tell once its correction is below NOISENEAR of its modulus: its sweeps
// end.  Chosen so that a zero of condition below 1e15 is then within one
// unit (the correction is at most NOISESTOP u^2 cond |z|).
constexpr double NOISESTOP = 4.0;
// From this degree on the noise tests of a sweep (nearnoise, n terms each)
// are answered from a table of ptilde on a grid of |z| (noisetable.h), the
// same answers: at degree 10^6 the sums of the tests took a third of the
// sweeps' time (perf), as much as the compensated evaluations.  The grid
// has NOISEGRID points per factor 2 of x^n, so that ptilde changes by at
// most 2^(1/8) from one to the next and the test is left to nearnoise only
// for a value within that factor of the noise level.
constexpr int NOISETABLEMIN = 4096;
constexpr double NOISEGRID = 8;
constexpr double NOISENEAR = 0x1p-10;
// A correction that no longer shrinks ends the sweeps of a zero whose value
// is within NOISESTALL n^2 u^2 ptilde(|z|) (in the first stage only below
// STALLREL; in the fall-back stage whatever its size).
constexpr double NOISESTALL = 64.0;
// ... and only when the square of the correction is at most STALLNEAR times
// the squared distance to the nearest other approximation.
constexpr double STALLNEAR = 0x1p-20;
// The plain sweeps of a zero end, and the compensated ones begin, once its
// correction is at most PLAINREL of its modulus; or once a correction below
// PLAINSTALL of its modulus stops shrinking; or once |p| is at most
// PLAINNOISE n u times the sum of |a_k| |z|^k, the reach of the rounding of
// plain Horner.
constexpr double PLAINREL = 0x1p-26;
constexpr double PLAINSTALL = 0x1p-10;
constexpr double PLAINNOISE = 16.0;
// From this degree on the sweeps are Jacobi sweeps, whose result does not
// depend on how they are split, and may be split over options::threads.
constexpr int THREADMIN = 1000;
// Below this degree a sweep forms its correction p / (p' - p S) with one
// division where the parts are in range (sweepconfig::onediv): the two
// Smith quotients it replaces (six divisions, each of the second three
// waiting on the first) were the longest part of a visit's chain at degree
// 10 (docs/speed.md).  From THREADMIN on the sweeps are Jacobi, not a
// chain, and keep the two quotients and the bits the high-degree
// measurements were made with.
constexpr int ONEDIVMAX = THREADMIN;
// The range of the larger part of p, and of |p' - p S| (its square within
// the squares), in which the one-division correction keeps every product
// in the normal range; Smith's quotients outside it.
constexpr double ONEDIVLO = 0x1p-480;
constexpr double ONEDIVHI = 0x1p480;
// A sweep or the radii take one thread per THREADWORK pair terms (active
// zeros times degree), up to options::threads: below that the start and
// the scheduling of a thread cost more than its share (measured at degree
// 1,000 on a loaded machine: 20 ms on one thread, 48 ms on four).
constexpr double THREADWORK = 0x1p22;
// What a point of the fall-back sweeps (value and derivative compensated)
// counts for in that rule, in pair terms a coefficient: an estimate, set
// low so that no sweep is split finer than it pays.  Measured, all cores:
// 1 + z + ... + z^49,999 (258 points left to the fall-back) 21.2 s with
// the fall-back on one thread, 16.3 s Jacobi at weight 1, 7.3 s at 4.
constexpr double COMPWORK = 4.0;
// A threaded Jacobi sweep hands its points out in about SWEEPCHUNKS chunks
// per thread, taken by each thread as it finishes its last: the points of
// one sweep differ in cost by a factor of n (a value from the circles
// against a compensated Horner), and those of the compensated phase lie
// together in the list, so an even split left one or two threads working
// alone for half of each sweep (perf timeline at degree 100,000).  The
// chunks are kept at a multiple of 4 points, the groups of the compensated
// evaluation.
constexpr int SWEEPCHUNKS = 64;
// The points no circle serves, swept beside the circles' FFTs, are taken
// ASIDECHUNK at a time (a compensated group of four is a few ms at degree
// 10^6, so a thread stops within a few of them once the FFTs end).
constexpr int ASIDECHUNK = 8;
// A threaded sweep with the circles hands out the points left to Horner
// HEAVYCHUNK at a time, before the others (heavyfirst in sweep.cpp): a few
// groups of four, a few ms at degree 10^6.
constexpr int HEAVYCHUNK = 16;
// From this degree on the first sweeps form their pair sums by multipoles
// (pairsum::multipole), in a sweep where at least FASTSUMPOINTS points move.
// Measured with the circles and the tree radii on (docs/speed.md, load 35 to
// 40 on 15 cores, all cores): without the multipole sums 3.1 to 3.3 s at
// degree 30,000, with them 2.4 to 3.1 s; at 16,000 within the noise either
// way; below that the direct sums, four terms at a time, cost less than the
// tree's answers (a few thousand scalar operations each).
constexpr int FASTSUMMIN = 20000;
constexpr int FASTSUMPOINTS = 1000;
// From this degree on the first sweeps take their plain values from the
// circles' FFTs (evaluation::circlesfirst), in a sweep where at least
// FASTEVALPOINTS points are in the plain phase; the same degree for the
// radii's products from a multipole tree (FASTRADIIMIN).  Measured together
// (docs/speed.md): 0.29 to 0.42 s against 0.24 to 0.35 s for the quadratic
// route at degree 6,000, a tie at 10,000 (0.51 to 0.83 s against 0.54 to
// 0.78 s), 0.92 to 1.24 s against 1.41 to 1.63 s at 16,000.
constexpr int FASTEVALMIN = 12000;
constexpr int FASTEVALPOINTS = 1000;
// A value from the circles hands its point to the compensated evaluation
// when the correction stops shrinking below CIRCLESTALL of |z| (a little
// above the circles' rounding, about 2^-43 of |z| at degree 100,000), or
// when it reaches the circles' noise level; not at PLAINREL.
constexpr double CIRCLESTALL = 0x1p-36;
// With the circles, a point in the compensated phase takes its value from
// them instead of the compensated Horner when their bound, over |p'|, is
// at most CIRCLESTEPULPS units of |z|: the step it gives is then within
// about that of the compensated one, well inside the 16 units promised
// (docs/api.md), and the radii decide on the accuracy stage as before
// (allradii forms the radius from Horner where the circles' one would ask
// for it).  Measured at degree 50,000: the bound over |p'| is 0.2 to 1
// unit for most random zeros (about 85 u / sqrt(n) in l1 terms), so at 1
// unit 30 % of the points failed, fewer at 4.
constexpr double CIRCLESTEPULPS = 4.0;
// With the circles, a compensated step of at most QUICKULPS units of |z|
// (and at most 2^-10 of the distance to the nearest other point) ends the
// point's sweeps: the circles leave their points within a few units, from
// where one compensated step is the last one needed (sweep.cpp).
constexpr double QUICKULPS = 256.0;
// From this degree on a Jacobi sweep of at least LANDSORTMIN / 64 points
// sorts its points once for the landing rule (stoprules::landstop) instead
// of scanning all n for each small move: at degree 50,000 the scans took
// 15 % of the time.
constexpr int LANDSORTMIN = 4096;
// From this degree on the radii take the products of distances from the
// log sums of a multipole tree.
constexpr int FASTRADIIMIN = FASTEVALMIN;
// From this number of disks on the clustering finds its pairs through grids
// (neighbours.h) instead of a sweep along the real axis; the labels are the
// same either way.
constexpr int GRIDMIN = 256;
// From this many disks on the grids' neighbour walk shares its groups out
// over the threads it is given (at degree 10^6 the walk on one thread took
// 0.5 to 0.7 s of each clustering, perf; below this it is a few ms).
constexpr int GRIDTHREADMIN = 65536;
// Up to this degree a call takes its temporary arrays from the thread's
// workspace (workspace.h) instead of the heap: at degree 10 the heap's part
// was about a sixth of a call (callgrind), and what a thread keeps for the
// largest such call stays under 100 kB.
constexpr int SMALLDEG = 64;
// Up to this many points pullapart looks for equal ones by all pairs before
// it sorts (at 32, 496 comparisons against a sort's few hundred steps and
// its index array).
constexpr int PULLSCANMAX = 32;
// find_zeros_batch hands out its polynomials in chunks of at most this many:
// one atomic step then serves many small polynomials (at degree 10 a call
// takes a few microseconds, the step a cache line's journey between cores),
// and neighbouring rows of the output are written by one thread.
constexpr std::size_t BATCHCHUNK = 64;
// A zero of the finder is a starting point only when its Newton step on the
// original polynomial is at most this much of its modulus (in l1 norms).
constexpr double STARTNEWTON = 0x1p-20;
// Angle added to every circle of starting points, away from the axes.
constexpr double STARTANGLE = 0.4;
// Cluster disks (clusterdisks.cpp).  Candidates are linked when their
// distance is within LINKFACTOR times the sum of their corrections' bounds:
// the m points around an m-fold zero lie about m |W| from it, neighbours
// about 2 pi |W| apart, below 4 (|W_i| + |W_j|) = 8 |W| for every m.
constexpr double LINKFACTOR = 4.0;
// Newton steps on the (m-1)-th derivative that refine a cluster's centre:
// from the mean of the points (about u^(1/m) off) the step converges
// quadratically, and three steps reach the rounding level of the
// derivative; one more only confirms it.
constexpr int CENTRESTEPS = 4;
// The factors of (n + 1) u and (n + 1) u^2 in the error bounds of the
// Taylor coefficients formed in double and in double words (derived at
// taylor() in clusterdisks.cpp: 6 + 2^-19 and 9.7 + 2^-19 would do).
constexpr double TAYLORERR = 7.0;
constexpr double TAYLORERR2 = 11.0;
// A zero whose radius, divided by the degree, passes this many units of its
// modulus (l1) is not promised full accuracy by the compensated evaluation
// and gets the accuracy stage (accurate.cpp): at most POLISHSTEPS Newton
// steps, each gaining about 50 bits from the noise of the compensated value,
// so two or three reach the rounding of the parts.  A zero rounded to the
// nearest double has rad / n near half a unit; 4 leaves the others alone.
constexpr double POLISHUNITS = 4.0;
constexpr int POLISHSTEPS = 4;

// ---------------------------------------------------------------------------
// The stages of find_zeros (zeros.cpp calls them in this order).
// ---------------------------------------------------------------------------

// Where find_zeros takes its starting points: automatic is what find_zeros
// does (the circles of the Newton polygon); solver runs the zero finder
// first and fills in from the circles; quadratic is automatic with the
// direct pair sums and products at every degree (for measuring the
// multipole ones against them).
enum class route { automatic, solver, quadratic };

// find_zeros_fill: find_zeros_route written into res, whose vectors keep
// their capacity; find_zeros_into: the same with the route of find_zeros
// (find_zeros_batch reuses one result per thread).
void find_zeros_fill(result &res, const std::complex<double> *a, std::size_t size,
                     const options &opt, route how);
void find_zeros_into(result &res, const std::complex<double> *a, std::size_t size,
                     const options &opt);

// find_zeros_route: find_zeros with the route of its starting points chosen
// (for measuring them against each other).
result find_zeros_route(const std::complex<double> *a, std::size_t size,
                        const options &opt, route how);

// checkinput (checks.cpp): the status that refuses the input, or
// status::verified when it may be solved: coefficients finite, region
// well formed, leading coefficient nonzero, degree at most INT_MAX / 2.
status checkinput(const std::complex<double> *a, std::size_t size,
                  const options &opt);

// The polynomial the later stages work on (scale.cpp).
struct scaled {
    int n = 0;               // degree of the input
    int m = 0;               // zeros at the origin (trailing zero coefficients)
    int d = 0;               // degree left, n - m
    bool realcoeffs = true;  // every imaginary part is 0
    wvec<double> ar, ai; // the d + 1 leading coefficients, scaled
};

// scaleinput: the origin zeros split off and the other coefficients scaled
// by a power of 2 (exactly when every part stays normal).
//   [in] a, size  as for find_zeros, already checked by checkinput
scaled scaleinput(const std::complex<double> *a, std::size_t size);

// startpoints (starts.cpp): starting points for the complex sweeps.
//   [in]  n, ar, ai  degree and n + 1 finite coefficients, a_0 and a_n nonzero
//   [out] zr, zi     n distinct points: the k zeros fr/fi of the finder that
//                    pass a Newton test on the original, then the points of
//                    the Newton polygon's circles not taken by them
//   [in]  fr, fi, k  the finder's zeros (k may be 0)
void startpoints(int n, const double *ar, const double *ai, double *zr,
                 double *zi, const double *fr, const double *fi, int k);

// A point of a set before it is laid out.
struct point {
    double re, im;
};

// upperstarts (starts.cpp): starting points closed under conjugation on the
// circles of the Newton polygon, for real coefficients ar (index 0 the
// highest power): the real ones in re, the upper members of the pairs in up.
void upperstarts(int n, const double *ar, wvec<point> &re,
                 wvec<point> &up);

// pullapart (starts.cpp): points equal to the bit moved apart, the t-th of
// equal points in sorted order by 4096 t units of its modulus along the
// axis, and with upward half that upwards too (which keeps upper points
// upper).  Aberth's sum needs distinct points.
void pullapart(int m, double *zr, double *zi, bool upward);
void pullapart(wvec<point> &p, bool upward);

// lastvalues: per point, where the sweeps last evaluated it compensated and
// that evaluation's outputs with their bound (cevaldbound4: p 2^-e in
// pr/pi, the bound b), so that the radii need not evaluate again; ok[i] is
// 1 where that evaluation was the point's last visit of the sweeps (its
// last move, if any, was the correction it gave), 0 where the point was
// never so evaluated or moved otherwise since.
struct lastvalues {
    // (Two blocks: at degree 10 each allocation from the workspace is about
    // 1 % of a call.)
    wvec<double> dblock;
    wvec<int> iblock;
    double *xr = nullptr, *xi = nullptr, *pr = nullptr, *pi = nullptr, *b = nullptr;
    int *e = nullptr, *ok = nullptr;
    int n = 0;
    // n records, none of them ok.
    void reset(int count);
    // Whether every one of the n records is ok.
    bool complete() const;
};

// polishcomplex (polish.cpp): the sweeps of the complex path, the first
// sweeps (sweep.h, firstsweeps) then, when they used their whole budget,
// the fall-back sweeps with maxsweeps + n / 4 sweeps.
//   [in]     n, ar, ai  degree and n + 1 finite coefficients
//   [in,out] zr, zi     n distinct finite approximations, updated in place
//   [in]     maxsweeps  most sweeps of the first stage
//   [in]     threads    most threads for a sweep (from degree THREADMIN on)
//   [in]     fast       the multipole pair sums where firstsweeps takes
//                       them (false: the direct sums throughout)
//   [out]    last       null, or the points' last compensated values
//                       (lastvalues), for allradii
// Returns the sweeps of both.
int polishcomplex(int n, const double *ar, const double *ai, double *zr,
                  double *zi, int maxsweeps, unsigned threads, bool fast = true,
                  lastvalues *last = nullptr);

// realzeros (real.cpp): the zeros of a polynomial with real coefficients, in exact
// conjugate pairs, polished and with proven radii (the route of find_zeros
// for real coefficients; the steps are described in real.cpp).
//   [in]  n          degree, 1 or more
//   [in]  ar, ai     n + 1 finite coefficients, ai all zero, ar[0] and ar[n]
//                    nonzero
//   [out] zr, zi     n points: first the real ones (zi[k] exactly 0), then
//                    pairs: zr/zi[k] with zi[k] > 0 and at k + 1 its
//                    conjugate, the same bits but the sign
//   [out] rad        n radii as radii() promises them, equal within a pair
//   [in]  maxsweeps  most sweeps of each phase
//   [out] found      zeros the finder found (left alone when the finder is
//                    not called)
// Returns the number of sweeps made.
//   [in]  threads    most threads for a sweep and for the radii (from degree
//                    THREADMIN on; the result does not depend on them)
//   [in]  fast       the fast pieces of high degree where they pay (as for
//                    polishcomplex and allradii)
//   [in,out] disks   null, or where the cluster disks its candidates form
//                    are kept, for clusterdisks on the set it returns
int realzeros(int n, const double *ar, const double *ai, double *zr,
              double *zi, double *rad, int maxsweeps, int &found,
              unsigned threads = 1, bool fast = true, pelletmemo *disks = nullptr);

// radii (radii.cpp): proven radii from the Weierstrass corrections.
//   [in]  n       degree, 1 or more; ar[0] + i ai[0] nonzero
//   [in]  ar, ai  n + 1 finite coefficients
//   [in]  zr, zi  n finite points
//   [in]  lo, hi  the radii to form, 0 <= lo <= hi <= n
//   [out] rad     rad[lo..hi-1]: rad[i] >= n |p(z_i)| / (|a_0| prod_{j != i} |z_i - z_j|)
//                 with every rounding bounded, over the whole range of
//                 doubles; never below 2^-1022; +inf when a point repeats, the
//                 evaluation's scale overflows or the bound exceeds the
//                 largest double
//   [in]  tree    null, or the multipole tree of zr/zi: the product then
//                 comes from its log sums, with their error bound
//   [in]  pu      null, or per point an upper bound on |p(z_i)| (>= 0) to
//                 take instead of the compensated evaluation, or -1
//   [in]  given   null, or records (lastvalues) whose values, bounds and
//                 exponents at zr/zi (their points) are taken instead of the
//                 compensated evaluation
void radii(int n, const double *ar, const double *ai, const double *zr,
           const double *zi, double *rad, int lo, int hi,
           const multipole *tree = nullptr, const double *pu = nullptr,
           const lastvalues *given = nullptr);


// allradii: radii for all n points, split over up to threads threads (one
// per THREADWORK pair terms); from degree FASTRADIIMIN on (with fast) the
// products from a multipole tree of the points and |p(z_i)| from the
// circles' evaluation with its bound (circleeval.h), the compensated
// Horner for the points no circle serves and for those whose disk then
// meets another.  Without a tree and with last given and complete, the
// radii are lastradii's, unless one of those passes POLISHUNITS n units of
// its zero's modulus: then all are formed at zr/zi as without.
void allradii(int n, const double *ar, const double *ai, const double *zr,
              const double *zi, double *rad, unsigned threads, bool fast = true,
              const lastvalues *last = nullptr);

// lastradii (radii.cpp): radii as radii() promises them, for the disks
// about zr/zi, from records (lastvalues, every one ok): the radius of each
// record's point x_i from its value and bound there (products over the
// records' points), enlarged by |z_i - x_i| rounded up.  Each component of
// m of these disks holds exactly m zeros, whatever the z_i.  Split over up
// to threads threads (the same bits).
void lastradii(int n, const double *ar, const double *ai, const double *zr,
               const double *zi, double *rad, const lastvalues &last, unsigned threads = 1);

// accuratezeros (accurate.cpp): Newton steps with the K = 3 compensated
// value (ceval3) on the zeros whose accuracy the compensated evaluation
// cannot promise (rad / n past POLISHUNITS units of |z|), each alone in its
// disk (size[i] = 1, radius finite) and never moved out of it.
//   [in]     n, ar, ai  degree and n + 1 finite coefficients
//   [in,out] zr, zi     the n zeros
//   [in]     rad, size  their radii and component sizes
//   [in]     realcoeffs real coefficients: the zeros are real or exact
//                       conjugate pairs (upper member first), and stay so
// Returns whether any zero moved (the radii must then be formed again).
bool accuratezeros(int n, const double *ar, const double *ai, double *zr,
                   double *zi, const double *rad, const int *size,
                   bool realcoeffs);

// pairedradii (real.cpp): radii for the zeros of real coefficients laid out
// as realzeros lays them out (real points, then pairs), equal within a pair;
// threads and fast as for allradii.
void pairedradii(int n, const double *ar, const double *ai, const double *zr,
                 const double *zi, double *rad, unsigned threads = 1, bool fast = true);

// components (cluster.cpp): the connected components of the union of the
// disks, as labels: label[i] is the smallest index in i's component.  Two
// disks are joined when they may meet: the distance of their centres,
// bounded below (modbounds), is at most the sum of their radii rounded up.
// So a component meets no disk outside it, and holds exactly as many zeros
// as it has disks.  threads: most threads for the neighbour search (the
// labels do not depend on it).
wvec<int> components(int n, const double *zr, const double *zi,
                            const double *rad, unsigned threads = 1);

// componentsizes: size[i] = the number of disks with the label of disk i,
// for the label.size() entries of size.
void componentsizes(const wvec<int> &label, int *size);

// A cluster of points with a disk proven to hold exactly as many zeros.
struct clusterdisk {
    wvec<int> members;        // indices of the points, increasing
    double cr, ci;            // centre: the mean, refined on p^(m-1)
    double r;                 // |z - c| <= r holds exactly members.size() zeros
};

// clusterdisks (clusterdisks.cpp): the disks of the clusters of points, and
// radii formed anew around them (the argument is at the top of the file).
//   [in]     n, ar, ai  degree and n + 1 finite coefficients
//   [in]     zr, zi     n distinct points
//   [in,out] rad        their radii as radii() gives them; replaced, when a
//                       cluster gets its disk, by radii that keep radii()'s
//                       promise, the members' within the cluster's disk
//   [in]     pairsfrom  -1, or for real coefficients the number of real
//                       points first, conjugate pairs after (then the radii
//                       stay equal within each pair)
//   [out]    out        the clusters proven; none when no component of the
//                       disks has two or more points or no test passes, and
//                       then rad is left as it was
//   [in,out] memo       null, or the disks formed before on other points of
//                       the same polynomial (below)
// Runs only where a component has two or more disks; the cost is a Taylor
// expansion, O(n^2), per cluster.
void clusterdisks(int n, const double *ar, const double *ai, const double *zr,
                  const double *zi, double *rad, int pairsfrom,
                  wvec<clusterdisk> &out, pelletmemo *memo = nullptr);

// The Pellet disks clusterdisks has formed for one polynomial, for a caller
// that calls it on several sets of points (the real path scores each of
// its candidates by them).  A cluster's disk is a function of the
// polynomial, the cluster's points, whether it is real and the limit of its
// search (half the distance to the nearest other point) alone: a cluster
// whose points, realness and limit are, to the bit, those of one formed
// before takes that one's disk, without its Taylor expansion, and the bits
// are the same.  Lives for one call of the front end (it holds wvecs).
class pelletmemo {
public:
    struct disk {
        double cr, ci, r, big; // centre, Pellet's inner and outer radii
    };
    // The disk of the cluster of m points key[0..2m) (real and imaginary
    // parts in turn, in the cluster's order), or null if none was formed.
    const disk *find(const double *key, int m, bool real, double limit) const;
    void add(const double *key, int m, bool real, double limit, const disk &d);

private:
    struct entry {
        std::size_t at; // start of its key in keys
        int m;
        bool real;
        double limit;
        disk d;
    };
    wvec<double> keys;
    wvec<entry> entries;
};

// modbounds (cluster.cpp): lo <= |D| <= hi for the exact difference
// D = (x1 - x2) + i (y1 - y2) of doubles, from dx = fl(x1 - x2) and
// dy = fl(y1 - y2).
void modbounds(double dx, double dy, double &lo, double &hi);

// goodregion (region.cpp): whether r is a region options::where accepts.
bool goodregion(const region &r);

// regionside (region.cpp): where the disk |z - (zr + i zi)| <= r, which holds
// zeros no other disk holds, lies relative to the good region w: 1 wholly
// inside, -1 wholly outside, 0 neither proven.  real: its zeros are proven
// real (so they lie on the axis, in [zr - r, zr + r]).  For the real axis,
// 1 when real, -1 when the disk misses the axis.  (For a caller with disks
// of its own: find_zeros decides by components in classify.)
int regionside(const region &w, double zr, double zi, double r, bool real);

// classify: fills res.real and res.in_region from res.zeros, res.radius,
// then keeps only the zeros that may lie in opt.where, with their radius,
// cluster, real and in_region entries, and sets region_inside,
// region_undecided and st.
//   [in,out] res        zeros, radius and cluster filled, as for every zero
//   [in]     label      the component labels of the disks (components)
//   [in]     opt        where
//   [in]     realcoeffs the coefficients are real (then a lone disk centred
//                       on the axis proves its zero real)
void classify(result &res, const wvec<int> &label, const options &opt,
              bool realcoeffs);

// sortzeros (order.cpp): permutes the arrays of res into the order o, ties kept in their
// present order.
void sortzeros(result &res, ordering o);

// ---------------------------------------------------------------------------
// Kernels the stages share.
// ---------------------------------------------------------------------------

// Evaluation (eval.cpp).

// plain4: plain Horner at four points of modulus at most about 1.
//   [in]  n, cr, ci  degree and n + 1 coefficients, highest power first
//   [in]  cm         n + 1 moduli |c_k| (any consistent measure)
//   [in]  xr, xi     four points; mx their moduli
//   [out] p, d       p(x) and p'(x); e the sum of |c_k| |x|^k, the scale of
//                    the rounding error of p(x)
// Each of the four lanes sees the operations of a scalar Horner loop.
void plain4(int n, const double *cr, const double *ci, const double *cm,
            const double *xr, const double *xi, const double *mx, double *pr,
            double *pi, double *dr, double *di, double *e);

// ceval: p(z) and p'(z) by the compensated Horner scheme.
//   [in]  n          degree, 0 or more
//   [in]  ar, ai     n + 1 coefficients, all finite
//   [in]  zr, zi     the point, finite
//   [out] pr, pi     p(z) 2^-e, accurate as if computed in twice the precision
//   [out] dr, di     p'(z) 2^-e by plain Horner
//   [out] e          the scale exponent, 0 unless the partial sums grew past
//                    RESCALEAT, a multiple of RESCALEBITS
// Returns 0, or 1 when the scale exponent would overflow an int (outputs
// then meaningless).
int ceval(int n, const double *ar, const double *ai, double zr, double zi,
          double &pr, double &pi, double &dr, double &di, int &e);

// ceval4: ceval at four points zr/zi[0..3] at once, the same bits as four
// calls; results at index w, bad[w] the result ceval would return.
void ceval4(int n, const double *ar, const double *ai, const double *zr,
            const double *zi, double *pr, double *pi, double *dr, double *di,
            int *e, int *bad);

// cevalbound: ceval's p(z) with a rigorous bound on its error.
//   [out] pr, pi  as in ceval
//   [out] bound   b with |p(z) 2^-e - (pr + i pi)| <= 4u b (1 + u)^(8n + 32),
//                 u = 2^-53, p(z) the exact value at the double point z
//   [out] e       as in ceval
// Returns 0, or 1 as ceval does.
int cevalbound(int n, const double *ar, const double *ai, double zr, double zi,
               double &pr, double &pi, double &bound, int &e);

// cevalbound4: cevalbound at four points at once, as ceval4 is to ceval.
void cevalbound4(int n, const double *ar, const double *ai, const double *zr,
                 const double *zi, double *pr, double *pi, double *bound,
                 int *e, int *bad);

// cevaldbound4: ceval4 and cevalbound4 in one: p and p' as ceval4 gives
// them and the bound as cevalbound4 gives it, the same bits as the two.
void cevaldbound4(int n, const double *ar, const double *ai, const double *zr,
                  const double *zi, double *pr, double *pi, double *dr, double *di,
                  double *bound, int *e, int *bad);

// nearnoise: whether |p(z)| is within f u^2 ptilde(|z|), ptilde(x) = sum
// l1(a_k) x^(n-k), l1 the sum of the moduli of the parts: below that the
// compensated value is of the size of its own rounding, and z a zero of a
// polynomial within a few f u^2 of the coefficients (relative).
//   [in] am      n + 1 values l1(a_k)
//   [in] zr, zi  the point
//   [in] mp, e   l1 of the computed p(z) 2^-e, and e
//   [in] f       the factor
// mp = 0 (a value computed as exactly 0) answers true, for every z, e and f.
// Otherwise the sums of ptilde are scaled down as those of the evaluation; a
// sum that overflows (|z| far beyond the zeros) or underflows to 0 answers
// false.
bool nearnoise(int n, const double *am, double zr, double zi, double mp, int e,
               double f);

// ceval2: p(z) 2^-e and p'(z) 2^-e, both by the compensated Horner scheme
// (about twice the working precision for each).  Returns 1 where the scaled
// form cannot follow the coefficients (a scaled coefficient lost digits), on
// a scale exponent past 2^30 or on a result that is not finite; the outputs
// are then meaningless.
int ceval2(int n, const double *ar, const double *ai, double zr, double zi,
           double &pr, double &pi, double &dr, double &di, int &e);

// ceval2x: ceval2 with an exponent of its own for each of p and p':
// p(z) 2^-ep in (pr, pi), p'(z) 2^-et in (dr, di), over the whole range of
// doubles; about ten times slower than ceval2.  Returns 1 for |z| outside
// [2^-1000, 2^1000] or an exponent past 2^40.
int ceval2x(int n, const double *ar, const double *ai, double zr, double zi,
            double &pr, double &pi, double &dr, double &di, long long &ep,
            long long &et);

// ceval3: p(z) by the K = 3 compensated Horner scheme (the exact errors of
// the compensated scheme's steps evaluated compensated in their turn):
// within u |p(z)| + O(n^2 u^3) ptilde(|z|).  No rescaling: returns 1 when a
// partial sum passes RESCALEAT or a result is not finite.
int ceval3(int n, const double *ar, const double *ai, double zr, double zi,
           double &pr, double &pi);

// sc2: x 2^k for k of any size (clamped to +-4000, beyond which every double
// overflows or vanishes).
double sc2(double x, long long k);

// Pair sums (pairsum.cpp): S = sum over j != i of 1 / (x - y_j) in (sr, si).

// aberthsum: four terms at a time over the np points yr/yi (np a multiple of
// 4; the ones past n padding, left out by their index, and every y_j equal
// to x left out).  When some |x - y_j|^2 leaves [2^-1000, 2^1000], the sum
// is formed again with every difference scaled by a power of 2 into range,
// exactly, and its term scaled back.  Element w of the accumulators takes
// j = w mod 4; they are added as (s0 + s1) + (s2 + s3).
void aberthsum(int n, int np, const double *yr, const double *yi, double xr,
               double xi, double &sr, double &si);
// aberthsumnear: the same and near, the least |x - y_j|^2 of the terms kept
// (+inf if none, 0 below 2^-1000).
void aberthsumnear(int n, int np, const double *yr, const double *yi,
                   double xr, double xi, double &sr, double &si, double &near);
// Threads (parallel.cpp).

// threadcount: the threads asked for, 0 meaning one per core.
unsigned threadcount(unsigned asked);

// parallelfor: fn(lo, hi) on contiguous ranges that cover [0, m), on up to
// `threads` threads (this one among them; a thread that cannot be started
// leaves its range to this one).  Ranges of one call never overlap.  The
// first exception thrown by fn is rethrown once every range has ended.
void parallelfor(unsigned threads, int m, const std::function<void(int, int)> &fn);

// parallelchunks: fn(slot, lo, hi) on the ranges [k chunk, (k + 1) chunk)
// (the last one cut at m) that cover [0, m), each range taken by whichever
// of up to `threads` threads is free first, so that ranges of unequal cost
// even out over the threads.  slot (0 .. threads - 1) names the thread that
// runs the range, for scratch space of its own: no two ranges of one slot
// run at once.  Which slot runs a range is not fixed, so what fn computes
// must not depend on it.  The first exception thrown by fn is rethrown once
// every thread has ended (the ranges not yet taken are then left out).
void parallelchunks(unsigned threads, int m, int chunk,
                    const std::function<void(unsigned, int, int)> &fn);

} // namespace detail
} // namespace vq

#endif
