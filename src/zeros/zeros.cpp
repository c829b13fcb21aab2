// vq::find_zeros: input checks, the starting points, polishing, radii and
// clusters (the batches over threads are in batch.cpp).
#include <velquorin/zeros.h>
#include "zeros_internal.h"

#include "solver_internal.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <new>

namespace vq {

namespace {

using detail::UNIT;

// Fills zr/zi[0..n-1] with starting points: the k zeros the finder found
// (those whose Newton step on the original is small), then, for the rest, the
// Newton-polygon points that are left once each found zero has taken the
// point nearest to it.  Repeated points are pulled apart.
void startpoints(int n, const double *ar, const double *ai, double *zr,
                 double *zi, const double *fr, const double *fi, int k)
{
    int used = 0;
    for (int j = 0; j < k; j++) {
        if (!std::isfinite(fr[j]) || !std::isfinite(fi[j]) ||
            std::fabs(fr[j]) > 0x1p1000 || std::fabs(fi[j]) > 0x1p1000)
            continue;
        // Past some degree the deflated polynomials of the finder drift from
        // the original and its later zeros are no zeros of it; keep a zero
        // only when its Newton step on the original is small.
        double pr, pi, dr, di;
        int e;
        if (detail::ceval(n, ar, ai, fr[j], fi[j], pr, pi, dr, di, e) != 0)
            continue;
        double mp = std::fabs(pr) + std::fabs(pi);
        double md = std::fabs(dr) + std::fabs(di);
        double mz = std::fabs(fr[j]) + std::fabs(fi[j]);
        if (mp != 0 && !(mp <= detail::STARTNEWTON * mz * md))
            continue;
        zr[used] = fr[j];
        zi[used] = fi[j];
        used++;
    }
    if (used < n) {
        std::vector<double> nr(static_cast<std::size_t>(n)), ni(nr.size());
        detail::newtonstarts(n, ar, ai, nr.data(), ni.data());
        std::vector<char> taken(nr.size(), 0);
        for (int j = 0; j < used; j++) {
            int best = -1;
            double bd = HUGE_VAL;
            for (int t = 0; t < n; t++) {
                if (taken[t])
                    continue;
                double dr = nr[t] - zr[j], di = ni[t] - zi[j];
                double d = dr * dr + di * di;
                if (d < bd || best < 0) {
                    bd = d;
                    best = t;
                }
            }
            taken[best] = 1;
        }
        for (int t = 0; t < n && used < n; t++) {
            if (!taken[t]) {
                zr[used] = nr[t];
                zi[used] = ni[t];
                used++;
            }
        }
    }
    // Aberth's sum needs distinct points: a repeated one is moved by a few
    // thousand units of its modulus (the multiple zeros the finder reports
    // are rarely equal to the bit, so this is seldom needed).
    std::vector<int> ord(static_cast<std::size_t>(n));
    for (int i = 0; i < n; i++)
        ord[i] = i;
    std::sort(ord.begin(), ord.end(), [&](int a, int b) {
        if (zr[a] != zr[b])
            return zr[a] < zr[b];
        if (zi[a] != zi[b])
            return zi[a] < zi[b];
        return a < b;
    });
    for (int t = 1; t < n; t++) {
        int a = ord[t - 1], b = ord[t];
        if (zr[a] == zr[b] && zi[a] == zi[b]) {
            double m = std::fabs(zr[b]) + std::fabs(zi[b]);
            double h = (m > 0 ? m : 1) * 4096 * UNIT * t;
            zr[b] += h;
            zi[b] += h * 0.5;
        }
    }
}

} // namespace

namespace detail {

int polishcomplex(int n, const double *ar, const double *ai, double *zr,
                  double *zi, int maxsweeps, unsigned threads)
{
    int sweeps = aberth(n, ar, ai, zr, zi, maxsweeps, threads);
    // Zeros still moving when the budget ran out get the fall-back stage,
    // with a derivative as accurate as the value; its budget grows with the
    // degree (the Mandelbrot polynomial of degree 1,023 takes 124 of its
    // sweeps).
    if (sweeps >= maxsweeps && maxsweeps > 0)
        sweeps += refine(n, ar, ai, zr, zi, maxsweeps + n / 4);
    return sweeps;
}

result find_zeros_route(const std::complex<double> *a, std::size_t size,
                        const options &opt, route how)
{
    result res;
    // Input checks: finite first, then the leading coefficient.
    for (std::size_t k = 0; k < size; k++) {
        if (!std::isfinite(a[k].real()) || !std::isfinite(a[k].imag())) {
            res.st = status::not_finite;
            return res;
        }
    }
    if (!detail::goodregion(opt.where)) {
        res.st = status::bad_region;
        return res;
    }
    if (size == 0 || (a[0].real() == 0 && a[0].imag() == 0) ||
        size - 1 > static_cast<std::size_t>(INT_MAX / 2)) {
        res.st = status::leading_zero;
        return res;
    }
    int n = static_cast<int>(size - 1);

    // Zeros at the origin, exact, one per trailing zero coefficient.
    int m = 0;
    while (m < n && a[n - m].real() == 0 && a[n - m].imag() == 0)
        m++;
    int d = n - m;
    bool realcoeffs = true;
    for (int k = 0; k <= n; k++)
        if (a[k].imag() != 0)
            realcoeffs = false;

    // The other coefficients, scaled by a power of 2 so that the largest part
    // is near 1 when every part stays normal (then exactly).
    std::vector<double> ar(static_cast<std::size_t>(d) + 1), ai(ar.size());
    double big = 0, small = HUGE_VAL;
    for (int k = 0; k <= d; k++) {
        ar[k] = a[k].real();
        ai[k] = a[k].imag();
        for (double v : {std::fabs(ar[k]), std::fabs(ai[k])}) {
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
            ar[k] = std::ldexp(ar[k], sh);
            ai[k] = std::ldexp(ai[k], sh);
        }
    }

    std::vector<double> zr(static_cast<std::size_t>(n)), zi(zr.size());
    std::vector<double> rad(zr.size(), 0.0);
    if (d > 0 && realcoeffs) {
        res.sweeps = detail::realzeros(d, ar.data(), ai.data(), zr.data() + m,
                                       zi.data() + m, rad.data() + m,
                                       std::max(opt.max_sweeps, 0),
                                       res.solver_found, startpoints);
    } else if (d > 0) {
        double *qr = zr.data() + m, *qi = zi.data() + m;
        // The starting points.  Measured side by side (docs/speed.md), the
        // circles of the Newton polygon alone beat the finder's zeros at
        // every degree: the finder's run costs more than the sweeps it
        // saves (at degree 100 it alone takes four times what the whole
        // polishing from the circles takes), and from degree 500 on it
        // gives up after a few zeros.  So automatic takes the circles.
        std::vector<double> fr, fi;
        int k = 0;
        if (how == route::solver) {
            fr.resize(static_cast<std::size_t>(d));
            fi.resize(fr.size());
            k = std::max(vqsolve(ar.data(), ai.data(), d, fr.data(), fi.data(), nullptr), 0);
        }
        res.solver_found = k;
        startpoints(d, ar.data(), ai.data(), qr, qi, fr.data(), fi.data(), k);
        // (Asking for the number of cores reads a file: only where used.)
        unsigned nt = d >= detail::THREADMIN ? detail::threadcount(opt.threads) : 1;
        res.sweeps = detail::polishcomplex(d, ar.data(), ai.data(), qr, qi,
                                           std::max(opt.max_sweeps, 0), nt);
        double *rq = rad.data() + m;
        double work = static_cast<double>(d) * d / detail::THREADWORK;
        nt = work < nt ? static_cast<unsigned>(work) : nt;
        if (nt > 1)
            detail::parallelfor(nt, d, [&](int lo, int hi) {
                detail::radii(d, ar.data(), ai.data(), qr, qi, rq, lo, hi);
            });
        else
            detail::radii(d, ar.data(), ai.data(), qr, qi, rq, 0, d);
    }
    // The origin zeros: radius 0 at 0, one component of m disks (joined by
    // any other disk that holds the origin).
    std::vector<int> csize(zr.size());
    detail::clusters(n, zr.data(), zi.data(), rad.data(), csize.data());

    res.zeros.resize(zr.size());
    for (int i = 0; i < n; i++)
        res.zeros[i] = std::complex<double>(zr[i], zi[i]);
    res.radius = std::move(rad);
    res.cluster = std::move(csize);
    // A disk of radius +inf is alone only at degree 1, and proves nothing.
    res.st = status::verified;
    for (int i = 0; i < n; i++)
        if (res.cluster[i] != 1 || res.radius[i] == HUGE_VAL)
            res.st = status::unverified;
    // Realness, the region (which may drop zeros and then sets st anew) and
    // the order.
    detail::classify(res, opt, realcoeffs);
    detail::sortzeros(res, opt.order);
    return res;
}

} // namespace detail

namespace detail {

void find_zeros_into(result &res, const std::complex<double> *a, std::size_t size,
                     const options &opt)
{
    result r = find_zeros_route(a, size, opt, route::automatic);
    res.st = r.st;
    res.zeros.assign(r.zeros.begin(), r.zeros.end());
    res.radius.assign(r.radius.begin(), r.radius.end());
    res.cluster.assign(r.cluster.begin(), r.cluster.end());
    res.real.assign(r.real.begin(), r.real.end());
    res.in_region.assign(r.in_region.begin(), r.in_region.end());
    res.region_inside = r.region_inside;
    res.region_undecided = r.region_undecided;
    res.solver_found = r.solver_found;
    res.sweeps = r.sweeps;
}

} // namespace detail

result find_zeros(const std::complex<double> *a, std::size_t size,
                  const options &opt)
{
    return detail::find_zeros_route(a, size, opt, detail::route::automatic);
}

} // namespace vq
