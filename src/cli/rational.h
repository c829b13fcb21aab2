// Exact rational numbers for the expression reader: products and powers of
// polynomials are multiplied out exactly, then each coefficient is rounded
// once.  Small and plain: schoolbook multiplication, no reduction by a gcd
// (the denominators are products of those written), a budget of work that
// the caller's input cannot exceed.
#ifndef VQ_CLI_RATIONAL_H
#define VQ_CLI_RATIONAL_H

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vqcli {

// Thrown when an operation would pass max_expansion_work or max_exact_bits.
struct too_large : std::runtime_error {
    too_large() : std::runtime_error("too large to expand exactly") {}
};

// The work done so far by the operations of one expansion, in word
// multiplications; checked against max_expansion_work.
struct work_budget {
    unsigned long long used = 0;
    void spend(unsigned long long words);
};

// A natural number: 32-bit words, least significant first, no zero words
// at the top (zero is no words).
class natural {
public:
    natural() = default;
    explicit natural(std::uint64_t v);
    static natural from_decimal(std::string_view digits); // digits only
    static natural power_of_ten(unsigned e, work_budget &w);

    bool is_zero() const { return w_.empty(); }
    bool is_one() const { return w_.size() == 1 && w_[0] == 1; }
    std::size_t bits() const;
    int compare(const natural &o) const; // -1, 0, 1
    natural add(const natural &o) const;
    natural sub(const natural &o) const; // *this >= o
    natural mul(const natural &o, work_budget &w) const;
    natural shifted(std::size_t bits) const; // times 2^bits
    std::string decimal() const;
    // floor(*this / d) when it is below 2^64, and whether the remainder is
    // nonzero; d nonzero.
    std::uint64_t small_quotient(const natural &d, bool &inexact) const;
    // floor(*this / d), d nonzero: one quotient bit at a time, so for
    // numbers of a few thousand bits only.
    natural quotient(const natural &d) const;
    // The greatest common divisor (binary method); gcd(0, b) = b.
    static natural gcd(natural a, natural b);

private:
    void trim();
    std::vector<std::uint32_t> w_;
};

// A rational number: sign, numerator, positive denominator, not reduced.
class rational {
public:
    rational() : den_(1) {}
    rational(bool negative, natural num, natural den);
    static rational from_double(double x); // x finite
    static rational one() { return rational(false, natural(1), natural(1)); }

    bool is_zero() const { return num_.is_zero(); }
    bool is_one() const { return !neg_ && num_.compare(den_) == 0; }
    rational negated() const;
    rational add(const rational &o, work_budget &w) const;
    rational mul(const rational &o, work_budget &w) const;
    rational inverse() const; // nonzero
    // "p/q", "-p/q" or "p" when q is 1: the form the precise component reads;
    // in lowest terms when p and q have at most reduce_bits bits (the
    // reduction costs their product in bit steps), else as they are.
    std::string text() const;
    // The nearest double, ties to even; overflow is set (and the result
    // +-inf) beyond the largest double.  A nonzero value below the least
    // subnormal rounds to a signed zero, as strtod rounds.
    double to_double(bool &overflow) const;

    static constexpr std::size_t reduce_bits = 8192;

private:
    bool neg_ = false;
    natural num_, den_;
};

} // namespace vqcli

#endif
