// read_pol: one polynomial in either layout of MPSolve's .pol files, the
// coefficients constant term first (the reverse of the other readers).
//
// Classic layout (white space between the items, '!' to the end of a line a
// comment):
//   CODE  PRECISION  DEGREE  COEFFICIENTS
//   CODE        three letters: d (dense) or s (sparse); r (real) or c
//               (complex); i (integer), q (rational) or f (floating point)
//   PRECISION   the digits the numbers are given to: a whole number, read
//               and not used (the numbers are read exactly, and rounded
//               once)
//   DEGREE      a whole number from 1 to max_degree
//   dense:      DEGREE + 1 coefficients, constant term first
//   sparse:     pairs EXPONENT COEFFICIENT, to the end of the file, each
//               exponent at most once; the others are 0
//   a coefficient: one number (real) or two, real then imaginary part
//   (complex); a rational number is "p/q" or its numerator and denominator
//   as two items ("3 4" is 3/4).
// Newer layout: statements ending in ';' before the coefficients,
//   Degree = N;  Real; or Complex;  Integer; Rational; or FloatingPoint;
//   Monomial; (the only basis read)  Dense; or Sparse;  Precision = N;
// then the coefficients as above, a rational "p/q" (or an integer).
// User-defined ('u' as the first letter of the code, or User;) and secular
// (Secular;) files are refused with an error that says so.
#include "rational.h"
#include "reader_support.h"

#include <cctype>
#include <cmath>
#include <map>
#include <optional>

namespace vqcli {

namespace {

struct token {
    std::string_view text;
    position at;
};

enum class number_kind { integer, rational, floating };

// The items of a .pol text: words split at white space, with '!' comments
// left out; ';' and '=' are items of their own.
std::vector<token> tokens_of(std::string_view text)
{
    std::vector<token> out;
    for (const text_line &l : split_lines(text)) {
        std::string_view s = l.text;
        const std::size_t bang = s.find('!');
        if (bang != std::string_view::npos)
            s = s.substr(0, bang);
        std::size_t k = 0;
        while (k < s.size()) {
            const char c = s[k];
            if (std::isspace(static_cast<unsigned char>(c))) {
                ++k;
                continue;
            }
            const std::size_t start = k;
            if (c == ';' || c == '=') {
                ++k;
            } else {
                while (k < s.size() && !std::isspace(static_cast<unsigned char>(s[k])) &&
                       s[k] != ';' && s[k] != '=')
                    ++k;
            }
            out.push_back({s.substr(start, k - start), {l.number, int(start) + 1}});
        }
    }
    return out;
}

bool equal_nocase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t k = 0; k < a.size(); ++k)
        if (std::tolower(static_cast<unsigned char>(a[k])) != std::tolower(static_cast<unsigned char>(b[k])))
            return false;
    return true;
}

bool is_integer(std::string_view s)
{
    std::size_t k = s.size() && (s[0] == '+' || s[0] == '-') ? 1 : 0;
    if (k == s.size())
        return false;
    for (; k < s.size(); ++k)
        if (s[k] < '0' || s[k] > '9')
            return false;
    return true;
}

class pol_reader {
public:
    pol_reader(std::string_view text, const std::string &source, bool exact)
        : t_(tokens_of(text)), source_(source), exact_(exact), end_(line_index(text).at(text.size()))
    {
        // The end of the file, for messages: just after its last item.
        if (!t_.empty())
            end_ = {t_.back().at.line, t_.back().at.column + int(t_.back().text.size())};
    }

    polynomial read()
    {
        if (t_.empty())
            fail(end_, "empty .pol file: expected a code such as dri, or Degree = N;");
        const std::string_view first = t_[0].text;
        if (first.size() == 3 && !is_statement_start())
            classic_header();
        else
            newer_header();
        return coefficients();
    }

private:
    [[noreturn]] void fail(position at, const std::string &what)
    {
        throw input_error(source_, at.line, at.column, what);
    }
    const token &next(const char *what)
    {
        if (k_ == t_.size())
            fail(end_, std::string("the file ends where ") + what + " should be");
        return t_[k_++];
    }
    bool is_statement_start() const
    {
        return t_.size() > 1 && (t_[1].text == ";" || t_[1].text == "=");
    }

    int whole_number(const token &t, const char *what, long long most)
    {
        if (!is_integer(t.text) || t.text[0] == '-' || t.text[0] == '+')
            fail(t.at, std::string("expected ") + what + " (a whole number), found " + quote(t.text));
        long long n = 0;
        for (char c : t.text) {
            n = n * 10 + (c - '0');
            if (n > most)
                fail(t.at, std::string(what) + " above the limit of " + std::to_string(most));
        }
        return int(n);
    }

    // CODE PRECISION DEGREE.
    void classic_header()
    {
        const token &code = next("the code");
        const std::string_view c = code.text;
        auto letter = [&](std::size_t k) {
            return char(std::tolower(static_cast<unsigned char>(c[k])));
        };
        if (letter(0) == 'u')
            fail(code.at, "user-defined polynomials (code " + quote(c) +
                              ") are not supported: vqroots reads coefficients only");
        if ((letter(0) != 'd' && letter(0) != 's') || (letter(1) != 'r' && letter(1) != 'c') ||
            (letter(2) != 'i' && letter(2) != 'q' && letter(2) != 'f'))
            fail(code.at, "expected a code of three letters: d or s (dense, sparse), r or c "
                          "(real, complex), i, q or f (integer, rational, floating point); "
                          "found " + quote(c));
        sparse_ = letter(0) == 's';
        complex_ = letter(1) == 'c';
        kind_ = letter(2) == 'i' ? number_kind::integer
                : letter(2) == 'q' ? number_kind::rational
                                   : number_kind::floating;
        two_item_rationals_ = true;
        whole_number(next("the input precision"), "the input precision", 1000000000LL);
        degree_at_ = t_[k_ < t_.size() ? k_ : t_.size() - 1].at;
        degree_ = whole_number(next("the degree"), "the degree", max_degree);
    }

    // Statements up to the first number.
    void newer_header()
    {
        bool have_degree = false, have_field = false, have_kind = false;
        // (A word that is a number, "inf" or "nan", is a coefficient,
        // refused as infinite.)
        while (k_ < t_.size() && std::isalpha(static_cast<unsigned char>(t_[k_].text[0])) &&
               parse_number(t_[k_].text).outcome == number_result::none) {
            const token &word = t_[k_++];
            std::optional<token> value;
            if (k_ < t_.size() && t_[k_].text == "=") {
                ++k_;
                value = next("a value after =");
            }
            const token &end = next("';'");
            if (end.text != ";")
                fail(end.at, "expected ';' after " + quote(word.text) + ", found " + quote(end.text));
            auto plain = [&](const char *name) {
                if (value)
                    fail(word.at, std::string(name) + " takes no value");
            };
            const std::string_view w = word.text;
            if (equal_nocase(w, "Degree")) {
                if (!value)
                    fail(word.at, "expected Degree = N;");
                degree_at_ = value->at;
                degree_ = whole_number(*value, "the degree", max_degree);
                have_degree = true;
            } else if (equal_nocase(w, "Precision")) {
                if (!value)
                    fail(word.at, "expected Precision = N;");
                whole_number(*value, "the precision", 1000000000LL);
            } else if (equal_nocase(w, "Real") || equal_nocase(w, "Complex")) {
                plain("Real and Complex");
                complex_ = equal_nocase(w, "Complex");
                have_field = true;
            } else if (equal_nocase(w, "Integer") || equal_nocase(w, "Rational") ||
                       equal_nocase(w, "FloatingPoint")) {
                plain("Integer, Rational and FloatingPoint");
                kind_ = equal_nocase(w, "Integer")    ? number_kind::integer
                        : equal_nocase(w, "Rational") ? number_kind::rational
                                                      : number_kind::floating;
                have_kind = true;
            } else if (equal_nocase(w, "Monomial") || equal_nocase(w, "Dense")) {
                plain("Monomial and Dense");
            } else if (equal_nocase(w, "Sparse")) {
                plain("Sparse");
                sparse_ = true;
            } else if (equal_nocase(w, "Secular")) {
                fail(word.at, "secular equations are not supported: vqroots reads polynomials "
                              "in the monomial basis only");
            } else if (equal_nocase(w, "User")) {
                fail(word.at, "user-defined polynomials are not supported: vqroots reads "
                              "coefficients only");
            } else {
                fail(word.at, "unknown statement " + quote(w) +
                                  " (vqroots reads Degree, Real, Complex, Integer, Rational, "
                                  "FloatingPoint, Monomial, Dense, Sparse, Precision)");
            }
        }
        if (!have_degree)
            fail(k_ < t_.size() ? t_[k_].at : end_, "no Degree = N; before the coefficients");
        if (!have_field)
            fail(degree_at_, "no Real; or Complex; before the coefficients");
        if (!have_kind)
            fail(degree_at_, "no Integer;, Rational; or FloatingPoint; before the coefficients");
    }

    // One real part: its nearest double and, with exact reading, its text.
    double part(const char *what, std::string *text)
    {
        const token &t = next(what);
        std::string num(t.text), den;
        const std::size_t slash = t.text.find('/');
        if (kind_ == number_kind::integer && !is_integer(t.text))
            fail(t.at, std::string("expected ") + what + ", an integer (the file says Integer), found " +
                           quote(t.text));
        if (kind_ == number_kind::rational) {
            if (slash != std::string_view::npos) {
                num = std::string(t.text.substr(0, slash));
                den = std::string(t.text.substr(slash + 1));
            } else if (two_item_rationals_) {
                den = std::string(next("a denominator").text);
            }
            if (!is_integer(num) || (!den.empty() && (!is_integer(den) || den[0] == '-' || den[0] == '+')))
                fail(t.at, std::string("expected ") + what + ", a rational p/q of integers, found " +
                               quote(t.text));
            if (!den.empty() && den.find_first_not_of('0') == std::string::npos)
                fail(t.at, "the denominator is zero");
        }
        if (exact_) {
            const std::string written = den.empty() ? num : num + "/" + den;
            return field_part(written, source_, t.at.line, t.at.column, what, text);
        }
        if (den.empty())
            return field_number(num, source_, t.at.line, t.at.column, what);
        // p/q rounded once: the quotient of the exact integers.
        try {
            const bool negative = num[0] == '-';
            const std::string_view digits = std::string_view(num).substr(num[0] == '-' || num[0] == '+');
            bool overflow = false;
            const double v = rational(negative, natural::from_decimal(digits),
                                      natural::from_decimal(den))
                                 .to_double(overflow);
            if (overflow)
                fail(t.at, "number " + quote(t.text) + " is beyond the largest double");
            return v;
        } catch (const too_large &) {
            fail(t.at, "number " + quote(t.text) + " has too many digits");
        }
    }

    // The coefficient of one power, at the next items.
    void coefficient(std::size_t k, position &at)
    {
        at = k_ < t_.size() ? t_[k_].at : end_;
        std::string re, im;
        const double x = part(complex_ ? "a real part" : "a coefficient", exact_ ? &re : nullptr);
        const double y = complex_ ? part("an imaginary part", exact_ ? &im : nullptr) : 0.0;
        p_.coefficients[k] = {x, y};
        if (exact_)
            p_.exact[k] = exact_text{re, im};
    }

    polynomial coefficients()
    {
        if (degree_ < 1)
            fail(degree_at_, "the degree must be 1 or more");
        const std::size_t n = std::size_t(degree_);
        p_ = polynomial{source_, t_.front().at.line, std::vector<std::complex<double>>(n + 1), {}};
        if (exact_)
            p_.exact.resize(n + 1);
        // at[j]: where the coefficient of z^(n - j) was written (highest
        // power first, as polynomial holds them).
        std::vector<position> at(n + 1, degree_at_);
        if (!sparse_) {
            for (std::size_t power = 0; power <= n; ++power)
                coefficient(n - power, at[n - power]);
        } else {
            std::map<int, position> seen;
            while (k_ < t_.size()) {
                const token &e = t_[k_++];
                const int power = whole_number(e, "an exponent", max_degree);
                if (power > degree_)
                    fail(e.at, "exponent " + std::to_string(power) + " is above the degree " +
                                   std::to_string(degree_));
                if (!seen.emplace(power, e.at).second)
                    fail(e.at, "exponent " + std::to_string(power) + " is given twice");
                coefficient(n - std::size_t(power), at[n - std::size_t(power)]);
            }
        }
        if (k_ < t_.size())
            fail(t_[k_].at, "more items than the " + std::to_string(n + 1) +
                                " coefficients of degree " + std::to_string(n) + ": found " +
                                quote(t_[k_].text));
        check_polynomial(p_, at);
        return p_;
    }

    std::vector<token> t_;
    std::size_t k_ = 0;
    const std::string &source_;
    bool exact_;
    position end_;
    bool sparse_ = false, complex_ = false, two_item_rationals_ = false;
    number_kind kind_ = number_kind::floating;
    int degree_ = 0;
    position degree_at_{1, 1};
    polynomial p_;
};

} // namespace

std::vector<polynomial> read_pol(std::string_view text, const std::string &source, bool exact)
{
    return {pol_reader(text, source, exact).read()};
}

} // namespace vqcli
