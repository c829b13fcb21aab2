// The sweeps stage of the complex path: the first sweeps from the starting
// points, then the fall-back sweeps on what the budget left moving.
#include "zeros_internal.h"
#include "sweep.h"

#include <algorithm>

namespace vq {
namespace detail {

void lastvalues::reset(int count)
{
    n = count;
    const std::size_t sz = static_cast<std::size_t>(n);
    dblock.resize(5 * sz);
    iblock.assign(2 * sz, 0);
    xr = dblock.data();
    xi = xr + sz;
    pr = xi + sz;
    pi = pr + sz;
    b = pi + sz;
    e = iblock.data();
    ok = e + sz;
}

bool lastvalues::complete() const
{
    return n > 0 && std::find(ok, ok + n, 0) == ok + n;
}

int polishcomplex(int n, const double *ar, const double *ai, double *zr,
                  double *zi, int maxsweeps, unsigned threads, bool fast,
                  lastvalues *last)
{
    if (last)
        last->reset(n);
    int left = 0;
    sweepconfig first = firstsweeps(n, threads);
    if (!fast) {
        first.sum = pairsum::lanes;
        first.eval = evaluation::plainfirst;
        first.stop.quickstop = false;
    }
    // The points' states carry over from the first sweeps to the fall-back.
    wvec<char> state(static_cast<std::size_t>(n), MOVING);
    int sweeps = sweep(n, ar, ai, zr, zi, nullptr, state.data(), first, maxsweeps, left, last);
    // Points still moving when the budget ran out get the fall-back sweeps,
    // with a derivative as accurate as the value; their budget grows with
    // the degree (the Mandelbrot polynomial of degree 1,023 takes 124 of its
    // sweeps).  The points the first sweeps stopped keep their states and
    // are not swept again: the fall-back's rules stopped every such point
    // unmoved at its first value where measured (300 polynomials at budgets
    // 1, 3, 10 and 100: the same zeros, radii and clusters either way), so
    // that sweeping them only cost a compensated value and derivative each
    // (n^2 work on one thread: 37 s of 58 s for 1 + z + ... + z^49,999,
    // whose first sweeps leave 258 of its points moving).
    if (sweeps >= maxsweeps && maxsweeps > 0)
        sweeps += sweep(n, ar, ai, zr, zi, nullptr, state.data(), fallback(n, threads),
                        maxsweeps + n / 4, left, last);
    return sweeps;
}

} // namespace detail
} // namespace vq
