// natural and rational: the exact arithmetic of the expression reader.
#include "rational.h"

#include "cli_limits.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vqcli {

// The count is added before the test, so the call that crosses max_expansion_work is the one that
// throws. Callers spend before they do the work, so a refused step costs nothing.
void work_budget::spend(unsigned long long words)
{
    used += words;
    if (used > max_expansion_work)
        throw too_large();
}

// The words are stored lowest first, 32 bits each; zero has no words at all.
natural::natural(std::uint64_t v)
{
    while (v) {
        w_.push_back(static_cast<std::uint32_t>(v));
        v >>= 32;
    }
}

// Keeps the top word non-zero. bits() and compare() rely on this, so whatever may leave high zero
// words has to call it before the number is used.
void natural::trim()
{
    while (!w_.empty() && w_.back() == 0)
        w_.pop_back();
}

// The digits must all be '0' to '9', as nothing here tests them; an empty text gives zero.
natural natural::from_decimal(std::string_view digits)
{
    // Nine digits at a time: times 10^9, plus the chunk.
    natural n;
    std::size_t k = 0;
    // The short chunk comes first so that the rest are full: 12 digits are read as 3 and then 9.
    // Its scale is then 10^3, but multiplies a number that is still zero.
    const std::size_t first = digits.size() % 9 ? digits.size() % 9 : 9;
    for (std::size_t len = first; k < digits.size(); k += len, len = 9) {
        std::uint32_t chunk = 0, scale = 1;
        for (std::size_t j = 0; j < len; ++j) {
            chunk = chunk * 10 + std::uint32_t(digits[k + j] - '0');
            scale *= 10;
        }
        std::uint64_t carry = chunk;
        for (std::uint32_t &x : n.w_) {
            const std::uint64_t t = std::uint64_t(x) * scale + carry;
            x = static_cast<std::uint32_t>(t);
            carry = t >> 32;
        }
        if (carry)
            n.w_.push_back(static_cast<std::uint32_t>(carry));
    }
    n.trim();
    if (n.bits() > max_exact_bits)
        throw too_large();
    return n;
}

natural natural::power_of_ten(unsigned e, work_budget &w)
{
    // 10^e has e log2(10) bits: refused before any work when too many.
    if (double(e) * 3.3219280948873623 > double(max_exact_bits))
        throw too_large();
    natural result(1), base(10);
    for (; e; e >>= 1) {
        if (e & 1)
            result = result.mul(base, w);
        // Squares only while a higher bit of e is left. For e = 13 the result takes 10, 10^4 and
        // 10^8, and 10^16, which nobody would use, is neither computed nor charged to the budget.
        if (e > 1)
            base = base.mul(base, w);
    }
    return result;
}

std::size_t natural::bits() const
{
    if (w_.empty())
        return 0;
    std::size_t b = 32 * (w_.size() - 1);
    for (std::uint32_t top = w_.back(); top; top >>= 1)
        ++b;
    return b;
}

int natural::compare(const natural &o) const
{
    // Without high zero words, more words means a larger number; only equal lengths need a look at
    // the words, from the top.
    if (w_.size() != o.w_.size())
        return w_.size() < o.w_.size() ? -1 : 1;
    for (std::size_t k = w_.size(); k-- > 0;)
        if (w_[k] != o.w_[k])
            return w_[k] < o.w_[k] ? -1 : 1;
    return 0;
}

natural natural::add(const natural &o) const
{
    natural r;
    const std::size_t n = std::max(w_.size(), o.w_.size());
    r.w_.resize(n + 1);
    std::uint64_t carry = 0;
    for (std::size_t k = 0; k < n; ++k) {
        const std::uint64_t t = carry + (k < w_.size() ? w_[k] : 0) + (k < o.w_.size() ? o.w_[k] : 0);
        r.w_[k] = static_cast<std::uint32_t>(t);
        carry = t >> 32;
    }
    r.w_[n] = static_cast<std::uint32_t>(carry);
    r.trim();
    if (r.bits() > max_exact_bits)
        throw too_large();
    return r;
}

// Needs *this >= o: a borrow out of the top word would be lost, and words of o beyond this
// number's length are not read. The callers here compare first.
natural natural::sub(const natural &o) const
{
    natural r = *this;
    std::int64_t borrow = 0;
    for (std::size_t k = 0; k < r.w_.size(); ++k) {
        std::int64_t t = std::int64_t(r.w_[k]) - borrow - (k < o.w_.size() ? o.w_[k] : 0);
        borrow = t < 0;
        if (t < 0)
            t += std::int64_t(1) << 32;
        r.w_[k] = static_cast<std::uint32_t>(t);
    }
    r.trim();
    return r;
}

natural natural::mul(const natural &o, work_budget &budget) const
{
    if (is_zero() || o.is_zero())
        return natural();
    budget.spend((unsigned long long)w_.size() * o.w_.size());
    // A product has as many bits as both factors together, or one fewer. What is refused is
    // therefore surely too long, while a product of max_exact_bits + 1 bits can still pass.
    if (bits() + o.bits() > max_exact_bits + 1)
        throw too_large();
    natural r;
    r.w_.assign(w_.size() + o.w_.size(), 0);
    for (std::size_t i = 0; i < w_.size(); ++i) {
        std::uint64_t carry = 0;
        for (std::size_t j = 0; j < o.w_.size(); ++j) {
            // Cannot overflow: (2^32 - 1)^2 plus two more terms of 2^32 - 1 is exactly 2^64 - 1.
            const std::uint64_t t = std::uint64_t(w_[i]) * o.w_[j] + r.w_[i + j] + carry;
            r.w_[i + j] = static_cast<std::uint32_t>(t);
            carry = t >> 32;
        }
        r.w_[i + o.w_.size()] = static_cast<std::uint32_t>(carry);
    }
    r.trim();
    return r;
}

natural natural::shifted(std::size_t b) const
{
    if (is_zero())
        return natural();
    natural r;
    const std::size_t words = b / 32, rest = b % 32;
    r.w_.assign(words, 0);
    std::uint32_t carry = 0;
    for (std::uint32_t x : w_) {
        // A shift by whole words is kept apart because x >> 32 on a 32-bit word is undefined.
        r.w_.push_back(rest ? (x << rest) | carry : x);
        carry = rest ? x >> (32 - rest) : 0;
    }
    r.w_.push_back(carry);
    r.trim();
    return r;
}

std::string natural::decimal() const
{
    if (is_zero())
        return "0";
    // Divide by 10^9 repeatedly; the remainders are the chunks, last first.
    std::vector<std::uint32_t> q = w_;
    std::vector<std::uint32_t> chunks;
    while (!q.empty()) {
        std::uint64_t rem = 0;
        for (std::size_t k = q.size(); k-- > 0;) {
            const std::uint64_t t = (rem << 32) | q[k];
            q[k] = static_cast<std::uint32_t>(t / 1000000000u);
            rem = t % 1000000000u;
        }
        chunks.push_back(static_cast<std::uint32_t>(rem));
        while (!q.empty() && q.back() == 0)
            q.pop_back();
    }
    std::string s = std::to_string(chunks.back());
    for (std::size_t k = chunks.size() - 1; k-- > 0;) {
        const std::string c = std::to_string(chunks[k]);
        // Every chunk but the top one needs its leading zeros: 1000000005 gives the chunks 5 and
        // 1, printed as "1" and "000000005".
        s += std::string(9 - c.size(), '0') + c;
    }
    return s;
}

// floor(*this / d), with inexact set when a remainder is left. d must not be zero, and the
// quotient must fit 64 bits, or the shift that sets its bit would be undefined. For 7 / 2, i = 1
// takes off 4 and i = 0 takes off 2, so q is 3 and the remainder 1 makes it inexact.
std::uint64_t natural::small_quotient(const natural &d, bool &inexact) const
{
    // Restoring division, one quotient bit at a time from the top: the
    // quotient has at most 64 bits, so at most 64 steps.
    natural r = *this;
    std::uint64_t q = 0;
    const std::size_t rb = r.bits(), db = d.bits();
    if (rb >= db) {
        for (std::size_t i = rb - db + 1; i-- > 0;) {
            const natural s = d.shifted(i);
            if (r.compare(s) >= 0) {
                r = r.sub(s);
                q |= std::uint64_t(1) << i;
            }
        }
    }
    inexact = !r.is_zero();
    return q;
}

// The same division for a quotient of any length, dropping the remainder; d must not be zero. The
// callers here divide by a common divisor, so nothing is lost. Each bit costs a shifted copy of d,
// which is why they hold the sizes to reduce_bits.
natural natural::quotient(const natural &d) const
{
    natural r = *this, q;
    const std::size_t rb = r.bits(), db = d.bits();
    if (rb < db)
        return q;
    q.w_.assign((rb - db) / 32 + 1, 0);
    for (std::size_t i = rb - db + 1; i-- > 0;) {
        const natural s = d.shifted(i);
        if (r.compare(s) >= 0) {
            r = r.sub(s);
            q.w_[i / 32] |= std::uint32_t(1) << (i % 32);
        }
    }
    q.trim();
    return q;
}

// The binary method, with shifts and subtractions only. For 12 and 18 the shared factor is 2^1; a
// becomes 3, b goes 9, 6, 3, 0, and 3 shifted back by 1 gives 6.
natural natural::gcd(natural a, natural b)
{
    if (a.is_zero())
        return b;
    if (b.is_zero())
        return a;
    // x must not be zero, or the search for a set bit would run past the last word; hence the
    // early returns above and the loop's test of b.
    auto twos = [](const natural &x) {
        std::size_t k = 0;
        while (((x.w_[k / 32] >> (k % 32)) & 1) == 0)
            ++k;
        return k;
    };
    auto halved = [](const natural &x, std::size_t k) {
        // x / 2^k, the low k bits zero.
        natural r;
        const std::size_t words = k / 32, rest = k % 32;
        for (std::size_t j = words; j < x.w_.size(); ++j) {
            std::uint32_t v = x.w_[j] >> rest;
            if (rest && j + 1 < x.w_.size())
                v |= x.w_[j + 1] << (32 - rest);
            r.w_.push_back(v);
        }
        r.trim();
        return r;
    };
    // Taken before a loses its factors of two, since the result has to get the shared ones back.
    const std::size_t shift = std::min(twos(a), twos(b));
    a = halved(a, twos(a));
    while (!b.is_zero()) {
        b = halved(b, twos(b));
        if (a.compare(b) > 0)
            std::swap(a, b);
        // Both are odd here and a <= b, so the difference is even and the next round strips at
        // least one bit from it.
        b = b.sub(a);
    }
    return a.shifted(shift);
}

// Zero never carries a sign, and the fraction is kept as given, not reduced. Members are
// initialised in the order of their declaration, so neg_ has to come before num_ there: it reads
// num before the move.
rational::rational(bool negative, natural num, natural den)
    : neg_(negative && !num.is_zero()), num_(std::move(num)), den_(std::move(den))
{
}

// x must be finite. The fraction is not reduced: 0.5 becomes 2^52 / 2^53.
rational rational::from_double(double x)
{
    // x = m 2^e with m a 53-bit integer: exact.
    int e = 0;
    const double f = std::frexp(std::fabs(x), &e);
    const auto m = static_cast<std::uint64_t>(std::ldexp(f, 53));
    e -= 53;
    natural num(m), den(1);
    if (e >= 0)
        num = num.shifted(std::size_t(e));
    else
        den = den.shifted(std::size_t(-e));
    return rational(std::signbit(x), num, den);
}

rational rational::negated() const
{
    return rational(!neg_, num_, den_);
}

rational rational::add(const rational &o, work_budget &w) const
{
    if (is_zero())
        return o;
    if (o.is_zero())
        return *this;
    // Over the least common denominator where the denominators are small
    // enough to divide (the sums of a product's terms have denominators
    // that are powers of one another, 10^a and 10^b: their product would
    // grow with every sum), else over their product.
    natural a = num_, b = o.num_, den = den_;
    if (den_.compare(o.den_) != 0) {
        // For 1/10 + 1/100 the gcd is 10, so f = 10 and g = 1, giving 10/100 + 1/100 = 11/100
        // instead of a sum over 1000.
        natural f = o.den_, g = den_; // a and b are multiplied by these
        if (den_.bits() <= reduce_bits && o.den_.bits() <= reduce_bits) {
            const std::size_t words = (std::max(den_.bits(), o.den_.bits()) + 31) / 32;
            w.spend(32ULL * words * words); // the binary gcd: a step per bit
            const natural d = natural::gcd(den_, o.den_);
            if (!d.is_one()) {
                f = o.den_.quotient(d);
                g = den_.quotient(d);
            }
        }
        a = num_.mul(f, w);
        b = o.num_.mul(g, w);
        den = den_.mul(f, w);
    }
    if (neg_ == o.neg_)
        return rational(neg_, a.add(b), den);
    // With unlike signs the smaller magnitude is taken from the larger, as natural::sub requires,
    // and the larger one gives the sign.
    const int c = a.compare(b);
    if (c == 0)
        return rational();
    return c > 0 ? rational(neg_, a.sub(b), den) : rational(o.neg_, b.sub(a), den);
}

rational rational::mul(const rational &o, work_budget &w) const
{
    if (is_zero() || o.is_zero())
        return rational();
    const natural num = num_.mul(o.num_, w);
    // A denominator of one is passed over, which saves a multiplication and its charge to the
    // budget. Common factors stay: 2/3 times 3/4 is 6/12.
    const natural den = den_.is_one() ? o.den_ : o.den_.is_one() ? den_ : den_.mul(o.den_, w);
    return rational(neg_ != o.neg_, num, den);
}

// The value must not be zero, as its numerator becomes the denominator.
rational rational::inverse() const
{
    return rational(neg_, den_, num_);
}

std::string rational::text() const
{
    // Works on copies, as reduction is for the text alone: 6/12 prints as 1/2. Above reduce_bits
    // the fraction is printed unreduced.
    natural num = num_, den = den_;
    if (!den.is_one() && num.bits() <= reduce_bits && den.bits() <= reduce_bits) {
        const natural g = natural::gcd(num, den);
        if (!g.is_one()) {
            num = num.quotient(g);
            den = den.quotient(g);
        }
    }
    std::string s = (neg_ ? "-" : "") + num.decimal();
    if (!den.is_one())
        s += "/" + den.decimal();
    return s;
}

// Rounds to the nearest double, ties to even. overflow is set, and a signed infinity returned,
// when the magnitude is too large.
double rational::to_double(bool &overflow) const
{
    overflow = false;
    if (num_.is_zero())
        return 0.0;
    // Q = floor(num 2^s / den) with 55 or 56 bits, and a sticky bit for the
    // remainder: enough to round to 53 bits (or fewer, subnormal) once.
    const long nb = long(num_.bits()), db = long(den_.bits());
    // For 1/3, nb = 1 and db = 2 give s = 56; q = floor(2^56 / 3) has 55 bits, so e = 54 - 56 =
    // -2, and 1/3 does lie between 1/4 and 1/2.
    const long s = 55 - (nb - db);
    bool sticky = false;
    const std::uint64_t q = s >= 0 ? num_.shifted(std::size_t(s)).small_quotient(den_, sticky)
                                   : num_.small_quotient(den_.shifted(std::size_t(-s)), sticky);
    int qb = 0;
    for (std::uint64_t t = q; t; t >>= 1)
        ++qb;
    // value = q 2^-s (plus the sticky part), leading bit at 2^e.
    const long e = long(qb) - 1 - s;
    const double sign = neg_ ? -1.0 : 1.0;
    if (e > std::numeric_limits<double>::max_exponent - 1) {
        overflow = true;
        return sign * HUGE_VAL;
    }
    // Bits kept: 53, fewer below the least normal exponent -1022.
    const long p = e >= -1022 ? 53 : 53 - (-1022 - e);
    if (p < 0)
        return sign * 0.0; // below half the least subnormal
    // At least 2, since q has 55 bits or more and p is at most 53, so the shift for half is valid.
    // With p = 0 all of q is dropped, and the value can still round up to the least subnormal.
    const int drop = qb - int(p);
    const std::uint64_t m = drop >= 64 ? 0 : q >> drop;
    const std::uint64_t rest = drop >= 64 ? q : q & ((std::uint64_t(1) << drop) - 1);
    const std::uint64_t half = std::uint64_t(1) << (drop - 1);
    // A rest of exactly half is a true tie only if the division left no remainder; sticky tells
    // the two apart, and a true tie goes to the even m.
    const bool up = rest > half || (rest == half && (sticky || (m & 1)));
    const double r = std::ldexp(double(m + (up ? 1 : 0)), int(e - p + 1));
    // Rounding up can carry m to 2^53, which at the top exponent passes the largest double even
    // though e was in range.
    if (std::isinf(r))
        overflow = true;
    return sign * r;
}

} // namespace vqcli
