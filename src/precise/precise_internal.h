// What the files of the precise component share: its constants, owning
// wrappers of the FLINT/Arb types it keeps, the exact polynomial and the
// routines of each step.  Polynomials here are stored with index 0 the
// constant term (Arb's order), the reverse of the public headers.
#ifndef VQ_PRECISE_INTERNAL_H
#define VQ_PRECISE_INTERNAL_H

#include <velquorin/precise.h>

#include <acb_poly.h>
#include <flint/fmpq.h>
#include <flint/fmpz_poly.h>

#include <complex>
#include <string>
#include <vector>

namespace vq {
namespace pdetail {

// ---- constants -------------------------------------------------------------
// First multiprecision level: twice the bits of a double, the accuracy the
// front end's compensated polish reaches on well-conditioned zeros.
constexpr long START_BITS = 106;
// Bits past those the digits need at the first level that reaches them,
// room for a condition number of 2^TARGET_MARGIN.
constexpr long TARGET_MARGIN = 64;
// Precision from which Arb's polynomial evaluation beats powers and dot
// products (measured by bench/precise_eval at degree 200: even at 768 bits).
constexpr long DOT_MAX_BITS = 768;
// Starting points are moved by 2^-START_NUDGE_BITS of themselves, below the
// accuracy of a double, to break symmetries that would trap the iteration.
constexpr long START_NUDGE_BITS = 64;
// Bits of slack between the working precision and the size of an Aberth
// correction that still counts as converged at that precision.
constexpr long CONVERGED_SLACK = 24;
// Extra bits over the digits asked, so that the final rounding to decimal
// does not eat into them.
constexpr long GUARD_BITS = 16;
// Most Aberth sweeps at one precision.  Each zero stops as soon as rounding
// takes over, so the budget matters only from poor starting points (circles),
// where many sweeps of slow progress come before the quadratic phase.
constexpr int LEVEL_SWEEPS = 500;
// Bounds of precise_options::digits and of decimal exponents in exact input.
constexpr int MIN_DIGITS = 1;
constexpr int MAX_DIGITS = 100000;
constexpr long MAX_EXPONENT = 1000000;

// Bits for `digits` decimal digits, with the guard bits.
inline long target_bits(int digits)
{
    return static_cast<long>(digits * 3.3219280948873623479) + 1 + GUARD_BITS;
}

// ---- owning wrappers ---------------------------------------------------------
struct AcbVec {
    acb_ptr v = nullptr;
    slong n = 0;
    explicit AcbVec(slong len) : v(_acb_vec_init(len)), n(len) {}
    ~AcbVec() { _acb_vec_clear(v, n); }
    AcbVec(const AcbVec &) = delete;
    AcbVec &operator=(const AcbVec &) = delete;
    acb_ptr operator[](slong i) const { return v + i; }
};

struct FmpzPoly {
    fmpz_poly_t p;
    FmpzPoly() { fmpz_poly_init(p); }
    ~FmpzPoly() { fmpz_poly_clear(p); }
    FmpzPoly(const FmpzPoly &o) { fmpz_poly_init(p); fmpz_poly_set(p, o.p); }
    FmpzPoly &operator=(const FmpzPoly &o) { fmpz_poly_set(p, o.p); return *this; }
};

struct Fmpq {
    fmpq_t q;
    Fmpq() { fmpq_init(q); }
    ~Fmpq() { fmpq_clear(q); }
    Fmpq(const Fmpq &o) { fmpq_init(q); fmpq_set(q, o.q); }
    Fmpq &operator=(const Fmpq &o) { fmpq_set(q, o.q); return *this; }
};

// A polynomial with Gaussian-integer coefficients re[k] + i im[k] (k the
// power), the exact input times a common positive denominator.
struct GaussPoly {
    FmpzPoly re, im;
    slong degree() const;
    bool real() const { return fmpz_poly_is_zero(im.p); }
};

// One squarefree factor of the input and its multiplicity.
struct Factor {
    GaussPoly f;
    int mult = 1;
};

// A proven disk: centre (exact, a ball of radius 0), radius, the number of
// zeros in it counted with multiplicity, and the precision the centre was
// last refined at.
struct Disk {
    acb_t mid;
    mag_t rad;
    int mult = 1;
    long bits = 0;
    Disk() { acb_init(mid); mag_init(rad); }
    ~Disk() { acb_clear(mid); mag_clear(rad); }
    Disk(const Disk &o) : mult(o.mult), bits(o.bits)
    {
        acb_init(mid); mag_init(rad);
        acb_set(mid, o.mid); mag_set(rad, o.rad);
    }
    Disk &operator=(const Disk &o)
    {
        acb_set(mid, o.mid); mag_set(rad, o.rad);
        mult = o.mult; bits = o.bits;
        return *this;
    }
};

// ---- exact.cpp -------------------------------------------------------------
// Reads one part of an exact coefficient (see exact_coefficient).
//   [in]  s  text
//   [out] q  its value
// Returns false, q unspecified, when s is not such a number.
bool parse_exact(const std::string &s, fmpq_t q);

// Makes out the Gaussian-integer polynomial c * (re[k] + i im[k]) for the
// least positive integer c clearing the denominators.
//   [in]  re, im  n + 1 parts each, index k the power k
void gauss_from_rationals(const std::vector<Fmpq> &re, const std::vector<Fmpq> &im,
                          GaussPoly &out);

// Squarefree factors of p with their multiplicities, whose product is p up to
// a constant.  A real p is split exactly; a non-real one is returned whole
// with multiplicity 1.
std::vector<Factor> squarefree(const GaussPoly &p);

// Starting points for the n zeros of f: the front end run on a double
// approximation of f scaled by a power of 2 in z, or points on the circles
// of the Newton polygon of |coefficients| where the doubles cannot hold it.
//   [out] z  n points
void start_points(const GaussPoly &f, acb_ptr z);

// The polynomial with ball coefficients holding f's exactly, at prec bits.
void ball_poly(acb_poly_t out, const GaussPoly &f, long prec);

// ---- refine.cpp --------------------------------------------------------------
// Aberth-Ehrlich polish and proven radii for the n = degree zeros of the
// squarefree f, from the starting points in disks, doubling the precision of
// the zeros that need it until every disk is alone and within the digits or
// the precision reaches cap.
//   [in,out] disks  n disks whose centres hold the starting points; on exit
//                   the polished centres and their radii (mult left as is)
//   [in]     digits the digits asked;  [in] cap  highest precision in bits
// Returns the highest precision used.
long refine(const GaussPoly &f, std::vector<Disk> &disks, int digits, long cap);

// Labels the connected components of the union of the disks: comp[k] is the
// least index of a disk in the component of disk k.
std::vector<int> components(const std::vector<Disk> &disks);

// Whether disks a and b are disjoint, proven; false when it cannot be shown.
bool disjoint(const Disk &a, const Disk &b);

// Whether rad <= 10^-digits |z| for every z in the disk of centre mid.
bool meets_digits(const acb_t mid, const mag_t rad, int digits);

// ---- precise.cpp -------------------------------------------------------------
// The zeros of the exact polynomial p (leading and constant coefficient
// nonzero) at the options, origin zeros prepended, statuses set.
precise_result solve_exact(const GaussPoly &p, int origin_zeros,
                           const std::complex<double> *double_starts,
                           const precise_options &opt);

} // namespace pdetail
} // namespace vq

#endif
