// vq::find_zeros_precise and vq::find_zeros_exact: input checks, the exact
// polynomial, the factors refined one by one, the disks grouped into
// entries and written out as decimal strings.
#include "precise_internal.h"

#include <velquorin/zeros.h>
#include "zeros_internal.h"

#include <flint/flint.h>
#include <mpfr.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace vq {
namespace pdetail {

namespace {

// x to `digits` significant decimal digits, correctly rounded (to nearest,
// ties to even), trailing zeros dropped: positional ("19", "0.25",
// "-0.000125") for powers from -5 to max(digits, 21) - 1, else "d.ddde<E>";
// "0" for 0.  rnd MPFR_RNDU rounds up instead (for radii).
std::string decimal(const arf_t x, int digits, mpfr_rnd_t rnd = MPFR_RNDN)
{
    if (arf_is_zero(x))
        return "0";
    if (!arf_is_finite(x))
        return arf_is_nan(x) ? "nan" : (arf_sgn(x) > 0 ? "inf" : "-inf");
    mpfr_t m;
    mpfr_init2(m, std::max<slong>(arf_bits(x), 2));
    arf_get_mpfr(m, x, MPFR_RNDN); // exact: m has the bits of x
    mpfr_exp_t e;
    char *s = mpfr_get_str(nullptr, &e, 10, static_cast<std::size_t>(std::max(digits, 2)), m, rnd);
    std::string body(s);
    mpfr_free_str(s);
    mpfr_clear(m);
    std::string sign;
    if (!body.empty() && body[0] == '-') {
        sign = "-";
        body.erase(0, 1);
    }
    if (digits < 2 && body.size() > 1) {
        // One digit asked: MPFR gives two; round them again exactly, from
        // the exact value rather than from the two digits.
        mpfr_init2(m, std::max<slong>(arf_bits(x), 2));
        arf_get_mpfr(m, x, MPFR_RNDN);
        char *one = mpfr_get_str(nullptr, &e, 10, 1, m, rnd);
        body = one;
        mpfr_free_str(one);
        mpfr_clear(m);
        if (body[0] == '-')
            body.erase(0, 1);
    }
    while (body.size() > 1 && body.back() == '0')
        body.pop_back();
    // The value is 0.body * 10^e, so ex is the power of its first digit.
    long ex = static_cast<long>(e) - 1;
    long nd = static_cast<long>(body.size());
    std::string out = sign;
    if (ex >= 0 && ex < std::max<long>(digits, 21)) {
        // Positional: 19, 2.5, 1250 (zeros past the digits are no digits
        // of the rounding, only the place value).
        if (nd <= ex + 1)
            out += body + std::string(static_cast<std::size_t>(ex + 1 - nd), '0');
        else
            out += body.substr(0, static_cast<std::size_t>(ex + 1)) + "." +
                   body.substr(static_cast<std::size_t>(ex + 1));
    } else if (ex < 0 && ex >= -5) {
        out += "0." + std::string(static_cast<std::size_t>(-ex - 1), '0') + body;
    } else {
        out += body.substr(0, 1);
        if (nd > 1)
            out += "." + body.substr(1);
        out += "e" + std::to_string(ex);
    }
    return out;
}

precise_zero entry(const acb_t mid, const mag_t rad, int mult, zero_kind kind, int digits)
{
    precise_zero z;
    const arf_struct *re = arb_midref(acb_realref(mid));
    const arf_struct *im = arb_midref(acb_imagref(mid));
    z.re = decimal(re, digits);
    z.im = decimal(im, digits);
    z.value = {arf_get_d(re, ARF_RND_NEAR), arf_get_d(im, ARF_RND_NEAR)};
    arf_t r;
    arf_init(r);
    arf_set_mag(r, rad);
    z.radius = decimal(r, 3, MPFR_RNDU);
    z.radius_d = arf_get_d(r, ARF_RND_UP);
    if (z.radius_d == 0 && !arf_is_zero(r))
        z.radius_d = std::numeric_limits<double>::denorm_min();
    arf_clear(r);
    z.multiplicity = mult;
    z.meets_digits = mag_is_zero(rad) || meets_digits(mid, rad, digits);
    z.kind = z.meets_digits ? kind : zero_kind::cluster;
    return z;
}

// Where the disk |z - mid| <= rad lies relative to the region w (1 inside,
// -1 outside, 0 undecided), real when its zeros are proven real.  The
// region's geometry is in doubles: the disk lies in |z - v| <= rad + |mid -
// v| about the nearest double v of mid, that sum bounded above in ball
// arithmetic (and +inf, which decides nothing, where v is not finite).
int side(const region &w, const acb_t mid, const mag_t rad, std::complex<double> v, bool real)
{
    if (w.kind == region::shape::plane)
        return 1;
    acb_t t;
    mag_t m;
    arf_t r;
    acb_init(t); mag_init(m); arf_init(r);
    acb_set_d_d(t, v.real(), v.imag());
    acb_sub(t, mid, t, 64);
    acb_get_mag(m, t);
    mag_add(m, m, rad);
    arf_set_mag(r, m);
    double d = arf_get_d(r, ARF_RND_UP);
    acb_clear(t); mag_clear(m); arf_clear(r);
    if (!std::isfinite(v.real()) || !std::isfinite(v.imag()) || !(d == d))
        d = HUGE_VAL;
    return detail::regionside(w, v.real(), real ? 0.0 : v.imag(), d, real);
}

// An entry's placement while the entries are formed: outside, a value the
// enum does not name, marks those left out below.
constexpr placement OUTSIDE = static_cast<placement>(-1);

placement placed(int s)
{
    return s > 0 ? placement::inside : s < 0 ? OUTSIDE : placement::undecided;
}

} // namespace

// FLINT and Arb keep scratch memory per thread (powers, dot products at
// high precision), freed only by flint_cleanup on that thread: a caller's
// worker thread that ends after a call would otherwise take it with it
// unfreed.  Each call gives it back before it returns (the next call on the
// thread allocates it again, a small cost beside its multiprecision work).
void release_thread_caches()
{
    flint_cleanup();
}

precise_result solve_exact(const GaussPoly &p, int origin_zeros,
                           const std::complex<double> *double_starts,
                           const precise_options &opt)
{
    precise_result res;
    int digits = std::clamp(opt.digits, MIN_DIGITS, MAX_DIGITS);
    // The default cap: room for the digits four times over, and for the
    // cancellation in evaluating large coefficients (twice their bits).
    long coefbits = std::max(std::labs(fmpz_poly_max_bits(p.re.p)),
                             std::labs(fmpz_poly_max_bits(p.im.p)));
    long cap = opt.max_bits > 0 ? opt.max_bits
                                : 4 * target_bits(digits) + 2 * coefbits + 1024;
    cap = std::max(cap, START_BITS);
    res.degree = static_cast<int>(p.degree()) + origin_zeros;

    // Each squarefree factor on its own: its zeros are simple, so some
    // precision separates them, and a factor of multiplicity k gives zeros
    // of exactly that multiplicity.
    if (opt.progress)
        opt.progress->degree.store(res.degree, std::memory_order_relaxed);
    int done = origin_zeros;
    std::vector<Factor> factors = squarefree(p);
    std::vector<Disk> all;
    for (const Factor &fac : factors) {
        slong n = fac.f.degree();
        if (n < 1)
            continue;
        std::vector<Disk> d(static_cast<std::size_t>(n));
        bool have = false;
        if (double_starts && factors.size() == 1 && fac.mult == 1) {
            // The front end's zeros of the very same polynomial.
            have = true;
            for (slong k = 0; k < n && have; k++) {
                std::complex<double> w = double_starts[k];
                have = std::isfinite(w.real()) && std::isfinite(w.imag());
                acb_set_d_d(d[k].mid, w.real(), w.imag());
            }
            for (slong i = 0; i < n && have; i++)
                for (slong j = i + 1; j < n && have; j++)
                    have = !acb_equal(d[i].mid, d[j].mid);
        }
        if (!have) {
            AcbVec z(n);
            start_points(fac.f, z.v, opt.threads);
            for (slong k = 0; k < n; k++)
                acb_set(d[k].mid, z[k]);
        }
        res.max_bits_used = std::max(res.max_bits_used,
                                     refine(fac.f, d, digits, cap, opt.progress, done, fac.mult));
        done += fac.mult * static_cast<int>(n);
        if (opt.progress)
            opt.progress->zeros_done.store(done, std::memory_order_relaxed);
        for (Disk &x : d) {
            x.mult = fac.mult;
            all.push_back(x);
        }
    }

    // Disks of different factors may still overlap; every component of the
    // union holds as many zeros as the multiplicities of its disks add up to.
    std::vector<int> comp = components(all);
    if (origin_zeros > 0) {
        acb_t o;
        mag_t r0;
        acb_init(o); mag_init(r0);
        res.zeros.push_back(entry(o, r0, origin_zeros,
                                  origin_zeros > 1 ? zero_kind::multiple : zero_kind::simple,
                                  digits));
        res.zeros.back().meets_digits = true;
        res.zeros.back().in_region = placed(side(opt.where, o, r0, 0.0, true));
        acb_clear(o); mag_clear(r0);
    }
    // One disk per component: the disk itself when alone, else a cluster
    // disk around all of its members.
    std::vector<Disk> out;
    std::vector<zero_kind> kinds;
    for (std::size_t c = 0; c < all.size(); c++) {
        if (comp[c] != static_cast<int>(c))
            continue;
        std::vector<std::size_t> members;
        for (std::size_t k = c; k < all.size(); k++)
            if (comp[k] == static_cast<int>(c))
                members.push_back(k);
        if (members.size() == 1) {
            out.push_back(all[c]);
            kinds.push_back(all[c].mult > 1 ? zero_kind::multiple : zero_kind::simple);
            continue;
        }
        // The centroid of the centres, and a radius reaching past every
        // member disk, |c - z_k| + r_k, each bounded above.
        Disk cl;
        cl.mult = 0;
        long prec = START_BITS;
        for (std::size_t k : members) {
            prec = std::max(prec, all[k].bits);
            cl.mult += all[k].mult;
        }
        cl.bits = prec;
        prec += 64;
        acb_t t;
        mag_t m;
        acb_init(t); mag_init(m);
        for (std::size_t k : members)
            acb_add(cl.mid, cl.mid, all[k].mid, prec);
        acb_div_ui(cl.mid, cl.mid, static_cast<ulong>(members.size()), prec);
        acb_get_mid(cl.mid, cl.mid);
        for (std::size_t k : members) {
            acb_sub(t, cl.mid, all[k].mid, prec);
            acb_get_mag(m, t);
            mag_add(m, m, all[k].rad);
            mag_max(cl.rad, cl.rad, m);
        }
        acb_clear(t); mag_clear(m);
        out.push_back(cl);
        kinds.push_back(zero_kind::cluster);
    }

    // Real zeros of real polynomials.  The zeros of a real p come in
    // conjugate pairs, so if the disk D of a one-zero entry (simple or
    // multiple) meets the real axis and its mirror image meets no other
    // entry's disk, the conjugate of the zero in D, lying in the mirror
    // image and so in D, is that zero: it is real.  Its centre's imaginary
    // part is then set to 0, and the same radius still holds it (the real
    // zero was within rad of the old centre on the real axis, so it is
    // within rad of the centre's real part), provided the new disk is still
    // clear of the others.
    if (p.real()) {
        Disk mirror;
        for (std::size_t k = 0; k < out.size(); k++) {
            if (kinds[k] == zero_kind::cluster || arb_is_zero(acb_imagref(out[k].mid)))
                continue;
            mag_t im;
            mag_init(im);
            arb_get_mag(im, acb_imagref(out[k].mid));
            bool meets_axis = mag_cmp(im, out[k].rad) <= 0;
            mag_clear(im);
            if (!meets_axis)
                continue;
            mirror = out[k];
            acb_conj(mirror.mid, mirror.mid);
            bool alone = true;
            for (std::size_t j = 0; j < out.size() && alone; j++)
                alone = j == k || disjoint(mirror, out[j]);
            // The disk about the real centre is not inside the old one: it
            // must itself be clear of the others.
            Disk snapped = out[k];
            arb_zero(acb_imagref(snapped.mid));
            for (std::size_t j = 0; j < out.size() && alone; j++)
                alone = j == k || disjoint(snapped, out[j]);
            if (alone)
                arb_zero(acb_imagref(out[k].mid));
        }
    }

    // Conjugate pairs of a real p.  If the mirror image of the disk D_k of
    // a one-zero entry in the upper half-plane meets one other entry's disk
    // D_j only, the conjugate of D_k's zero, a zero of p in the mirror image,
    // lies in D_j: so the mirror image itself is a disk for D_j's zero, clear
    // of every other disk, and it replaces D_j.  The pair then prints as
    // exact conjugates.
    if (p.real()) {
        Disk mirror;
        for (std::size_t k = 0; k < out.size(); k++) {
            if (kinds[k] == zero_kind::cluster || arb_is_zero(acb_imagref(out[k].mid)) ||
                arf_sgn(arb_midref(acb_imagref(out[k].mid))) < 0)
                continue;
            mirror = out[k];
            acb_conj(mirror.mid, mirror.mid);
            std::size_t partner = out.size();
            int met = 0;
            for (std::size_t j = 0; j < out.size() && met < 2; j++)
                if (!disjoint(mirror, out[j])) {
                    partner = j;
                    met++;
                }
            if (met == 1 && partner != k && kinds[partner] == kinds[k] &&
                out[partner].mult == out[k].mult)
                out[partner] = mirror;
        }
    }

    std::vector<precise_zero> rest;
    for (std::size_t k = 0; k < out.size(); k++) {
        rest.push_back(entry(out[k].mid, out[k].rad, out[k].mult, kinds[k], digits));
        // A one-zero disk of a real p centred on the axis is its own mirror
        // image: the zero's conjugate is in it, so it is that zero, real.
        const bool real = p.real() && kinds[k] != zero_kind::cluster &&
                          arb_is_zero(acb_imagref(out[k].mid));
        rest.back().in_region =
            placed(side(opt.where, out[k].mid, out[k].rad, rest.back().value, real));
    }
    std::sort(rest.begin(), rest.end(), [](const precise_zero &a, const precise_zero &b) {
        if (a.value.real() != b.value.real())
            return a.value.real() < b.value.real();
        return a.value.imag() < b.value.imag();
    });
    res.zeros.insert(res.zeros.end(), rest.begin(), rest.end());
    // The region: the entries outside left out, the zeros of the others
    // counted (each disk holds its multiplicity's zeros and no other).
    std::size_t kept = 0;
    for (std::size_t k = 0; k < res.zeros.size(); k++) {
        precise_zero &z = res.zeros[k];
        if (z.in_region == OUTSIDE)
            continue;
        (z.in_region == placement::inside ? res.region_inside : res.region_undecided) +=
            z.multiplicity;
        if (kept != k)
            res.zeros[kept] = std::move(z);
        kept++;
    }
    res.zeros.resize(kept);
    if (opt.order != ordering::none) {
        std::vector<std::complex<double>> values;
        for (const precise_zero &z : res.zeros)
            values.push_back(z.value);
        std::vector<precise_zero> sorted;
        for (std::size_t k : order_of(values, opt.order))
            sorted.push_back(std::move(res.zeros[k]));
        res.zeros = std::move(sorted);
    }

    res.st = status::verified;
    for (const precise_zero &z : res.zeros) {
        if (z.kind == zero_kind::cluster)
            res.st = status::cluster;
        else if (z.kind == zero_kind::multiple && res.st == status::verified)
            res.st = status::multiple;
    }
    return res;
}

} // namespace pdetail

precise_result find_zeros_precise(const std::complex<double> *a, std::size_t size,
                                  const precise_options &opt)
{
    using namespace pdetail;
    precise_result res;
    // Finite first, then the region, then the leading coefficient (as
    // find_zeros checks them).
    for (std::size_t k = 0; k < size; k++)
        if (!std::isfinite(a[k].real()) || !std::isfinite(a[k].imag())) {
            res.st = status::not_finite;
            return res;
        }
    if (!detail::goodregion(opt.where)) {
        res.st = status::bad_region;
        return res;
    }
    if (size == 0 || a[0] == 0.0)
        return res;
    std::size_t z0 = 0;
    while (a[size - 1 - z0] == 0.0)
        z0++;
    // Each double is m 2^e exactly; all of them times 2^-emin are integers.
    std::size_t m = size - 1 - z0;
    std::vector<Fmpq> re(m + 1), im(m + 1);
    arf_t x;
    fmpz_t man, ex;
    arf_init(x); fmpz_init(man); fmpz_init(ex);
    for (std::size_t j = 0; j <= m; j++) {
        double parts[2] = {a[j].real(), a[j].imag()};
        Fmpq *dst[2] = {&re[m - j], &im[m - j]};
        for (int h = 0; h < 2; h++) {
            arf_set_d(x, parts[h]);
            arf_get_fmpz_2exp(man, ex, x);
            // man 2^ex as a fraction.
            fmpz_t den;
            fmpz_init(den);
            fmpz_one(den);
            if (fmpz_sgn(ex) >= 0) {
                fmpz_mul_2exp(man, man, fmpz_get_ui(ex));
            } else {
                fmpz_neg(ex, ex);
                fmpz_mul_2exp(den, den, fmpz_get_ui(ex));
            }
            fmpq_set_fmpz_frac(dst[h]->q, man, den);
            fmpz_clear(den);
        }
    }
    arf_clear(x); fmpz_clear(man); fmpz_clear(ex);
    GaussPoly p;
    gauss_from_rationals(re, im, p);
    // The front end's zeros of the same doubles are the starting points.
    options dopt;
    dopt.threads = opt.threads;
    result dbl = find_zeros(a, size, dopt);
    const std::complex<double> *starts = nullptr;
    if ((dbl.st == status::verified || dbl.st == status::unverified) &&
        dbl.zeros.size() == size - 1)
        starts = dbl.zeros.data() + z0;
    precise_result out = solve_exact(p, static_cast<int>(z0), starts, opt);
    release_thread_caches();
    return out;
}

precise_result find_zeros_exact(const std::vector<exact_coefficient> &a,
                                const precise_options &opt)
{
    using namespace pdetail;
    precise_result res;
    std::size_t size = a.size();
    std::vector<Fmpq> re(size), im(size);
    for (std::size_t j = 0; j < size; j++)
        if (!parse_exact(a[j].re, re[size - 1 - j].q) || !parse_exact(a[j].im, im[size - 1 - j].q)) {
            res.st = status::bad_coefficient;
            return res;
        }
    if (!detail::goodregion(opt.where)) {
        res.st = status::bad_region;
        return res;
    }
    if (size == 0)
        return res;
    auto is_zero = [&](std::size_t k) { return fmpq_is_zero(re[k].q) && fmpq_is_zero(im[k].q); };
    if (is_zero(size - 1))
        return res;
    std::size_t z0 = 0;
    while (is_zero(z0))
        z0++;
    re.erase(re.begin(), re.begin() + static_cast<std::ptrdiff_t>(z0));
    im.erase(im.begin(), im.begin() + static_cast<std::ptrdiff_t>(z0));
    GaussPoly p;
    gauss_from_rationals(re, im, p);
    precise_result out = solve_exact(p, static_cast<int>(z0), nullptr, opt);
    release_thread_caches();
    return out;
}

} // namespace vq
