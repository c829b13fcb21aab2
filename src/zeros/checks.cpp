// The checks stage: what find_zeros refuses before any work.
#include "zeros_internal.h"

#include <climits>
#include <cmath>

namespace vq {
namespace detail {

status checkinput(const std::complex<double> *a, std::size_t size,
                  const options &opt)
{
    // Finite first, then the region, then the leading coefficient.
    for (std::size_t k = 0; k < size; k++)
        if (!std::isfinite(a[k].real()) || !std::isfinite(a[k].imag()))
            return status::not_finite;
    if (!goodregion(opt.where))
        return status::bad_region;
    if (size == 0 || (a[0].real() == 0 && a[0].imag() == 0) ||
        size - 1 > static_cast<std::size_t>(INT_MAX / 2))
        return status::leading_zero;
    return status::verified;
}

} // namespace detail
} // namespace vq
