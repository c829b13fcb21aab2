// read_expression: a polynomial written as a sum of terms, for example
// "4x^2 + 2x + 4" or "(1+2i) z^3 - z + 0.5".
//
// Grammar (white space allowed between any two parts):
//   expression  := [sign] term { sign term }
//   term        := coefficient [ '*' ] [ power ]  |  power
//   power       := variable [ ('^' | '**') digits ]
//   variable    := 'x' | 'z'            (one of them throughout)
//   coefficient := number [ ['*'] 'i' ]  |  'i'  |  '(' complex ')'
//   complex     := [sign] part { sign part },  part := number [ ['*'] 'i' ] | 'i'
//   number      := as parse_number, without sign
// Terms of the same power add up; a power that does not appear is 0.
// Exact reading (--exact) keeps each number's text instead: a number is then
// as exact_number reads it (p/q included), parentheses hold at most one real
// and one imaginary part, and each power is written once, so that no sum of
// texts is ever formed.
#include "reader_support.h"

#include <cmath>
#include <map>

namespace vqcli {

namespace {

class expression_parser {
public:
    expression_parser(std::string_view text, const std::string &source, int line, bool exact)
        : s_(text), source_(source), line_(line), exact_(exact)
    {
    }

    polynomial parse()
    {
        skip();
        if (i_ == s_.size())
            fail("empty expression: expected a polynomial such as \"z^2 - 1\"");
        bool negative = false;
        if (peek() == '+' || peek() == '-')
            negative = s_[i_++] == '-';
        for (;;) {
            term(negative);
            skip();
            if (i_ == s_.size())
                break;
            if (peek() != '+' && peek() != '-')
                fail("expected + or - before the next term, found " + quote(s_.substr(i_, 1)));
            negative = s_[i_++] == '-';
        }
        return assemble();
    }

private:
    [[noreturn]] void fail(const std::string &what) { fail_at(i_, what); }
    [[noreturn]] void fail_at(std::size_t at, const std::string &what)
    {
        throw input_error(source_, line_, int(at) + 1, what);
    }
    char peek() const { return i_ < s_.size() ? s_[i_] : '\0'; }
    void skip()
    {
        while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\r'))
            ++i_;
    }
    bool at_variable() const { return peek() == 'x' || peek() == 'z'; }

    // "-" + t, or t without its '-'; "" stays "".
    static std::string negate(const std::string &t)
    {
        if (t.empty())
            return t;
        return t[0] == '-' ? t.substr(1) : "-" + t;
    }

    // A number without sign, or false when none starts here; with exact
    // reading its text goes to text.
    bool number(double &v, std::string &text)
    {
        const char c = peek();
        if (c == '+' || c == '-')
            return false;
        if (exact_) {
            const exact_result e = exact_number(s_.substr(i_));
            if (e.outcome == exact_result::none)
                return false;
            if (e.outcome == exact_result::bad)
                fail_at(i_ + e.length, e.error);
            i_ += e.length;
            v = e.value;
            text = e.text;
            return true;
        }
        const number_result r = parse_number(s_.substr(i_));
        if (r.outcome == number_result::none)
            return false;
        if (r.outcome == number_result::overflow)
            fail("number " + quote(s_.substr(i_, r.length)) + " is beyond the largest double");
        if (!std::isfinite(r.value))
            fail("coefficient " + quote(s_.substr(i_, r.length)) + " is infinite or NaN");
        i_ += r.length;
        v = r.value;
        return true;
    }

    // After a number: an 'i' (or "*i") makes it imaginary.
    bool imaginary_unit()
    {
        const std::size_t save = i_;
        skip();
        if (peek() == '*') {
            ++i_;
            skip();
        }
        if (peek() == 'i') {
            ++i_;
            return true;
        }
        i_ = save;
        return false;
    }

    // A number, a number times i, or i alone; false when none starts here.
    // With exact reading, t gets the text of the one part written.
    bool part(std::complex<double> &c, exact_text &t)
    {
        double v;
        std::string text;
        if (number(v, text)) {
            const bool imaginary = imaginary_unit();
            c = imaginary ? std::complex<double>(0, v) : std::complex<double>(v, 0);
            t = imaginary ? exact_text{"", text} : exact_text{text, ""};
            return true;
        }
        if (peek() == 'i') {
            ++i_;
            c = {0, 1};
            t = {"", "1"};
            return true;
        }
        return false;
    }

    std::complex<double> complex_in_parens(exact_text &sum_text)
    {
        const std::size_t open = i_++;
        std::complex<double> sum = 0;
        sum_text = {};
        skip();
        bool negative = false;
        if (peek() == '+' || peek() == '-')
            negative = s_[i_++] == '-';
        for (;;) {
            skip();
            std::complex<double> c;
            exact_text t;
            const std::size_t at = i_;
            if (!part(c, t))
                fail("expected a number or i inside the parentheses");
            sum += negative ? -c : c;
            if (exact_) {
                std::string &slot = t.re.empty() ? sum_text.im : sum_text.re;
                if (!slot.empty())
                    fail_at(at, "with exact reading, parentheses hold at most one real and "
                                "one imaginary part");
                slot = negative ? negate(t.re.empty() ? t.im : t.re) : (t.re.empty() ? t.im : t.re);
            }
            skip();
            if (peek() == ')')
                break;
            if (i_ == s_.size())
                fail_at(open, "this parenthesis is not closed");
            if (peek() != '+' && peek() != '-')
                fail("expected + or - or ) inside the parentheses");
            negative = s_[i_++] == '-';
        }
        ++i_;
        return sum;
    }

    void term(bool negative)
    {
        skip();
        const std::size_t start = i_;
        std::complex<double> c = 1;
        exact_text t{"1", ""};
        bool have_coefficient = true;
        if (peek() == '(') {
            c = complex_in_parens(t);
        } else if (!part(c, t)) {
            have_coefficient = false;
            t = {"1", ""};
        }
        skip();
        if (have_coefficient && peek() == '*') {
            ++i_;
            skip();
            if (!at_variable())
                fail("expected x or z after *");
        }
        int power = 0;
        if (at_variable()) {
            const char v = s_[i_];
            if (variable_ == 0)
                variable_ = v;
            else if (variable_ != v)
                fail(std::string("the expression mixes the variables ") + variable_ + " and " + v);
            ++i_;
            power = 1;
            skip();
            if (peek() == '^' || (peek() == '*' && i_ + 1 < s_.size() && s_[i_ + 1] == '*')) {
                i_ += peek() == '^' ? 1 : 2;
                skip();
                power = exponent();
            }
        } else if (!have_coefficient) {
            if (i_ == s_.size())
                fail("expected a term after the sign");
            fail("expected a number, i, ( or a variable (x or z), found " +
                 quote(s_.substr(i_, 1)));
        }
        term_sum &slot = terms_[power];
        if (exact_ && slot.first != std::string_view::npos)
            fail_at(start, "with exact reading, each power is written once (terms are not added up)");
        if (slot.first == std::string_view::npos)
            slot.first = start;
        slot.sum += negative ? -c : c;
        if (exact_)
            slot.text = negative ? exact_text{negate(t.re), negate(t.im)} : t;
    }

    int exponent()
    {
        const std::size_t start = i_;
        long long n = 0;
        while (peek() >= '0' && peek() <= '9') {
            if (n <= max_degree)
                n = n * 10 + (s_[i_] - '0');
            ++i_;
        }
        if (i_ == start)
            fail("expected a whole number as the exponent");
        if (peek() == '.')
            fail("expected a whole number as the exponent");
        if (n > max_degree)
            fail_at(start, "exponent above the limit of " + std::to_string(max_degree));
        return int(n);
    }

    polynomial assemble()
    {
        const auto top = terms_.rbegin();
        const int n = top->first;
        polynomial p{source_, line_, std::vector<std::complex<double>>(std::size_t(n) + 1), {}};
        if (exact_)
            p.exact.resize(std::size_t(n) + 1);
        for (const auto &t : terms_) {
            const auto c = t.second.sum;
            if (!std::isfinite(c.real()) || !std::isfinite(c.imag()))
                fail_at(t.second.first, "the terms of this power add up beyond the largest double");
            p.coefficients[std::size_t(n - t.first)] = c;
            if (exact_)
                p.exact[std::size_t(n - t.first)] = t.second.text;
        }
        if (p.coefficients[0] == std::complex<double>(0, 0))
            fail_at(top->second.first,
                    "the coefficient of the highest power, " + std::string(1, variable_ ? variable_ : 'z') +
                        "^" + std::to_string(n) + ", is zero");
        return p;
    }

    std::string_view s_;
    const std::string &source_;
    int line_;
    std::size_t i_ = 0;
    char variable_ = 0;
    bool exact_;
    struct term_sum {
        std::complex<double> sum = 0;
        exact_text text;                           // exact reading only
        std::size_t first = std::string_view::npos; // offset of its first term
    };
    std::map<int, term_sum> terms_; // by power
};

} // namespace

polynomial read_expression(std::string_view text, const std::string &source, int line,
                           bool exact)
{
    return expression_parser(text, source, line, exact).parse();
}

std::vector<polynomial> read_expressions(std::string_view text, const std::string &source,
                                         bool exact)
{
    std::vector<polynomial> out;
    for (const text_line &l : split_lines(text)) {
        std::size_t k = 0;
        while (k < l.text.size() && (l.text[k] == ' ' || l.text[k] == '\t'))
            ++k;
        if (k == l.text.size() || l.text[k] == '#')
            continue;
        out.push_back(read_expression(l.text, source, l.number, exact));
    }
    if (out.empty())
        throw input_error(source, 1, 1, "empty input: expected a polynomial");
    return out;
}

} // namespace vqcli
