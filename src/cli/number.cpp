// parse_number: one real number in C syntax, read with std::from_chars, which
// rounds to nearest and ignores the locale.
#include "readers.h"

#include <charconv>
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
    const auto fc = std::from_chars(first, first + body.size(), v,
                                    hex ? std::chars_format::hex : std::chars_format::general);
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
