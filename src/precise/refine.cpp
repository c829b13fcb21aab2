// Aberth-Ehrlich polish at rising precision, the proven radii and the
// components of the union of the disks.
#include "precise_internal.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <map>
#include <memory>
#include <numeric>

namespace vq {
namespace pdetail {

namespace {

// f and f' with ball coefficients at one precision.
struct BallPoly {
    acb_poly_t p, dp;
    BallPoly() { acb_poly_init(p); acb_poly_init(dp); }
    ~BallPoly() { acb_poly_clear(p); acb_poly_clear(dp); }
    BallPoly(const BallPoly &) = delete;
    BallPoly &operator=(const BallPoly &) = delete;
};

// f with ball coefficients at each precision asked for, made once.
class BallPolys {
public:
    explicit BallPolys(const GaussPoly &f) : f_(f) {}
    const BallPoly &at(long prec)
    {
        auto &slot = cache_[prec];
        if (!slot) {
            slot = std::make_unique<BallPoly>();
            ball_poly(slot->p, f_, prec);
            acb_poly_derivative(slot->dp, slot->p, prec);
        }
        return *slot;
    }

private:
    const GaussPoly &f_;
    std::map<long, std::unique_ptr<BallPoly>> cache_;
};

// v = f(z) and, unless dv is null, dv = f'(z), as dot products of the
// coefficients with the powers z^0..z^n (pw, n + 1 entries of workspace):
// one product per power, and the sums each rounded once, where Horner's
// rule needs a product and a rounded sum per coefficient for each of f and
// f'.  Below DOT_MAX_BITS that is the faster (bench/precise_eval); above,
// Arb's evaluation is used.  The balls hold the exact values either way.
void eval(acb_t v, acb_t dv, const BallPoly &P, const acb_t z, acb_ptr pw, long prec)
{
    if (prec >= DOT_MAX_BITS) {
        // Past this, Arb's own polynomial evaluation is the faster.
        if (dv)
            acb_poly_evaluate2(v, dv, P.p, z, prec);
        else
            acb_poly_evaluate(v, P.p, z, prec);
        return;
    }
    slong len = P.p->length;
    _acb_vec_set_powers(pw, z, len, prec);
    acb_dot(v, nullptr, 0, P.p->coeffs, 1, pw, 1, len, prec);
    if (dv)
        acb_dot(dv, nullptr, 0, P.dp->coeffs, 1, pw, 1, len - 1, prec);
}

// z rounded to doubles, or NaN where a part lies outside [2^-900, 2^900] in
// magnitude (and is not 0), so that differences of such doubles neither
// overflow nor lose their relative accuracy to underflow.
std::complex<double> to_double(const acb_t z)
{
    const arf_struct *pr = arb_midref(acb_realref(z)), *pi = arb_midref(acb_imagref(z));
    double r = arf_get_d(pr, ARF_RND_NEAR);
    double i = arf_get_d(pi, ARF_RND_NEAR);
    auto ok = [](const arf_struct *x, double y) {
        double a = std::fabs(y);
        return arf_is_zero(x) || (a >= 0x1p-900 && a <= 0x1p900);
    };
    if (!ok(pr, r) || !ok(pi, i))
        return {NAN, NAN};
    return {r, i};
}

// S = sum_{j != i} 1 / (z_i - z_j), for the Aberth correction.  Near
// convergence the correction is N / (1 - N S) with N S small, so a relative
// error e in S changes it by about |N S| e of itself: doubles are enough
// (the iteration's results are proven afterwards, not here).  A difference
// is taken from the doubles zd when the centres are apart by more than
// 2^-20 of their size (then its relative error is below 2^-30), else from
// the centres at prec bits, rounded to a double; at the edges of the double
// range the sum is formed in balls.  Returns false when some z_j equals z_i
// (that term is left out).
bool aberth_sum(acb_t S, const std::vector<Disk> &d,
                const std::vector<std::complex<double>> &zd, slong i, long prec)
{
    bool distinct = true;
    slong n = static_cast<slong>(d.size());
    std::complex<double> sd = 0;
    acb_t t;
    acb_init(t);
    acb_zero(S);
    for (slong j = 0; j < n; j++) {
        if (j == i)
            continue;
        std::complex<double> diff = zd[i] - zd[j];
        double size = std::fabs(zd[i].real()) + std::fabs(zd[i].imag()) +
                      std::fabs(zd[j].real()) + std::fabs(zd[j].imag());
        double md = std::fabs(diff.real()) + std::fabs(diff.imag());
        if (md > 0x1p-20 * size && std::isfinite(md)) {
            sd += 1.0 / diff;
            continue;
        }
        acb_sub(t, d[i].mid, d[j].mid, prec);
        diff = to_double(t);
        if (std::isfinite(diff.real()) && diff != 0.0) {
            sd += 1.0 / diff;
            continue;
        }
        if (acb_is_zero(t)) {
            distinct = false;
            continue;
        }
        acb_inv(t, t, prec);
        acb_add(S, S, t, prec);
    }
    if (std::isfinite(sd.real()) && std::isfinite(sd.imag())) {
        acb_set_d_d(t, sd.real(), sd.imag());
        acb_add(S, S, t, prec);
    }
    acb_clear(t);
    return distinct;
}

// Aberth-Ehrlich sweeps at prec over the zeros i with active[i], the others
// held fixed, each new centre used at once (Gauss-Seidel order):
//   S = sum_{j != i} 1 / (z_i - z_j),
//   z_i <- z_i - p(z_i) / (p'(z_i) - p(z_i) S)   (= N / (1 - N S), N = p / p').
// A zero stops when its correction is below 2^-((prec - CONVERGED_SLACK)/2)
// of its modulus (convergence being quadratic, the step just taken has then
// brought it to about prec bits), or when p(z_i) is no larger than the
// radius of its ball (rounding at prec bits has taken over).  The radii,
// not this test, decide whether a zero is good enough.  The
// arithmetic is on balls but only the midpoints are kept: the iteration
// needs no bounds, the radii below prove what it found.
void aberth(const BallPoly &P, std::vector<Disk> &d, const std::vector<char> &active,
            const std::vector<char> &onaxis, long prec, int sweeps)
{
    slong n = static_cast<slong>(d.size());
    std::vector<char> conv(d.size(), 0);
    AcbVec pw(P.p->length);
    std::vector<std::complex<double>> zd(d.size());
    for (std::size_t k = 0; k < d.size(); k++)
        zd[k] = to_double(d[k].mid);
    acb_t v, dv, S, t, c;
    mag_t mc, mz;
    acb_init(v); acb_init(dv); acb_init(S); acb_init(t); acb_init(c);
    mag_init(mc); mag_init(mz);
    for (int sweep = 0; sweep < sweeps; sweep++) {
        bool moved = false;
        for (slong i = 0; i < n; i++) {
            if (!active[i] || conv[i])
                continue;
            acb_ptr zi = d[i].mid;
            eval(v, dv, P, zi, pw.v, prec);
            // A value whose ball holds 0 is rounding noise at this
            // precision: z_i is as good as prec bits can tell.
            // A value no larger than its own rounding error (the radius of
            // its ball) is noise at this precision: z_i is as good as prec
            // bits can tell.
            acb_get_mid(t, v);
            acb_get_mag(mc, t);
            mag_hypot(mz, arb_radref(acb_realref(v)), arb_radref(acb_imagref(v)));
            if (mag_cmp(mc, mz) <= 0) {
                conv[i] = 1;
                continue;
            }
            acb_get_mid(v, v);
            acb_get_mid(dv, dv);
            bool distinct = aberth_sum(S, d, zd, i, prec);
            // c = N / (1 - N S) = p / (p' - p S): no division by p', which
            // may be 0 at a start on a critical point.
            acb_mul(t, v, S, prec);
            acb_sub(t, dv, t, prec);
            if (!distinct || acb_is_zero(t)) {
                // Two equal centres would move as one, and a zero
                // denominator gives no step: push z_i off by 2^-(prec/2)
                // of its size, turned off the real axis.
                acb_set_d_d(t, 0.6, onaxis[i] ? 0.0 : 0.8);
                acb_mul_2exp_si(t, t, -prec / 2);
                acb_add_ui(t, t, 1, prec);
                acb_mul(zi, zi, t, prec);
                acb_get_mid(zi, zi);
                zd[i] = to_double(zi);
                moved = true;
                continue;
            }
            acb_div(c, v, t, prec);
            if (onaxis[i])
                arb_zero(acb_imagref(c)); // the zero is real: stay on the axis
            acb_get_mid(c, c);
            if (!acb_is_finite(c))
                continue;
            acb_sub(zi, zi, c, prec);
            acb_get_mid(zi, zi);
            zd[i] = to_double(zi);
            moved = true;
            acb_get_mag(mc, c);
            acb_get_mag_lower(mz, zi);
            mag_mul_2exp_si(mz, mz, -((prec - CONVERGED_SLACK) / 2));
            if (mag_cmp(mc, mz) <= 0)
                conv[i] = 1;
        }
        if (!moved)
            break;
    }
    mag_clear(mc); mag_clear(mz);
    acb_clear(v); acb_clear(dv); acb_clear(S); acb_clear(t); acb_clear(c);
}

// The radius of disk i.  For distinct points z_1..z_n and the Weierstrass
// corrections W_i = p(z_i) / (f_n prod_{j != i} (z_i - z_j)), the zeros of p
// are the eigenvalues of diag(z) - 1 W^T (its characteristic polynomial is
// p / f_n).  Gerschgorin's theorem over its columns puts them in the disks
// of centre z_i - W_i and radius (n - 1)|W_i|, each inside the disk of
// centre z_i and radius n |W_i|, and a component of m of the larger disks
// holds exactly m zeros: shrink the off-diagonal part by t from 1 to 0, the
// column disks stay inside the larger ones while the eigenvalues move
// continuously to the z_i - W_i.  Here |W_i| is bounded by an upper bound
// of |p(z_i)|, from the ball of the value (f's coefficients are balls
// holding the integers, so the ball holds the exact value), over a lower
// bound of |f_n| prod |z_i - z_j|, each factor bounded from below and the
// product rounded down; a lower bound 0 gives an infinite radius.
void radius(const BallPoly &P, std::vector<Disk> &d,
            const std::vector<std::complex<double>> &zd, slong i, long prec)
{
    slong n = static_cast<slong>(d.size());
    acb_t v, t;
    mag_t num, den, m;
    acb_init(v); acb_init(t);
    mag_init(num); mag_init(den); mag_init(m);
    AcbVec pw(P.p->length);
    eval(v, nullptr, P, d[i].mid, pw.v, prec);
    acb_get_mag(num, v);
    // The denominator from below, factor by factor.  Centres apart by more
    // than 2^-20 of their size use the doubles zd: each part of each is
    // within 2^-53 of its size of the centre, so the error of the distance
    // of the doubles is below 2^-53 (size_i + size_j) <= 2^-33 md, and with
    // the roundings of forming it the distance less 2^-30 of itself is a
    // lower bound.  Closer centres are subtracted in balls.
    acb_get_mag_lower(den, P.p->coeffs + n);
    for (slong j = 0; j < n; j++) {
        if (j == i)
            continue;
        std::complex<double> diff = zd[i] - zd[j];
        double size = std::fabs(zd[i].real()) + std::fabs(zd[i].imag()) +
                      std::fabs(zd[j].real()) + std::fabs(zd[j].imag());
        double md = std::fabs(diff.real()) + std::fabs(diff.imag());
        if (md > 0x1p-20 * size && std::isfinite(md)) {
            mag_set_d_lower(m, std::hypot(diff.real(), diff.imag()) * (1 - 0x1p-30));
        } else {
            acb_sub(t, d[i].mid, d[j].mid, prec);
            acb_get_mag_lower(m, t);
        }
        mag_mul_lower(den, den, m);
    }
    if (mag_is_zero(den)) {
        mag_inf(d[i].rad);
    } else {
        mag_div(d[i].rad, num, den);
        mag_mul_ui(d[i].rad, d[i].rad, static_cast<ulong>(n));
    }
    acb_clear(v); acb_clear(t);
    mag_clear(num); mag_clear(den); mag_clear(m);
}

// For a real f: marks, and puts on the real axis, the zeros proven real.
// The zeros of a real f come in conjugate pairs, so if the disk of zero i is
// alone in its component, meets the real axis, and its mirror image meets
// no other disk, the conjugate of the zero in it lies in the mirror image,
// hence in the disk itself, which holds one zero only: the zero is real.
// Its centre then moves to the axis, and later sweeps keep it there, in
// real arithmetic (Arb skips the zero imaginary parts).  Called after the
// radii of the current centres and before the next level, which forms them
// anew.
void mark_real(std::vector<Disk> &d, const std::vector<int> &size_of,
               std::vector<char> &onaxis)
{
    slong n = static_cast<slong>(d.size());
    Disk mirror;
    mag_t b;
    mag_init(b);
    std::vector<slong> found;
    for (slong i = 0; i < n; i++) {
        if (onaxis[i] || size_of[i] != 1 || !mag_is_finite(d[i].rad))
            continue;
        arb_get_mag(b, acb_imagref(d[i].mid));
        if (mag_cmp(b, d[i].rad) > 0)
            continue;
        mirror = d[i];
        acb_conj(mirror.mid, mirror.mid);
        bool alone = true;
        for (slong j = 0; j < n && alone; j++)
            alone = j == i || disjoint(mirror, d[j]);
        if (alone)
            found.push_back(i);
    }
    for (slong i : found) {
        onaxis[i] = 1;
        arb_zero(acb_imagref(d[i].mid));
    }
    mag_clear(b);
}

// The precision after prec: twice it, but the first level past the bits
// the digits need only TARGET_MARGIN bits past them (well-conditioned zeros
// need no more), and never past cap.
long next_level(long prec, int digits, long cap)
{
    long next = 2 * prec, tb = target_bits(digits);
    if (prec < tb && next > tb + TARGET_MARGIN)
        next = tb + TARGET_MARGIN;
    return std::min(next, cap);
}

} // namespace

// Whether disks a and b are disjoint, proven; false when it cannot be shown.
// Most pairs lie far apart for their radii and are told apart on doubles:
// each double centre is within 2^-53 of its modulus plus 2^-1074 of the
// exact one and the distance is formed with a few more roundings, so a
// margin of 10^-12 relative plus 10^-300 absolute covers all of it.
bool disjoint(const Disk &a, const Disk &b)
{
    double ar = arf_get_d(arb_midref(acb_realref(a.mid)), ARF_RND_NEAR);
    double ai = arf_get_d(arb_midref(acb_imagref(a.mid)), ARF_RND_NEAR);
    double br = arf_get_d(arb_midref(acb_realref(b.mid)), ARF_RND_NEAR);
    double bi = arf_get_d(arb_midref(acb_imagref(b.mid)), ARF_RND_NEAR);
    double ra = mag_get_d(a.rad), rb = mag_get_d(b.rad); // both rounded up
    double big = std::max({std::fabs(ar), std::fabs(ai), std::fabs(br), std::fabs(bi)});
    if (big < 1e300 && std::isfinite(ra) && std::isfinite(rb)) {
        double dist = std::hypot(ar - br, ai - bi);
        double slack = 1e-12 * (std::fabs(ar) + std::fabs(ai) + std::fabs(br) + std::fabs(bi)) + 1e-300;
        if (dist - slack > (ra + rb) * (1 + 1e-12))
            return true;
        if (dist + slack < ra + rb)
            return false;
    }
    long prec = std::max({a.bits, b.bits, START_BITS}) + 64;
    acb_t t;
    mag_t lo, s;
    acb_init(t); mag_init(lo); mag_init(s);
    acb_sub(t, a.mid, b.mid, prec);
    acb_get_mag_lower(lo, t);
    mag_add(s, a.rad, b.rad);
    bool out = mag_cmp(lo, s) > 0;
    acb_clear(t); mag_clear(lo); mag_clear(s);
    return out;
}

bool meets_digits(const acb_t mid, const mag_t rad, int digits)
{
    // rad <= 10^-digits (|mid| - rad)  <=>  rad (10^digits + 1) <= |mid|,
    // with an upper bound of the left side and a lower bound of the right.
    arb_t t;
    mag_t u, lo;
    arb_init(t); mag_init(u); mag_init(lo);
    arb_ui_pow_ui(t, 10, static_cast<ulong>(digits), 64);
    arb_add_ui(t, t, 1, 64);
    arb_get_mag(u, t);
    mag_mul(u, u, rad);
    acb_get_mag_lower(lo, mid);
    bool ok = mag_is_finite(rad) && mag_cmp(u, lo) <= 0;
    arb_clear(t); mag_clear(u); mag_clear(lo);
    return ok;
}

std::vector<int> components(const std::vector<Disk> &d)
{
    std::vector<int> root(d.size());
    std::iota(root.begin(), root.end(), 0);
    auto find = [&](int x) {
        while (root[x] != x)
            x = root[x] = root[root[x]];
        return x;
    };
    for (std::size_t i = 0; i < d.size(); i++)
        for (std::size_t j = i + 1; j < d.size(); j++)
            if (find(static_cast<int>(i)) != find(static_cast<int>(j)) && !disjoint(d[i], d[j])) {
                int a = find(static_cast<int>(i)), b = find(static_cast<int>(j));
                root[std::max(a, b)] = std::min(a, b);
            }
    for (std::size_t i = 0; i < d.size(); i++)
        root[i] = find(static_cast<int>(i));
    return root;
}

long refine(const GaussPoly &f, std::vector<Disk> &d, int digits, long cap)
{
    slong n = static_cast<slong>(d.size());
    BallPolys polys(f);
    std::vector<char> active(d.size(), 1);
    long prec = std::min(START_BITS, cap);
    int sweeps = LEVEL_SWEEPS;
    long used = prec;
    // Below the accuracy of any double start, each point is turned by its
    // own angle (multiples of the golden angle): starts on a line of
    // symmetry of f (a double zero of the doubles at 1, its pair split
    // along Re z = 1, for a real f) would otherwise stay on it for ever.
    acb_t t;
    acb_init(t);
    for (slong k = 0; k < n; k++) {
        double ang = 2.399963229728653 * static_cast<double>(k + 1);
        acb_set_d_d(t, std::cos(ang), std::sin(ang));
        acb_mul_2exp_si(t, t, -START_NUDGE_BITS);
        acb_add_ui(t, t, 1, prec + 64);
        acb_mul(d[k].mid, d[k].mid, t, prec + 64);
        acb_get_mid(d[k].mid, d[k].mid);
    }
    acb_clear(t);
    // Zeros of a real f proven real are iterated on the real axis.
    const bool realf = f.real();
    std::vector<char> onaxis(d.size(), 0);
    for (;;) {
        aberth(polys.at(prec), d, active, onaxis, prec, sweeps);
        for (slong i = 0; i < n; i++)
            if (active[i])
                d[i].bits = prec;
        // The radii are formed once the precision reaches the bits the
        // digits need: below that few zeros could meet them, and one that
        // could waits a level.  For a real f they are formed at every level,
        // to find the real zeros early.
        if (!realf && prec < target_bits(digits) && prec < cap) {
            prec = next_level(prec, digits, cap);
            continue;
        }
        // Every radius is formed anew for the current centres (a radius is
        // only proven together with the others of the same set of points),
        // each at the precision its centre was refined at.
        std::vector<std::complex<double>> zd(d.size());
        for (slong i = 0; i < n; i++)
            zd[i] = to_double(d[i].mid);
        for (slong i = 0; i < n; i++)
            radius(polys.at(d[i].bits), d, zd, i, d[i].bits);
        std::vector<int> comp = components(d);
        std::vector<int> size(d.size(), 0);
        for (slong i = 0; i < n; i++)
            size[comp[i]]++;
        bool left = false;
        for (slong i = 0; i < n; i++) {
            bool done = size[comp[i]] == 1 && meets_digits(d[i].mid, d[i].rad, digits);
            active[i] = !done;
            left = left || !done;
        }
        used = prec;
        if (!left || prec >= cap)
            break;
        if (realf) {
            std::vector<int> size_of(d.size());
            for (slong i = 0; i < n; i++)
                size_of[i] = size[comp[i]];
            mark_real(d, size_of, onaxis);
        }
        prec = next_level(prec, digits, cap);
    }
    return used;
}

} // namespace pdetail
} // namespace vq
