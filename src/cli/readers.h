// The readers of vqroots: text in, polynomials out, or an input_error that
// says where the text went wrong.
//
// Every reader takes the whole text of one input (a file, standard input or
// one --poly expression) and its name for messages.  Coefficients come out
// highest power first: coefficients[0] multiplies z^n, coefficients[n] is the
// constant term.  A reader either returns at least one polynomial, each with
// a nonzero, finite leading coefficient and only finite coefficients, or
// throws input_error; it never writes to any stream.
#ifndef VQ_CLI_READERS_H
#define VQ_CLI_READERS_H

#include "cli_limits.h"

#include <complex>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vqcli {

// Bad input: the name of the input, a position in it (both counted from 1,
// columns in bytes), and what was wrong or expected there.
class input_error : public std::runtime_error {
public:
    input_error(std::string source, int line, int column, const std::string &what)
        : std::runtime_error(what), source(std::move(source)), line(line), column(column)
    {
    }
    std::string source;
    int line;
    int column;
};

// The text of one coefficient as written, for exact reading: each part in
// the form exact_number gives ("" for a part not written, meaning 0).
struct exact_text {
    std::string re, im;
};

// One polynomial read from an input.
struct polynomial {
    std::string source;                            // name of the input
    int line = 1;                                  // where it starts there
    std::vector<std::complex<double>> coefficients; // highest power first
    // Only when read with exact = true: the text of every coefficient, in
    // the same order; coefficients then holds each part's nearest double
    // with the range clamped (a nonzero part beyond the doubles becomes the
    // largest or least positive double), so a part is 0 there exactly when
    // its text is zero and every coefficient is finite.
    std::vector<exact_text> exact;
};

// The input forms (see docs/vqroots.md for their grammar).
enum class layout {
    automatic, // chosen from the text, as detect_layout says
    banner,    // degree N, then N + 1 real coefficients
    pairs,     // one "re im" pair per line, optionally the degree first
    csv,       // one coefficient per row: re or re,im
    json,      // {"coefficients": [...]}, an array of numbers or pairs, ...
    expression, // one expression per non-blank line, as --poly takes
    pol         // MPSolve's .pol files, either layout; constant term first
};

// Parses a layout name as the command line gives it ("auto", "banner",
// "pairs", "csv", "json", "expr", "pol"); false for any other name.
bool parse_layout(std::string_view name, layout &out);

// The layout a text is read with under layout::automatic: json when its
// first character other than white space is '{' or '[', csv when a line
// other than a comment holds a comma, else banner or pairs, told apart per
// block by read_numbers.
layout detect_layout(std::string_view text);

// read_input: every polynomial of text, in order, in layout form.
//   [in] text    the whole input
//   [in] source  its name for messages
//   [in] form    the layout, or automatic
// Throws input_error for bad input, including an input with no polynomial.
//   [in] exact   also keep every coefficient's text (polynomial::exact),
//                read with exact_number's grammar instead of parse_number's
std::vector<polynomial> read_input(std::string_view text, const std::string &source,
                                   layout form, bool exact = false);

// The readers read_input dispatches to; each has the same contract.
// read_numbers: blocks separated by blank lines, each in the banner layout
// or as pairs; force_pairs / force_banner fix the choice (else per block:
// pairs when every line holds two numbers, or when the first line holds
// only the degree N and N + 1 lines of two numbers follow).
std::vector<polynomial> read_numbers(std::string_view text, const std::string &source,
                                     layout form, bool exact = false);
std::vector<polynomial> read_csv(std::string_view text, const std::string &source,
                                 bool exact = false);
// read_json with exact: numbers as written, and also strings holding a
// number ("1/3", "1e-999"), for what JSON numbers cannot say.
std::vector<polynomial> read_json(std::string_view text, const std::string &source,
                                  bool exact = false);
// read_expression: one polynomial in z or x, e.g. "(1+2i) z^3 - z + 0.5".
//   [in] line  the line of text the expression stands on, for messages
// With exact, each coefficient is a plain number, number times i, i, or
// (re + im i) with at most one part of each kind, a fraction p/q allowed as
// a number, and each power is written at most once (no sums are formed).
polynomial read_expression(std::string_view text, const std::string &source, int line = 1,
                           bool exact = false);
// read_expressions: one expression per line that is neither blank nor a
// comment.
std::vector<polynomial> read_expressions(std::string_view text, const std::string &source,
                                         bool exact = false);
// read_pol: the one polynomial of an MPSolve .pol file, in the classic
// layout ("dri 0 2 1 0 1") or the newer one ("Degree = 2; Real; Integer;
// ..."), its coefficients constant term first; p/q rationals rounded once.
// User-defined and secular files are refused as not supported.
std::vector<polynomial> read_pol(std::string_view text, const std::string &source,
                                 bool exact = false);

// s as it may be echoed to a terminal: control bytes (below 0x20, 0x7F, and
// the C1 controls U+0080 to U+009F) and bytes that are not valid UTF-8
// written as \xNN; every other character as it is.
std::string printable(std::string_view s);

// One real number at the start of s, in C syntax whatever the locale:
// decimal or hexadecimal (0x1.8p3), an optional sign, "inf" and "nan" too
// (the caller rejects them), rounded to nearest as strtod does; a
// magnitude beyond the largest double is an error, one below the smallest
// subnormal rounds to a signed zero.
struct number_result {
    enum kind { ok, none, overflow } outcome = none;
    double value = 0;
    std::size_t length = 0; // characters read; 0 when outcome is none
};
number_result parse_number(std::string_view s);

// One real number at the start of s, to be read exactly (--exact): an
// optional sign, then an integer, a fraction of integers "p/q", or a
// decimal with an optional exponent ("1.5", ".5", "5.", "2e-999").  No
// hexadecimal, inf or nan.  text is the number in the form the precise
// component reads: no '+', a 0 before a leading point, no trailing point.
struct exact_result {
    enum kind { ok, none, bad } outcome = none;
    std::string text;
    double value = 0;       // nearest double, range clamped (polynomial::exact)
    bool zero = false;      // the number is 0
    std::size_t length = 0; // characters read (ok), or where it went wrong (bad)
    std::string error;      // what is wrong (bad)
};
exact_result exact_number(std::string_view s);

} // namespace vqcli

#endif
