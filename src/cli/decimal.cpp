// format_up and printed_radius: decimal rounding whose error is bounded and
// added where a printed disk relies on it.
#include "decimal.h"
#include "output.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace vqcli {

namespace {

double up(double x) { return std::nextafter(x, std::numeric_limits<double>::infinity()); }

// The decimal text of s read as the nearest double (C syntax, any locale).
double read_back(const std::string &s)
{
    double d = 0;
    std::from_chars(s.data(), s.data() + s.size(), d);
    return d;
}

// Half the gap from |d| to the next double up: no decimal that rounds to d
// lies farther from it (the gap below is never the larger).
double half_gap(double d)
{
    d = std::fabs(d);
    const double next = up(d);
    const double gap = std::isfinite(next) ? next - d : d - std::nextafter(d, 0.0);
    return gap / 2;
}

// The significant digits of a number in C syntax (no sign, no leading or
// trailing zeros) and the power of ten of the first.
void digits_of(const char *first, const char *last, std::string &ds, int &e)
{
    ds.clear();
    int point = -1, seen = 0, leading = 0;
    const char *p = first;
    if (p != last && (*p == '-' || *p == '+'))
        ++p;
    for (; p != last && *p != 'e' && *p != 'E'; ++p) {
        if (*p == '.') {
            point = seen;
            continue;
        }
        ++seen;
        if (ds.empty() && *p == '0')
            ++leading;
        else
            ds += *p;
    }
    if (point < 0)
        point = seen;
    while (!ds.empty() && ds.back() == '0')
        ds.pop_back();
    e = point - leading - 1 + (p != last ? std::atoi(p + 1) : 0);
}

// Whether the decimal text s is exactly the double d.  A double is a
// decimal of at most 767 significant digits; its expansion to 40 digits
// already differs from a text of 17 or fewer unless the two are very close,
// so the full expansion is formed only then.
bool exactly(const std::string &s, double d)
{
    std::string want, got;
    int we = 0, ge = 0;
    digits_of(s.data(), s.data() + s.size(), want, we);
    for (int precision : {40, 770}) {
        char buf[800];
        const auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific,
                                     precision);
        digits_of(buf, r.ptr, got, ge);
        if (got != want || ge != we)
            return false;
    }
    return true;
}

// The significant digits ds (no sign, no point) and exponent e of a number
// d.ddd x 10^e, written as printf's %.{p}g writes it (p = ds.size()): plain
// when -4 <= e < p, else with an exponent of at least two digits; trailing
// zeros of the fraction dropped.
std::string render_g(std::string ds, int e)
{
    const int p = int(ds.size());
    if (e < -4 || e >= p) {
        std::string frac = ds.substr(1);
        while (!frac.empty() && frac.back() == '0')
            frac.pop_back();
        char exp[16];
        std::snprintf(exp, sizeof exp, "e%c%02d", e < 0 ? '-' : '+', e < 0 ? -e : e);
        return ds.substr(0, 1) + (frac.empty() ? "" : "." + frac) + exp;
    }
    std::string whole, frac;
    if (e >= 0) {
        whole = ds.substr(0, std::size_t(e) + 1);
        frac = ds.substr(std::size_t(e) + 1);
    } else {
        whole = "0";
        frac = std::string(std::size_t(-e - 1), '0') + ds;
    }
    while (!frac.empty() && frac.back() == '0')
        frac.pop_back();
    return frac.empty() ? whole : whole + "." + frac;
}

} // namespace

std::string format_up(double x, int digits)
{
    if (std::isnan(x))
        return "nan";
    if (std::isinf(x))
        return "inf";
    if (x <= 0)
        return "0";
    if (digits <= 0)
        return format_double(up(x), 0); // in up(x)'s rounding interval: above x
    // d.ddd...e+XX, correctly rounded to digits significant digits.
    char buf[64];
    const auto r =
        std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific, digits - 1);
    const std::string sci(buf, r.ptr);
    const std::size_t epos = sci.find('e');
    std::string ds = sci.substr(0, 1) + (epos > 2 ? sci.substr(2, epos - 2) : "");
    int e = std::atoi(sci.c_str() + epos + 1);
    // A decimal whose nearest double is above x is above x itself; else one
    // unit in its last place more is (it was within half a unit of x).
    if (!(read_back(sci) > x)) {
        std::size_t k = ds.size();
        while (k > 0 && ds[k - 1] == '9')
            ds[--k] = '0';
        if (k == 0) {
            ds = "1" + std::string(ds.size() - 1, '0');
            ++e;
        } else {
            ++ds[k - 1];
        }
    }
    return render_g(ds, e);
}

double printed_radius(std::complex<double> z, double radius, int digits)
{
    if (!std::isfinite(radius))
        return radius;
    double r = radius;
    for (const double x : {z.real(), z.imag()}) {
        if (x == 0 || !std::isfinite(x))
            continue; // 0 prints exactly; an infinite part has an infinite radius
        const std::string shown = format_double(x, digits);
        const double d = read_back(shown);
        // |printed - x| <= |printed - d| + |d - x|, the first 0 when the
        // text is d exactly; d and x lie within a factor 2 of each other, so
        // d - x is exact (Sterbenz) and only the sums round, each rounded up
        // once more.
        const double gap = exactly(shown, d) ? 0 : half_gap(d);
        if (gap == 0 && d == x)
            continue;
        r = up(r + up(gap + std::fabs(d - x)));
    }
    return r;
}

} // namespace vqcli
