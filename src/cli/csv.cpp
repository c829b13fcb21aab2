// read_csv: one coefficient per row, highest power first, as "re" or
// "re,im"; an optional header row of names; polynomials separated by blank
// lines; lines starting with '#' are comments.
#include "reader_support.h"

namespace vqcli {

namespace {

// The caller passes the 1-based column of the first character of s; it moves right by one for each
// leading blank removed, so an error message points at the text itself. Blanks cut from the end
// leave it alone.
std::string_view trim(std::string_view s, int &column)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
        s.remove_prefix(1);
        ++column;
    }
    // The carriage return is dropped here, so a line ending in CRLF reads like one ending in LF,
    // and a line holding only a CR counts as blank.
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// A header row: its first field starts with a letter and is no number
// (inf and nan are numbers, and rejected as coefficients later).
bool is_header(std::string_view first_field)
{
    if (first_field.empty())
        return false;
    const char c = first_field[0];
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    return letter && parse_number(first_field).outcome == number_result::none;
}

} // namespace

std::vector<polynomial> read_csv(std::string_view text, const std::string &source, bool exact)
{
    std::vector<polynomial> out;
    polynomial p;
    std::vector<position> at;
    bool header_allowed = true;
    // Runs at each blank line and once after the last line. With no coefficients gathered it only
    // resets the state, so several blank lines in a row add no empty polynomial. Each polynomial
    // may have a header of its own.
    auto finish = [&]() {
        if (!p.coefficients.empty()) {
            check_polynomial(p, at);
            out.push_back(std::move(p));
        }
        p = polynomial();
        at.clear();
        header_allowed = true;
    };
    for (const text_line &line : split_lines(text)) {
        int c0 = 1;
        const std::string_view whole = trim(line.text, c0);
        if (whole.empty()) {
            finish();
            continue;
        }
        // Skipped without calling finish, so a comment inside a polynomial does not split it, and
        // one above the header leaves the header allowed.
        if (whole[0] == '#')
            continue;
        // The fields of the row, each with its column.
        std::vector<field> fields;
        // For " 3, 4" the fields are "3" at column 2 and "4" at column 5. A trailing comma yields
        // one more, empty field.
        std::size_t start = 0;
        for (;;) {
            const std::size_t comma = line.text.find(',', start);
            const std::size_t end = comma == std::string_view::npos ? line.text.size() : comma;
            int column = int(start) + 1;
            const std::string_view f = trim(line.text.substr(start, end - start), column);
            fields.push_back({f, column});
            if (comma == std::string_view::npos)
                break;
            start = comma + 1;
        }
        // Tested before the field count, so a header may have more than two names. A second one in
        // the same polynomial is read as a coefficient row.
        if (header_allowed && p.coefficients.empty() && is_header(fields[0].text)) {
            header_allowed = false;
            continue;
        }
        header_allowed = false;
        if (fields.size() > 2)
            throw input_error(source, line.number, fields[2].column,
                              "expected one or two columns (re or re,im), found " +
                                  std::to_string(fields.size()));
        if (p.coefficients.empty())
            p = polynomial{source, line.number, {}, {}};
        // Tested before the row is added: 1000001 coefficients, degree 1000000, are accepted and
        // the next row is refused.
        if (p.coefficients.size() > std::size_t(max_degree))
            throw input_error(source, line.number, fields[0].column,
                              "more than " + std::to_string(max_degree + 1) + " coefficients");
        // One entry per row keeps p.exact parallel to p.coefficients. The pointer is used only
        // within this row, before another emplace_back could move the entries.
        exact_text *text = exact ? &p.exact.emplace_back() : nullptr;
        const double re = field_part(fields[0].text, source, line.number, fields[0].column,
                                     "a number (the real part)", text ? &text->re : nullptr);
        double im = 0;
        if (fields.size() == 2)
            im = field_part(fields[1].text, source, line.number, fields[1].column,
                            "a number (the imaginary part)", text ? &text->im : nullptr);
        p.coefficients.emplace_back(re, im);
        at.push_back({line.number, fields[0].column});
    }
    // The last polynomial needs no blank line after it.
    finish();
    if (out.empty())
        throw input_error(source, 1, 1, "empty input: expected a polynomial");
    return out;
}

} // namespace vqcli
