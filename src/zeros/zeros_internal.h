// What the source files of vq::find_zeros share.  Polynomials are n + 1
// coefficients in two arrays of doubles, real and imaginary parts, index 0 the
// highest power; complex quantities are pairs ending in r and i.
#ifndef VQ_ZEROS_INTERNAL_H
#define VQ_ZEROS_INTERNAL_H

// On x86-64 Linux the evaluation and sweep kernels are also built for
// processors with FMA (and so AVX) instructions and chosen at load time:
// std::fma is then one instruction instead of a library call, and four
// doubles fill one register.  The error-free transformations are exact
// either way and every other operation is the same, so every build gives the
// same bits.  VQ_VECTOR: the compensated evaluation at four points also has
// an AVX version chosen at run time, elementwise the same operations.
// VQ_NO_CLONES builds the plain versions only (CI compares them).  So does
// ThreadSanitizer: the loader runs the resolvers that choose a clone before
// the sanitizer's runtime is set up, and an instrumented resolver crashes
// there.
#if defined(__SANITIZE_THREAD__)
#define VQ_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VQ_TSAN 1
#endif
#endif
#if defined(__x86_64__) && defined(__linux__) && defined(__GNUC__) && \
    !defined(VQ_NO_CLONES) && !defined(VQ_TSAN)
#define VQ_CLONES __attribute__((target_clones("fma", "default")))
#define VQ_VECTOR 1
#define VQ_INLINE inline __attribute__((always_inline))
#else
#define VQ_CLONES
#define VQ_INLINE inline
#endif

#include <velquorin/zeros.h>

#include <cmath>
#include <complex>
#include <cstddef>
#include <functional>
#include <vector>

namespace vq {
namespace detail {

// Where find_zeros takes its starting points: automatic is what find_zeros
// does; solver runs the zero finder first and fills in from the circles of
// the Newton polygon; circles takes those circles alone.
enum class route { automatic, solver, circles };

// find_zeros_route: find_zeros with the route of its starting points chosen
// (for measuring them against each other).
result find_zeros_route(const std::complex<double> *a, std::size_t size,
                        const options &opt, route how);

// find_zeros_into: find_zeros written into res, whose vectors keep their
// capacity (batch.cpp reuses one result per thread).
void find_zeros_into(result &res, const std::complex<double> *a, std::size_t size,
                     const options &opt);

// threadcount: the threads asked for, 0 meaning one per core (batch.cpp).
unsigned threadcount(unsigned asked);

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
// Newton step, in this many sweeps in a row is set free (sweepset, real.cpp).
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
// A sweep or the radii take one thread per THREADWORK pair terms (active
// zeros times degree), up to options::threads: below that the start and
// the scheduling of a thread cost more than its share (measured at degree
// 1,000 on a loaded machine: 20 ms on one thread, 48 ms on four).
constexpr double THREADWORK = 0x1p22;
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

// ---------------------------------------------------------------------------
// Complex division.
// ---------------------------------------------------------------------------

// smithdiv: (ar + i ai) / (br + i bi) by Smith's method, which divides by the
// larger part of the divisor so that no intermediate overflows for a
// quotient in range; the same operations wherever the sweeps use it, so the
// same bits.  br + i bi nonzero (0 gives infinite or NaN parts).
VQ_INLINE void smithdiv(double ar, double ai, double br, double bi, double &qr,
                        double &qi)
{
    if (std::fabs(br) >= std::fabs(bi)) {
        double r = bi / br, den = br + bi * r;
        qr = (ar + ai * r) / den;
        qi = (ai - ar * r) / den;
    } else {
        double r = br / bi, den = bi + br * r;
        qr = (ar * r + ai) / den;
        qi = (ai * r - ar) / den;
    }
}

// ---------------------------------------------------------------------------
// Evaluation (polish.cpp).
// ---------------------------------------------------------------------------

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

// nearnoise: whether |p(z)| is within f u^2 ptilde(|z|), ptilde(x) = sum
// l1(a_k) x^(n-k), l1 the sum of the moduli of the parts: below that the
// compensated value is of the size of its own rounding, and z a zero of a
// polynomial within a few f u^2 of the coefficients (relative).
//   [in] am      n + 1 values l1(a_k)
//   [in] zr, zi  the point
//   [in] mp, e   l1 of the computed p(z) 2^-e, and e
//   [in] f       the factor
// The sums of ptilde are scaled down as those of the evaluation; a sum that
// overflows (|z| far beyond the zeros) or underflows to 0 answers false
// (true for mp = 0).
bool nearnoise(int n, const double *am, double zr, double zi, double mp, int e,
               double f);

// ---------------------------------------------------------------------------
// Starting points, polishing, radii and clusters (polish.cpp).
// ---------------------------------------------------------------------------

// upperhull: the vertices of the upper convex hull of the points (k, lg[k])
// with lg[k] finite (-HUGE_VAL marks a point left out), in increasing k.
std::vector<int> upperhull(const std::vector<double> &lg);

// newtonstarts: n points on the circles of the Newton polygon.
//   [in]  n       degree, 1 or more; ar[0] and ar[n] + i ai[n] nonzero
//   [in]  ar, ai  n + 1 finite coefficients
//   [out] zr, zi  n points: for each edge (k0, k1) of the upper convex hull of
//                 (k, log|c_k|), c_k the coefficient of z^k, k1 - k0 points
//                 evenly spaced on the circle of radius
//                 (|c_k0| / |c_k1|)^(1 / (k1 - k0))
void newtonstarts(int n, const double *ar, const double *ai, double *zr,
                  double *zi);

// aberth: simultaneous Aberth-Ehrlich sweeps on all n approximations
// (sweeps.cpp).
//   [in]     n          degree, 1 or more
//   [in]     ar, ai     n + 1 finite coefficients
//   [in,out] zr, zi     n distinct finite approximations, updated in place
//   [in]     maxsweeps  most sweeps
//   [in]     threads    most threads for a sweep (from degree THREADMIN on)
// Each sweep moves every unconverged zero by its correction computed from
// the zeros as they were at the start of the sweep, so that the result is
// the same for any number of threads.  A zero is evaluated in plain double
// (on the reversed polynomial outside the unit disk) until the PLAIN rules
// above hand it to the compensated evaluation; it then stops when its
// correction falls to CONVULPS units of its modulus, when p is exactly 0
// there, when its value is within NOISESTOP u^2 ptilde once its correction
// is below NOISENEAR, or when below STALLREL its correction no longer
// shrinks while its value is within NOISESTALL n^2 u^2 ptilde and the
// correction is small beside the nearest other zero (STALLNEAR).
// Returns the number of sweeps made.
int aberth(int n, const double *ar, const double *ai, double *zr, double *zi,
           int maxsweeps, unsigned threads);

// parallelfor: fn(lo, hi) on contiguous ranges that cover [0, m), on up to
// `threads` threads (this one among them; a thread that cannot be started
// leaves its range to this one).  Ranges of one call never overlap.  The
// first exception thrown by fn is rethrown once every range has ended.
void parallelfor(unsigned threads, int m, const std::function<void(int, int)> &fn);

// refine: the fall-back stage (refine.cpp), Aberth-Ehrlich sweeps with p and
// p' both compensated, on the zeros that are still moving.
//   [in]     n, ar, ai  as for aberth
//   [in,out] zr, zi     n distinct finite approximations, updated in place
//   [in]     maxsweeps  most sweeps
// A zero whose correction is already at most CONVULPS units, or whose value
// is within NOISESTOP u^2 ptilde, is left as it is; the others move until
// one of these holds or their correction stops shrinking with the value
// within NOISESTALL n^2 u^2 ptilde.  Where the scaled evaluation cannot follow
// the coefficients (it drops some, or its sums overflow) the values come
// from an evaluation with exponents of its own.  Returns the sweeps made.
int refine(int n, const double *ar, const double *ai, double *zr, double *zi,
           int maxsweeps);

// polishcomplex: aberth on threads threads, then refine with maxsweeps + n / 4
// sweeps when aberth used its whole budget (zeros.cpp).  Arguments as for
// aberth; returns the sweeps of both.
int polishcomplex(int n, const double *ar, const double *ai, double *zr,
                  double *zi, int maxsweeps, unsigned threads);

// radii: proven radii from the Weierstrass corrections.
//   [in]  n       degree, 1 or more; ar[0] + i ai[0] nonzero
//   [in]  ar, ai  n + 1 finite coefficients
//   [in]  zr, zi  n finite points
//   [in]  lo, hi  the radii to form, 0 <= lo <= hi <= n
//   [out] rad     rad[lo..hi-1]: rad[i] >= n |p(z_i)| / (|a_0| prod_{j != i} |z_i - z_j|)
//                 with every rounding bounded, over the whole range of
//                 doubles; never below 2^-1022; +inf when a point repeats, the
//                 evaluation's scale overflows or the bound exceeds the
//                 largest double
void radii(int n, const double *ar, const double *ai, const double *zr,
           const double *zi, double *rad, int lo, int hi);

// clusters: sizes of the connected components of the union of the disks.
//   [in]  n        number of disks, 0 or more
//   [in]  zr, zi   centres
//   [in]  rad      radii, non-negative or +inf
//   [out] size     n counts: size[i] = disks in the component of disk i
// Two disks count as touching when the computed distance of their centres is
// within (1 + 8u) of the sum of their radii, so that no two disks that meet
// are ever kept apart by rounding.
void clusters(int n, const double *zr, const double *zi, const double *rad,
              int *size);

// ---------------------------------------------------------------------------
// Real coefficients (real.cpp).
// ---------------------------------------------------------------------------

// realzeros: the zeros of a polynomial with real coefficients, in exact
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
//   [in]  starts     find_zeros' starting points from the finder's zeros:
//                    (n, ar, ai, zr, zi, fr, fi, k)
// Returns the number of sweeps made.
using startfn = void (*)(int, const double *, const double *, double *,
                         double *, const double *, const double *, int);
int realzeros(int n, const double *ar, const double *ai, double *zr,
              double *zi, double *rad, int maxsweeps, int &found,
              startfn starts);

// ---------------------------------------------------------------------------
// Realness, regions and order of the result (region.cpp, order.cpp).
// ---------------------------------------------------------------------------

// goodregion: whether r is a region options::where accepts.
bool goodregion(const region &r);

// classify: fills res.real and res.in_region from res.zeros, res.radius,
// then keeps only the zeros that may lie in opt.where, with their radius,
// cluster, real and in_region entries, and sets region_inside,
// region_undecided and st.
//   [in,out] res        zeros, radius and cluster filled, as for every zero
//   [in]     opt        where
//   [in]     realcoeffs the coefficients are real (then a lone disk centred
//                       on the axis proves its zero real)
void classify(result &res, const options &opt, bool realcoeffs);

// sortzeros: permutes the arrays of res into the order o, ties kept in their
// present order.
void sortzeros(result &res, ordering o);

} // namespace detail
} // namespace vq

#endif
