// Exact input: reading coefficients as text, the Gaussian-integer
// polynomial, its squarefree factors, ball coefficients and the starting
// points from a double approximation.
#include "precise_internal.h"

#include "circles.h"

#include <velquorin/zeros.h>


#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

namespace vq {
namespace pdetail {

slong GaussPoly::degree() const
{
    return std::max(fmpz_poly_degree(re.p), fmpz_poly_degree(im.p));
}

namespace {

std::string trim(const std::string &s)
{
    std::size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b])))
        b++;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1])))
        e--;
    return s.substr(b, e - b);
}

bool all_digits(const std::string &s)
{
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
        return c >= '0' && c <= '9';
    });
}

// An optionally signed integer, its digits only (no spaces, no '+' twice).
bool parse_integer(const std::string &s, fmpz_t z)
{
    std::size_t k = (!s.empty() && (s[0] == '+' || s[0] == '-')) ? 1 : 0;
    std::string d = s.substr(k);
    if (!all_digits(d))
        return false;
    fmpz_set_str(z, d.c_str(), 10);
    if (s[0] == '-')
        fmpz_neg(z, z);
    return true;
}

// [sign] digits [. digits] [e|E [sign] digits], at least one mantissa digit.
bool parse_decimal(const std::string &s, fmpq_t q)
{
    std::size_t k = 0;
    bool neg = false;
    if (k < s.size() && (s[k] == '+' || s[k] == '-'))
        neg = s[k++] == '-';
    std::string ip, fp;
    while (k < s.size() && s[k] >= '0' && s[k] <= '9')
        ip += s[k++];
    if (k < s.size() && s[k] == '.') {
        k++;
        while (k < s.size() && s[k] >= '0' && s[k] <= '9')
            fp += s[k++];
    }
    if (ip.empty() && fp.empty())
        return false;
    long ex = 0;
    if (k < s.size() && (s[k] == 'e' || s[k] == 'E')) {
        k++;
        bool eneg = false;
        if (k < s.size() && (s[k] == '+' || s[k] == '-'))
            eneg = s[k++] == '-';
        std::string ed;
        while (k < s.size() && s[k] >= '0' && s[k] <= '9')
            ed += s[k++];
        if (ed.empty())
            return false;
        // Exponents past MAX_EXPONENT are refused before they are read, so
        // that "1e999999999999" cannot ask for a number of that size.
        ed.erase(0, std::min(ed.find_first_not_of('0'), ed.size()));
        if (ed.size() > 7)
            return false;
        ex = ed.empty() ? 0 : std::atol(ed.c_str());
        if (ex > MAX_EXPONENT)
            return false;
        if (eneg)
            ex = -ex;
    }
    if (k != s.size())
        return false;
    std::string digits = ip + fp;
    ex -= static_cast<long>(fp.size());
    fmpz_t num, den;
    fmpz_init(num);
    fmpz_init(den);
    fmpz_set_str(num, digits.c_str(), 10);
    if (neg)
        fmpz_neg(num, num);
    fmpz_one(den);
    fmpz_t ten;
    fmpz_init_set_ui(ten, 10);
    if (ex >= 0) {
        fmpz_pow_ui(den, ten, static_cast<ulong>(ex));
        fmpz_mul(num, num, den);
        fmpz_one(den);
    } else {
        fmpz_pow_ui(den, ten, static_cast<ulong>(-ex));
    }
    fmpq_set_fmpz_frac(q, num, den);
    fmpz_clear(ten);
    fmpz_clear(num);
    fmpz_clear(den);
    return true;
}

// log2 |re + i im| within half a bit (the larger part), for re, im not both 0.
double log2abs(const fmpz_t re, const fmpz_t im)
{
    const double LN2 = 0.69314718055994530942;
    fmpz_t t;
    fmpz_init(t);
    fmpz_abs(t, re);
    double a = fmpz_is_zero(t) ? -HUGE_VAL : fmpz_dlog(t) / LN2;
    fmpz_abs(t, im);
    double b = fmpz_is_zero(t) ? -HUGE_VAL : fmpz_dlog(t) / LN2;
    fmpz_clear(t);
    return std::max(a, b);
}

// Points on the circles of the Newton polygon: the upper convex hull of
// (k, log2 |f_k|); an edge from power i to power j gives j - i points on the
// circle of radius 2^((l_i - l_j) / (j - i)), turned a little from edge to
// edge so that no two circles share a point on a ray.
void newton_polygon_points(const GaussPoly &f, slong n, acb_ptr z)
{
    std::vector<double> l(static_cast<std::size_t>(n + 1));
    fmpz_t zero;
    fmpz_init(zero);
    for (slong k = 0; k <= n; k++) {
        const fmpz *r = k < f.re.p->length ? f.re.p->coeffs + k : zero;
        const fmpz *i = k < f.im.p->length ? f.im.p->coeffs + k : zero;
        l[k] = (fmpz_is_zero(r) && fmpz_is_zero(i)) ? -HUGE_VAL : log2abs(r, i);
    }
    fmpz_clear(zero);
    detail::wvec<double> lg(l.begin(), l.end());
    detail::wvec<int> hull = detail::upperhull(lg);
    slong used = 0;
    const double TWOPI = 6.283185307179586477;
    for (std::size_t e = 0; e + 1 < hull.size(); e++) {
        slong i = hull[e], j = hull[e + 1], m = j - i;
        double lr = (l[i] - l[j]) / static_cast<double>(m);
        arb_t rad;
        arb_init(rad);
        arb_set_d(rad, std::exp2(lr - std::floor(lr)));
        arb_mul_2exp_si(rad, rad, static_cast<slong>(std::floor(lr)));
        for (slong t = 0; t < m; t++) {
            double ang = TWOPI * (static_cast<double>(t) / m) + 0.4 + 0.7 * e;
            acb_set_d_d(z + used, std::cos(ang), std::sin(ang));
            acb_mul_arb(z + used, z + used, rad, 64);
            acb_get_mid(z + used, z + used);
            used++;
        }
        arb_clear(rad);
    }
}

} // namespace

bool parse_exact(const std::string &text, fmpq_t q)
{
    std::string s = trim(text);
    if (s.empty()) {
        fmpq_zero(q);
        return true;
    }
    std::size_t slash = s.find('/');
    if (slash == std::string::npos)
        return parse_decimal(s, q);
    fmpz_t num, den;
    fmpz_init(num);
    fmpz_init(den);
    bool ok = parse_integer(trim(s.substr(0, slash)), num) &&
              parse_integer(trim(s.substr(slash + 1)), den) && !fmpz_is_zero(den);
    if (ok)
        fmpq_set_fmpz_frac(q, num, den);
    fmpz_clear(num);
    fmpz_clear(den);
    return ok;
}

void gauss_from_rationals(const std::vector<Fmpq> &re, const std::vector<Fmpq> &im,
                          GaussPoly &out)
{
    fmpz_t c, t;
    fmpz_init(c);
    fmpz_init(t);
    fmpz_one(c);
    for (std::size_t k = 0; k < re.size(); k++) {
        fmpz_lcm(c, c, fmpq_denref(re[k].q));
        fmpz_lcm(c, c, fmpq_denref(im[k].q));
    }
    fmpz_poly_zero(out.re.p);
    fmpz_poly_zero(out.im.p);
    for (std::size_t k = 0; k < re.size(); k++) {
        const Fmpq *parts[2] = {&re[k], &im[k]};
        fmpz_poly_struct *dst[2] = {out.re.p, out.im.p};
        for (int h = 0; h < 2; h++) {
            // c * num / den, exact as den divides c.
            fmpz_divexact(t, c, fmpq_denref(parts[h]->q));
            fmpz_mul(t, t, fmpq_numref(parts[h]->q));
            fmpz_poly_set_coeff_fmpz(dst[h], static_cast<slong>(k), t);
        }
    }
    fmpz_clear(t);
    fmpz_clear(c);
}

void ball_poly(acb_poly_t out, const GaussPoly &f, long prec)
{
    slong n = f.degree();
    acb_poly_fit_length(out, n + 1);
    for (slong k = 0; k <= n; k++) {
        acb_ptr c = out->coeffs + k;
        if (k < f.re.p->length)
            arb_set_round_fmpz(acb_realref(c), f.re.p->coeffs + k, prec);
        else
            arb_zero(acb_realref(c));
        if (k < f.im.p->length)
            arb_set_round_fmpz(acb_imagref(c), f.im.p->coeffs + k, prec);
        else
            arb_zero(acb_imagref(c));
    }
    _acb_poly_set_length(out, n + 1);
}

void start_points(const GaussPoly &f, acb_ptr z, unsigned threads)
{
    slong n = f.degree();
    // Scale z by 2^s with s near log2 |f_0 / f_n| / n, so that the end
    // coefficients are of one size, then by 2^-M, M the largest scaled size,
    // so that the largest is near 1.  Multiplying by powers of 2 is exact
    // until the final rounding of each coefficient to a double.
    fmpz_t zero;
    fmpz_init(zero);
    auto coef = [&](const FmpzPoly &q, slong k) -> const fmpz * {
        return k < q.p->length ? q.p->coeffs + k : zero;
    };
    double l0 = log2abs(coef(f.re, 0), coef(f.im, 0));
    double ln = log2abs(coef(f.re, n), coef(f.im, n));
    bool ok = std::isfinite(l0) && std::isfinite(ln);
    slong s = ok ? static_cast<slong>(std::lround((l0 - ln) / static_cast<double>(n))) : 0;
    double big = -HUGE_VAL;
    for (slong k = 0; ok && k <= n; k++) {
        double l = log2abs(coef(f.re, k), coef(f.im, k));
        if (std::isfinite(l))
            big = std::max(big, l + static_cast<double>(k * s));
    }
    std::vector<std::complex<double>> a(static_cast<std::size_t>(n + 1));
    if (ok) {
        slong M = static_cast<slong>(std::ceil(big));
        arf_t x;
        arf_init(x);
        for (slong k = 0; k <= n; k++) {
            double part[2];
            const fmpz *src[2] = {coef(f.re, k), coef(f.im, k)};
            for (int h = 0; h < 2; h++) {
                arf_set_fmpz(x, src[h]);
                arf_mul_2exp_si(x, x, k * s - M);
                part[h] = arf_get_d(x, ARF_RND_NEAR);
            }
            a[static_cast<std::size_t>(n - k)] = {part[0], part[1]};
        }
        arf_clear(x);
        ok = a[0] != 0.0 && a[static_cast<std::size_t>(n)] != 0.0;
    }
    fmpz_clear(zero);
    if (ok) {
        options o;
        o.threads = threads;
        result r = find_zeros(a, o);
        ok = r.st == status::verified || r.st == status::unverified;
        for (slong k = 0; ok && k < n; k++) {
            std::complex<double> w = r.zeros[static_cast<std::size_t>(k)];
            if (!std::isfinite(w.real()) || !std::isfinite(w.imag()) || w == 0.0) {
                ok = false;
                break;
            }
            acb_set_d_d(z + k, w.real(), w.imag());
            acb_mul_2exp_si(z + k, z + k, s);
        }
        // Aberth's sum needs distinct points.
        for (slong i = 0; ok && i < n; i++)
            for (slong j = i + 1; ok && j < n; j++)
                if (acb_equal(z + i, z + j))
                    ok = false;
    }
    if (!ok)
        newton_polygon_points(f, n, z);
}

} // namespace pdetail
} // namespace vq
