// The order of the returned zeros: by real then imaginary part, or by
// modulus, with every key computed the same way on every build.
#include <velquorin/zeros.h>
#include "zeros_internal.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numeric>
#include <type_traits>
#include <vector>

namespace vq {
namespace detail {

namespace {

// |x + i y| scaled by a power of 2 chosen from the larger part (exactly),
// then squared, summed and rooted: operations IEEE rounds the same way
// everywhere, unlike a library hypot.  Only compared, never returned.
// Returns (exponent, mantissa) packed so that the pair orders as the modulus.
struct modkey {
    int e;
    double m;
    bool operator<(const modkey &o) const { return e != o.e ? e < o.e : m < o.m; }
    bool operator==(const modkey &o) const { return e == o.e && m == o.m; }
};

modkey keyof(std::complex<double> z)
{
    double a = std::fabs(z.real()), b = std::fabs(z.imag());
    double big = std::max(a, b);
    if (big == 0)
        return {INT_MIN, 0};
    int e = std::ilogb(big);
    a = std::ldexp(a, -e);
    b = std::ldexp(b, -e);
    // m in [1, 2 sqrt 2): renormalise to [1, 2) so that (e, m) orders.
    double m = std::sqrt(a * a + b * b);
    if (m >= 2) {
        m *= 0.5;
        e++;
    }
    return {e, m};
}

} // namespace

namespace {

// The permutation into order o of the n zeros z, into ord (n entries): ord[k]
// is the index of the k-th zero in that order.
template <class Index>
void orderinto(const std::complex<double> *z, std::size_t n, ordering o, Index &ord)
{
    std::iota(ord.begin(), ord.end(), std::size_t(0));
    if (o == ordering::none)
        return;
    auto reim = [&](std::size_t a, std::size_t b) {
        if (z[a].real() != z[b].real())
            return z[a].real() < z[b].real();
        return z[a].imag() < z[b].imag();
    };
    // Ties broken by the index: the order of a stable sort, from std::sort,
    // which needs no buffer of its own.
    if (o == ordering::real_imag) {
        std::sort(ord.begin(), ord.end(), [&](std::size_t a, std::size_t b) {
            if (reim(a, b) || reim(b, a))
                return reim(a, b);
            return a < b;
        });
    } else {
        wvec<modkey> key(n);
        for (std::size_t k = 0; k < n; k++)
            key[k] = keyof(z[k]);
        std::sort(ord.begin(), ord.end(), [&](std::size_t a, std::size_t b) {
            if (!(key[a] == key[b]))
                return key[a] < key[b];
            if (reim(a, b) || reim(b, a))
                return reim(a, b);
            return a < b;
        });
    }
}

} // namespace

void sortzeros(result &res, ordering o)
{
    if (o == ordering::none)
        return;
    wvec<std::size_t> ord(res.zeros.size());
    orderinto(res.zeros.data(), res.zeros.size(), o, ord);
    auto permute = [&](auto &v) {
        if (v.size() != ord.size())
            return;
        wvec<typename std::decay_t<decltype(v)>::value_type> old(v.begin(), v.end());
        for (std::size_t k = 0; k < ord.size(); k++)
            v[k] = old[ord[k]];
    };
    permute(res.zeros);
    permute(res.radius);
    permute(res.cluster);
    permute(res.cluster_of);
    permute(res.real);
    permute(res.in_region);
}

} // namespace detail

std::vector<std::size_t> order_of(const std::vector<std::complex<double>> &zeros, ordering o)
{
    std::vector<std::size_t> ord(zeros.size());
    detail::orderinto(zeros.data(), zeros.size(), o, ord);
    return ord;
}

} // namespace vq
