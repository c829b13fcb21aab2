// The sweeps stage of the complex path: the first sweeps from the starting
// points, then the fall-back sweeps on what the budget left moving.
#include "zeros_internal.h"
#include "sweep.h"

namespace vq {
namespace detail {

int polishcomplex(int n, const double *ar, const double *ai, double *zr,
                  double *zi, int maxsweeps, unsigned threads, bool fast)
{
    int left = 0;
    sweepconfig first = firstsweeps(n, threads);
    if (!fast) {
        first.sum = pairsum::lanes;
        first.eval = evaluation::plainfirst;
        first.stop.quickstop = false;
    }
    int sweeps = sweep(n, ar, ai, zr, zi, nullptr, nullptr, first, maxsweeps, left);
    // Points still moving when the budget ran out get the fall-back sweeps,
    // with a derivative as accurate as the value, on every point; their
    // budget grows with the degree (the Mandelbrot polynomial of degree
    // 1,023 takes 124 of its sweeps).
    if (sweeps >= maxsweeps && maxsweeps > 0)
        sweeps += sweep(n, ar, ai, zr, zi, nullptr, nullptr, fallback(),
                        maxsweeps + n / 4, left);
    return sweeps;
}

} // namespace detail
} // namespace vq
