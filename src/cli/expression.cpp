// read_expression: a polynomial written as an expression in x or z: sums,
// products, integer powers and parentheses, for example "4x^2 + 2x + 4",
// "(1+2i) z^3 - z + 0.5", "(z-1)^4*(z+2)^3" or "3*(z^2+1)^2*(z-1/3)".
//
// Grammar (white space allowed between any two parts):
//   expression := sum
//   sum        := [sign] product { sign product }
//   product    := power { ('*' | '/' | nothing) power }
//                 ('/' only by a nonzero constant; nothing, that is a
//                 product written without '*', only before a variable, i
//                 or '(': "2z", "3 i", "2(z+1)", "(z-1)(z+1)")
//   power      := primary [ ('^' | '**') digits ]
//   primary    := number | 'i' | variable | '(' sum ')'
//                 (a number first: "inf" is refused as infinite, not read
//                 as i times "nf")
//   variable   := 'x' | 'z'            (one of them throughout)
//   number     := as parse_number, without sign (decimal, or hexadecimal
//                 read as the double it rounds to); with exact reading
//                 decimal only
// Products are taken left to right: "1/2z" is z/2.
//
// Every number is taken as the exact rational it writes and the expression
// is multiplied out exactly; each coefficient is rounded to the nearest
// double once, at the end.  A coefficient that is a number as written (the
// common case: each power written once) keeps that number's text for exact
// reading and is never turned into a rational.
#include "rational.h"
#include "reader_support.h"

#include <cmath>
#include <map>
#include <optional>

namespace vqcli {

namespace {

// One number as written: where, its text in the form the precise component
// reads, its nearest double, and its exact value once something needs it.
struct leaf {
    std::size_t at;
    std::size_t length;
    std::string text;
    double nearest;
    bool overflow;      // nearest is beyond the largest double
    bool hex;           // hexadecimal: its value is the double it rounds to
    std::string digits; // decimal: the significant digits...
    long long exponent; // ... times 10^exponent
    std::optional<rational> exact;
};

// One exact real number: a leaf as written (perhaps negated), or a rational.
struct real {
    int leaf = -1; // index into the leaves, or -1
    bool negated = false;
    rational q;    // when leaf is -1
};

struct complex_value {
    real re, im;
};

// A polynomial: coefficient by power, the powers absent are 0.
using sparse = std::map<int, complex_value>;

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
        sparse p;
        try {
            p = sum(true);
        } catch (const too_large &) {
            // Every step that can pass the limits reports its own place;
            // this is the net under any that does not.
            fail("this expression is too large to work out exactly");
        }
        if (i_ < s_.size())
            fail("expected + or - before the next term, found " + quote(s_.substr(i_, 1)));
        return assemble(p);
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

    // --- exact values -------------------------------------------------

    const rational &value(const real &r, rational &scratch)
    {
        if (r.leaf < 0)
            return r.q;
        leaf &l = leaves_[std::size_t(r.leaf)];
        if (!l.exact) {
            try {
                if (l.hex) {
                    l.exact = rational::from_double(l.nearest);
                } else {
                    rational m(false, natural::from_decimal(l.digits), natural(1));
                    const natural p = natural::power_of_ten(
                        unsigned(l.exponent < 0 ? -l.exponent : l.exponent), work_);
                    l.exact = l.exponent >= 0 ? m.mul(rational(false, p, natural(1)), work_)
                                              : m.mul(rational(false, natural(1), p), work_);
                }
            } catch (const too_large &) {
                fail_at(l.at, "the number " + quote(s_.substr(l.at, l.length)) +
                                  " is too large to multiply out exactly");
            }
        }
        scratch = r.negated ? l.exact->negated() : *l.exact;
        return scratch;
    }
    bool is_zero(const real &r) const
    {
        return r.leaf < 0 ? r.q.is_zero() : leaves_[std::size_t(r.leaf)].digits.empty() &&
                                                 leaves_[std::size_t(r.leaf)].nearest == 0;
    }
    static bool is_one(const real &r) { return r.leaf < 0 && r.q.is_one(); }
    static real negate(real r)
    {
        if (r.leaf >= 0)
            r.negated = !r.negated;
        else
            r.q = r.q.negated();
        return r;
    }
    real add(const real &a, const real &b)
    {
        if (is_zero(b))
            return a;
        if (is_zero(a))
            return b;
        rational x, y;
        return real{-1, false, value(a, x).add(value(b, y), work_)};
    }
    real mul(const real &a, const real &b)
    {
        if (is_zero(a) || is_zero(b))
            return real{};
        if (is_one(a))
            return b;
        if (is_one(b))
            return a;
        rational x, y;
        return real{-1, false, value(a, x).mul(value(b, y), work_)};
    }
    complex_value cadd(const complex_value &a, const complex_value &b)
    {
        return {add(a.re, b.re), add(a.im, b.im)};
    }
    complex_value cmul(const complex_value &a, const complex_value &b)
    {
        return {add(mul(a.re, b.re), negate(mul(a.im, b.im))),
                add(mul(a.re, b.im), mul(a.im, b.re))};
    }
    bool czero(const complex_value &c) const { return is_zero(c.re) && is_zero(c.im); }

    // --- polynomials ----------------------------------------------------

    void add_into(sparse &to, const sparse &p, bool negative)
    {
        for (const auto &t : p) {
            const complex_value c = negative ? complex_value{negate(t.second.re), negate(t.second.im)}
                                             : t.second;
            auto it = to.find(t.first);
            if (it == to.end())
                to.emplace(t.first, c);
            else
                it->second = cadd(it->second, c);
        }
    }
    sparse multiply(const sparse &a, const sparse &b, std::size_t at)
    {
        if (!a.empty() && !b.empty()) {
            const long long n = (long long)a.rbegin()->first + b.rbegin()->first;
            if (n > max_degree)
                fail_at(at, "the product has a degree above the limit of " +
                                std::to_string(max_degree));
            if (a.size() > 1 && b.size() > 1 && n > max_expanded_degree)
                fail_at(at, "multiplied out, this product would have a degree above the limit "
                            "of " + std::to_string(max_expanded_degree));
        }
        sparse out;
        try {
            work_.spend((unsigned long long)a.size() * b.size() * pair_cost);
            for (const auto &x : a)
                for (const auto &y : b) {
                    const complex_value c = cmul(x.second, y.second);
                    auto it = out.find(x.first + y.first);
                    if (it == out.end())
                        out.emplace(x.first + y.first, c);
                    else
                        it->second = cadd(it->second, c);
                }
        } catch (const too_large &) {
            fail_at(at, "this product is too large to multiply out exactly");
        }
        return out;
    }
    sparse power(const sparse &base, int n, std::size_t at)
    {
        if (!base.empty() && (long long)base.rbegin()->first * n > max_degree)
            fail_at(at, "the power has a degree above the limit of " + std::to_string(max_degree));
        if (base.size() > 1 && (long long)base.rbegin()->first * n > max_expanded_degree)
            fail_at(at, "multiplied out, this power would have a degree above the limit of " +
                            std::to_string(max_expanded_degree));
        // One term c z^e (a number, a power of z, or both): its power is
        // c^n z^(e n), with c^n by squaring, so that z^1000000 or (0.1)^n
        // costs a few products (each still checked against the budget and
        // the bits) rather than n of them.
        if (base.size() == 1 && n > 0) {
            complex_value c = base.begin()->second;
            complex_value r{real{-1, false, rational::one()}, real{}};
            try {
                for (int k = n;;) {
                    if (k & 1)
                        r = cmul(r, c);
                    k >>= 1;
                    if (k == 0)
                        break;
                    c = cmul(c, c);
                }
            } catch (const too_large &) {
                fail_at(at, "this power is too large to work out exactly");
            }
            return {{base.begin()->first * n, r}};
        }
        // Times the base n times rather than by squaring: the base's
        // coefficients are small (as written) where the squares' are as
        // large as the result's, so this costs less for the bases people
        // write.
        sparse result{{0, complex_value{real{-1, false, rational::one()}, real{}}}};
        for (int k = 0; k < n; ++k)
            result = multiply(result, base, at);
        return result;
    }

    // --- the grammar ----------------------------------------------------

    // sum: at the top level (top), the first term of each power is noted
    // for messages about its coefficient.
    sparse sum(bool top)
    {
        sparse total;
        skip();
        bool negative = false;
        if (peek() == '+' || peek() == '-')
            negative = s_[i_++] == '-';
        for (;;) {
            skip();
            if (i_ == s_.size())
                fail("expected a term after the sign");
            const std::size_t start = i_;
            const sparse t = product();
            if (top)
                for (const auto &x : t)
                    first_.emplace(x.first, start);
            try {
                add_into(total, t, negative);
            } catch (const too_large &) {
                fail_at(start, "this term is too large to add up exactly");
            }
            skip();
            if (peek() != '+' && peek() != '-')
                return total;
            negative = s_[i_++] == '-';
        }
    }

    sparse product()
    {
        sparse p = power_term();
        for (;;) {
            skip();
            const std::size_t at = i_;
            if (peek() == '*' && !(i_ + 1 < s_.size() && s_[i_ + 1] == '*')) {
                ++i_;
                p = multiply(p, power_term(), at);
            } else if (peek() == '/') {
                ++i_;
                skip();
                const std::size_t d = i_;
                const sparse q = power_term();
                p = multiply(p, inverse(q, d), at);
            } else if (at_variable() || peek() == 'i' || peek() == '(') {
                p = multiply(p, power_term(), at);
            } else {
                return p;
            }
        }
    }

    // 1 / q for a nonzero constant q: (c - di) / (c^2 + d^2).
    sparse inverse(const sparse &q, std::size_t at)
    {
        sparse nonzero;
        for (const auto &t : q)
            if (!czero(t.second))
                nonzero.insert(t);
        if (nonzero.empty())
            fail_at(at, "division by zero");
        if (nonzero.size() != 1 || nonzero.begin()->first != 0)
            fail_at(at, "division only by a number, not by a polynomial");
        const complex_value &c = nonzero.begin()->second;
        try {
            rational x, y;
            const rational re = value(c.re, x), im = value(c.im, y);
            const rational norm = re.mul(re, work_).add(im.mul(im, work_), work_);
            const rational inv = norm.inverse();
            return {{0, complex_value{real{-1, false, re.mul(inv, work_)},
                                      real{-1, false, im.negated().mul(inv, work_)}}}};
        } catch (const too_large &) {
            fail_at(at, "this quotient is too large to work out exactly");
        }
    }

    sparse power_term()
    {
        skip();
        const std::size_t start = i_;
        sparse base = primary();
        skip();
        if (peek() == '^' || (peek() == '*' && i_ + 1 < s_.size() && s_[i_ + 1] == '*')) {
            i_ += peek() == '^' ? 1 : 2;
            skip();
            base = power(base, exponent(), start);
        }
        return base;
    }

    sparse primary()
    {
        skip();
        if (at_variable()) {
            const char v = s_[i_];
            if (variable_ == 0)
                variable_ = v;
            else if (variable_ != v)
                fail(std::string("the expression mixes the variables ") + variable_ + " and " + v);
            ++i_;
            return {{1, complex_value{real{-1, false, rational::one()}, real{}}}};
        }
        // "inf" and "infinity" are numbers (refused as infinite), not i
        // times something: i is the imaginary unit only where no number
        // starts.
        if (peek() == 'i' && parse_number(s_.substr(i_)).outcome == number_result::none) {
            ++i_;
            return {{0, complex_value{real{}, real{-1, false, rational::one()}}}};
        }
        if (peek() == '(') {
            const std::size_t open = i_++;
            skip();
            if (peek() == ')')
                fail("expected a polynomial inside the parentheses");
            sparse inside = sum(false);
            skip();
            if (i_ == s_.size())
                fail_at(open, "this parenthesis is not closed");
            if (peek() != ')')
                fail("expected + or - or ) inside the parentheses, found " +
                     quote(s_.substr(i_, 1)));
            ++i_;
            return inside;
        }
        const int k = number();
        if (k < 0) {
            if (i_ == s_.size())
                fail("expected a term after the sign");
            fail("expected a number, i, ( or a variable (x or z), found " +
                 quote(s_.substr(i_, 1)));
        }
        return {{0, complex_value{real{k, false, rational()}, real{}}}};
    }

    // A number without sign at i_: its index among the leaves, or -1 when
    // none starts here.
    int number()
    {
        const char c = peek();
        if (c == '+' || c == '-')
            return -1;
        const number_result r = parse_number(s_.substr(i_));
        if (r.outcome == number_result::none)
            return -1;
        const std::string_view text = s_.substr(i_, r.length);
        if (r.outcome == number_result::ok && !std::isfinite(r.value))
            fail(infinite_message(text));
        leaf l{i_, r.length, "", r.value, r.outcome == number_result::overflow, false, "", 0, {}};
        if (text.size() > 1 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
            if (exact_)
                fail("hexadecimal numbers are not read exactly: write it in decimal");
            l.hex = true;
        } else {
            decimal_parts(text, l);
        }
        i_ += r.length;
        leaves_.push_back(std::move(l));
        return int(leaves_.size()) - 1;
    }

    // The significant digits and decimal exponent of a decimal number, and
    // its text in normal form (digits, then e and the exponent when not 0).
    void decimal_parts(std::string_view t, leaf &l)
    {
        std::string digits;
        long long exponent = 0;
        std::size_t k = 0;
        for (; k < t.size() && t[k] >= '0' && t[k] <= '9'; ++k)
            digits += t[k];
        if (k < t.size() && t[k] == '.')
            for (++k; k < t.size() && t[k] >= '0' && t[k] <= '9'; ++k) {
                digits += t[k];
                --exponent;
            }
        if (k < t.size() && (t[k] == 'e' || t[k] == 'E')) {
            ++k;
            bool negative = false;
            if (k < t.size() && (t[k] == '+' || t[k] == '-'))
                negative = t[k++] == '-';
            long long x = 0;
            for (; k < t.size(); ++k)
                if (x <= max_written_exponent)
                    x = x * 10 + (t[k] - '0');
            if (x > max_written_exponent)
                fail_at(l.at, "exponent beyond +-" + std::to_string(max_written_exponent) +
                                  " in " + quote(t));
            exponent += negative ? -x : x;
        }
        const std::size_t nz = digits.find_first_not_of('0');
        digits = nz == std::string::npos ? "" : digits.substr(nz);
        // Trailing zeros of the digits move into the exponent.
        while (!digits.empty() && digits.back() == '0') {
            digits.pop_back();
            ++exponent;
        }
        l.digits = digits;
        l.exponent = digits.empty() ? 0 : exponent;
        l.text = digits.empty() ? "0" : digits + (l.exponent ? "e" + std::to_string(l.exponent) : "");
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

    // --- rounding once ----------------------------------------------------

    // The nearest double of r and, with exact reading, its text.  A value
    // beyond the doubles is an error without exact reading, and is clamped
    // (as polynomial::exact says) with it.
    double round(const real &r, std::size_t at, std::string *text)
    {
        if (r.leaf >= 0) {
            const leaf &l = leaves_[std::size_t(r.leaf)];
            if (text)
                *text = l.digits.empty() ? "" : (r.negated ? "-" : "") + l.text;
            if (l.overflow && !exact_)
                fail_at(l.at, "number " + quote(s_.substr(l.at, l.length)) +
                                  " is beyond the largest double");
            double v = l.nearest;
            if (exact_ && !l.digits.empty())
                v = exact_number(l.text).value; // clamped into range
            return r.negated ? -v : v;
        }
        if (text)
            *text = r.q.is_zero() ? "" : r.q.text();
        bool overflow = false;
        double v = r.q.to_double(overflow);
        if (overflow && !exact_)
            fail_at(at, "the terms of this power add up beyond the largest double");
        if (exact_ && !r.q.is_zero() && (overflow || v == 0))
            v = std::copysign(overflow ? std::numeric_limits<double>::max()
                                       : std::numeric_limits<double>::denorm_min(),
                              v);
        return v;
    }

    polynomial assemble(const sparse &p)
    {
        // The degree is the highest power written, even if its terms cancel
        // (then it is an error, as a leading zero is).
        const int n = first_.empty() ? 0 : first_.rbegin()->first;
        polynomial out{source_, line_, std::vector<std::complex<double>>(std::size_t(n) + 1), {}};
        if (exact_)
            out.exact.resize(std::size_t(n) + 1);
        for (const auto &t : p) {
            const std::size_t at = first_.at(t.first);
            const std::size_t k = std::size_t(n - t.first);
            std::string re, im;
            const double x = round(t.second.re, at, exact_ ? &re : nullptr);
            const double y = round(t.second.im, at, exact_ ? &im : nullptr);
            out.coefficients[k] = {x, y};
            if (exact_)
                out.exact[k] = exact_text{re, im};
        }
        const auto top = p.find(n);
        if (top == p.end() || czero(top->second))
            fail_at(first_.at(n), "the coefficient of the highest power, " +
                                      std::string(1, variable_ ? variable_ : 'z') + "^" +
                                      std::to_string(n) + ", is zero");
        // Not zero, but below the smallest double: rounded, it would be a
        // leading zero.
        if (out.coefficients[0] == std::complex<double>(0, 0))
            fail_at(first_.at(n), "the coefficient of the highest power, " +
                                      std::string(1, variable_ ? variable_ : 'z') + "^" +
                                      std::to_string(n) + ", rounds to zero (below the smallest double)");
        return out;
    }

    // What one product of two terms costs beside the multiplications of
    // their words, in the budget's units: the additions, the map and the
    // copies, measured at about 200 ns against about 1 ns for a word
    // multiplication ((z^2+1)^3333 in a Release build).
    static constexpr unsigned long long pair_cost = 256;
    // Decimal exponents as written are refused beyond this (the precise
    // component reads no more).
    static constexpr long long max_written_exponent = 1000000;

    std::string_view s_;
    const std::string &source_;
    int line_;
    std::size_t i_ = 0;
    char variable_ = 0;
    bool exact_;
    std::vector<leaf> leaves_;
    std::map<int, std::size_t> first_; // power -> offset of its first top-level term
    work_budget work_;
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
