// The neighbour search of the clustering, through grids of powers of two.
//
// Disks with the same centre are joined first (they always meet), and each
// centre is kept once with the largest of its radii: a disk meets one of
// them exactly when it meets that one.  Each centre then gets a level l,
// with its reach R' (the radius widened by the slack of the pair test) below
// 2^(l+1): l = ilogb(R'), or a floor level where that would put the cells
// below 2^-60 of the largest coordinate (so that cell indices fit in 62
// bits).  At level l the plane is cut into cells of side 2^(l+2) and those
// into 4 x 4 subcells of side 2^l, aligned at the origin, so that the grids
// of all levels nest.
//
// Two disks at levels l <= l' that may meet are less than
// 2^(l+1) + 2^(l'+1) <= 2^(l'+2) apart, less than one side of a cell of
// level l': the larger disk lies in the 3 x 3 cells of level l' around the
// cell of the smaller one.  So every disk looks at the 3 x 3 cells around it
// on its own level and on every level above, and calls the test on what it
// finds there.
//
// Many disks in one place (a zero of high multiplicity, a cluster whose disks
// all overlap) would make that quadratic, so disks go in groups: those of one
// subcell.  Two disks with radii of at least 3/4 of 2^l in one subcell of
// level l are at most sqrt(2) 2^l apart and always meet, so they are joined
// without a test; every disk that keeps its own level (not raised to the
// floor) has such a radius.  Between two groups each of one component, the
// test stops at the first pair that meets, and is not made at all once the
// two are joined.  So a million equal disks take one sort and a few passes.
#include "neighbours.h"
#include "zeros_internal.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <utility>

namespace vq {
namespace detail {

namespace {

// The slack the pair test may take beyond the sum of the radii, relative
// and absolute (meetfn's contract in neighbours.h).
constexpr double REACHREL = 0x1p-40;
constexpr double REACHABS = 0x1p-1000;
// Cells are at least 2^-CELLBITS of the largest coordinate, so that a
// subcell index, at most 2^(CELLBITS + 1) in modulus, fits in 62 bits.
constexpr int CELLBITS = 60;
// A walk on threads hands out its groups GRIDCHUNK at a time.
constexpr int GRIDCHUNK = 4096;

struct unionfind {
    std::vector<int> parent;
    explicit unionfind(int n) : parent(static_cast<std::size_t>(n))
    {
        std::iota(parent.begin(), parent.end(), 0);
    }
    int find(int i)
    {
        while (parent[i] != i) {
            parent[i] = parent[parent[i]];
            i = parent[i];
        }
        return i;
    }
    // find without shortening the paths: safe beside other readers.
    int root(int i) const
    {
        while (parent[i] != i)
            i = parent[i];
        return i;
    }
    // Joins the components of a and b under the smaller root.
    void join(int a, int b)
    {
        a = find(a);
        b = find(b);
        if (a != b)
            parent[std::max(a, b)] = std::min(a, b);
    }
};

// A centre of the grids: the smallest index of the disks there, its level
// and subcell, and whether its radius is large enough for the subcell rule.
struct site {
    int level;
    std::int64_t sy, sx; // subcell of side 2^level
    int rep;
    bool sure;           // radius >= (3/4) 2^level
};

// The cell (side 2^(level + 2)) of a subcell index, or the cell of the same
// point shift levels further up: floor division by a power of 2.
std::int64_t shiftdown(std::int64_t s, int shift)
{
    return s >> std::min(shift, 63);
}

// floor(x 2^-l), exact, for |x| 2^-l below 2^62; a negative x whose
// scaled value underflows to -0 is in cell -1.
std::int64_t cellof(double x, int l)
{
    double c = std::floor(std::ldexp(x, -l));
    if (x < 0 && c >= 0)
        c = -1;
    return static_cast<std::int64_t>(c);
}

} // namespace

std::vector<int> gridcomponents(int n, const double *zr, const double *zi,
                                const double *rad, const meetfn &meet, unsigned threads)
{
    unionfind uf(n);
    std::vector<int> label(static_cast<std::size_t>(n));
    if (n == 0)
        return label;

    // A disk of infinite radius meets every disk whose radius is a number:
    // then there is one component besides the disks of radius NaN.
    std::vector<int> finite;
    finite.reserve(static_cast<std::size_t>(n));
    int infinite = -1;
    for (int i = 0; i < n; i++) {
        if (rad[i] == HUGE_VAL && infinite < 0)
            infinite = i;
        if (rad[i] >= 0)
            finite.push_back(i);
    }
    if (infinite >= 0) {
        for (int i : finite)
            uf.join(infinite, i);
        finite.clear();
    }

    // Equal centres, joined; each kept once with the largest radius.
    std::sort(finite.begin(), finite.end(), [&](int a, int b) {
        if (zr[a] != zr[b])
            return zr[a] < zr[b];
        if (zi[a] != zi[b])
            return zi[a] < zi[b];
        return a < b;
    });
    std::vector<int> reps;
    std::vector<double> big;
    for (std::size_t t = 0; t < finite.size(); t++) {
        int i = finite[t];
        if (t > 0 && zr[i] == zr[finite[t - 1]] && zi[i] == zi[finite[t - 1]]) {
            uf.join(reps.back(), i);
            big.back() = std::max(big.back(), rad[i]);
        } else {
            reps.push_back(i);
            big.push_back(rad[i]);
        }
    }

    double far = 0;
    for (int i : reps)
        far = std::max({far, std::fabs(zr[i]), std::fabs(zi[i])});
    if (reps.size() > 1) {
        const int floorlevel = std::ilogb(far) - CELLBITS;
        std::vector<site> sites(reps.size());
        for (std::size_t t = 0; t < reps.size(); t++) {
            int i = reps[t];
            // R' = R (1 + 2^-40) + 2^-1000 rounded up by the factor after it.
            double reach = (big[t] * (1 + REACHREL) + REACHABS) * (1 + 0x1p-50);
            int l = std::max(std::ilogb(reach), floorlevel);
            sites[t] = {l, cellof(zi[i], l), cellof(zr[i], l), i,
                        big[t] >= 0.75 * std::ldexp(1.0, l)};
        }
        auto cellkey = [](const site &s) {
            return std::make_tuple(s.level, s.sy >> 2, s.sx >> 2);
        };
        std::sort(sites.begin(), sites.end(), [&](const site &a, const site &b) {
            auto ka = std::make_tuple(a.level, a.sy >> 2, a.sx >> 2, a.sy, a.sx, a.rep);
            auto kb = std::make_tuple(b.level, b.sy >> 2, b.sx >> 2, b.sy, b.sx, b.rep);
            return ka < kb;
        });
        // The groups: runs of one subcell, [start[g], start[g + 1]); whole
        // when every member has been joined to the others.
        std::vector<std::size_t> start;
        std::vector<char> whole;
        for (std::size_t t = 0; t < sites.size(); t++) {
            const site &s = sites[t];
            if (t == 0 || s.level != sites[t - 1].level || s.sy != sites[t - 1].sy ||
                s.sx != sites[t - 1].sx) {
                start.push_back(t);
                whole.push_back(1);
            }
        }
        start.push_back(sites.size());
        std::vector<std::size_t> groupof(sites.size());
        for (std::size_t g = 0; g + 1 < start.size(); g++)
            for (std::size_t t = start[g]; t < start[g + 1]; t++)
                groupof[t] = g;
        // Inside a group: the sure members joined, each other one tested.
        for (std::size_t g = 0; g + 1 < start.size(); g++) {
            int first = -1;
            for (std::size_t t = start[g]; t < start[g + 1]; t++) {
                if (!sites[t].sure)
                    continue;
                if (first < 0)
                    first = sites[t].rep;
                else
                    uf.join(first, sites[t].rep);
            }
            for (std::size_t t = start[g]; t < start[g + 1]; t++) {
                if (sites[t].sure)
                    continue;
                whole[g] = start[g + 1] - start[g] == 1;
                for (std::size_t u = start[g]; u < start[g + 1]; u++) {
                    int a = sites[t].rep, b = sites[u].rep;
                    if (u != t && (sites[u].sure || u > t) && uf.find(a) != uf.find(b) &&
                        meet(a, b))
                        uf.join(a, b);
                }
            }
        }
        // Between groups: pairs of one group's cell neighbourhood.  The
        // pairs that meet go to join (the union-find itself on one thread);
        // joined tells whether two disks are known to be joined already.
        auto between = [&](std::size_t g, std::size_t h, auto &&joined, auto &&join) {
            if (whole[g] && whole[h]) {
                if (joined(sites[start[g]].rep, sites[start[h]].rep))
                    return;
                for (std::size_t t = start[g]; t < start[g + 1]; t++)
                    for (std::size_t u = start[h]; u < start[h + 1]; u++)
                        if (meet(sites[t].rep, sites[u].rep)) {
                            join(sites[t].rep, sites[u].rep);
                            return;
                        }
                return;
            }
            for (std::size_t t = start[g]; t < start[g + 1]; t++)
                for (std::size_t u = start[h]; u < start[h + 1]; u++) {
                    int a = sites[t].rep, b = sites[u].rep;
                    if (!joined(a, b) && meet(a, b))
                        join(a, b);
                }
        };
        std::vector<int> levels;
        for (const site &s : sites)
            if (levels.empty() || levels.back() != s.level)
                levels.push_back(s.level);
        // Group g against the groups in the 3 x 3 cells around it on its
        // level and every level above.
        auto walk = [&](std::size_t g, auto &&joined, auto &&join) {
            const site &s = sites[start[g]];
            for (int l : levels) {
                if (l < s.level)
                    continue;
                int shift = l + 2 - s.level;
                std::int64_t cy = shiftdown(s.sy, shift), cx = shiftdown(s.sx, shift);
                for (std::int64_t dy = -1; dy <= 1; dy++) {
                    site probe = {l, (cy + dy) * 4, (cx - 1) * 4, 0, false};
                    auto from = std::lower_bound(
                        sites.begin(), sites.end(), probe,
                        [&](const site &a, const site &b) { return cellkey(a) < cellkey(b); });
                    for (auto it = from; it != sites.end(); ++it) {
                        if (it->level != l || (it->sy >> 2) != cy + dy || (it->sx >> 2) > cx + 1)
                            break;
                        std::size_t t = static_cast<std::size_t>(it - sites.begin());
                        std::size_t h = groupof[t];
                        // Each pair of one level once, from its first group.
                        if (h > g || (l > s.level))
                            between(g, h, joined, join);
                        it = sites.begin() + static_cast<std::ptrdiff_t>(start[h + 1] - 1);
                    }
                }
            }
        };
        const std::size_t groups = start.size() - 1;
        if (threads <= 1 || groups < static_cast<std::size_t>(GRIDTHREADMIN)) {
            auto joined = [&](int a, int b) { return uf.find(a) == uf.find(b); };
            auto join = [&](int a, int b) { uf.join(a, b); };
            for (std::size_t g = 0; g < groups; g++)
                walk(g, joined, join);
        } else {
            // The groups in chunks to whichever thread is free, each
            // keeping the pairs that meet; joined then knows the joins
            // within groups only, so a thread may test a pair the one-thread
            // walk would have skipped, never skip one it would test.  The
            // pairs are joined afterwards: a label is the smallest index of
            // its component, whatever the order of the joins.
            std::vector<std::vector<std::pair<int, int>>> found(threads);
            auto joined = [&](int a, int b) { return uf.root(a) == uf.root(b); };
            parallelchunks(threads, static_cast<int>(groups), GRIDCHUNK,
                           [&](unsigned slot, int lo, int hi) {
                               std::vector<std::pair<int, int>> &f = found[slot];
                               auto join = [&](int a, int b) { f.emplace_back(a, b); };
                               for (int g = lo; g < hi; g++)
                                   walk(static_cast<std::size_t>(g), joined, join);
                           });
            for (const auto &f : found)
                for (const auto &e : f)
                    uf.join(e.first, e.second);
        }
    }
    for (int i = 0; i < n; i++)
        label[i] = uf.find(i);
    return label;
}

} // namespace detail
} // namespace vq
