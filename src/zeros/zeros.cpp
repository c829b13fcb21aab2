// vq::find_zeros: its stages in order, each one call into one file.
//   checks      checks.cpp    what is refused
//   scaling     scale.cpp     origin zeros split off, power-of-2 scaling
//   starts      starts.cpp    starting points (complex path)
//   sweeps      polish.cpp    the sweep engine's presets (sweep.cpp)
//   real path   real.cpp      starts, sweeps and radii for real coefficients
//   radii       radii.cpp     proven radii
//   cluster     clusterdisks.cpp  a proven disk per cluster of points, the
//   disks                     radii formed anew around them
//   clusters    cluster.cpp   components of the disks
//   accuracy    accurate.cpp  the zeros the compensated value cannot finish
//   realness,   region.cpp    what the components prove
//   region
//   order       order.cpp     the order of the result
#include <velquorin/zeros.h>
#include "zeros_internal.h"
#include "progress.h"

#include "solver_internal.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace vq {
namespace detail {

namespace {

// A zero whose part passes the largest double (an overflow in the solve:
// 2^-1024 z - 1 has its zero at 2^1024) is given the largest double of
// that sign there, a NaN part 0, and radius +inf: a finite point whose
// disk still holds the zero, and a status that proves nothing.  Returns
// whether any of the d zeros changed.
bool keepfinite(int d, double *qr, double *qi, double *rq)
{
    bool any = false;
    auto part = [](double x) {
        return std::isnan(x) ? 0.0 : std::isinf(x) ? std::copysign(DBL_MAX, x) : x;
    };
    for (int i = 0; i < d; i++) {
        if (std::isfinite(qr[i]) && std::isfinite(qi[i]))
            continue;
        qr[i] = part(qr[i]);
        qi[i] = part(qi[i]);
        rq[i] = HUGE_VAL;
        any = true;
    }
    return any;
}

} // namespace

void find_zeros_fill(result &res, const std::complex<double> *a, std::size_t size,
                     const options &opt, route how)
{
    res.st = checkinput(a, size, opt);
    res.zeros.clear();
    res.radius.clear();
    res.cluster.clear();
    res.clusters.clear();
    res.cluster_of.clear();
    res.real.clear();
    res.in_region.clear();
    res.region_inside = res.region_undecided = res.solver_found = res.sweeps = 0;
    if (res.st != status::verified)
        return;
    // Up to SMALLDEG every temporary array of the call comes from the
    // thread's workspace.
    smallcall small(size - 1 <= static_cast<std::size_t>(SMALLDEG));
    scaled p = scaleinput(a, size);
    const int n = p.n, m = p.m, d = p.d;
    const int maxsweeps = std::max(opt.max_sweeps, 0);
    // The stages report to opt.progress (progress.h) while this lives.
    progressscope told(opt, n, m);
    if (d > 0)
        stagebegins(STAGESTARTS);

    // The zeros at the origin are the first m, radius 0.
    wvec<double> zr(static_cast<std::size_t>(n)), zi(zr.size());
    wvec<double> rad(zr.size(), 0.0);
    double *qr = zr.data() + m, *qi = zi.data() + m, *rq = rad.data() + m;
    // The real path's cluster disks, for the clusters of the set it keeps.
    pelletmemo disks;
    if (d > 0 && p.realcoeffs) {
        // (Asking for the number of cores reads a file: only where used.)
        unsigned nt = d >= THREADMIN ? threadcount(opt.threads) : 1;
        res.sweeps = realzeros(d, p.ar.data(), p.ai.data(), qr, qi, rq,
                               maxsweeps, res.solver_found, nt, how != route::quadratic, &disks);
    } else if (d > 0) {
        // The starting points.  Measured side by side (docs/speed.md), the
        // circles of the Newton polygon alone beat the finder's zeros at
        // every degree: the finder's run costs more than the sweeps it
        // saves (at degree 100 it alone takes four times what the whole
        // polishing from the circles takes), and from degree 500 on it
        // gives up after a few zeros.  So automatic takes the circles.
        wvec<double> fr, fi;
        int k = 0;
        if (how == route::solver) {
            fr.resize(static_cast<std::size_t>(d));
            fi.resize(fr.size());
            k = std::max(vqsolve(p.ar.data(), p.ai.data(), d, fr.data(), fi.data(), nullptr), 0);
        }
        res.solver_found = k;
        startpoints(d, p.ar.data(), p.ai.data(), qr, qi, fr.data(), fi.data(), k);
        // (Asking for the number of cores reads a file: only where used.)
        unsigned nt = d >= THREADMIN ? threadcount(opt.threads) : 1;
        const bool fast = how != route::quadratic;
        // The radii from the sweeps' last compensated values where they
        // serve (allradii).
        lastvalues last;
        res.sweeps = polishcomplex(d, p.ar.data(), p.ai.data(), qr, qi,
                                   maxsweeps, nt, fast, &last);
        allradii(d, p.ar.data(), p.ai.data(), qr, qi, rq, nt, fast, &last);
        // Two points can reach a multiple zero that is a double to the bit
        // (p is exactly 0 there, and each stops on it); equal points leave
        // their radii unbounded.  Then they are pulled apart and the radii
        // formed again.
        if (std::find(rq, rq + d, HUGE_VAL) != rq + d) {
            wvec<double> br(qr, qr + d), bi(qi, qi + d);
            pullapart(d, qr, qi, true);
            if (!std::equal(br.begin(), br.end(), qr) || !std::equal(bi.begin(), bi.end(), qi))
                allradii(d, p.ar.data(), p.ai.data(), qr, qi, rq, nt, fast);
        }
    }

    keepfinite(d, qr, qi, rq);

    // The clusters: the origin zeros are one component of m disks (joined
    // by any other disk that holds the origin).
    stagebegins(STAGECLUSTERS);
    const unsigned ct = n >= GRIDTHREADMIN ? threadcount(opt.threads) : 1;
    wvec<int> label = components(n, zr.data(), zi.data(), rad.data(), ct);

    // Full accuracy where the sweeps' evaluation cannot promise it; the
    // zeros that moved get their radii and clusters anew.
    if (d > 0) {
        stagebegins(STAGEACCURACY);
        wvec<int> size(label.size());
        componentsizes(label, size.data());
        if (accuratezeros(d, p.ar.data(), p.ai.data(), qr, qi, rq, size.data() + m,
                          p.realcoeffs)) {
            unsigned nt = d >= THREADMIN ? threadcount(opt.threads) : 1;
            if (p.realcoeffs)
                pairedradii(d, p.ar.data(), p.ai.data(), qr, qi, rq, nt, how != route::quadratic);
            else
                allradii(d, p.ar.data(), p.ai.data(), qr, qi, rq, nt, how != route::quadratic);
            keepfinite(d, qr, qi, rq);
            label = components(n, zr.data(), zi.data(), rad.data(), ct);
        }
    }
    res.cluster.resize(label.size());
    componentsizes(label, res.cluster.data());

    // Where a component has two disks or more, clusters of them get disks
    // of their own, proven by Pellet's test, and radii formed around them
    // (then the components anew).  The real path writes its real zeros
    // first, then its pairs; their disks keep the pairs' radii equal.
    wvec<clusterdisk> groups;
    if (d > 1 && std::any_of(res.cluster.begin() + m, res.cluster.end(),
                             [](int c) { return c > 1; })) {
        int pairsfrom = -1;
        if (p.realcoeffs) {
            pairsfrom = 0;
            while (pairsfrom < d && qi[pairsfrom] == 0)
                pairsfrom++;
        }
        clusterdisks(d, p.ar.data(), p.ai.data(), qr, qi, rq, pairsfrom, groups,
                     p.realcoeffs ? &disks : nullptr);
        if (!groups.empty()) {
            label = components(n, zr.data(), zi.data(), rad.data(), ct);
            componentsizes(label, res.cluster.data());
        }
    }
    res.zeros.resize(zr.size());
    for (int i = 0; i < n; i++)
        res.zeros[i] = std::complex<double>(zr[i], zi[i]);
    res.radius.assign(rad.begin(), rad.end());
    // The clusters' centres and radii are those of the scaled polynomial,
    // whose zeros are the same (the scale is a power of 2) but for the m at
    // the origin: a disk that holds the origin holds those too, and they
    // join its cluster; one whose circle may pass through the origin (the
    // bounds on |centre| straddle the radius) proves no count, and is left
    // out.
    res.cluster_of.assign(zr.size(), -1);
    for (const clusterdisk &g : groups) {
        double lo = 0, hi = 0;
        if (m > 0)
            modbounds(g.cr, g.ci, lo, hi);
        bool origin = m > 0 && hi <= g.r;
        if (m > 0 && !origin && !(lo > g.r))
            continue;
        int id = static_cast<int>(res.clusters.size());
        for (int k : g.members)
            res.cluster_of[m + k] = id;
        cluster_disk c;
        c.size = static_cast<int>(g.members.size());
        if (origin) {
            for (int k = 0; k < m; k++)
                res.cluster_of[k] = id;
            c.size += m;
        }
        c.centre = std::complex<double>(g.cr, g.ci);
        c.radius = g.r;
        res.clusters.push_back(c);
    }
    // A multiple zero at the origin is exact: a cluster of its own, radius 0
    // (q(0) != 0, so the disk |z| <= 0 holds exactly those m).
    if (m > 1 && res.cluster_of[0] < 0) {
        for (int k = 0; k < m; k++)
            res.cluster_of[k] = static_cast<int>(res.clusters.size());
        cluster_disk c;
        c.size = m;
        res.clusters.push_back(c);
    }

    // Realness and the region (which may drop zeros and sets st), then the
    // order.
    stagebegins(STAGEREGION);
    classify(res, label, opt, p.realcoeffs);
    stagebegins(STAGEORDER);
    sortzeros(res, opt.order);
}

result find_zeros_route(const std::complex<double> *a, std::size_t size,
                        const options &opt, route how)
{
    result res;
    find_zeros_fill(res, a, size, opt, how);
    return res;
}

void find_zeros_into(result &res, const std::complex<double> *a, std::size_t size,
                     const options &opt)
{
    find_zeros_fill(res, a, size, opt, route::automatic);
}

} // namespace detail

result find_zeros(const std::complex<double> *a, std::size_t size,
                  const options &opt)
{
    return detail::find_zeros_route(a, size, opt, detail::route::automatic);
}

} // namespace vq
