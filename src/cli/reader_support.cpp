// Lines, words, quoting and the common checks of the readers.
#include "reader_support.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vqcli {

// Returns views into text, so the caller's buffer must outlive the lines. Empty text gives no
// lines, and a final "\n" starts no further one: "a\n\nb\n" gives "a", "" and "b", numbered 1 to
// 3.
std::vector<text_line> split_lines(std::string_view text)
{
    std::vector<text_line> lines;
    std::size_t start = 0;
    int number = 1;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // npos + 1 would wrap to 0 and send the loop back to the top, so a last line without "\n"
        // goes straight to the end of the text.
        const std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
        if (end == std::string_view::npos)
            end = text.size();
        std::size_t stop = end;
        // At most one '\r' goes, also on a last line without "\n"; stop > start keeps the look
        // back inside this line.
        if (stop > start && text[stop - 1] == '\r')
            --stop;
        lines.push_back({text.substr(start, stop - start), number++, start});
        start = next;
    }
    return lines;
}

namespace {
bool is_space(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}
} // namespace

// A '#' ends a word even with no space before it: "1 2#x" gives "1" at column 1 and "2" at column
// 3. A blank or comment line gives an empty vector.
std::vector<field> split_words(const text_line &line)
{
    std::vector<field> words;
    const std::string_view t = line.text;
    std::size_t i = 0;
    while (i < t.size()) {
        if (is_space(t[i])) {
            ++i;
            continue;
        }
        if (t[i] == '#')
            break;
        const std::size_t start = i;
        while (i < t.size() && !is_space(t[i]) && t[i] != '#')
            ++i;
        words.push_back({t.substr(start, i - start), int(start) + 1});
    }
    return words;
}

// The limit counts bytes of s, not of the result: an escaped byte takes four characters, and "..."
// marks a cut.
std::string quote(std::string_view s)
{
    const std::size_t most = max_quoted;
    std::string out = "'";
    for (std::size_t k = 0; k < s.size() && k < most; ++k) {
        // Through unsigned char, since a negative char would be sign-extended and print more than
        // two hex digits.
        const unsigned char c = static_cast<unsigned char>(s[k]);
        if (c >= 0x20 && c < 0x7f) {
            out += char(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    if (s.size() > most)
        out += "...";
    return out + "'";
}

// Copies a valid sequence whole; at a bad one it escapes a single byte and tries again at the
// next, so a stray C3 before "A" gives \xC3 and then A.
std::string printable(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    auto hex = [&](unsigned char c) {
        char b[8];
        std::snprintf(b, sizeof b, "\\x%02X", c);
        out += b;
    };
    for (std::size_t k = 0; k < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[k]);
        if (c < 0x80) {
            if (c < 0x20 || c == 0x7f)
                hex(c);
            else
                out += char(c);
            ++k;
            continue;
        }
        // The length of a well-formed UTF-8 sequence starting here, else 0:
        // no overlong forms, no surrogates, nothing above U+10FFFF.
        std::size_t len = 0;
        // lo and hi bound the second byte only. E0 9F BF would be an overlong U+07FF, ED A0 80 the
        // surrogate U+D800 and F4 90 80 80 would be U+110000; each fails on that byte.
        unsigned lo = 0x80, hi = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) len = 2;
        else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            lo = c == 0xE0 ? 0xA0 : 0x80;
            hi = c == 0xED ? 0x9F : 0xBF;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            lo = c == 0xF0 ? 0x90 : 0x80;
            hi = c == 0xF4 ? 0x8F : 0xBF;
        }
        // The length test comes first, so that a sequence cut off by the end of s is refused
        // before s[k + j] is read.
        bool ok = len > 0 && k + len <= s.size();
        for (std::size_t j = 1; ok && j < len; ++j) {
            const unsigned char t = static_cast<unsigned char>(s[k + j]);
            ok = j == 1 ? t >= lo && t <= hi : t >= 0x80 && t <= 0xBF;
        }
        // U+0080 .. U+009F (C2 80 .. C2 9F) are the C1 controls.
        if (ok && c == 0xC2 && static_cast<unsigned char>(s[k + 1]) < 0xA0)
            ok = false;
        if (!ok) {
            hex(c);
            ++k;
            continue;
        }
        out.append(s.data() + k, len);
        k += len;
    }
    return out;
}

// A number too large for a double, such as 1e999, has the outcome overflow and so does not count
// here.
bool names_infinite(std::string_view s)
{
    const number_result r = parse_number(s);
    return r.outcome == number_result::ok && r.length == s.size() && !std::isfinite(r.value);
}

std::string infinite_message(std::string_view s)
{
    return "coefficient " + quote(s) + " is infinite or NaN";
}

double field_number(std::string_view s, const std::string &source, int line, int column,
                    const char *what)
{
    const number_result r = parse_number(s);
    // Tested before the length, so a field that begins with such a number gets this message even
    // when other text follows it.
    if (r.outcome == number_result::overflow)
        throw input_error(source, line, column,
                          "number " + quote(s) + " is beyond the largest double");
    if (r.outcome == number_result::none || r.length != s.size()) {
        if (s.empty())
            throw input_error(source, line, column, std::string("expected ") + what);
        throw input_error(source, line, column,
                          std::string("expected ") + what + ", found " + quote(s));
    }
    if (!std::isfinite(r.value))
        throw input_error(source, line, column, infinite_message(s));
    return r.value;
}

// A null text selects the ordinary reading. *text is written only on success; every refusal throws
// first.
double field_part(std::string_view s, const std::string &source, int line, int column,
                  const char *what, std::string *text)
{
    if (!text)
        return field_number(s, source, line, column, what);
    const exact_result r = exact_number(s);
    // For bad, length is the offset of the error within s: a field at column 5 with length 2 is
    // reported at column 7.
    if (r.outcome == exact_result::bad)
        throw input_error(source, line, column + int(r.length), r.error);
    if (r.outcome == exact_result::none || r.length != s.size()) {
        if (s.empty())
            throw input_error(source, line, column, std::string("expected ") + what);
        // The exact grammar has no inf or nan, so they arrive here as unread text; this test gives
        // them the same message as ordinary reading does.
        if (names_infinite(s))
            throw input_error(source, line, column, infinite_message(s));
        throw input_error(source, line, column,
                          std::string("expected ") + what + ", found " + quote(s) +
                              " (exact reading takes integers, p/q and decimals)");
    }
    *text = r.text;
    return r.value;
}

// at needs an entry for each coefficient. The first failing check throws, non-finite values before
// the degree and the leading zero.
void check_polynomial(const polynomial &p, const std::vector<position> &at)
{
    for (std::size_t k = 0; k < p.coefficients.size(); ++k) {
        const auto c = p.coefficients[k];
        if (!std::isfinite(c.real()) || !std::isfinite(c.imag()))
            throw input_error(p.source, at[k].line, at[k].column,
                              "coefficient is infinite or NaN");
    }
    // Must precede the checks below, which use at[0] and coefficients[0]. With no value to point
    // at, the message names the polynomial's first line.
    if (p.coefficients.empty())
        throw input_error(p.source, p.line, 1, "no coefficients");
    if (p.coefficients.size() > std::size_t(max_degree) + 1)
        throw input_error(p.source, at[0].line, at[0].column,
                          "degree " + std::to_string(p.coefficients.size() - 1) +
                              " is above the limit of " + std::to_string(max_degree));
    // The comparison also holds for -0.0, so a leading "-0" is refused too.
    if (p.coefficients[0] == std::complex<double>(0, 0))
        throw input_error(p.source, at[0].line, at[0].column,
                          "the leading coefficient is zero (write the polynomial without it)");
}

// The starts are stored in ascending order, as the binary search in at() needs, and the first is 0
// even for empty text.
line_index::line_index(std::string_view text) : size_(text.size())
{
    starts_.push_back(0);
    for (std::size_t k = text.find('\n'); k != std::string_view::npos; k = text.find('\n', k + 1))
        starts_.push_back(k + 1);
}

position line_index::at(std::size_t offset) const
{
    if (offset > size_)
        offset = size_;
    // The last line starting at or before offset.
    const auto next = std::upper_bound(starts_.begin(), starts_.end(), offset);
    const std::size_t line = std::size_t(next - starts_.begin());
    return {int(line), int(offset - starts_[line - 1]) + 1};
}

} // namespace vqcli
