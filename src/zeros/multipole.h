// Pair sums over n points in O(n log n): a quadtree of the points with a
// multipole expansion in every box, for the Cauchy kernel of the Aberth
// sums, sum_j 1 / (x - y_j), and the log kernel of the radii,
// sum_j log2 |x - y_j|, each with a bound on its error.
#ifndef VQ_MULTIPOLE_H
#define VQ_MULTIPOLE_H

#include "bigmem.h"

#include <cstddef>
#include <vector>

namespace vq {
namespace detail {

// The tree and expansions of one set of points; build once, then ask at as
// many points x as wanted, from any number of threads at once.  Every answer
// is formed in an order fixed by the points alone (the tree, then the boxes
// in the order of the walk, then the points of a box in the tree's order),
// so it is the same bits whichever thread asks and however many do.
class multipole {
public:
    // build: the tree of y_0 .. y_{n-1} and its expansions, the work split
    // over up to `threads` threads (the result does not depend on them).
    //   [in] n       number of points, 0 or more
    //   [in] yr, yi  the points, finite
    // Returns false, and leaves nothing to ask, when the points lie beyond
    // 2^500 or all within 2^-500 of each other (then the direct sums are the
    // ones to use).
    bool build(int n, const double *yr, const double *yi, unsigned threads);

    // clear: the tree emptied and its memory given back (nothing is left to
    // ask until the next build).
    void clear();

    // cauchy: S = sum over the points y_j != x of 1 / (x - y_j).
    //   [out] sr, si  S, with |(sr + i si) - S| <= err
    //   [out] err     the bound, derived in multipole.cpp
    //   [out] near    a lower bound on min |x - y_j|^2 over y_j != x, equal
    //                 to it whenever the nearest point is in a box near x
    //                 (+inf when every point equals x)
    void cauchy(double xr, double xi, double &sr, double &si, double &err,
                double &near) const;

    // logsum: L = sum over the points y_j != x of log2 |x - y_j|.
    //   [out] l     L, with |l - L| <= err
    //   [out] err   the bound
    //   [out] same  the number of points equal to x
    void logsum(double xr, double xi, double &l, double &err, int &same) const;

    // The order of the expansions and the acceptance ratio (for the tests).
    static int order();
    static double ratio();

private:
    struct box {
        double cx, cy;   // centre
        double r;        // every point of the box within r of the centre
        double eps;      // the moments' error, in units of the box's count
        int lo, hi;      // its points, [lo, hi) of the sorted ones
        int child[4];    // the boxes inside it, -1 for none
        int depth;
    };
    int n_ = 0;
    // (bigvec: made again for every sweep, see bigmem.h)
    bigvec<double> px_, py_;          // the points in the order of the tree
    bigvec<box> boxes_;               // boxes_[0] the root
    bigvec<double> mr_, mi_;          // moments, (order + 1) per box

    int grow(int lo, int hi, int depth, double cx, double cy, double h,
             const bigvec<unsigned long long> &key);
    void moments(int b);
    template <class Far, class Near>
    void walk(double xr, double xi, Far &&far, Near &&near) const;
    template <class Values, class Far, class Near>
    void walkgrouped(double xr, double xi, Values &&values, Far &&far, Near &&near) const;
};

} // namespace detail
} // namespace vq

#endif
