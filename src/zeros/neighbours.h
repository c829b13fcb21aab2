// The neighbour search of the clustering: the pairs of disks that may meet,
// found through grids instead of all pairs, so that the components of a
// million disks come in O(n log n) time even when they all lie on one point.
#ifndef VQ_NEIGHBOURS_H
#define VQ_NEIGHBOURS_H

#include <functional>
#include <vector>

namespace vq {
namespace detail {

// meetfn: meet(i, j) tells whether disks i and j (radii not NaN) are to be
// joined, from their centres and radii alone, and so that a larger radius
// never turns a true into a false.  It must answer true when the exact
// distance of the centres is at most r_i + r_j (so for two equal centres, and
// whenever a radius is +inf), and may answer true only when that distance is
// at most (r_i + r_j) (1 + 2^-40) + 2^-1000.
using meetfn = std::function<bool(int, int)>;

// gridcomponents: the connected components of the graph whose edges are the
// pairs that meet, as labels: label[i] is the smallest index in the
// component of disk i.
//   [in] n       number of disks, 0 or more
//   [in] zr, zi  centres, finite
//   [in] rad     radii: not negative, +inf, or NaN (a disk of radius NaN is
//                joined to no other)
//   [in] meet    the pair test (called from several threads at once when
//                threads > 1)
//   [in] threads most threads for the neighbour walk (the labels do not
//                depend on it)
// The labels are those of testing every pair, since the test is called on
// every pair that may pass it unless the two disks are already joined.  The
// grids are described in neighbours.cpp; the time is O(n log n) for disks
// whose radii lie within a few powers of two of each other, also when many
// (or all) of them share a centre or overlap.
std::vector<int> gridcomponents(int n, const double *zr, const double *zi,
                                const double *rad, const meetfn &meet,
                                unsigned threads = 1);

} // namespace detail
} // namespace vq

#endif
