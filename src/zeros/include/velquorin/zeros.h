// vq::find_zeros: every zero of a complex polynomial, polished on the
// polynomial as given, each with a proven error radius.
//
// Starting points on the circles of the Newton polygon; simultaneous
// Aberth-Ehrlich iterations on the original coefficients, in plain double
// while the corrections are large and with a compensated Horner evaluation
// for the last ones; the Weierstrass corrections, with every rounding
// bounded, give a disk around each zero.  Nothing is
// written to any stream and nothing is thrown for bad input (a failed
// allocation still throws std::bad_alloc).
#ifndef VQ_ZEROS_H
#define VQ_ZEROS_H

#include <velquorin/version.h>

#include <complex>
#include <cstddef>
#include <iterator>
#include <type_traits>
#include <vector>

namespace vq {

// Outcome of find_zeros.
enum class status : int {
    verified = 0,     // every zero found, each in a disk of its own
    unverified = 1,   // every zero found, some in disks that overlap others
                      // (a multiple zero or a cluster; see result::cluster)
    leading_zero = 2, // no coefficients, or the first one is 0 + 0i: no zeros
    not_finite = 3,   // a coefficient has an infinite or NaN part: no zeros
};

struct options {
    // Most Aberth-Ehrlich sweeps over the unconverged zeros.
    int max_sweeps = 100;
    // Threads of find_zeros_batch, and of find_zeros on one polynomial of
    // degree 1000 or more; 0 means std::thread::hardware_concurrency.  The
    // results are the same bits for any number.
    unsigned threads = 0;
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
    // bound could be formed.
    std::vector<double> radius;
    // cluster[k]: the number of disks in the component of disk k; 1 means
    // zeros[k] is verified: its disk holds exactly one zero, a simple one.
    std::vector<int> cluster;
    int solver_found = 0; // starting points that came from velquorin() (0:
                          // find_zeros starts from the Newton polygon)
    int sweeps = 0;       // Aberth-Ehrlich sweeps made
};

// find_zeros: the zeros of a[0] z^n + a[1] z^(n-1) + ... + a[n], n = size - 1
// (index 0 the highest power, as in velquorin()).
//   [in] a     size coefficients, read only; size 1 (a nonzero constant) has
//              no zeros and status verified; more than INT_MAX / 2 + 1 of
//              them (far beyond memory for this method) give leading_zero
//   [in] opt   options; from degree 1000 on the sweeps and the radii are
//              split over opt.threads threads
// Safe to call from several threads at once; the result depends on the
// coefficients and max_sweeps only, to the bit.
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

} // namespace vq

#endif
