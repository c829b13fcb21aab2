// Table, CSV, JSON and plain output of zeros from the precise component.
// The parts of each zero are the component's correctly rounded decimal
// strings, printed as they are (JSON: as strings, which keep every digit).
#include "precise_output.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace vqcli {

const char *zero_kind_name(vq::zero_kind k)
{
    switch (k) {
    case vq::zero_kind::simple: return "simple";
    case vq::zero_kind::multiple: return "multiple";
    case vq::zero_kind::cluster: return "cluster";
    }
    return "unknown";
}

namespace {

// A decimal number as the precise component writes one ("19", "-0.000125",
// "1.25e-300"): its sign, its significant digits (no leading zero; empty
// for 0) and the power of ten of its first digit.
struct decimal_number {
    bool negative = false;
    std::string digits;
    long exponent = 0;
};

decimal_number parse_decimal(const std::string &s)
{
    decimal_number d;
    std::size_t k = 0;
    if (k < s.size() && (s[k] == '-' || s[k] == '+'))
        d.negative = s[k++] == '-';
    long point = -1; // digits before the point, counting leading zeros
    long seen = 0;
    long leading = 0; // zeros before the first significant digit
    for (; k < s.size() && s[k] != 'e' && s[k] != 'E'; ++k) {
        if (s[k] == '.') {
            point = seen;
            continue;
        }
        ++seen;
        if (d.digits.empty() && s[k] == '0')
            ++leading;
        else
            d.digits += s[k];
    }
    if (point < 0)
        point = seen;
    const long exp = k < s.size() ? std::strtol(s.c_str() + k + 1, nullptr, 10) : 0;
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    d.exponent = point - leading - 1 + exp;
    return d;
}

// d as the component writes a number of `digits` digits: positional for a
// first digit's power from -5 to max(digits, 21) - 1, else d.ddde<E>.
std::string render_decimal(const decimal_number &d, int digits)
{
    if (d.digits.empty())
        return "0";
    const std::string &b = d.digits;
    const long nd = long(b.size()), ex = d.exponent;
    std::string out = d.negative ? "-" : "";
    if (ex >= 0 && ex < std::max<long>(digits, 21)) {
        if (nd <= ex + 1)
            out += b + std::string(std::size_t(ex + 1 - nd), '0');
        else
            out += b.substr(0, std::size_t(ex + 1)) + "." + b.substr(std::size_t(ex + 1));
    } else if (ex < 0 && ex >= -5) {
        out += "0." + std::string(std::size_t(-ex - 1), '0') + b;
    } else {
        out += b.substr(0, 1);
        if (nd > 1)
            out += "." + b.substr(1);
        out += "e" + std::to_string(ex);
    }
    return out;
}

// d rounded to k >= 1 significant digits, halves away from zero.
decimal_number round_decimal(decimal_number d, std::size_t k)
{
    if (d.digits.size() <= k)
        return d;
    const bool carry = d.digits[k] >= '5';
    d.digits.resize(k);
    if (carry) {
        std::size_t j = k;
        while (j > 0 && d.digits[j - 1] == '9')
            d.digits[--j] = '0';
        if (j == 0) {
            d.digits.insert(d.digits.begin(), '1');
            d.digits.pop_back();
            ++d.exponent;
        } else {
            ++d.digits[j - 1];
        }
    }
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    return d;
}

// An upper bound m x 10^e of a nonnegative quantity, m in [1, 10) (m = 0
// for 0), with an exponent far past the doubles' range where needed.  Every
// operation rounds up: each double result is widened by a relative 2^-48,
// far above its rounding error.
struct magnitude {
    double m = 0;
    long e = 0;
};

constexpr double widen = 1 + 0x1p-48;

magnitude normalise(double m, long e)
{
    if (m == 0)
        return {};
    while (m >= 10) {
        m = m / 10 * widen;
        ++e;
    }
    while (m < 1) {
        m = m * 10 * widen;
        --e;
    }
    return {m, e};
}

// |d| from above (its first 17 digits, then one unit of the 17th more).
magnitude magnitude_of(const decimal_number &d)
{
    if (d.digits.empty())
        return {};
    const std::string head = d.digits.substr(0, 17);
    double m = std::strtod(("0." + head).c_str(), nullptr) * 10;
    m = (m + std::pow(10.0, 1 - double(head.size()))) * widen;
    return normalise(m, d.exponent);
}

// Half a unit in the place of 10^place.
magnitude half_unit(long place) { return {5, place - 1}; }

magnitude add(magnitude a, magnitude b)
{
    if (a.m == 0)
        return b;
    if (b.m == 0)
        return a;
    if (a.e < b.e)
        std::swap(a, b);
    const long gap = a.e - b.e;
    // Past 30 places the smaller adds less than 10^-29 of the larger's
    // power of ten: counted as that much.
    const double scaled = gap > 30 ? 1e-29 : b.m * std::pow(10.0, -double(gap)) * widen;
    return normalise((a.m + scaled) * widen, a.e);
}

bool below_or_equal(const magnitude &a, const magnitude &b)
{
    if (a.m == 0)
        return true;
    if (b.m == 0)
        return false;
    return a.e != b.e ? a.e < b.e : a.m <= b.m;
}

// m x 10^e rounded up to three significant digits, written as the
// component writes a radius.
std::string render_up(const magnitude &r)
{
    if (r.m == 0)
        return "0";
    long e = r.e;
    double c = std::ceil(r.m * 100 * widen);
    if (c >= 1000) {
        c = 100;
        ++e;
    }
    decimal_number d;
    d.digits = std::to_string(long(c));
    d.exponent = e;
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    return render_decimal(d, 3);
}

// |x - y| from above.  Numbers of one sign are subtracted digit by digit
// (the first 17 digits of the difference kept, one unit more for the rest);
// otherwise, or when their places lie too far apart, |x| + |y|.
magnitude difference(const decimal_number &x, const decimal_number &y)
{
    if (x.digits.empty() || y.digits.empty() || x.negative != y.negative)
        return add(magnitude_of(x), magnitude_of(y));
    const long top = std::max(x.exponent, y.exponent);
    const long low = std::min(x.exponent - long(x.digits.size()) + 1,
                              y.exponent - long(y.digits.size()) + 1);
    // Far more places than any two nearby numbers of 100000 digits span.
    constexpr long most_places = 400000;
    if (top - low + 1 > most_places)
        return add(magnitude_of(x), magnitude_of(y));
    const std::size_t n = std::size_t(top - low + 1);
    std::string a(n, '0'), b(n, '0');
    a.replace(std::size_t(top - x.exponent), x.digits.size(), x.digits);
    b.replace(std::size_t(top - y.exponent), y.digits.size(), y.digits);
    if (a < b)
        std::swap(a, b);
    int borrow = 0;
    for (std::size_t k = n; k-- > 0;) {
        int v = (a[k] - '0') - (b[k] - '0') - borrow;
        borrow = v < 0;
        a[k] = char('0' + (v < 0 ? v + 10 : v));
    }
    const std::size_t first = a.find_first_not_of('0');
    if (first == std::string::npos)
        return {};
    decimal_number d;
    d.digits = a.substr(first);
    d.exponent = top - long(first);
    return magnitude_of(d);
}

} // namespace

shown_zero shown_precise(const vq::precise_zero &z, int digits)
{
    shown_zero out{z.re, z.im, z.radius};
    const decimal_number re = parse_decimal(z.re), im = parse_decimal(z.im);
    const decimal_number rad = parse_decimal(z.radius);
    if (rad.digits.empty() || z.radius == "inf" || z.radius == "nan")
        return out; // an exact zero (at the origin), or no bound to add to
    // The radius about the printed parts: the component's radius about its
    // centre, plus half a unit in the last of the digits of each part.
    const magnitude held = magnitude_of(rad);
    magnitude grown = held;
    for (const decimal_number *p : {&re, &im})
        if (!p->digits.empty())
            grown = add(grown, half_unit(p->exponent - digits + 1));
    // A part known to fewer digits than printed (much smaller than the
    // zero's modulus) keeps only the digits above the radius of the
    // component's disk; one that disk reaches across 0 from is printed 0.
    // Each change of a part is added to the radius.
    std::string *text[2] = {&out.re, &out.im};
    const decimal_number *part[2] = {&re, &im};
    for (int j = 0; j < 2; ++j) {
        const decimal_number &p = *part[j];
        if (p.digits.empty())
            continue;
        const magnitude size = magnitude_of(p);
        if (below_or_equal(size, held)) {
            *text[j] = "0";
            grown = add(grown, size);
            continue;
        }
        const long keep = std::max(1L, p.exponent - held.e);
        if (keep < long(p.digits.size()) && keep < digits) {
            *text[j] = render_decimal(round_decimal(p, std::size_t(keep)), digits);
            grown = add(grown, half_unit(p.exponent - keep + 1));
        }
    }
    out.radius = render_up(grown);
    return out;
}

std::vector<shown_zero> shown_all(const solved_precise &s, int digits)
{
    std::vector<shown_zero> rows;
    rows.reserve(s.result.zeros.size());
    for (const vq::precise_zero &z : s.result.zeros)
        rows.push_back(shown_precise(z, digits));
    // Real coefficients: the zeros come in conjugate pairs.  Each zero of
    // the lower half-plane is paired with the nearest mirror image of one of
    // the upper half-plane (within a few radii), and printed as that zero's
    // mirror image: the same real part, the opposite imaginary part.  Its
    // radius grows by the distance from its own printed centre to the new
    // one, so that its disk still holds its zero whatever the pairing; then
    // both take the larger radius, and the pair reads the same both ways.
    for (const std::complex<double> &c : s.poly->coefficients)
        if (c.imag() != 0)
            return rows;
    const std::vector<vq::precise_zero> &z = s.result.zeros;
    std::vector<std::size_t> upper;
    for (std::size_t k = 0; k < rows.size(); ++k)
        if (rows[k].im != "0" && rows[k].im[0] != '-')
            upper.push_back(k);
    std::sort(upper.begin(), upper.end(),
              [&](std::size_t a, std::size_t b) { return z[a].value.real() < z[b].value.real(); });
    std::vector<bool> taken(rows.size(), false);
    for (std::size_t k = 0; k < rows.size(); ++k) {
        if (rows[k].im[0] != '-')
            continue;
        const std::complex<double> mirror = std::conj(z[k].value);
        // Room for the pairing: the radii, and the doubles' own rounding.
        const double room = 4 * z[k].radius_d + 0x1p-40 * std::abs(mirror);
        auto at = std::lower_bound(upper.begin(), upper.end(), mirror.real() - room,
                                   [&](std::size_t a, double x) { return z[a].value.real() < x; });
        std::size_t best = rows.size();
        double nearest = HUGE_VAL;
        for (; at != upper.end() && z[*at].value.real() <= mirror.real() + room; ++at) {
            const double d = std::abs(z[*at].value - mirror);
            if (!taken[*at] && d <= room + 4 * z[*at].radius_d && d < nearest) {
                nearest = d;
                best = *at;
            }
        }
        if (best == rows.size())
            continue;
        taken[best] = true;
        shown_zero &a = rows[best], &b = rows[k];
        magnitude rb = magnitude_of(parse_decimal(b.radius));
        const std::string mirrored_im = "-" + a.im;
        if (b.re != a.re || b.im != mirrored_im) {
            rb = add(rb, difference(parse_decimal(b.re), parse_decimal(a.re)));
            rb = add(rb, difference(parse_decimal(b.im), parse_decimal(mirrored_im)));
            b.re = a.re;
            b.im = mirrored_im;
            b.radius = render_up(rb);
        }
        const magnitude ra = magnitude_of(parse_decimal(a.radius));
        if (below_or_equal(ra, rb))
            a.radius = b.radius;
        else
            b.radius = a.radius;
    }
    return rows;
}

std::vector<std::size_t> order_precise(const vq::precise_result &r, sort_key key)
{
    // select_zeros on the nearest doubles, radius 0 (nothing is filtered).
    vq::result d;
    for (const vq::precise_zero &z : r.zeros) {
        d.zeros.push_back(z.value);
        d.radius.push_back(0);
    }
    return select_zeros(d, key, false);
}

namespace {

std::string status_line(const vq::precise_result &r, int digits)
{
    std::string line = "status: ";
    line += status_name(r.st);
    switch (r.st) {
    case vq::status::verified:
        line += r.zeros.empty() ? " (no zeros: a nonzero constant)"
                                : " (each of the " + std::to_string(r.zeros.size()) +
                                      " zeros simple, in a disk of its own, to " +
                                      std::to_string(digits) + " digits)";
        break;
    case vq::status::multiple:
        line += " (some zeros multiple, each one entry of proven multiplicity)";
        break;
    case vq::status::cluster:
        line += " (some zeros not told apart or not narrowed to the digits: see kind)";
        break;
    default: break;
    }
    return line + "\n";
}

void table(std::string &out, const solved_precise &s, std::size_t number, int digits)
{
    const std::vector<shown_zero> all = shown_all(s, digits);
    std::vector<shown_zero> rows;
    std::size_t width = 8;
    for (std::size_t k : s.shown) {
        rows.push_back(all[k]);
        width = std::max({width, rows.back().re.size(), rows.back().im.size()});
    }
    width += 2;
    if (number > 1)
        out += "\n";
    out += "polynomial " + std::to_string(number) + " (" + printable(s.label) + "), degree " +
           std::to_string(s.result.degree) + ", " + std::to_string(digits) + " digits\n";
    if (!s.shown.empty()) {
        out += "     #  " + pad("real", width) + pad("imag", width) + pad("radius", 11) +
               "multiplicity  kind\n";
        for (std::size_t j = 0; j < s.shown.size(); ++j) {
            const vq::precise_zero &z = s.result.zeros[s.shown[j]];
            char num[32];
            std::snprintf(num, sizeof num, "%6zu  ", s.shown[j] + 1);
            char mult[24];
            std::snprintf(mult, sizeof mult, "%12d  ", z.multiplicity);
            out += num + pad(rows[j].re, width) + pad(rows[j].im, width) +
                   pad(rows[j].radius, 11) + mult + zero_kind_name(z.kind) + "\n";
        }
    }
    out += status_line(s.result, digits);
    if (s.region)
        out += region_line(*s.region, s.result.region_inside, s.result.region_undecided);
}

void csv(std::string &out, const solved_precise &s, std::size_t number, int digits)
{
    const vq::precise_result &r = s.result;
    const std::vector<shown_zero> rows = shown_all(s, digits);
    for (std::size_t k : s.shown) {
        const vq::precise_zero &z = r.zeros[k];
        const shown_zero &w = rows[k];
        out += std::to_string(number) + "," + std::to_string(k + 1) + "," + w.re + "," + w.im +
               "," + w.radius + "," + std::to_string(z.multiplicity) + "," +
               zero_kind_name(z.kind) + "," + (z.meets_digits ? "true" : "false") + "," +
               status_name(r.st) + (s.region ? std::string(",") + placement_name(z.in_region) : "") +
               "\n";
    }
}

void json(std::string &out, const solved_precise &s, std::size_t number, int digits)
{
    out += number > 1 ? ",\n " : "\n ";
    out += "{\"polynomial\": " + std::to_string(number) +
           ", \"source\": " + json_string(s.poly->source) +
           ", \"line\": " + std::to_string(s.poly->line) +
           ", \"degree\": " + std::to_string(s.result.degree) +
           ", \"digits\": " + std::to_string(digits) + ", \"status\": \"" +
           status_name(s.result.st) + "\"" +
           ", \"max_bits\": " + std::to_string(s.result.max_bits_used);
    if (s.region)
        out += region_keys(*s.region, s.result.region_inside, s.result.region_undecided);
    out += ",\n  \"zeros\": [";
    const std::vector<shown_zero> rows = shown_all(s, digits);
    for (std::size_t j = 0; j < s.shown.size(); ++j) {
        const std::size_t k = s.shown[j];
        const vq::precise_zero &z = s.result.zeros[k];
        const shown_zero &w = rows[k];
        out += j ? ",\n   " : "\n   ";
        out += "{\"index\": " + std::to_string(k + 1) + ", \"re\": " + json_string(w.re) +
               ", \"im\": " + json_string(w.im) + ", \"radius\": " + json_string(w.radius) +
               ", \"multiplicity\": " + std::to_string(z.multiplicity) + ", \"kind\": \"" +
               zero_kind_name(z.kind) + "\", \"meets_digits\": " +
               (z.meets_digits ? "true" : "false") +
               (s.region ? std::string(", \"region\": \"") + placement_name(z.in_region) + "\"" : "") +
               "}";
    }
    out += "]}";
}

void plain(std::string &out, const solved_precise &s, std::size_t number, int digits)
{
    if (number > 1)
        out += "\n";
    const std::vector<shown_zero> rows = shown_all(s, digits);
    for (std::size_t k : s.shown) {
        const shown_zero &w = rows[k];
        out += w.re + " " + w.im + "\n";
    }
}

} // namespace

std::string precise_output_begin(output_format format, bool region)
{
    switch (format) {
    case output_format::csv:
        return region ? "polynomial,index,re,im,radius,multiplicity,kind,meets_digits,status,region\n"
                      : "polynomial,index,re,im,radius,multiplicity,kind,meets_digits,status\n";
    case output_format::json: return "[";
    default: return "";
    }
}

std::string precise_output_one(const solved_precise &s, std::size_t number, output_format format,
                               int digits)
{
    std::string out;
    switch (format) {
    case output_format::table: table(out, s, number, digits); break;
    case output_format::csv: csv(out, s, number, digits); break;
    case output_format::json: json(out, s, number, digits); break;
    case output_format::plain: plain(out, s, number, digits); break;
    }
    return out;
}

std::string precise_output_end(output_format format)
{
    return format == output_format::json ? "\n]\n" : "";
}

std::string write_precise_output(const std::vector<solved_precise> &all, output_format format,
                                 int digits)
{
    std::string out = precise_output_begin(format, !all.empty() && all[0].region);
    for (std::size_t p = 0; p < all.size(); ++p)
        out += precise_output_one(all[p], p + 1, format, digits);
    return out + precise_output_end(format);
}

std::size_t precise_output_bound(const std::vector<polynomial> &polys, output_format, int digits,
                                 const std::string &region)
{
    // A polynomial's lines and a zero's row in the widest format: two parts
    // of digits plus a sign, point and exponent each, and the rest of a row;
    // with a region its text and counts, and each zero's placement (JSON's
    // `, "region": "undecided"`, 25 characters).
    constexpr std::size_t per_polynomial = 400, per_zero = 200, per_placement = 32;
    const std::size_t placement = region.empty() ? 0 : per_placement;
    std::size_t total = 16;
    for (const polynomial &p : polys)
        total += per_polynomial + region_bound(region) + 8 * p.source.size() +
                 (per_zero + placement + 2 * (std::size_t(digits) + 12)) * (p.coefficients.size() - 1);
    return total;
}

} // namespace vqcli
