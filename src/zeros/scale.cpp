// The scaling stage: the zeros at the origin split off, the other
// coefficients scaled by a power of 2.
#include "zeros_internal.h"
#include "eft.h"

#include <algorithm>
#include <cmath>

namespace vq {
namespace detail {

scaled scaleinput(const std::complex<double> *a, std::size_t size)
{
    scaled s;
    const int n = static_cast<int>(size - 1);
    s.n = n;
    // Zeros at the origin, exact, one per trailing zero coefficient.
    while (s.m < n && a[n - s.m].real() == 0 && a[n - s.m].imag() == 0)
        s.m++;
    s.d = n - s.m;
    for (int k = 0; k <= n; k++)
        if (a[k].imag() != 0)
            s.realcoeffs = false;

    // The other coefficients, scaled by a power of 2 so that the largest part
    // is near 1 when every part stays normal (then exactly).
    const int d = s.d;
    s.ar.resize(static_cast<std::size_t>(d) + 1);
    s.ai.resize(s.ar.size());
    double big = 0, small = HUGE_VAL;
    for (int k = 0; k <= d; k++) {
        s.ar[k] = a[k].real();
        s.ai[k] = a[k].imag();
        for (double v : {std::fabs(s.ar[k]), std::fabs(s.ai[k])}) {
            big = std::max(big, v);
            if (v != 0)
                small = std::min(small, v);
        }
    }
    // When that would leave the smallest part below 2^-960, it is raised to
    // 2^-960 as far as the largest can stay at most 2^400 (then every
    // coefficient lies well above the evaluation's error floor, 2^-1066, and
    // the sums stay where the evaluation rescales them in time).  Scaling up
    // is exact even for subnormal parts.
    int eb = std::ilogb(big), es = std::ilogb(small);
    int sh = -eb;
    if (es + sh < -960)
        sh = std::max(sh, std::min(-960 - es, 400 - eb));
    if (sh > 0 || (sh != 0 && es + sh >= -1021)) {
        for (int k = 0; k <= d; k++) {
            s.ar[k] = scale2(s.ar[k], sh);
            s.ai[k] = scale2(s.ai[k], sh);
        }
    }
    return s;
}

} // namespace detail
} // namespace vq
