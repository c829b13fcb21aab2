// vq::find_zeros_precise, vq::find_zeros_exact: every zero of a complex
// polynomial to a requested number of decimal digits, each in a proven disk.
//
// The double-precision front end (vq::find_zeros) supplies the starting
// points; each zero that needs it is then refined at a precision of its
// own (Aberth's step once it is isolated, a secular iteration in doubles on
// the Weierstrass corrections before), and the Weierstrass corrections,
// evaluated in ball arithmetic, give a disk around each zero.  The results
// are plain strings and doubles: this header brings in no multiprecision
// header.
// Nothing is written to any stream and nothing is thrown for bad input (a
// failed allocation still throws std::bad_alloc).
#ifndef VQ_PRECISE_H
#define VQ_PRECISE_H

#include <velquorin/status.h>
#include <velquorin/zeros.h>

#include <atomic>
#include <complex>
#include <cstddef>
#include <string>
#include <vector>

namespace vq {

// Outcome of find_zeros_precise and find_zeros_exact: vq::status
// (<velquorin/status.h>), one of verified, multiple, cluster, leading_zero,
// not_finite and bad_coefficient, the same names with the same values as
// for vq::find_zeros.  precise_status is its old name, kept for one release
// (its values were verified 0, multiple 1, cluster 2, leading_zero 3,
// not_finite 4, bad_coefficient 5).
using precise_status [[deprecated("use vq::status")]] = status;

// What one entry of precise_result::zeros stands for.
enum class zero_kind : int {
    simple = 0,   // one simple zero in the disk
    multiple = 1, // one zero of exactly `multiplicity` in the disk
    cluster = 2,  // `multiplicity` zeros counted with multiplicity in the
                  // disk, not told apart up to max_bits (one multiple zero
                  // or several close ones); or, with multiplicity 1, a
                  // simple zero whose disk did not shrink to the digits
};

// How far a call has got, for a progress display: written by the call as it
// goes (relaxed atomic stores), read by any other thread.
struct precise_progress {
    std::atomic<int> degree{0};      // the polynomial's degree, once read
    std::atomic<int> zeros_done{0};  // zeros, with multiplicity, in disks
                                     // already within the digits
    std::atomic<long> bits{0};       // highest working precision so far
};

struct precise_options {
    // Decimal digits: every radius at most 10^-digits times the modulus of
    // its zero; at least 1, at most 100000.
    int digits = 30;
    // Highest working precision in bits; 0 means 4 times the bits the
    // digits need, plus twice the bits of the largest coefficient (as an
    // integer, once the denominators are cleared), plus 1024.
    long max_bits = 0;
    // Where to report progress; null for none.  The caller keeps it alive
    // for the call.
    precise_progress *progress = nullptr;
    // Most threads for the double-precision starting points (as
    // vq::options::threads: 0 means one per core); the multiprecision
    // refinement runs on the calling thread.  A caller that runs several
    // calls at once on threads of its own passes 1, so that the threads are
    // split at one level only.  The result does not depend on it.
    unsigned threads = 0;
    // The order of precise_result::zeros, by the entries' values (the
    // centres rounded to doubles), as vq::options::order orders zeros:
    // none keeps the entry of the zeros at the origin first and the rest by
    // real part, then imaginary part; real_imag and modulus order every
    // entry, ties in none's order.
    ordering order = ordering::none;
    // Keep only the entries whose disks may meet this region, as
    // vq::options::where keeps zeros: an entry's disk wholly inside is
    // inside, one wholly outside is left out, the rest are undecided (a
    // real zero proven real counts on the real axis, or by its segment of
    // it); a region that is not one gives status bad_region and no zeros.
    region where = region::plane();
};

struct precise_zero {
    // The centre of the disk, each part correctly rounded to `digits`
    // significant decimal digits ("-1.25e-3" style, "0" for an exact zero).
    std::string re, im;
    // The centre rounded to the nearest double (an infinity past the double
    // range, 0 below it).
    std::complex<double> value;
    // An upper bound of the radius, three significant digits rounded up, and
    // as a double rounded up (the least positive double when it is smaller).
    std::string radius;
    double radius_d = 0;
    // Zeros counted in the disk, with multiplicity.
    int multiplicity = 1;
    zero_kind kind = zero_kind::simple;
    // radius <= 10^-digits |z| for every z in the disk.
    bool meets_digits = false;
    // Relative to precise_options::where: inside (always for the plane) or
    // undecided.
    placement in_region = placement::inside;
};

struct precise_result {
    status st = status::leading_zero;
    // One entry per disk; the multiplicities add up to the degree.  The
    // disks are pairwise disjoint and together hold every zero of the
    // polynomial.  Zeros at the origin (trailing zero coefficients) are one
    // exact entry, first unless options order them otherwise.
    std::vector<precise_zero> zeros;
    int degree = 0;
    long max_bits_used = 0; // highest working precision reached
    // The zeros, with multiplicity, of the entries inside the region and
    // of those undecided: region_inside <= the zeros in it <=
    // region_inside + region_undecided (the degree both, for the plane).
    int region_inside = 0, region_undecided = 0;
};

// find_zeros_precise: the zeros of a[0] z^n + a[1] z^(n-1) + ... + a[n]
// (index 0 the highest power, as in vq::find_zeros), the doubles taken as
// exact.
//   [in] a     size coefficients, read only
//   [in] opt   digits and precision cap; digits outside [1, 100000] are
//              taken as the nearest bound
// Safe to call from several threads at once.
precise_result find_zeros_precise(const std::complex<double> *a, std::size_t size,
                                  const precise_options &opt = precise_options());

inline precise_result find_zeros_precise(const std::vector<std::complex<double>> &a,
                                         const precise_options &opt = precise_options())
{
    return find_zeros_precise(a.data(), a.size(), opt);
}

// An exact coefficient: real and imaginary parts as text.  Each part is an
// integer ("-12"), a fraction of integers ("7/3"), or a decimal number with an
// optional exponent ("0.1", "-2.5e-400"), read exactly: "0.1" is one tenth.
// An empty part is 0; spaces around a part are ignored; exponents beyond
// +-1000000 are refused.
struct exact_coefficient {
    std::string re;
    std::string im;
};

// find_zeros_exact: as find_zeros_precise for the exact coefficients a[0] (the
// highest power) to a[size - 1].  Coefficients may be far outside the double
// range.
precise_result find_zeros_exact(const std::vector<exact_coefficient> &a,
                                const precise_options &opt = precise_options());

} // namespace vq

#endif
