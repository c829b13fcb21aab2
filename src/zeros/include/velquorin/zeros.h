// vq::find_zeros: every zero of a complex polynomial, polished on the
// polynomial as given, each with a proven error radius.
//
// Starting points on the circles of the Newton polygon; simultaneous
// Aberth-Ehrlich iterations on the original coefficients, in plain double
// while the corrections are large and with a compensated Horner evaluation
// for the last ones, and a fall-back stage with a compensated derivative
// where they do not settle; real coefficients take a path of their own that
// keeps the zeros in exact conjugate pairs (docs/real-and-regions.md); the
// Weierstrass corrections, with every rounding bounded, give a disk around
// each zero.  Nothing is
// written to any stream and nothing is thrown for bad input (a failed
// allocation still throws std::bad_alloc).
#ifndef VQ_ZEROS_H
#define VQ_ZEROS_H

#include <velquorin/status.h>
#include <velquorin/version.h>

#include <cmath>
#include <complex>
#include <cstddef>
#include <iterator>
#include <type_traits>
#include <vector>

namespace vq {

// Outcome of find_zeros: vq::status (<velquorin/status.h>), one of
// verified, unverified, leading_zero, not_finite and bad_region.

// What is proven about the imaginary part of a zero (result::real).
enum class realness : signed char {
    undecided = 0, // its disk, or the component of disks it belongs to, meets
                   // the real axis and nothing more is proven
    real = 1,      // its disk holds exactly one zero, and that zero is real;
                   // the returned zero then has imaginary part exactly 0
    nonreal = 2,   // its disk and every disk of its component miss the real
                   // axis: the zeros there all have nonzero imaginary parts
};

// A closed region of the complex plane for options::where.  Make one with the
// functions below; the default is the whole plane.
struct region {
    enum class shape : unsigned char { plane, real_axis, disk, rectangle };
    shape kind = shape::plane;
    // disk: |z - centre| <= radius (centre finite, radius finite and >= 0)
    std::complex<double> centre{0, 0};
    double radius = 0;
    // rectangle: re_min <= Re z <= re_max and im_min <= Im z <= im_max; a
    // bound may be infinite (half-planes and strips), none NaN, min <= max
    double re_min = -HUGE_VAL, re_max = HUGE_VAL;
    double im_min = -HUGE_VAL, im_max = HUGE_VAL;

    static region plane() { return region(); }
    static region real_axis()
    {
        region r;
        r.kind = shape::real_axis;
        return r;
    }
    static region disk(std::complex<double> c, double rad)
    {
        region r;
        r.kind = shape::disk;
        r.centre = c;
        r.radius = rad;
        return r;
    }
    static region unit_disk() { return disk(0, 1); }
    static region rectangle(double re_min, double re_max, double im_min, double im_max)
    {
        region r;
        r.kind = shape::rectangle;
        r.re_min = re_min;
        r.re_max = re_max;
        r.im_min = im_min;
        r.im_max = im_max;
        return r;
    }
    // The closed half-planes Re z >= c, Re z <= c, Im z >= c, Im z <= c.
    static region re_at_least(double c) { return rectangle(c, HUGE_VAL, -HUGE_VAL, HUGE_VAL); }
    static region re_at_most(double c) { return rectangle(-HUGE_VAL, c, -HUGE_VAL, HUGE_VAL); }
    static region im_at_least(double c) { return rectangle(-HUGE_VAL, HUGE_VAL, c, HUGE_VAL); }
    static region im_at_most(double c) { return rectangle(-HUGE_VAL, HUGE_VAL, -HUGE_VAL, c); }
};

// Whether a returned zero lies in options::where (result::in_region).
enum class placement : signed char {
    inside = 1,    // proven: its disk and every disk of its component lie in
                   // the region (for the real axis: the zero is proven real)
    undecided = 0, // its component has disks inside and outside, or one
                   // crossing the boundary; the zeros there may lie either way
};

// Order of the returned zeros (options::order).
enum class ordering : unsigned char {
    none,      // as found: the zeros at the origin first, then the others
    real_imag, // by real part, then imaginary part
    modulus,   // by modulus, then real part, then imaginary part
};
// Ties (equal keys) keep the order of none, so the order is the same on every
// build; radius, cluster, real and in_region are permuted with the zeros.

// order_of: the order options::order gives, as a permutation: out[k] is the
// index in zeros of the k-th zero in order o (the same keys and ties as
// find_zeros), so that a caller may show the zeros in that order and still
// know each one's place as found.
std::vector<std::size_t> order_of(const std::vector<std::complex<double>> &zeros, ordering o);

// What find_zeros reports as it goes (options::progress), for a caller that
// shows how far a long call has got.  Within one call step and sweeps never
// decrease, and within one step converged never decreases.
struct progress_report {
    // The stage under way, one of these fixed strings: "starting points",
    // "first sweeps", "fall-back sweeps", "folded sweeps" (the sweeps of real
    // coefficients), "radii", "clusters", "accuracy", "cluster disks",
    // "realness and region", "order".
    const char *stage = "";
    // The stages begun so far in this call, this one included: 1, 2, ....  A
    // stage run again (the real path tries more than one start; the radii
    // are formed again after the accuracy stage) is a new step.
    int step = 0;
    // Aberth-Ehrlich sweeps made so far in this call, every stage: at the
    // last report result::sweeps.
    int sweeps = 0;
    // Zeros whose points this step's sweeps have stopped, with the zeros at
    // the origin, 0 to degree (a run of sweeps starts on the points still
    // moving and may take up again points an earlier run had stopped); in a
    // stage other than sweeps, as the last sweeps left it.
    int converged = 0;
    // The polynomial's degree.
    int degree = 0;
};
// A progress function: called with a report and options::progress_context.
using progress_function = void (*)(const progress_report &report, void *context);

struct options {
    // Most Aberth-Ehrlich sweeps over the unconverged zeros: max_sweeps in
    // the first stage and max_sweeps + n / 4 in the second (with a more
    // accurate derivative), which runs only when the first used its budget.
    // For real coefficients the bound holds for each of the phases of their
    // path; result::sweeps counts them all.
    int max_sweeps = 100;
    // Threads of find_zeros_batch, and of find_zeros on one polynomial of
    // degree 1000 or more; 0 means std::thread::hardware_concurrency.  The
    // results are the same bits for any number.
    unsigned threads = 0;
    // Only the zeros that may lie in this region are returned: those proven
    // inside and those undecided; the ones proven outside are left out.
    region where = region::plane();
    ordering order = ordering::none;
    // When set, find_zeros calls progress(report, progress_context) as it
    // goes: once as each stage begins and, in the stages of sweeps, before
    // every sweep and after the last; always on the thread that called
    // find_zeros, one call at a time, never from the threads the stages
    // split their work over.  The result is the same bits with or without
    // it.  An exception the function throws leaves find_zeros (and nothing
    // is returned), so a caller may end a long call that way.
    // find_zeros_batch never calls it.
    progress_function progress = nullptr;
    void *progress_context = nullptr;
};

// A cluster of zeros with a disk of its own (result::clusters): the m
// approximations of an m-fold zero, or of m zeros close together, whose
// disk around their centre is proven to hold exactly m zeros.
struct cluster_disk {
    int size = 0;                    // m, the zeros in the disk, counted with
                                     // multiplicity (the multiplicity, for one
                                     // multiple zero)
    std::complex<double> centre{0, 0}; // the mean of the m approximations,
                                     // refined by Newton's method on the
                                     // (m-1)-th derivative: for an m-fold zero
                                     // near full accuracy, well within radius
    double radius = 0;               // |z - centre| <= radius holds exactly
                                     // size zeros of the polynomial as given
};

struct result {
    status st = status::leading_zero;
    // The zeros, degree of them when st is verified or unverified, else none.
    // First a 0 for each trailing zero coefficient, then the others.
    std::vector<std::complex<double>> zeros;
    // radius[k]: the disk |z - zeros[k]| <= radius[k].  The union of the disks
    // holds every zero of the polynomial whose coefficients are the given
    // doubles taken exactly, and a connected component of the union made of
    // m disks holds exactly m zeros, counted with multiplicity.  +inf when no
    // bound could be formed: for a zero beyond the range of doubles, and
    // often for one of modulus far past 2^400, where the evaluation overflows.
    std::vector<double> radius;
    // cluster[k]: the number of disks in the component of disk k.  zeros[k]
    // is verified when cluster[k] is 1 and radius[k] is finite: its disk
    // holds exactly one zero, a simple one.  A disk of radius +inf (a zero
    // beyond the range of doubles) is never verified, whatever its cluster
    // (at degree 1 it is alone, yet says nothing of where the zero is), and
    // st is then unverified.
    std::vector<int> cluster;
    // The clusters whose disks are proven (see cluster_disk), and for each
    // zero the index of its cluster in clusters, or -1 for a zero in none.
    // The m zeros of a cluster are then one component of m disks, each
    // within the cluster's disk widened by its distance from the centre, so
    // radius[k] is near the cluster's size rather than the degree times it.
    std::vector<cluster_disk> clusters;
    std::vector<int> cluster_of;
    // real[k]: what is proven about the imaginary part of zeros[k].  With real
    // coefficients (every imaginary part 0) the zeros come in exact conjugate
    // pairs, to the bit, with equal radii, and a zero proven real has
    // imaginary part exactly 0; with complex coefficients a zero is proven
    // real only when its radius is 0 (a zero at the origin, alone).
    std::vector<realness> real;
    // in_region[k]: zeros[k] is proven inside options::where, or undecided.
    std::vector<placement> in_region;
    // The number of zeros of the polynomial in options::where, counted with
    // multiplicity, is at least region_inside and at most region_inside +
    // region_undecided; these count the entries of in_region of each kind.
    int region_inside = 0;
    int region_undecided = 0;
    int solver_found = 0; // zeros velquorin() found (0 when not called: the
                          // starting points come from the Newton polygon)
    int sweeps = 0;       // Aberth-Ehrlich sweeps made, all stages
};
// With a region other than the whole plane, zeros, radius, cluster, real and
// in_region hold the returned zeros only; cluster[k] still counts every disk
// of the component (a component is returned whole or not at all), and st is
// verified when every returned zero is alone in its disk.

// find_zeros: the zeros of a[0] z^n + a[1] z^(n-1) + ... + a[n], n = size - 1
// (index 0 the highest power, as in velquorin()).
//   [in] a     size coefficients, read only; size 1 (a nonzero constant) has
//              no zeros and status verified; more than INT_MAX / 2 + 1 of
//              them (far beyond memory for this method) give leading_zero
//   [in] opt   options; from degree 1000 on the sweeps and the radii of
//              complex coefficients are split over opt.threads threads
// Real coefficients (every imaginary part 0, either sign) take a path of
// their own that iterates on the zeros of the upper half-plane and of the real
// axis only and takes the others as their conjugates.
// Safe to call from several threads at once; the result depends on the
// coefficients and the options other than threads only, to the bit.
result find_zeros(const std::complex<double> *a, std::size_t size,
                  const options &opt = options());

// The same over a contiguous range of std::complex<double> (std::vector,
// std::array, ...).
template <class Range>
auto find_zeros(const Range &a, const options &opt = options())
    -> std::enable_if_t<std::is_convertible<decltype(std::data(a)),
                                            const std::complex<double> *>::value,
                        result>
{
    return find_zeros(std::data(a), std::size(a), opt);
}

// find_zeros_batch: find_zeros for each polynomial, over a pool of
// opt.threads threads (the calling thread among them; each polynomial on one
// of them).  out[k] is the result for polys[k], the same bits as a call of
// find_zeros on one thread.
std::vector<result> find_zeros_batch(
    const std::vector<std::vector<std::complex<double>>> &polys,
    const options &opt = options());

// Many polynomials of one size in struct-of-arrays form: count rows of
// degree = size - 1 entries each, row-major, written by find_zeros_batch
// below into arrays the caller provides.  Row k of an array holds what the
// field of the same name in find_zeros' result holds for polynomial k; the
// entries past returned[k] (bad input, or zeros outside options::where) are
// padding: zeros NaN + NaN i, radius NaN, cluster 0, real and in_region
// undecided.  Every pointer but st and zeros may be null (not written).
// The cluster disks (result::clusters, cluster_of) go per zero: cluster_of
// as in the result (-1 for none, and past returned[k]), cluster_centre and
// cluster_radius the centre and radius of that cluster's disk (NaN for
// none); the row's clusters are those of its ids 0, 1, ..., each of size
// the number of its zeros.
struct batch_arrays {
    status *st = nullptr;                 // count
    int *returned = nullptr;              // count: the zeros of each row
    std::complex<double> *zeros = nullptr; // count * degree
    double *radius = nullptr;             // count * degree
    int *cluster = nullptr;               // count * degree
    realness *real = nullptr;             // count * degree
    placement *in_region = nullptr;       // count * degree
    int *region_inside = nullptr;         // count
    int *region_undecided = nullptr;      // count
    int *sweeps = nullptr;                // count
    int *cluster_of = nullptr;            // count * degree
    std::complex<double> *cluster_centre = nullptr; // count * degree
    double *cluster_radius = nullptr;     // count * degree
};

// The same arrays owned (but the cluster disks': a caller that wants them
// passes batch_arrays): find_zeros_batch resizes them to the batch and
// keeps their capacity, so that a batch_result reused for batches no larger
// than before allocates nothing (a pool of results for a stream of batches).
struct batch_result {
    std::size_t count = 0, degree = 0;
    std::vector<status> st;
    std::vector<int> returned;
    std::vector<std::complex<double>> zeros;
    std::vector<double> radius;
    std::vector<int> cluster;
    std::vector<realness> real;
    std::vector<placement> in_region;
    std::vector<int> region_inside, region_undecided, sweeps;
    // Pointers to every array above.
    batch_arrays arrays()
    {
        batch_arrays a;
        a.st = st.data();
        a.returned = returned.data();
        a.zeros = zeros.data();
        a.radius = radius.data();
        a.cluster = cluster.data();
        a.real = real.data();
        a.in_region = in_region.data();
        a.region_inside = region_inside.data();
        a.region_undecided = region_undecided.data();
        a.sweeps = sweeps.data();
        return a;
    }
};

// find_zeros_batch on count polynomials of size coefficients each.
//   [in]  coeffs  count * size coefficients, row k (coeffs[k * size] on)
//                 polynomial k, highest power first (a C-order 2-D array)
//   [out] out     the arrays above; the rows of different polynomials are
//                 written by different threads, never the same row twice
//   [in]  opt     as for find_zeros; the rows are split over opt.threads
//                 threads in chunks, the calling thread among them
// Every row is the same bits as find_zeros on that polynomial, for any
// number of threads.  Up to degree 64 nothing is allocated per polynomial
// (each thread reuses one result and its own scratch memory).  size 0 gives
// rows of status leading_zero (and degree 0).
void find_zeros_batch(const std::complex<double> *coeffs, std::size_t count,
                      std::size_t size, const batch_arrays &out,
                      const options &opt = options());
void find_zeros_batch(const std::complex<double> *coeffs, std::size_t count,
                      std::size_t size, batch_result &out,
                      const options &opt = options());

} // namespace vq

#endif
