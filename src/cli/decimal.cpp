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
    // The exponent ends at last: the text need not end with a NUL.
    int exp = 0;
    if (p != last) {
        const char *q = p + 1;
        if (q != last && *q == '+')
            ++q;
        std::from_chars(q, last, exp);
    }
    e = point - leading - 1 + exp;
}

// |s - x| from above, for a decimal text s and a double x of the same sign
// (a text printed from x): the two are subtracted digit by digit, x taken
// as its expansion to 40 significant digits, which lies within half a unit
// of its 40th digit of x; the difference keeps its first 17 digits, the rest
// counted as one more unit of the 17th, and the half unit is added.  0 when
// s is x's expansion and the expansion is exact.
double distance_up(const std::string &s, double x)
{
    constexpr int expansion = 40;
    std::string a, b;
    int ea = 0, eb = 0;
    digits_of(s.data(), s.data() + s.size(), a, ea);
    char buf[80];
    const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(x),
                                 std::chars_format::scientific, expansion - 1);
    digits_of(buf, r.ptr, b, eb);
    if (a.empty() || b.empty()) // one of them 0: the other's size
        return up(std::fabs(read_back(s)) + std::fabs(x));
    // Digit k of each at the place top - k, for places from top to low.
    const int top = std::max(ea, eb);
    const int low = std::min(ea - int(a.size()) + 1, eb - int(b.size()) + 1);
    const std::size_t n = std::size_t(top - low + 1);
    std::string da(n, '0'), db(n, '0');
    da.replace(std::size_t(top - ea), a.size(), a);
    db.replace(std::size_t(top - eb), b.size(), b);
    if (da < db)
        std::swap(da, db);
    // da - db, school subtraction from the lowest place.
    std::string diff(n, '0');
    int borrow = 0;
    for (std::size_t k = n; k-- > 0;) {
        int v = (da[k] - '0') - (db[k] - '0') - borrow;
        borrow = v < 0;
        diff[k] = char('0' + (v < 0 ? v + 10 : v));
    }
    const std::size_t first = diff.find_first_not_of('0');
    double d = 0;
    if (first != std::string::npos) {
        const std::size_t len = std::min<std::size_t>(17, n - first);
        const bool rest = diff.find_first_not_of('0', first + len) != std::string::npos;
        unsigned long long m = std::stoull(diff.substr(first, len)) + (rest ? 1 : 0);
        const int place = top - int(first + len) + 1; // of the last digit kept
        const std::string t = std::to_string(m) + "e" + std::to_string(place);
        d = up(read_back(t));
    }
    // The half unit of the expansion, unless the texts agree and the
    // expansion is all of x (then s is x exactly); only then is the whole
    // expansion formed.
    if (d == 0) {
        char full[800];
        const auto rf = std::to_chars(full, full + sizeof full, std::fabs(x),
                                      std::chars_format::scientific, 770);
        std::string all;
        int eall = 0;
        digits_of(full, rf.ptr, all, eall);
        if (all.size() <= std::size_t(expansion))
            return 0;
    }
    return up(d + up(read_back("5e" + std::to_string(eb - expansion))));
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
        // The sum rounds once more, up.
        const double d = distance_up(format_double(x, digits), x);
        if (d > 0)
            r = up(r + d);
    }
    return r;
}

} // namespace vqcli
