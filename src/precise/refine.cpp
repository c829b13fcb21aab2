// The rounds of refinement (each centre evaluated at its own precision, the
// proven radii, then Aberth steps for isolated zeros and the secular
// iteration in doubles for the rest, restart circles for stalled clusters)
// and the components of the union of the disks.
#include "precise_internal.h"

#include "zeros_internal.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numeric>

namespace vq {
namespace pdetail {

namespace {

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


// Working precisions are rounded up to a grain of an eighth of their size
// (at least 64 bits), so that few ball copies of f are made.
long grain(long prec, long cap)
{
    long g = 64;
    while (g * 16 <= prec)
        g *= 2;
    return std::min(cap, (prec + g - 1) / g * g);
}

// Correct leading bits of the ball v: log2(|mid| / rad) rounded down, a
// large number for an exact value, and a negative one when the ball holds 0.
long value_bits(const acb_t v)
{
    mag_t r, m;
    mag_init(r); mag_init(m);
    mag_hypot(r, arb_radref(acb_realref(v)), arb_radref(acb_imagref(v)));
    acb_t c;
    acb_init(c);
    acb_get_mid(c, v);
    acb_get_mag_lower(m, c);
    acb_clear(c);
    long bits;
    if (mag_is_zero(r))
        bits = mag_is_zero(m) ? -1 : 1L << 40;
    else if (mag_is_zero(m) || mag_cmp(m, r) <= 0)
        bits = -1;
    else {
        // Both are finite and m > r: the exponents differ by their ratio
        // within a bit either way.
        fmpz_t e;
        fmpz_init(e);
        fmpz_sub(e, MAG_EXPREF(m), MAG_EXPREF(r));
        bits = fmpz_cmp_si(e, 1L << 40) > 0 ? 1L << 40 : fmpz_get_si(e) - 1;
        fmpz_clear(e);
    }
    mag_clear(r); mag_clear(m);
    return bits;
}

// Whether |v| / |dv|, bounded above, is at most 2^-bits |z|: the Newton
// correction of z, and so (for a simple zero near z) its error, is below
// the accuracy asked.
bool settled_at(const acb_t v, const acb_t dv, const acb_t z, long bits)
{
    mag_t a, b, c;
    mag_init(a); mag_init(b); mag_init(c);
    acb_get_mag(a, v);
    acb_get_mag_lower(b, dv);
    acb_get_mag_lower(c, z);
    mag_mul_2exp_si(c, c, -bits);
    mag_mul(c, c, b);
    bool out = !mag_is_zero(b) && mag_cmp(a, c) <= 0;
    mag_clear(a); mag_clear(b); mag_clear(c);
    return out;
}

// The double-double image hi + lo of z (hi NaN when z leaves the range of
// to_double).
void split(const acb_t z, std::complex<double> &hi, std::complex<double> &lo)
{
    hi = to_double(z);
    if (!std::isfinite(hi.real())) {
        lo = 0;
        return;
    }
    arf_t t;
    arf_init(t);
    arf_set_d(t, hi.real());
    arf_sub(t, arb_midref(acb_realref(z)), t, 64, ARF_RND_NEAR);
    double lr = arf_get_d(t, ARF_RND_NEAR);
    arf_set_d(t, hi.imag());
    arf_sub(t, arb_midref(acb_imagref(z)), t, 64, ARF_RND_NEAR);
    double li = arf_get_d(t, ARF_RND_NEAR);
    arf_clear(t);
    lo = {lr, li};
}

// m 2^e for a ball's midpoint, m a complex double of norm1 in [1/2, 2]
// (m = 0, e = 0 for 0).
void scaled(const acb_t v, std::complex<double> &m, long &e)
{
    const arf_struct *re = arb_midref(acb_realref(v)), *im = arb_midref(acb_imagref(v));
    if (arf_is_zero(re) && arf_is_zero(im)) {
        m = 0;
        e = 0;
        return;
    }
    fmpz_t er, ei;
    fmpz_init(er); fmpz_init(ei);
    slong xr = arf_is_zero(re) ? WORD_MIN : (fmpz_set(er, ARF_EXPREF(re)), fmpz_get_si(er));
    slong xi = arf_is_zero(im) ? WORD_MIN : (fmpz_set(ei, ARF_EXPREF(im)), fmpz_get_si(ei));
    fmpz_clear(er); fmpz_clear(ei);
    e = std::max(xr, xi);
    arf_t t;
    arf_init(t);
    arf_mul_2exp_si(t, re, -e);
    double mr = arf_get_d(t, ARF_RND_NEAR);
    arf_mul_2exp_si(t, im, -e);
    double mi = arf_get_d(t, ARF_RND_NEAR);
    arf_clear(t);
    m = {mr, mi};
}

// The Weierstrass corrections W_j = v_j / (f_n prod_{k != j} (z_j - z_k))
// as doubles, for the secular iteration (not for a proof: a relative error
// of a few n 2^-53 only perturbs the iteration).  tiny[j] is set where W_j
// is nonzero but below 2^-1000 (it is then stored as 0: the secular step
// cannot resolve that zero, which takes Aberth's step in multiprecision).
// Returns false when one is beyond 2^900.
bool weierstrass(const AcbVec &v, const acb_t lead, const SecularDiff &diff,
                 std::vector<std::complex<double>> &W, std::vector<char> &tiny)
{
    std::size_t n = W.size();
    std::complex<double> lm;
    long le;
    scaled(lead, lm, le);
    for (std::size_t j = 0; j < n; j++) {
        std::complex<double> m = lm, vm;
        long e = le, ve;
        for (std::size_t k = 0; k < n; k++) {
            if (k == j)
                continue;
            m *= diff(j, k);
            double s = norm1(m);
            if (s > 0x1p400 || s < 0x1p-400) {
                int x;
                std::frexp(s, &x);
                m = {std::ldexp(m.real(), -x), std::ldexp(m.imag(), -x)};
                e += x;
            }
        }
        if (m == 0.0)
            return false;
        scaled(v[static_cast<slong>(j)], vm, ve);
        tiny[j] = 0;
        W[j] = 0;
        if (vm == 0.0)
            continue;
        std::complex<double> q = vm / m;
        long x = ve - e;
        if (x > 900)
            return false;
        if (x < -1000) {
            tiny[j] = 1;
            continue;
        }
        W[j] = {std::ldexp(q.real(), static_cast<int>(x)), std::ldexp(q.imag(), static_cast<int>(x))};
    }
    return true;
}

// The radius of disk i from the ball v = p(z_i).  For distinct points
// z_1..z_n and the Weierstrass corrections
// W_i = p(z_i) / (f_n prod_{j != i} (z_i - z_j)), the zeros of p are the
// eigenvalues of diag(z) - 1 W^T (its characteristic polynomial is p / f_n).
// Gerschgorin's theorem over its columns puts them in the disks of centre
// z_i - W_i and radius (n - 1)|W_i|, each inside the disk of centre z_i and
// radius n |W_i|, and a component of m of the larger disks holds exactly m
// zeros: shrink the off-diagonal part by t from 1 to 0, the column disks
// stay inside the larger ones while the eigenvalues move continuously to
// the z_i - W_i.  Here |W_i| is bounded by an upper bound of |p(z_i)|, from
// the ball v (f's coefficients are balls holding the integers, so v holds
// the exact value), over a lower bound of |f_n| prod |z_i - z_j|, each
// factor bounded from below and the product rounded down; a lower bound 0
// gives an infinite radius.  The radii of one set of centres are proven
// together: each is formed anew whenever any centre has moved.
void radius(const acb_t v, const acb_t lead, std::vector<Disk> &d,
            const std::vector<std::complex<double>> &zd, slong i)
{
    slong n = static_cast<slong>(d.size());
    acb_t t;
    mag_t num, den, m;
    acb_init(t);
    mag_init(num); mag_init(den); mag_init(m);
    acb_get_mag(num, v);
    // The denominator from below, factor by factor.  Centres apart by more
    // than 2^-20 of their size use the doubles zd: each part of each is
    // within 2^-53 of its size of the centre, so the error of the distance
    // of the doubles is below 2^-53 (size_i + size_j) <= 2^-33 md, and with
    // the roundings of forming it the distance less 2^-30 of itself is a
    // lower bound.  Closer centres are subtracted in balls.
    acb_get_mag_lower(den, lead);
    for (slong j = 0; j < n; j++) {
        if (j == i)
            continue;
        std::complex<double> diff = zd[i] - zd[j];
        double size = norm1(zd[i]) + norm1(zd[j]);
        double md = norm1(diff);
        if (md > 0x1p-20 * size && std::isfinite(md)) {
            mag_set_d_lower(m, std::hypot(diff.real(), diff.imag()) * (1 - 0x1p-30));
        } else {
            acb_sub(t, d[i].mid, d[j].mid, std::max({d[i].bits, d[j].bits, START_BITS}) + 64);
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
    acb_clear(t);
    mag_clear(num); mag_clear(den); mag_clear(m);
}

// Puts the centres idx (a component of m >= 2 overlapping disks that has
// stopped shrinking) on a circle about their centroid c, of radius
// rho = max_{k < m} (|t_k| / |t_m|)^(1/(m-k)), t_k = f^(k)(c) / k! the Taylor
// coefficients at c (by m + 1 synthetic divisions at prec): for m zeros
// within rho of c and the others far off, t_k / t_m is about rho^(m-k) times
// a binomial, so the circle passes among the m zeros, where the iteration
// from the old centres (m points crowded together, each step a fraction of
// the way) only creeps.  Returns false, centres untouched, when the
// coefficients are all rounding at prec (t_0 or t_m a ball holding 0).
bool restart(const BallPoly &P, std::vector<Disk> &d, const std::vector<slong> &idx, long prec)
{
    const slong m = static_cast<slong>(idx.size());
    const slong len = P.p->length;
    acb_t c, t;
    acb_init(c); acb_init(t);
    for (slong k : idx)
        acb_add(c, c, d[k].mid, prec + 64);
    acb_div_si(c, c, m, prec + 64);
    acb_get_mid(c, c);
    // The centroid is only as good as the centres, which crowd the cluster
    // from one side: Schroeder's step c - m f(c) / f'(c), quadratic towards
    // the centre of m zeros while c is far from them for their spread,
    // brings it in first; it stops when a step no longer halves.
    {
        acb_t v, dv, st;
        mag_t last, now;
        acb_init(v); acb_init(dv); acb_init(st);
        mag_init(last); mag_init(now);
        mag_inf(last);
        for (int it = 0; it < RESTART_STEPS; it++) {
            acb_poly_evaluate2(v, dv, P.p, c, prec);
            if (acb_contains_zero(dv) || acb_contains_zero(v))
                break;
            acb_div(st, v, dv, prec);
            acb_mul_si(st, st, m, prec);
            acb_get_mid(st, st);
            acb_get_mag(now, st);
            mag_mul_2exp_si(now, now, 1);
            if (mag_cmp(now, last) > 0)
                break;
            mag_mul_2exp_si(last, now, -1);
            acb_sub(c, c, st, prec + 64);
            acb_get_mid(c, c);
        }
        acb_clear(v); acb_clear(dv); acb_clear(st);
        mag_clear(last); mag_clear(now);
    }
    AcbVec q(len);
    _acb_vec_set(q.v, P.p->coeffs, len);
    std::vector<double> l(static_cast<std::size_t>(m + 1));
    bool ok = true;
    // Synthetic division by (x - c): q_{j} += c q_{j+1} from the top leaves
    // t_k in q_k and the quotient above it.
    for (slong k = 0; k <= m && ok; k++) {
        for (slong j = len - 2; j >= k; j--)
            acb_addmul(q[j], q[j + 1], c, prec);
        if (acb_contains_zero(q[k]) && (k == 0 || k == m))
            ok = false;
        mag_t a;
        mag_init(a);
        acb_get_mag(a, q[k]);
        l[static_cast<std::size_t>(k)] = mag_is_zero(a) ? -HUGE_VAL : mag_get_d_log2_approx(a);
        mag_clear(a);
    }
    if (ok) {
        double lr = -HUGE_VAL;
        for (slong k = 0; k < m; k++)
            lr = std::max(lr, (l[static_cast<std::size_t>(k)] - l[static_cast<std::size_t>(m)]) /
                                  static_cast<double>(m - k));
        ok = std::isfinite(lr);
        // rho = 2^lr, split as 2^floor(lr) times a double in [1, 2).
        double fl = std::floor(lr), frac = std::exp2(lr - fl);
        for (slong k = 0; ok && k < m; k++) {
            double ang = 6.283185307179586477 * static_cast<double>(k) / static_cast<double>(m) + 0.7;
            acb_set_d_d(t, frac * std::cos(ang), frac * std::sin(ang));
            acb_mul_2exp_si(t, t, static_cast<slong>(fl));
            acb_add(d[idx[static_cast<std::size_t>(k)]].mid, c, t, prec + 64);
            acb_get_mid(d[idx[static_cast<std::size_t>(k)]].mid, d[idx[static_cast<std::size_t>(k)]].mid);
        }
    }
    acb_clear(c); acb_clear(t);
    return ok;
}

// For a real f: marks, and puts on the real axis, the zeros proven real.
// The zeros of a real f come in conjugate pairs, so if the disk of zero i is
// alone in its component, meets the real axis, and its mirror image meets
// no other disk, the conjugate of the zero in it lies in the mirror image,
// hence in the disk itself, which holds one zero only: the zero is real.
// Its centre then moves to the axis, and later sweeps keep it there, in
// real arithmetic (Arb skips the zero imaginary parts).  Called after the
// radii of the current centres and before the next round, which forms them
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

// The components in two passes.  The front end's clustering on doubles
// first: each centre rounded to the nearest double (off by at most 2^-53 of
// |re| + |im|, or 2^-1074 below the normal range) and each radius rounded up
// with that rounding added, so that disks which meet still meet as doubles
// and its components are unions of the true ones.  Then, within each of its
// components of more than one disk, the pairs are tested exactly
// (disjoint), which splits the disks that only the rounding joined.  Where a
// centre or radius is beyond the doubles, every pair is tested exactly.
std::vector<int> components(const std::vector<Disk> &d)
{
    const int n = static_cast<int>(d.size());
    std::vector<double> zr(d.size()), zi(d.size()), rd(d.size());
    bool doubles = true;
    for (int i = 0; i < n && doubles; i++) {
        zr[i] = arf_get_d(arb_midref(acb_realref(d[i].mid)), ARF_RND_NEAR);
        zi[i] = arf_get_d(arb_midref(acb_imagref(d[i].mid)), ARF_RND_NEAR);
        double r = mag_get_d(d[i].rad); // rounded up
        double slack = 0x1p-52 * (std::fabs(zr[i]) + std::fabs(zi[i])) + 0x1p-1072;
        rd[i] = (r + slack) * (1 + 0x1p-50);
        doubles = std::isfinite(zr[i]) && std::isfinite(zi[i]) && std::fabs(zr[i]) < 0x1p1000 &&
                  std::fabs(zi[i]) < 0x1p1000;
    }
    std::vector<int> coarse(d.size());
    if (doubles) {
        detail::wvec<int> g = detail::components(n, zr.data(), zi.data(), rd.data());
        coarse.assign(g.begin(), g.end());
    } else {
        std::fill(coarse.begin(), coarse.end(), 0);
    }
    std::vector<int> root(d.size());
    std::iota(root.begin(), root.end(), 0);
    auto find = [&](int x) {
        while (root[x] != x)
            x = root[x] = root[root[x]];
        return x;
    };
    // Members of each coarse component, in increasing index.
    std::vector<std::vector<int>> members(d.size());
    for (int i = 0; i < n; i++)
        members[static_cast<std::size_t>(coarse[i])].push_back(i);
    for (const std::vector<int> &m : members)
        for (std::size_t a = 0; a < m.size(); a++)
            for (std::size_t b = a + 1; b < m.size(); b++) {
                int i = m[a], j = m[b];
                if (find(i) != find(j) && !disjoint(d[i], d[j])) {
                    int x = find(i), y = find(j);
                    root[std::max(x, y)] = std::min(x, y);
                }
            }
    for (int i = 0; i < n; i++)
        root[i] = find(i);
    return root;
}


// One round per pass: every centre that moved is evaluated (p and p') at its
// own precision, raised until the value has VALUE_BITS correct bits; the
// radii of all centres are formed and the zeros alone in disks within the
// digits are done; then the others move, an isolated one by a Newton step in
// multiprecision, the rest together by the double-precision secular
// iteration on the Weierstrass corrections of all centres (Aberth's step in
// multiprecision where those leave the double range).  A centre's precision
// follows its own needs (its condition and the accuracy it has reached),
// so a well-conditioned zero is never evaluated at the precision an
// ill-conditioned one needs.
long refine(const GaussPoly &f, std::vector<Disk> &d, int digits, long cap,
            precise_progress *pg, int done_before, int mult)
{
    const slong n = static_cast<slong>(d.size());
    const std::size_t un = d.size();
    BallPolys polys(f);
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
        acb_add_ui(t, t, 1, START_BITS + 64);
        acb_mul(d[k].mid, d[k].mid, t, START_BITS + 64);
        acb_get_mid(d[k].mid, d[k].mid);
    }
    const bool realf = f.real();
    // Accuracy a centre needs at the end: the digits' bits, and log2 n for
    // the factor n of the radius.
    const long final_bits = target_bits(digits) + static_cast<long>(std::log2(static_cast<double>(n) + 1)) + 8;
    std::vector<char> onaxis(un, 0), fresh(un, 0), done(un, 0), stuck(un, 0), isolated(un, 0),
        settled(un, 0), crowd(un, 0);
    std::vector<long> prec(un, std::min(START_BITS, cap));
    // Rounds in a row in which a centre's radius shrank by less than
    // 2^STALL_GAIN_BITS, and that radius (log2): a centre that stalls has met the limit of its precision (two
    // zeros closer than it resolves, or a multiple zero) and gets twice the
    // bits, or at the cap stops.
    std::vector<int> stalls(un, 0);
    std::vector<double> last_rad(un, HUGE_VAL);
    // The precision at which each centre was last put on a restart circle,
    // and the components that stalled this round (by least member).
    std::vector<long> restarted(un, 0);
    std::vector<char> stalled(un, 0);
    AcbVec v(n), dv(n), lead(1);
    AcbVec pw(f.degree() + 1);
    acb_t c, den;
    acb_init(c); acb_init(den);
    long used = prec[0];
    std::vector<std::complex<double>> zd(un), W(un), delta;
    std::vector<char> moving(un);
    SecularDiff diff;
    diff.hi.resize(un);
    diff.lo.resize(un);
    // The value of centre i at its precision, with p' when asked (every
    // round asks for it: the wait of a crowd's centre and the steps of
    // isolated ones use it).
    std::vector<char> has_dv(un, 0);
    auto evaluate = [&](slong i, bool with_dv) {
        long p = grain(prec[i], cap);
        prec[i] = p;
        eval(v[i], with_dv ? dv[i] : nullptr, polys.at(p), d[i].mid, pw.v, p);
        has_dv[i] = with_dv;
        d[i].bits = p;
        fresh[i] = 1;
    };
    mag_t lo;
    mag_init(lo);
    for (int round = 0; round < MAX_ROUNDS; round++) {
        // Values with the bits to move their centres.
        acb_set(lead[0], polys.at(grain(START_BITS, cap)).p->coeffs + n);
        for (slong i = 0; i < n; i++)
            zd[i] = to_double(d[i].mid);
        for (slong i = 0; i < n; i++) {
            if (!fresh[i])
                evaluate(i, true);
            settled[i] = 0;
            if (done[i])
                continue;
            // A centre of a crowd (last round's component of more than
            // RESTART_MAX disks) whose Newton correction is already below
            // what the digits need waits for its neighbours: more bits would
            // only make its value dearer.  (In a small cluster the Newton
            // correction says little: such a centre goes on.  Its radius
            // would not do here: in a crowd a small radius proves nothing
            // about its own centre.)
            radius(v[i], lead[0], d, zd, i);
            if (crowd[i] && settled_at(v[i], dv[i], d[i].mid, final_bits + 8)) {
                settled[i] = 1;
                continue;
            }
            // A disk already within the digits needs no better value (its
            // value may be all rounding: the radius bounds it all the same).
            if (meets_digits(d[i].mid, d[i].rad, digits))
                continue;
            for (;;) {
                long vb = value_bits(v[i]);
                if (vb >= VALUE_BITS || prec[i] >= cap)
                    break;
                prec[i] = std::min(cap, vb <= 0 ? 2 * prec[i] : prec[i] + (VALUE_BITS - vb) + VALUE_SLACK);
                evaluate(i, true);
                radius(v[i], lead[0], d, zd, i);
            }
            // At the cap a value with a few bits still moves its centre;
            // one that is all rounding cannot.
            stuck[i] = prec[i] >= cap && value_bits(v[i]) < MIN_VALUE_BITS;
        }
        // The radii of this set of centres (those of the zeros not done
        // are formed above, for their current values), their components,
        // the zeros done.
        for (slong i = 0; i < n; i++)
            if (done[i])
                radius(v[i], lead[0], d, zd, i);
        std::vector<int> comp = components(d);
        std::vector<int> size(un, 0);
        for (slong i = 0; i < n; i++)
            size[comp[i]]++;
        bool left = false, movable = false;
        for (slong i = 0; i < n; i++) {
            used = std::max(used, prec[i]);
            bool alone = size[comp[i]] == 1;
            done[i] = alone && meets_digits(d[i].mid, d[i].rad, digits);
            acb_get_mag_lower(lo, d[i].mid);
            mag_mul_2exp_si(lo, lo, -NEWTON_BITS);
            isolated[i] = alone && mag_cmp(d[i].rad, lo) <= 0;
            double r = mag_get_d_log2_approx(d[i].rad);
            // A larger component is a crowd of poor approximations still
            // sorting itself out, not a cluster at its limit: its precision
            // follows its values alone.
            if (!done[i] && !stuck[i] && size[comp[i]] <= RESTART_MAX) {
                stalls[i] = r > last_rad[i] - STALL_GAIN_BITS ? stalls[i] + 1 : 0;
                if (stalls[i] >= STALL_ROUNDS) {
                    stalls[i] = 0;
                    if (size[comp[i]] > 1 && size[comp[i]] <= RESTART_MAX && restarted[i] != prec[i]) {
                        stalled[comp[i]] = 1;
                    } else if (prec[i] >= cap) {
                        stuck[i] = 1;
                    } else {
                        prec[i] = std::min(cap, 2 * prec[i]);
                        fresh[i] = 0;
                    }
                }
            }
            last_rad[i] = r;
            crowd[i] = size[comp[i]] > RESTART_MAX;
            left = left || !done[i];
            movable = movable || (!done[i] && !stuck[i] && !settled[i]);
        }
        if (pg) {
            int nd = 0;
            for (slong i = 0; i < n; i++)
                nd += done[i];
            pg->zeros_done.store(done_before + mult * nd, std::memory_order_relaxed);
            long seen = pg->bits.load(std::memory_order_relaxed);
            if (used > seen)
                pg->bits.store(used, std::memory_order_relaxed);
        }
        // Components that stopped shrinking start again on a circle, once
        // per precision; a second stall at the same precision doubles it.
        for (slong r = 0; r < n; r++) {
            if (!stalled[r])
                continue;
            stalled[r] = 0;
            std::vector<slong> idx;
            long p = 0;
            for (slong i = 0; i < n; i++)
                if (comp[i] == r) {
                    idx.push_back(i);
                    p = std::max(p, prec[i]);
                }
            bool ok = restart(polys.at(grain(p, cap)), d, idx, grain(p, cap));
            for (slong i : idx) {
                restarted[i] = prec[i];
                if (ok) {
                    fresh[i] = 0;
                    onaxis[i] = 0;
                    stalls[i] = 0;
                    last_rad[i] = HUGE_VAL;
                }
            }
        }
        if (!left || !movable)
            break;
        if (realf) {
            std::vector<int> size_of(un);
            for (slong i = 0; i < n; i++)
                size_of[i] = size[comp[i]];
            std::vector<char> was = onaxis;
            mark_real(d, size_of, onaxis);
            for (slong i = 0; i < n; i++)
                if (onaxis[i] && !was[i])
                    fresh[i] = 0; // moved onto the axis
        }

        // Isolated zeros: Aberth's step z - p / (p' - p S), S the sum of
        // 1 / (z - z_j) over the other centres (in doubles: near a zero
        // p S / p' is small, so S's relative error of about 2^-50 moves the
        // step by far less than its own error), of order three when the
        // other centres are as good, else at least Newton's two (the sum
        // then only perturbs Newton's step z - p/p').  The precision for the
        // next value: at precision P the value's vb correct bits put the
        // rounding noise of z at |c| 2^-vb, so z can be had to
        // a = log2 |z/c| + vb bits at P; after the step z has about
        // min(k log2 |z/c|, the final bits) bits, k = 3 when every centre is
        // isolated or done and 2 otherwise, and its value then needs
        // VALUE_BITS more.
        bool others = false, all_isolated = true;
        for (slong i = 0; i < n; i++)
            all_isolated = all_isolated && (done[i] || isolated[i]);
        const long order = all_isolated ? 3 : 2;
        for (slong i = 0; i < n; i++) {
            moving[i] = !done[i] && !stuck[i] && !settled[i] && !isolated[i] && fresh[i];
            others = others || moving[i];
            if (done[i] || stuck[i] || settled[i] || !isolated[i] || !fresh[i])
                continue;
            if (!has_dv[i])
                evaluate(i, true);
            if (acb_contains_zero(dv[i]))
                continue;
            acb_t vm, dvm;
            acb_init(vm); acb_init(dvm);
            acb_get_mid(vm, v[i]);
            acb_get_mid(dvm, dv[i]);
            if (aberth_sum(den, d, zd, i, prec[i])) {
                acb_mul(den, den, vm, prec[i]);
                acb_sub(den, dvm, den, prec[i]);
                acb_get_mid(den, den);
            } else {
                acb_set(den, dvm);
            }
            if (acb_is_zero(den))
                acb_set(den, dvm);
            acb_div(c, vm, den, prec[i]);
            acb_get_mid(c, c);
            acb_clear(vm); acb_clear(dvm);
            if (onaxis[i])
                arb_zero(acb_imagref(c));
            mag_t mc, mz;
            mag_init(mc); mag_init(mz);
            acb_get_mag(mc, c);
            acb_get_mag_lower(mz, d[i].mid);
            double have = mag_is_zero(mc) ? static_cast<double>(final_bits)
                                          : (mag_get_d_log2_approx(mz) - mag_get_d_log2_approx(mc));
            mag_clear(mc); mag_clear(mz);
            long vb = value_bits(v[i]);
            long reach = static_cast<long>(have) + vb;
            long want = std::min(order * static_cast<long>(have), final_bits + 16) + VALUE_BITS;
            long next = std::max(prec[i], prec[i] + (want - reach));
            acb_sub(d[i].mid, d[i].mid, c, std::min(cap, next) + 16);
            acb_get_mid(d[i].mid, d[i].mid);
            zd[i] = to_double(d[i].mid);
            prec[i] = std::min(cap, next);
            fresh[i] = 0;
        }
        if (!others)
            continue;

        // The rest: the secular iteration in doubles, all centres taking
        // part in the Weierstrass corrections.
        bool ok = true;
        for (slong i = 0; i < n && ok; i++) {
            split(d[i].mid, diff.hi[i], diff.lo[i]);
            ok = std::isfinite(diff.hi[i].real()) && std::isfinite(diff.hi[i].imag());
        }
        if (ok) {
            diff.close.clear();
            for (slong i = 0; i < n && ok; i++)
                for (slong j = 0; j < n; j++) {
                    if (i == j)
                        continue;
                    std::complex<double> g = diff.hi[i] - diff.hi[j];
                    if (!SecularDiff::near(g, diff.hi[i], diff.hi[j]))
                        continue;
                    acb_sub(t, d[i].mid, d[j].mid, std::max(prec[i], prec[j]) + 64);
                    std::complex<double> e = {arf_get_d(arb_midref(acb_realref(t)), ARF_RND_NEAR),
                                              arf_get_d(arb_midref(acb_imagref(t)), ARF_RND_NEAR)};
                    if (e == 0.0 || !std::isfinite(norm1(e)) || norm1(e) < 0x1p-1000) {
                        ok = false;
                        break;
                    }
                    diff.close[SecularDiff::key(i, j)] = e;
                }
        }
        std::vector<char> tiny(un, 0);
        ok = ok && weierstrass(v, lead[0], diff, W, tiny);
        std::vector<char> secular = moving;
        for (slong i = 0; ok && i < n; i++)
            secular[i] = moving[i] && !tiny[i];
        std::vector<char> failed;
        if (ok)
            secular_solve(W, secular, onaxis, diff, delta, failed);
        if (ok) {
            for (slong i = 0; i < n; i++)
                moving[i] = moving[i] && (tiny[i] || failed[i]); // left for Aberth's step
            for (slong i = 0; i < n; i++) {
                if (!secular[i] || delta[i] == 0.0)
                    continue;
                acb_set_d_d(c, delta[i].real(), delta[i].imag());
                acb_add(d[i].mid, d[i].mid, c, prec[i] + 16);
                acb_get_mid(d[i].mid, d[i].mid);
                fresh[i] = 0;
            }
        }
        // Aberth's step in multiprecision, with the pair sums in doubles,
        // where the doubles cannot hold the corrections or the centres.
        for (slong i = 0; i < n; i++) {
            if (!moving[i])
                continue;
            if (!has_dv[i])
                evaluate(i, true);
            bool distinct = aberth_sum(den, d, zd, i, prec[i]);
            acb_t vm;
            acb_init(vm);
            acb_get_mid(vm, v[i]);
            acb_mul(den, vm, den, prec[i]);
            acb_get_mid(c, dv[i]);
            acb_sub(den, c, den, prec[i]);
            if (!distinct || acb_is_zero(den)) {
                // Two equal centres would move as one, and a zero
                // denominator gives no step: push z_i off by 2^-(prec/2)
                // of its size, turned off the real axis.
                acb_set_d_d(c, 0.6, onaxis[i] ? 0.0 : 0.8);
                acb_mul_2exp_si(c, c, -prec[i] / 2);
                acb_add_ui(c, c, 1, prec[i]);
                acb_mul(d[i].mid, d[i].mid, c, prec[i]);
            } else {
                acb_div(c, vm, den, prec[i]);
                if (onaxis[i])
                    arb_zero(acb_imagref(c));
                acb_get_mid(c, c);
                if (acb_is_finite(c))
                    acb_sub(d[i].mid, d[i].mid, c, prec[i] + 16);
            }
            acb_clear(vm);
            acb_get_mid(d[i].mid, d[i].mid);
            zd[i] = to_double(d[i].mid);
            fresh[i] = 0;
        }
    }
    mag_clear(lo);
    acb_clear(t);
    acb_clear(c); acb_clear(den);
    return used;
}

} // namespace pdetail
} // namespace vq
