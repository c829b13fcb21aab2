// What the disks prove: which zeros are real, which are not, and which lie in
// the region of options::where.  Every decision is made for a group of disks
// that meet no disk outside the group, so that the group holds exactly as
// many zeros as it has disks, and every comparison is rounded the safe way.
#include <velquorin/zeros.h>
#include "zeros_internal.h"
#include "eft.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numeric>
#include <vector>

namespace vq {
namespace detail {

namespace {

// Where a proven real zero lies relative to a region: it is in the segment
// [x - r, x + r] of the axis, its disk cut by the axis (a convex set: inside
// when both ends are; outside when the disk is).
int against(const region &w, double zr, double zi, double r);
int segment(const region &w, double x, double r)
{
    double lo = down(x - r), hi = up(x + r);
    if (w.kind == region::shape::disk) {
        double l1, h1, l2, h2;
        modbounds(lo - w.centre.real(), -w.centre.imag(), l1, h1);
        modbounds(hi - w.centre.real(), -w.centre.imag(), l2, h2);
        if (h1 <= w.radius && h2 <= w.radius)
            return 1;
        return against(w, x, 0, r) == -1 ? -1 : 0;
    }
    if (w.im_min > 0 || w.im_max < 0 || hi < w.re_min || lo > w.re_max)
        return -1;
    if (lo >= w.re_min && hi <= w.re_max)
        return 1;
    return 0;
}

// Where a disk lies relative to a region: 1 wholly inside, -1 wholly
// outside, 0 neither proven.  The region is a disk or a rectangle.
int against(const region &w, double zr, double zi, double r)
{
    if (w.kind == region::shape::disk) {
        // Inside when |z - c| + r <= R, outside when |z - c| > R + r.
        double lo, hi;
        modbounds(zr - w.centre.real(), zi - w.centre.imag(), lo, hi);
        if (up(hi + r) <= w.radius)
            return 1;
        if (lo > up(w.radius + r))
            return -1;
        return 0;
    }
    // A disk lies in a rectangle exactly when its bounding square does.
    if (down(zr - r) >= w.re_min && up(zr + r) <= w.re_max &&
        down(zi - r) >= w.im_min && up(zi + r) <= w.im_max)
        return 1;
    // It misses the rectangle when its centre is farther than r from it:
    // the gaps to the sides, bounded below, then their modulus (the bounds
    // of modbounds are the safe way round for exact parts too).
    double gx = std::max({down(w.re_min - zr), down(zr - w.re_max), 0.0});
    double gy = std::max({down(w.im_min - zi), down(zi - w.im_max), 0.0});
    double lo, hi;
    modbounds(gx, gy, lo, hi);
    return lo > r ? -1 : 0;
}

} // namespace

int regionside(const region &w, double zr, double zi, double r, bool real)
{
    switch (w.kind) {
    case region::shape::plane:
        return 1;
    case region::shape::real_axis:
        return real ? 1 : std::fabs(zi) > r ? -1 : 0;
    default:
        return real ? segment(w, zr, r) : against(w, zr, zi, r);
    }
}

bool goodregion(const region &r)
{
    switch (r.kind) {
    case region::shape::plane:
    case region::shape::real_axis:
        return true;
    case region::shape::disk:
        return std::isfinite(r.centre.real()) && std::isfinite(r.centre.imag()) &&
               std::isfinite(r.radius) && r.radius >= 0;
    case region::shape::rectangle:
        return !std::isnan(r.re_min) && !std::isnan(r.re_max) &&
               !std::isnan(r.im_min) && !std::isnan(r.im_max) &&
               r.re_min <= r.re_max && r.im_min <= r.im_max &&
               r.re_min < HUGE_VAL && r.re_max > -HUGE_VAL &&
               r.im_min < HUGE_VAL && r.im_max > -HUGE_VAL;
    }
    return false;
}

void classify(result &res, const wvec<int> &g, const options &opt,
              bool realcoeffs)
{
    int n = static_cast<int>(res.zeros.size());
    // The arrays in three blocks (each allocation is about 1 % of a call at
    // degree 10): the centres' parts, the groups' sizes, and the flags.
    const std::size_t sz = static_cast<std::size_t>(n);
    wvec<double> parts(2 * sz);
    double *zr = parts.data(), *zi = zr + sz;
    for (int k = 0; k < n; k++) {
        zr[k] = res.zeros[k].real();
        zi[k] = res.zeros[k].imag();
    }
    const double *rad = res.radius.data();

    // Per group: its size, whether every disk misses the real axis (the disk
    // |z - c| <= r misses it exactly when |Im c| > r, compared exactly), and
    // where it lies relative to the region.
    wvec<int> size(sz, 0);
    wvec<signed char> flags(4 * sz, 1);
    signed char *offaxis = flags.data(), *allin = offaxis + sz, *allout = allin + sz;
    signed char *side = allout + sz;
    for (int k = 0; k < n; k++) {
        int h = g[k];
        size[h]++;
        if (!(std::fabs(zi[k]) > rad[k]))
            offaxis[h] = 0;
    }

    // A group of one disk holds exactly one zero.  With real coefficients the
    // conjugate of that zero is a zero too; if the disk is centred on the
    // axis it is its own mirror image and holds the conjugate, which must
    // then be the zero itself: the zero is real.  With complex coefficients
    // only a disk of radius 0 on the axis proves it.  A group whose disks
    // all miss the axis holds only non-real zeros.
    res.real.assign(sz, realness::undecided);
    for (int k = 0; k < n; k++) {
        int h = g[k];
        if (size[h] == 1 && zi[k] == 0 && (realcoeffs || rad[k] == 0))
            res.real[k] = realness::real;
        else if (offaxis[h])
            res.real[k] = realness::nonreal;
    }

    // Where each group lies: a proven real zero by its segment of the axis,
    // any other by its disk.
    const region &w = opt.where;
    if (w.kind == region::shape::disk || w.kind == region::shape::rectangle) {
        for (int k = 0; k < n; k++) {
            int s = res.real[k] == realness::real ? segment(w, zr[k], rad[k])
                                                  : against(w, zr[k], zi[k], rad[k]);
            if (s != 1)
                allin[g[k]] = 0;
            if (s != -1)
                allout[g[k]] = 0;
        }
    }

    // Membership: a group inside or outside as a whole decides its zeros.
    std::fill(side, side + sz, 0);
    for (int k = 0; k < n; k++) {
        int h = g[k];
        switch (w.kind) {
        case region::shape::plane:
            side[k] = 1;
            break;
        case region::shape::real_axis:
            side[k] = res.real[k] == realness::real      ? 1
                      : res.real[k] == realness::nonreal ? -1
                                                         : 0;
            break;
        default:
            side[k] = allin[h] ? 1 : allout[h] ? -1 : 0;
            break;
        }
    }

    // Keep what may lie in the region, in the order found.
    int kept = 0;
    res.region_inside = res.region_undecided = 0;
    res.in_region.clear();
    res.in_region.reserve(static_cast<std::size_t>(n)); // one allocation, not log n
    for (int k = 0; k < n; k++) {
        if (side[k] < 0)
            continue;
        res.zeros[kept] = res.zeros[k];
        res.radius[kept] = res.radius[k];
        res.cluster[kept] = res.cluster[k];
        res.cluster_of[kept] = res.cluster_of[k];
        res.real[kept] = res.real[k];
        res.in_region.push_back(side[k] > 0 ? placement::inside : placement::undecided);
        if (side[k] > 0)
            res.region_inside++;
        else
            res.region_undecided++;
        kept++;
    }
    res.zeros.resize(static_cast<std::size_t>(kept));
    res.radius.resize(res.zeros.size());
    res.cluster.resize(res.zeros.size());
    res.cluster_of.resize(res.zeros.size());
    res.real.resize(res.zeros.size());
    // The cluster disks of the zeros kept (a cluster lies in one component,
    // which is kept or left out whole), renumbered in their order.
    std::vector<int> renum(res.clusters.size(), -1);
    std::vector<cluster_disk> keep;
    for (int &c : res.cluster_of) {
        if (c < 0)
            continue;
        if (renum[c] < 0) {
            renum[c] = static_cast<int>(keep.size());
            keep.push_back(res.clusters[c]);
        }
        c = renum[c];
    }
    res.clusters = std::move(keep);
    // As for the whole result: a disk of radius +inf proves nothing.
    res.st = status::verified;
    for (std::size_t k = 0; k < res.cluster.size(); k++)
        if (res.cluster[k] != 1 || res.radius[k] == HUGE_VAL)
            res.st = status::unverified;
}

} // namespace detail
} // namespace vq
