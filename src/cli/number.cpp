// parse_number: one real number in C syntax, read with std::from_chars, which
// rounds to nearest and ignores the locale (or, where the standard library
// lacks it for doubles, with strtod on the scanned text).
#include "readers.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <system_error>

namespace vqcli {

namespace {

bool is_digit(char c, bool hex)
{
    if (c >= '0' && c <= '9')
        return true;
    return hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'));
}

// Whether the number in s (without sign or 0x prefix), that from_chars found
// out of range, is too large rather than too small.  The two cases lie about
// 630 decades apart, so the position of the first nonzero digit relative to
// the point plus the exponent tells them apart:
//   e = (integer digits from the first nonzero one) or -(zeros after the
//       point before the first nonzero digit), times 4 for hex digits,
//       plus the exponent (decimal after 'e', binary after 'p').
// An overflow has e >= 309 (decimal) or 1024 (hex), an underflow
// e <= -323 or -1074, so e > 0 is an overflow.
bool too_large(std::string_view s, bool hex)
{
    long long e = 0;
    std::size_t i = 0;
    bool seen = false; // a nonzero digit seen
    const int step = hex ? 4 : 1;
    for (; i < s.size() && is_digit(s[i], hex); ++i) {
        if (s[i] != '0')
            seen = true;
        if (seen)
            e += step;
    }
    if (i < s.size() && s[i] == '.') {
        for (++i; i < s.size() && is_digit(s[i], hex); ++i) {
            if (s[i] != '0')
                seen = true;
            if (!seen)
                e -= step;
        }
    }
    const char mark = hex ? 'p' : 'e';
    if (i < s.size() && (s[i] == mark || s[i] == mark - 'a' + 'A')) {
        ++i;
        bool negative = false;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            negative = s[i++] == '-';
        long long x = 0;
        for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i)
            if (x < 1000000000000LL) // saturates far beyond any double
                x = x * 10 + (s[i] - '0');
        e += negative ? -x : x;
    }
    return e > 0;
}

bool starts_with_nocase(std::string_view s, std::string_view word)
{
    if (s.size() < word.size())
        return false;
    for (std::size_t k = 0; k < word.size(); ++k) {
        char c = s[k];
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
        if (c != word[k])
            return false;
    }
    return true;
}

#if defined(_LIBCPP_VERSION) && !defined(__cpp_lib_to_chars)
// std::from_chars for a double, where the standard library has it for
// integers only (libc++ before 20, emscripten's among them).  The number's
// extent is scanned here with from_chars's grammar for the format (hex: no
// 0x prefix), and that text alone, with the prefix put back, is read by
// strtod, which rounds to nearest as from_chars does; these programs never
// call setlocale, so its decimal point is '.'.  Out of range as from_chars
// says it: a result that overflowed to infinity, or a nonzero number that
// rounded to zero.
std::from_chars_result read_double(const char *first, const char *last, double &v, bool hex)
{
    const std::string_view s(first, std::size_t(last - first));
    std::size_t i = 0, mantissa = 0;
    while (i < s.size() && is_digit(s[i], hex))
        ++i, ++mantissa;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && is_digit(s[i], hex))
            ++i, ++mantissa;
    }
    if (mantissa == 0) {
        if (hex)
            return {first, std::errc::invalid_argument};
        // inf, infinity, nan, nan(letters, digits and _)
        if (starts_with_nocase(s, "infinity"))
            i = 8;
        else if (starts_with_nocase(s, "inf"))
            i = 3;
        else if (starts_with_nocase(s, "nan")) {
            i = 3;
            std::size_t k = 4;
            if (s.size() > 3 && s[3] == '(') {
                while (k < s.size() && (std::isalnum(static_cast<unsigned char>(s[k])) || s[k] == '_'))
                    ++k;
                if (k < s.size() && s[k] == ')')
                    i = k + 1;
            }
        } else
            return {first, std::errc::invalid_argument};
        v = s[0] == 'n' || s[0] == 'N' ? std::numeric_limits<double>::quiet_NaN() : HUGE_VAL;
        return {first + i, std::errc()};
    }
    const char mark = hex ? 'p' : 'e';
    if (i < s.size() && (s[i] == mark || s[i] == mark - 'a' + 'A')) {
        std::size_t k = i + 1;
        if (k < s.size() && (s[k] == '+' || s[k] == '-'))
            ++k;
        if (k < s.size() && s[k] >= '0' && s[k] <= '9') {
            while (k < s.size() && s[k] >= '0' && s[k] <= '9')
                ++k;
            i = k;
        }
    }
    const std::string text = (hex ? "0x" : "") + std::string(s.substr(0, i));
    errno = 0;
    v = std::strtod(text.c_str(), nullptr);
    const bool range = errno == ERANGE && (std::isinf(v) || v == 0);
    return {first + i, range ? std::errc::result_out_of_range : std::errc()};
}
#else
// std::from_chars for a double in the format: general, or hex without the
// 0x prefix.
std::from_chars_result read_double(const char *first, const char *last, double &v, bool hex)
{
    return std::from_chars(first, last, v,
                           hex ? std::chars_format::hex : std::chars_format::general);
}
#endif

} // namespace

number_result parse_number(std::string_view s)
{
    number_result r;
    std::size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        negative = s[i++] == '-';
    const std::string_view rest = s.substr(i);
    bool hex = false;
    std::string_view body = rest; // what from_chars reads
    if (rest.size() > 2 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X') &&
        (is_digit(rest[2], true) ||
         (rest[2] == '.' && rest.size() > 3 && is_digit(rest[3], true)))) {
        hex = true;
        body = rest.substr(2);
    } else if (rest.empty() ||
               !(is_digit(rest[0], false) ||
                 (rest[0] == '.' && rest.size() > 1 && is_digit(rest[1], false)) ||
                 starts_with_nocase(rest, "inf") || starts_with_nocase(rest, "nan"))) {
        return r; // nothing that starts a number (a lone sign included)
    }
    double v = 0;
    const char *first = body.data();
    const auto fc = read_double(first, first + body.size(), v, hex);
    if (fc.ec == std::errc::invalid_argument)
        return r;
    r.length = std::size_t(fc.ptr - s.data());
    if (fc.ec == std::errc::result_out_of_range) {
        if (too_large(body.substr(0, std::size_t(fc.ptr - first)), hex)) {
            r.outcome = number_result::overflow;
            return r;
        }
        v = 0; // below half the smallest subnormal: rounds to zero
    }
    r.outcome = number_result::ok;
    r.value = negative ? -v : v;
    return r;
}

} // namespace vqcli

namespace vqcli {

namespace {

// Exponents beyond this are refused: the precise component reads no more.
constexpr long long max_exact_exponent = 1000000;

// A double for a number's nearest value, clamped into the finite range so
// that a nonzero number stays nonzero and finite (polynomial::exact).
double clamp_nonzero(double v, bool zero, bool negative)
{
    if (zero)
        return negative ? -0.0 : 0.0;
    if (std::isinf(v) || v == 0) {
        const double m = v == 0 ? std::numeric_limits<double>::denorm_min()
                                : std::numeric_limits<double>::max();
        return negative ? -m : m;
    }
    return v;
}

// The double nearest an unsigned decimal text (parse_number), out-of-range
// values as infinity or 0 (clamp_nonzero mends them).
double nearest(std::string_view unsigned_text)
{
    const number_result r = parse_number(unsigned_text);
    if (r.outcome == number_result::overflow)
        return HUGE_VAL;
    return r.value;
}

} // namespace

exact_result exact_number(std::string_view s)
{
    exact_result r;
    std::size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        negative = s[i++] == '-';
    auto digits = [&](std::size_t &k) {
        const std::size_t start = k;
        while (k < s.size() && s[k] >= '0' && s[k] <= '9')
            ++k;
        return s.substr(start, k - start);
    };
    const std::string_view whole = digits(i);
    if (whole.empty() && !(i + 1 < s.size() && s[i] == '.' && s[i + 1] >= '0' && s[i + 1] <= '9'))
        return r; // nothing that starts a number (a lone sign included)
    auto bad = [&](std::size_t at, std::string what) {
        r.outcome = exact_result::bad;
        r.length = at;
        r.error = std::move(what);
        return r;
    };
    if (whole == "0" && i < s.size() && (s[i] == 'x' || s[i] == 'X'))
        return bad(0, "hexadecimal numbers are not read exactly: write it in decimal");
    std::string body;   // unsigned, in the normal form
    std::string approx; // what parse_number reads for the nearest double
    bool zero = true;
    if (i < s.size() && s[i] == '/' && !whole.empty()) {
        std::size_t k = i + 1;
        const std::string_view den = digits(k);
        if (den.empty())
            return bad(i + 1, "expected the denominator (digits) after '/'");
        if (den.find_first_not_of('0') == std::string_view::npos)
            return bad(i + 1, "the denominator is zero");
        i = k;
        zero = whole.find_first_not_of('0') == std::string_view::npos;
        body = std::string(whole) + "/" + std::string(den);
        const double v = nearest(whole) / nearest(den);
        r.value = clamp_nonzero(std::isnan(v) ? 1.0 : v, zero, negative);
    } else {
        std::string_view frac;
        if (i < s.size() && s[i] == '.') {
            ++i;
            frac = digits(i);
        }
        std::string exponent;
        if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
            std::size_t k = i + 1;
            bool eneg = false;
            if (k < s.size() && (s[k] == '+' || s[k] == '-'))
                eneg = s[k++] == '-';
            const std::string_view e = digits(k);
            if (!e.empty()) { // else the 'e' is not part of the number
                long long x = 0;
                for (char c : e)
                    if (x <= max_exact_exponent)
                        x = x * 10 + (c - '0');
                if (x > max_exact_exponent)
                    return bad(i + 1, "exponent beyond +-" + std::to_string(max_exact_exponent));
                exponent = (eneg ? "e-" : "e") + std::string(e);
                i = k;
            }
        }
        zero = whole.find_first_not_of('0') == std::string_view::npos &&
               frac.find_first_not_of('0') == std::string_view::npos;
        body = (whole.empty() ? std::string("0") : std::string(whole)) +
               (frac.empty() ? std::string() : "." + std::string(frac)) + exponent;
        r.value = clamp_nonzero(nearest(body), zero, negative);
    }
    r.outcome = exact_result::ok;
    r.text = (negative ? "-" : "") + body;
    r.zero = zero;
    r.length = i;
    return r;
}

} // namespace vqcli
