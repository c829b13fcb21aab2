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
#include <cmath>
#include <cstdint>
#include <string>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

namespace vq {
namespace pdetail {

// ---- constants -------------------------------------------------------------
// Lowest working precision: a double start's 53 bits, the VALUE_BITS its
// value needs to move it (below) and 16 to spare, so that a
// well-conditioned zero is evaluated once per round.
constexpr long START_BITS = 129;
// Precision from which Arb's polynomial evaluation beats powers and dot
// products (measured by bench/precise_eval at degree 200: even at 768 bits).
constexpr long DOT_MAX_BITS = 768;
// Starting points are moved by 2^-START_NUDGE_BITS of themselves, below the
// accuracy of a double, to break symmetries that would trap the iteration.
constexpr long START_NUDGE_BITS = 64;
// Extra bits over the digits asked, so that the final rounding to decimal
// does not eat into them.
constexpr long GUARD_BITS = 16;
// Correct leading bits a value p(z) must have before it moves z: the double
// iteration that uses it is good to about 50 bits, and a few more keep the
// rounding of the value out of its results.
constexpr long VALUE_BITS = 60;
// Bits added past a value's shortfall when its precision is raised: a
// centre gains some bits each round and its value loses as many, so a raise
// with room to spare saves the next round's second evaluation (measured on
// the hard families: 5 to 14 % fewer evaluations than with 16).
constexpr long VALUE_SLACK = 48;
// At the highest precision allowed, a value with at least this many correct
// bits still moves its centre (roughly); below, the centre stops.
constexpr long MIN_VALUE_BITS = 8;
// A round that shrinks a radius by less than 2^STALL_GAIN_BITS is slow (a
// secular round gains about 45 bits, a Newton step doubles them; only
// approximations crowding one zero, or a cluster not yet resolved at the
// precision, creep); STALL_ROUNDS slow rounds in a row and the component is
// put on a restart circle, or the centre's precision is doubled (at the
// cap, the centre stops).
constexpr double STALL_GAIN_BITS = 16;
constexpr int STALL_ROUNDS = 6;
// Largest component of disks put on a restart circle when it stalls: the
// circle's radius is an estimate for a small cluster far from the other
// zeros, not for a crowd of poor approximations.
constexpr slong RESTART_MAX = 16;
// Most Schroeder steps towards a stalled cluster's centre before its
// restart circle (each at least halves the distance while it lasts).
constexpr int RESTART_STEPS = 200;
// Most rounds of evaluation and update.  A round gains about 45 bits on
// every zero near its end (secular step) or doubles its bits (Newton), so
// this is reached only when zeros cannot be told apart below the cap.
constexpr int MAX_ROUNDS = 300;
// Sweeps of the double-precision secular iteration per round; its steps cost
// no multiprecision work, so the global phase from poor points (many sweeps
// of slow progress) is run here.
constexpr int SECULAR_SWEEPS = 400;
// A secular correction has converged when its last step is below this
// fraction of it (about the accuracy of the doubles it is formed in).
constexpr double SECULAR_CONVERGED = 0x1p-46;
// A secular value below this fraction of the sizes of its terms is
// rounding (its error is a few n 2^-53 of them at worst, far less in
// practice): the root is as good as doubles can make it.
constexpr double SECULAR_NOISE = 0x1p-44;
// Centres closer than this fraction of their size have their difference
// formed from the multiprecision centres: below it, the difference of their
// double-double images no longer has 50 correct bits.
constexpr double CLOSE_FRACTION = 0x1p-45;
// A zero is isolated for Newton's iteration (quadratic, one evaluation of p
// and p' per step) when its disk is alone and below 2^-NEWTON_BITS of |z|:
// the step then roughly squares the relative error.
constexpr long NEWTON_BITS = 30;
// Most primes tried for the squarefree factors of a non-real polynomial
// with a repeated factor (61 bits each: factors with coefficients of up to
// about 1900 bits, numerator and denominator, are rebuilt).
constexpr int SQUAREFREE_PRIMES = 64;
// Bounds of precise_options::digits and of decimal exponents in exact input.
constexpr int MIN_DIGITS = 1;
constexpr int MAX_DIGITS = 100000;
constexpr long MAX_EXPONENT = 1000000;

// Bits for `digits` decimal digits, with the guard bits.
inline long target_bits(int digits)
{
    return static_cast<long>(digits * 3.3219280948873623479) + 1 + GUARD_BITS;
}

// |re| + |im|: within a factor sqrt 2 of the modulus, and cheap.
inline double norm1(std::complex<double> z)
{
    return std::fabs(z.real()) + std::fabs(z.imag());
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

// ---- squarefree.cpp ----------------------------------------------------------
// Squarefree factors of p with their multiplicities, whose product is p up to
// a constant, the factors pairwise coprime.  A real p is split by FLINT; a
// non-real one by images modulo primes, checked exactly (see the file), and
// returned whole with multiplicity 1 where that does not succeed.
std::vector<Factor> squarefree(const GaussPoly &p);

// Starting points for the n zeros of f: the front end run on a double
// approximation of f scaled by a power of 2 in z, or points on the circles
// of the Newton polygon of |coefficients| where the doubles cannot hold it.
//   [out] z        n points
//   [in]  threads  most threads for the front end (options::threads)
void start_points(const GaussPoly &f, acb_ptr z, unsigned threads);

// The polynomial with ball coefficients holding f's exactly, at prec bits.
void ball_poly(acb_poly_t out, const GaussPoly &f, long prec);

// ---- evaluate.cpp ------------------------------------------------------------
// A shape of f that evaluates in fewer operations than its n + 1
// coefficients: few nonzero terms (each power from the last by repeated
// squaring), or the recurrence p_1 = 1, p_(j+1) = z p_j^2 + 1 (Mandelbrot's
// polynomials, degree 2^(j-1) - 1, found exactly from the coefficients).
// Ball arithmetic bounds the rounding either way, so a value holds the exact
// one just as the dense evaluation's does.
struct Shape {
    enum { dense, sparse, mandelbrot } kind = dense;
    std::vector<slong> terms; // sparse: the powers with nonzero coefficients
    int depth = 0;            // mandelbrot: f = p_depth
};

// f and f' with ball coefficients at one precision, and f's shape.
struct BallPoly {
    acb_poly_t p, dp;
    const Shape *shape = nullptr;
    BallPoly() { acb_poly_init(p); acb_poly_init(dp); }
    ~BallPoly() { acb_poly_clear(p); acb_poly_clear(dp); }
    BallPoly(const BallPoly &) = delete;
    BallPoly &operator=(const BallPoly &) = delete;
};

// f with ball coefficients at each precision asked for, made once.
class BallPolys {
public:
    explicit BallPolys(const GaussPoly &f);
    const BallPoly &at(long prec);

private:
    const GaussPoly &f_;
    Shape shape_;
    std::map<long, std::unique_ptr<BallPoly>> cache_;
};

// v = f(z) and, unless dv is null, dv = f'(z), for the exact f whose ball
// copy at prec bits is P: by f's shape where it has one, else as dot
// products of the coefficients with the powers z^0..z^n (pw, n + 1 entries
// of workspace) below DOT_MAX_BITS and Horner's rule above.  The balls hold
// the exact values.
void eval(acb_t v, acb_t dv, const BallPoly &P, const acb_t z, acb_ptr pw, long prec);

// ---- refine.cpp --------------------------------------------------------------
// Refinement and proven radii for the n = degree zeros of the squarefree f,
// from the starting points in disks, each zero at the precision it needs,
// until every disk is alone and within the digits, or the zeros left can
// gain nothing more below the precision cap.
//   [in,out] disks  n disks whose centres hold the starting points; on exit
//                   the polished centres and their radii (mult left as is)
//   [in]     digits the digits asked;  [in] cap  highest precision in bits
// Returns the highest precision used.
//   [in]     pg, done_before, mult  progress report (may be null): the
//            zeros done before this factor, and its multiplicity
long refine(const GaussPoly &f, std::vector<Disk> &disks, int digits, long cap,
            precise_progress *pg = nullptr, int done_before = 0, int mult = 1);

// Labels the connected components of the union of the disks: comp[k] is the
// least index of a disk in the component of disk k.
std::vector<int> components(const std::vector<Disk> &disks);

// Whether disks a and b are disjoint, proven; false when it cannot be shown.
bool disjoint(const Disk &a, const Disk &b);

// Whether rad <= 10^-digits |z| for every z in the disk of centre mid.
bool meets_digits(const acb_t mid, const mag_t rad, int digits);

// ---- secular.cpp -------------------------------------------------------------
// Differences z_i - z_j of multiprecision centres as doubles good to about
// 2^-53 of themselves: from the double-double images hi + lo of the
// centres, except for the pairs closer than CLOSE_FRACTION of their size,
// whose differences the owner has formed from the centres (in `close`).
struct SecularDiff {
    std::vector<std::complex<double>> hi, lo;
    std::unordered_map<std::uint64_t, std::complex<double>> close;
    static std::uint64_t key(std::size_t i, std::size_t j)
    {
        return (static_cast<std::uint64_t>(i) << 32) | static_cast<std::uint64_t>(j);
    }
    static bool near(std::complex<double> d, std::complex<double> a, std::complex<double> b)
    {
        return norm1(d) <= CLOSE_FRACTION * (norm1(a) + norm1(b));
    }
    std::complex<double> operator()(std::size_t i, std::size_t j) const
    {
        std::complex<double> d = (hi[i] - hi[j]) + (lo[i] - lo[j]);
        if (!near(d, hi[i], hi[j]))
            return d;
        auto it = close.find(key(i, j));
        return it == close.end() ? d : it->second;
    }
};

// The roots of the secular equation of the points (see secular.cpp) near
// those points: W[j] the Weierstrass corrections of all points, moving[i]
// whether root i is iterated (else held at z_i), onaxis[i] whether it stays
// on the real axis.  On exit delta[i] is the root less z_i (0 where held),
// and failed[i] is set (delta[i] 0) where no step could be formed in
// doubles (a centre equal to another, or a value beyond the double range).
void secular_solve(const std::vector<std::complex<double>> &W, const std::vector<char> &moving,
                   const std::vector<char> &onaxis, const SecularDiff &diff,
                   std::vector<std::complex<double>> &delta, std::vector<char> &failed);

// ---- precise.cpp -------------------------------------------------------------
// Frees FLINT's and Arb's scratch memory of the calling thread (see there).
void release_thread_caches();

// The zeros of the exact polynomial p (leading and constant coefficient
// nonzero) at the options, origin zeros prepended, statuses set.
precise_result solve_exact(const GaussPoly &p, int origin_zeros,
                           const std::complex<double> *double_starts,
                           const precise_options &opt);

} // namespace pdetail
} // namespace vq

#endif
