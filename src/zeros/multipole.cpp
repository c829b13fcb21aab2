// The multipole pair sums: a quadtree over the points, the moments of every
// box, and a walk per point x that takes a box whole when it is far enough
// from x and its points one by one otherwise; one walk (multipole::walk,
// with the far boxes' series formed four at a time by walkgrouped) for both
// kernels, each giving its series and what it does with a box and a leaf.
//
// Expansions.  For a box with centre c and radius r (every point w_j of it
// within r of c) the moments are m_k = sum_j t_j^k, t_j = (w_j - c) / r,
// k = 0 .. P; |m_k| <= count.  For x with r <= THETA |x - c|, u = x - c and
// t = r / u (|t| = tb <= THETA):
//   sum_j 1 / (x - w_j)        = (1/u) sum_{k>=0} m_k t^k,
//   sum_j log(x - w_j)         = count log(u) - sum_{k>=1} m_k t^k / k,
// and the terms left out past k = P are at most count tb^(P+1) / (1 - tb)
// (times 1/|u|), and count tb^(P+1) / ((P+1)(1 - tb)).  Each term of the box
// is at least 1 / (|u| (1 + tb)) in modulus, so the first tail is at most
// tb^(P+1) (1 + tb) / (1 - tb) of the sum of the moduli of the box's terms:
// THETA and P are chosen so that this is at most 2^-50 (a few units of the
// terms, where the direct sum of n terms carries up to about n units).
//
// Moments.  A leaf forms them from its points; a box from its children by
// the binomial shift t = alpha t' + beta, alpha = r'/r, beta = (c' - c)/r,
//   m_k = sum_l C(k, l) alpha^l beta^(k-l) m'_l,
// where a box's r is at least r' + |c' - c| for every child, so that
// alpha + |beta| <= 1 and every term of the shift is bounded by the child's
// count: nothing cancels, and the error of m_k stays at eps count, eps
// growing by a fixed amount per level (the bounds are derived at moments()).
//
// Order.  The tree depends on the points only (a fixed grid of 2^DEPTH x
// 2^DEPTH cells over their bounding square, the points sorted by the Morton
// index of their cell and then by their own index); the walk goes through
// the children in index order; so every sum is formed in one order whatever
// the threads.
#include "multipole.h"
#include "zeros_internal.h"
#include "eft.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <numeric>

namespace vq {
namespace detail {

namespace {

// A box is taken whole when its radius is at most THETA of its distance.
constexpr double THETA = 0.5;
// The order of the expansions: the least P with
// THETA^(P+1) (1 + THETA) / (1 - THETA) <= 2^-50 (3 2^-(P+1) <= 2^-50).
constexpr int P = 51;
// A box of more points than this is split (unless at the deepest level).
constexpr int LEAF = 32;
// Levels of the tree below the root; cells of 2^-20 of the bounding square.
constexpr int DEPTH = 20;
// A point's index takes the low INDEXBITS bits of its sort key below the
// cell's Morton index (2 DEPTH bits), so that the points are sorted as plain
// 64-bit numbers, without an indirection (for n up to 2^24; beyond, by
// index and key).
constexpr int INDEXBITS = 24;
// A sorting run of at least SORTRUN keys per thread (below that one thread
// sorts them all).
constexpr int SORTRUN = 16384;
// 1 / ln 2 rounded to nearest (relative error below u).
constexpr double INVLN2 = 1.4426950408889634;
// Every bound formed in floating point is finally raised by this factor,
// which covers the roundings of forming it (a few hundred operations of
// relative error u each on positive numbers).
constexpr double BOUNDUP = 1 + 0x1p-30;

struct tables {
    double binom[P + 1][P + 1]; // C(k, l), exact (at most C(51, 25) < 2^53)
    double inv[P + 1];          // 1/k rounded, inv[0] unused
    tables()
    {
        for (int k = 0; k <= P; k++) {
            binom[k][0] = binom[k][k] = 1;
            for (int l = 1; l < k; l++)
                binom[k][l] = binom[k - 1][l - 1] + binom[k - 1][l];
            inv[k] = k ? 1.0 / k : 0;
        }
    }
};
const tables &tab()
{
    static const tables t;
    return t;
}

// log2 m for m in [1, 2 sqrt 2), within 16u of the exact value, by the
// same operations on every build (no library logarithm, whose last bit
// differs between C libraries).  m is halved, exactly, into
// [1/sqrt 2, sqrt 2); then ln m = 2 atanh(y) = 2 sum_k y^(2k+1) / (2k+1),
// y = (m - 1) / (m + 1), |y| <= 0.1716: m - 1 is exact (Sterbenz), so y is
// within 2u of its value (relative); ten terms leave out less than
// 2 y^21 / (21 (1 - y^2)) < 2^-56; Horner in y^2 on positive terms with
// coefficients rounded once is within 26u of its sum (relative), the
// products by 2 y and by 1/ln 2 add 2u.  The result is below 1/2 in
// modulus, so these 30u relative are at most 15u, and 2^-56 more.
double log2frac(double m, int &e)
{
    static const double c[10] = {1.0,       1.0 / 3,  1.0 / 5,  1.0 / 7,  1.0 / 9,
                                 1.0 / 11, 1.0 / 13, 1.0 / 15, 1.0 / 17, 1.0 / 19};
    while (m >= 1.4142135623730951) {
        m *= 0.5;
        e += 1;
    }
    double y = (m - 1) / (m + 1), y2 = y * y;
    double s = c[9];
    for (int k = 8; k >= 0; k--)
        s = s * y2 + c[k];
    return (2 * y * s) * INVLN2;
}

// log2 |dx + i dy| for (dx, dy) != 0, within 20u of the exact value, plus
// u of its modulus: the parts are scaled by 2^-e, e = ilogb of the larger,
// exactly (a smaller part that falls below the normal range changes the
// modulus, at least 1, by under 2^-1074); m = sqrt(a^2 + b^2) in
// [1, 2 sqrt 2) is within 2u of the exact modulus (relative), which moves
// log2 by at most 2u / ln 2 < 3u; log2frac adds 16u; the sum with e
// rounds by u of the result.
double log2mod(double dx, double dy)
{
    double a = std::fabs(dx), b = std::fabs(dy);
    int e = std::ilogb(std::max(a, b));
    a = std::ldexp(a, -e);
    b = std::ldexp(b, -e);
    double f = log2frac(std::sqrt(a * a + b * b), e);
    return static_cast<double>(e) + f;
}

// tb^(P+1) = tb^52 by squarings, the same operations on every build; seven
// roundings (counted in BOUNDUP).
double tailpower(double tb)
{
    static_assert(P + 1 == 52, "tailpower is written for P = 51");
    double t2 = tb * tb, t4 = t2 * t2, t16 = (t4 * t4) * (t4 * t4), t32 = t16 * t16;
    return (t32 * t16) * t4;
}

// 1 / (dx + i dy) for (dx, dy) != 0, within 12u of the exact reciprocal of
// the pair (relative): conj / |.|^2 while |.|^2 stays in [2^-1000, 2^1000]
// (each part rounded once after three roundings of the square, 5u), else
// Smith's division (within 12u as well, its roundings being fewer than 8
// of relative error at most u, plus the one of the ratio it forms).
inline void recip(double dx, double dy, double &tr, double &ti)
{
    double q = dx * dx + dy * dy;
    if (q >= 0x1p-1000 && q <= 0x1p1000) {
        double inv = 1 / q;
        tr = dx * inv;
        ti = -(dy * inv);
    } else {
        smithdiv(1.0, 0.0, dx, dy, tr, ti);
    }
}

// The bits of v (below 2^32) spread to the even places of the result.
unsigned long long spread(unsigned v)
{
    unsigned long long k = v;
    k = (k | (k << 16)) & 0x0000FFFF0000FFFFull;
    k = (k | (k << 8)) & 0x00FF00FF00FF00FFull;
    k = (k | (k << 4)) & 0x0F0F0F0F0F0F0F0Full;
    k = (k | (k << 2)) & 0x3333333333333333ull;
    k = (k | (k << 1)) & 0x5555555555555555ull;
    return k;
}

// Interleaves the bits of x (even places) and y (odd places), DEPTH each.
unsigned long long morton(unsigned x, unsigned y)
{
    static_assert(2 * DEPTH <= 64 - INDEXBITS, "a key and an index share 64 bits");
    return spread(x) | (spread(y) << 1);
}

// Sorts v (distinct values) in increasing order on up to `threads` threads:
// runs sorted at once, then merged in pairs, a round at a time.  The values
// being distinct, the result is the one sorted order whatever the split.
void sortdistinct(bigvec<unsigned long long> &v, unsigned threads)
{
    const int n = static_cast<int>(v.size());
    unsigned runs = std::min<unsigned>(std::max(threads, 1u), static_cast<unsigned>(n / SORTRUN + 1));
    if (runs <= 1) {
        std::sort(v.begin(), v.end());
        return;
    }
    std::vector<int> edge(runs + 1);
    for (unsigned r = 0; r <= runs; r++)
        edge[r] = static_cast<int>(static_cast<long long>(n) * r / runs);
    parallelfor(runs, static_cast<int>(runs), [&](int lo, int hi) {
        for (int r = lo; r < hi; r++)
            std::sort(v.begin() + edge[r], v.begin() + edge[r + 1]);
    });
    for (unsigned width = 1; width < runs; width *= 2) {
        // Runs r and r + width merged into one, for r a multiple of 2 width.
        int pairs = static_cast<int>((runs + 2 * width - 1) / (2 * width));
        parallelfor(runs, pairs, [&](int lo, int hi) {
            for (int q = lo; q < hi; q++) {
                unsigned a = 2 * width * static_cast<unsigned>(q);
                unsigned mid = std::min(a + width, runs), end = std::min(a + 2 * width, runs);
                std::inplace_merge(v.begin() + edge[a], v.begin() + edge[mid],
                                   v.begin() + edge[end]);
            }
        });
    }
}

} // namespace

int multipole::order() { return P; }
double multipole::ratio() { return THETA; }

void multipole::clear()
{
    n_ = 0;
    release(px_);
    release(py_);
    release(boxes_);
    release(mr_);
    release(mi_);
}

bool multipole::build(int n, const double *yr, const double *yi, unsigned threads)
{
    clear();
    if (n <= 0)
        return true;
    double xlo = yr[0], xhi = yr[0], ylo = yi[0], yhi = yi[0];
    for (int j = 0; j < n; j++) {
        if (!(std::fabs(yr[j]) <= 0x1p500 && std::fabs(yi[j]) <= 0x1p500))
            return false;
        xlo = std::min(xlo, yr[j]);
        xhi = std::max(xhi, yr[j]);
        ylo = std::min(ylo, yi[j]);
        yhi = std::max(yhi, yi[j]);
    }
    double h = std::max(xhi - xlo, yhi - ylo) * 0.5;
    if (!(h >= 0x1p-500))
        return false;
    // The bounding square, a little wider so that no point sits on its edge.
    h *= 1 + 0x1p-20;
    double cx = xlo * 0.5 + xhi * 0.5, cy = ylo * 0.5 + yhi * 0.5;
    const double cells = std::ldexp(1.0, DEPTH);
    const double scale = cells / (2 * h);
    const unsigned top = (1u << DEPTH) - 1;
    bigvec<unsigned long long> key(static_cast<std::size_t>(n));
    auto cell = [&](double v, double lo) {
        double c = std::floor((v - lo) * scale);
        return c <= 0 ? 0u : c >= top ? top : static_cast<unsigned>(c);
    };
    // The points in the order of (Morton index of their cell, index); the
    // keys and the copies on the threads, each point on its own.
    const unsigned use = std::min<unsigned>(std::max(threads, 1u), static_cast<unsigned>(n / SORTRUN + 1));
    auto each = [&](const std::function<void(int, int)> &fn) {
        if (use <= 1)
            fn(0, n);
        else
            parallelfor(use, n, fn);
    };
    bigvec<unsigned long long> sorted(key.size());
    bigvec<int> idx(static_cast<std::size_t>(n));
    px_.resize(key.size());
    py_.resize(key.size());
    if (n <= (1 << INDEXBITS)) {
        each([&](int lo, int hi) {
            for (int j = lo; j < hi; j++)
                key[j] = morton(cell(yr[j], cx - h), cell(yi[j], cy - h)) << INDEXBITS |
                         static_cast<unsigned long long>(j);
        });
        sortdistinct(key, use);
        each([&](int lo, int hi) {
            for (int t = lo; t < hi; t++) {
                idx[t] = static_cast<int>(key[t] & ((1ull << INDEXBITS) - 1));
                sorted[t] = key[t] >> INDEXBITS;
            }
        });
    } else {
        each([&](int lo, int hi) {
            for (int j = lo; j < hi; j++) {
                key[j] = morton(cell(yr[j], cx - h), cell(yi[j], cy - h));
                idx[j] = j;
            }
        });
        std::sort(idx.begin(), idx.end(), [&](int a, int b) {
            return key[a] < key[b] || (key[a] == key[b] && a < b);
        });
        each([&](int lo, int hi) {
            for (int t = lo; t < hi; t++)
                sorted[t] = key[idx[t]];
        });
    }
    each([&](int lo, int hi) {
        for (int t = lo; t < hi; t++) {
            px_[t] = yr[idx[t]];
            py_[t] = yi[idx[t]];
        }
    });
    n_ = n;
    boxes_.reserve(static_cast<std::size_t>(n / 8 + 16));
    grow(0, n, 0, cx, cy, h, sorted);
    mr_.assign(boxes_.size() * (P + 1), 0.0);
    mi_.assign(mr_.size(), 0.0);
    // The moments, the deepest boxes first; the boxes of one depth are
    // independent of each other.
    int deepest = 0;
    for (const box &b : boxes_)
        deepest = std::max(deepest, b.depth);
    std::vector<std::vector<int>> bydepth(static_cast<std::size_t>(deepest) + 1);
    for (int b = 0; b < static_cast<int>(boxes_.size()); b++)
        bydepth[boxes_[b].depth].push_back(b);
    for (int d = deepest; d >= 0; d--) {
        const std::vector<int> &list = bydepth[d];
        int m = static_cast<int>(list.size());
        // One thread per some thousand points' worth of boxes.
        unsigned use = std::min<unsigned>(std::max(threads, 1u), static_cast<unsigned>(m / 64 + 1));
        auto run = [&](int lo, int hi) {
            for (int t = lo; t < hi; t++)
                moments(list[t]);
        };
        if (use <= 1)
            run(0, m);
        else
            parallelfor(use, m, run);
    }
    return true;
}

// grow: the box of the sorted points [lo, hi) at the given depth, centre
// (cx, cy) and half side h, and the boxes below it; returns its index.  A
// box's radius is formed in moments(), once its children have theirs.
int multipole::grow(int lo, int hi, int depth, double cx, double cy, double h,
                    const bigvec<unsigned long long> &key)
{
    int b = static_cast<int>(boxes_.size());
    boxes_.push_back(box{cx, cy, 0, 0, lo, hi, {-1, -1, -1, -1}, depth});
    if (hi - lo <= LEAF || depth == DEPTH)
        return b;
    int shift = 2 * (DEPTH - 1 - depth);
    int from = lo;
    for (int q = 0; q < 4; q++) {
        int to = static_cast<int>(
            std::partition_point(key.begin() + from, key.begin() + hi,
                                 [&](unsigned long long k) {
                                     return static_cast<int>((k >> shift) & 3u) <= q;
                                 }) -
            key.begin());
        if (to > from) {
            double qx = cx + ((q & 1) ? 0.5 * h : -0.5 * h);
            double qy = cy + ((q & 2) ? 0.5 * h : -0.5 * h);
            int c = grow(from, to, depth + 1, qx, qy, 0.5 * h, key);
            boxes_[b].child[q] = c;
        }
        from = to;
    }
    return b;
}

// moments: the radius, moments and moment error of box b, its children's
// being done.
//
// A leaf: t_j = (dx / r, dy / r) is within 3u of the exact ratio (the
// difference and the quotient round each part once), and |t_j| <= 1; the
// power t_j^k, by k complex products of relative error below 2.3u each, is
// within 5.3 k u of t_j^k exact; the count terms of each sum add at most
// count u of the count.  So eps = (6P + count + 4) u.
// A box from its children: the term C(k,l) alpha^l beta^(k-l) m'_l carries
// the child's eps count' (since alpha + |beta| <= 1 and sum_l C(k,l)
// alpha^l |beta|^(k-l) <= 1) plus at most (5.3 k + 10) u of the bound
// count' on its modulus (the powers, three products, alpha and beta
// rounded); the at most 4 (k + 1) terms of each sum add 4 (P + 1) u of the
// count.  So eps = max eps' + (10P + 16) u.
void multipole::moments(int bi)
{
    box &b = boxes_[bi];
    const std::size_t base = static_cast<std::size_t>(bi) * (P + 1);
    double *mr = mr_.data() + base, *mi = mi_.data() + base;
    bool leaf = b.child[0] < 0 && b.child[1] < 0 && b.child[2] < 0 && b.child[3] < 0;
    if (leaf) {
        double r = 0;
        for (int j = b.lo; j < b.hi; j++) {
            double dx = px_[j] - b.cx, dy = py_[j] - b.cy;
            r = std::max(r, std::sqrt(dx * dx + dy * dy));
        }
        // Raised past the roundings of the distances (3u each), and kept
        // away from 0 for a leaf of points on its centre.
        b.r = std::max(r * (1 + 0x1p-48), 0x1p-600);
        for (int j = b.lo; j < b.hi; j++) {
            double tr = (px_[j] - b.cx) / b.r, ti = (py_[j] - b.cy) / b.r;
            double wr = 1, wi = 0;
            for (int k = 0; k <= P; k++) {
                mr[k] += wr;
                mi[k] += wi;
                double nr = wr * tr - wi * ti;
                wi = wr * ti + wi * tr;
                wr = nr;
            }
        }
        b.eps = (6.0 * P + (b.hi - b.lo) + 4) * UNIT;
        return;
    }
    double r = 0, eps = 0;
    for (int c : b.child) {
        if (c < 0)
            continue;
        const box &k = boxes_[c];
        double dx = k.cx - b.cx, dy = k.cy - b.cy;
        r = std::max(r, k.r + std::sqrt(dx * dx + dy * dy));
        eps = std::max(eps, k.eps);
    }
    b.r = r * (1 + 0x1p-48);
    b.eps = eps + (10.0 * P + 16) * UNIT;
    const tables &T = tab();
    for (int c : b.child) {
        if (c < 0)
            continue;
        const box &k = boxes_[c];
        const double *cr = mr_.data() + static_cast<std::size_t>(c) * (P + 1);
        const double *ci = mi_.data() + static_cast<std::size_t>(c) * (P + 1);
        double alpha = k.r / b.r;
        double br = (k.cx - b.cx) / b.r, bim = (k.cy - b.cy) / b.r;
        // a_l = alpha^l m'_l; the powers of beta.
        std::array<double, P + 1> ar, ai, pr, pi;
        double al = 1, qr = 1, qi = 0;
        for (int l = 0; l <= P; l++) {
            ar[l] = al * cr[l];
            ai[l] = al * ci[l];
            al *= alpha;
            pr[l] = qr;
            pi[l] = qi;
            double nr = qr * br - qi * bim;
            qi = qr * bim + qi * br;
            qr = nr;
        }
        for (int kk = 0; kk <= P; kk++) {
            double sr = 0, si = 0;
            for (int l = 0; l <= kk; l++) {
                double cb = T.binom[kk][l];
                double xr = ar[l] * pr[kk - l] - ai[l] * pi[kk - l];
                double xi = ar[l] * pi[kk - l] + ai[l] * pr[kk - l];
                sr += cb * xr;
                si += cb * xi;
            }
            mr[kk] += sr;
            mi[kk] += si;
        }
    }
}

// walk: for the point x, far(b, dx, dy, dist) on every box b taken whole
// (its radius at most THETA of its distance dist from x, (dx, dy) = x - its
// centre) and near(lo, hi) on every leaf that is not (its points [lo, hi)
// of the sorted ones), in one fixed
// order: depth first from the root, the children in index order.  Each
// point of the tree is in exactly one box taken whole or one leaf visited.
template <class Far, class Near>
void multipole::walk(double xr, double xi, Far &&far, Near &&near) const
{
    if (boxes_.empty())
        return;
    // Depth first, at most 3 boxes left waiting per level.
    int stack[4 * DEPTH + 8];
    int top = 0;
    stack[top++] = 0;
    while (top > 0) {
        const int bi = stack[--top];
        const box &b = boxes_[bi];
        double dx = xr - b.cx, dy = xi - b.cy;
        double dist = std::sqrt(dx * dx + dy * dy);
        if (b.r <= THETA * dist * (1 - 0x1p-40)) {
            far(bi, dx, dy, dist);
            continue;
        }
        if (b.child[0] < 0 && b.child[1] < 0 && b.child[2] < 0 && b.child[3] < 0) {
            near(b.lo, b.hi);
            continue;
        }
        for (int q = 3; q >= 0; q--)
            if (b.child[q] >= 0)
                stack[top++] = b.child[q];
    }
}

// walkgrouped: the walk with the far boxes' series formed four at a time.
// The walk's far boxes and leaves are kept in order in a short list;
// values(bi, dx, dy, vr, vi) forms the series of four boxes at once (four
// independent chains, which the processor overlaps, each by the same
// operations as alone: a short group repeats its last box), and the list is
// then handed on in the walk's order, far(bi, dx, dy, dist, vr, vi) for a
// box and near(lo, hi) for a leaf, so that every sum a kernel forms comes
// out the bits of summing box by box.
template <class Values, class Far, class Near>
void multipole::walkgrouped(double xr, double xi, Values &&values, Far &&far,
                            Near &&near) const
{
    struct item {
        int box, lo, hi; // a far box (box >= 0) or a leaf's [lo, hi)
        double dx, dy, dist, vr, vi;
    };
    constexpr int CAP = 64;
    item list[CAP];
    int len = 0, farat[4], nfar = 0;
    auto group = [&]() {
        if (nfar == 0)
            return;
        int bi[4];
        double dx[4], dy[4], vr[4], vi[4];
        for (int w = 0; w < 4; w++) {
            const item &it = list[farat[std::min(w, nfar - 1)]];
            bi[w] = it.box;
            dx[w] = it.dx;
            dy[w] = it.dy;
        }
        values(bi, dx, dy, vr, vi);
        for (int w = 0; w < nfar; w++) {
            list[farat[w]].vr = vr[w];
            list[farat[w]].vi = vi[w];
        }
        nfar = 0;
    };
    auto flush = [&]() {
        group();
        for (int t = 0; t < len; t++) {
            const item &it = list[t];
            if (it.box >= 0)
                far(it.box, it.dx, it.dy, it.dist, it.vr, it.vi);
            else
                near(it.lo, it.hi);
        }
        len = 0;
    };
    walk(
        xr, xi,
        [&](int bi, double dx, double dy, double dist) {
            farat[nfar++] = len;
            list[len++] = item{bi, 0, 0, dx, dy, dist, 0, 0};
            if (nfar == 4)
                group();
            if (len == CAP)
                flush();
        },
        [&](int lo, int hi) {
            list[len++] = item{-1, lo, hi, 0, 0, 0, 0, 0};
            if (len == CAP)
                flush();
        });
    flush();
}

void multipole::cauchy(double xr, double xi, double &sr, double &si, double &err,
                       double &near) const
{
    sr = si = 0;
    err = 0;
    near = HUGE_VAL;
    double acc = 0, terms = 0, count = 0;
    // Far: (1/u) sum_k m_k t^k, t = r / u, by Horner in t.
    auto values = [&](const int *bi, const double *dx, const double *dy, double *vr,
                      double *vi) {
        const double *mr[4], *mi[4];
        double wr[4], wi[4], tr[4], ti[4], hr[4], hi[4];
        for (int w = 0; w < 4; w++) {
            const std::size_t base = static_cast<std::size_t>(bi[w]) * (P + 1);
            mr[w] = mr_.data() + base;
            mi[w] = mi_.data() + base;
            smithdiv(1.0, 0.0, dx[w], dy[w], wr[w], wi[w]);
            tr[w] = boxes_[bi[w]].r * wr[w];
            ti[w] = boxes_[bi[w]].r * wi[w];
            hr[w] = mr[w][P];
            hi[w] = mi[w][P];
        }
        for (int k = P - 1; k >= 0; k--)
            for (int w = 0; w < 4; w++) {
                double nr = (hr[w] * tr[w] - hi[w] * ti[w]) + mr[w][k];
                hi[w] = (hr[w] * ti[w] + hi[w] * tr[w]) + mi[w][k];
                hr[w] = nr;
            }
        for (int w = 0; w < 4; w++) {
            vr[w] = hr[w] * wr[w] - hi[w] * wi[w];
            vi[w] = hr[w] * wi[w] + hi[w] * wr[w];
        }
    };
    auto far = [&](int bi, double, double, double dist, double vr, double vi) {
        const box &b = boxes_[bi];
        sr += vr;
        si += vi;
        // Error: the tail, the moments' eps count, Horner's rounding
        // ((4P + 4) u of sum |m_k| tb^k <= count / (1 - tb)), the
        // relative error 11u of t (moving the sum by at most
        // 11u count tb / (1 - tb)^2), and 1/u and the last product
        // (about 16u): over |u| >= dist (1 - 3u).
        double tb = b.r / dist, cnt = static_cast<double>(b.hi - b.lo);
        double tail = tailpower(tb);
        acc += cnt / dist *
               ((tail + b.eps + (4.0 * P + 20) * UNIT) / (1 - tb) +
                11 * UNIT * tb / ((1 - tb) * (1 - tb)));
        terms += std::fabs(vr) + std::fabs(vi);
        count += 1;
        double gap = dist * (1 - tb) * (1 - 0x1p-40);
        near = std::min(near, gap * gap * (1 - 0x1p-40));
    };
    auto leaf = [&](int lo, int hi) {
        for (int j = lo; j < hi; j++) {
            double ux = xr - px_[j], uy = xi - py_[j];
            if (ux == 0 && uy == 0)
                continue;
            double tr, ti;
            recip(ux, uy, tr, ti);
            sr += tr;
            si += ti;
            double m = std::fabs(tr) + std::fabs(ti);
            // Each term within 12u of its exact value, and the pair
            // within u of the exact difference (another 2u).
            acc += 14 * UNIT * m;
            terms += m;
            count += 1;
            double q = ux * ux + uy * uy;
            near = std::min(near, q * (1 - 0x1p-40));
        }
    };
    walkgrouped(xr, xi, values, far, leaf);
    // The sums of the parts: each adds at most count u of the moduli of
    // its terms (gamma_count, below 1.01 count u for count u < 0.01).
    err = (acc + 1.01 * count * UNIT * terms) * BOUNDUP;
}

void multipole::logsum(double xr, double xi, double &l, double &err, int &same) const
{
    l = 0;
    err = 0;
    same = 0;
    const tables &T = tab();
    double acc = 0, terms = 0, count = 0;
    // Far: count log2|u| - (1/ln 2) Re sum_{k>=1} m_k t^k / k; the series
    // of four boxes at once (its real part in vr).
    auto values = [&](const int *bi, const double *dx, const double *dy, double *vr,
                      double *vi) {
        const double *mr[4], *mi[4];
        double tr[4], ti[4], hr[4], hi[4];
        for (int w = 0; w < 4; w++) {
            const std::size_t base = static_cast<std::size_t>(bi[w]) * (P + 1);
            mr[w] = mr_.data() + base;
            mi[w] = mi_.data() + base;
            double wr, wi;
            smithdiv(1.0, 0.0, dx[w], dy[w], wr, wi);
            tr[w] = boxes_[bi[w]].r * wr;
            ti[w] = boxes_[bi[w]].r * wi;
            hr[w] = mr[w][P] * T.inv[P];
            hi[w] = mi[w][P] * T.inv[P];
        }
        for (int k = P - 1; k >= 1; k--)
            for (int w = 0; w < 4; w++) {
                double nr = (hr[w] * tr[w] - hi[w] * ti[w]) + mr[w][k] * T.inv[k];
                hi[w] = (hr[w] * ti[w] + hi[w] * tr[w]) + mi[w][k] * T.inv[k];
                hr[w] = nr;
            }
        for (int w = 0; w < 4; w++) {
            vr[w] = hr[w] * tr[w] - hi[w] * ti[w];
            vi[w] = 0;
        }
    };
    auto far = [&](int bi, double dx, double dy, double dist, double series, double) {
        const box &b = boxes_[bi];
        double cnt = static_cast<double>(b.hi - b.lo);
        double lg = log2mod(dx, dy);
        double head = cnt * lg;
        double v = head - series * INVLN2;
        l += v;
        // Error: log2|u| within 20u + u |lg| (and 2u from the rounding
        // of u itself), times count, rounded once more; the series'
        // tail, its moments' eps, Horner's rounding with the 1/k
        // (4P + 8) u and t's 11u, each of count tb / (1 - tb) at most,
        // times 1/ln 2; the last difference, u of its result.
        double tb = b.r / dist;
        double tail = tailpower(tb) / ((P + 1) * (1 - tb));
        acc += cnt * (22 * UNIT + 2 * UNIT * std::fabs(lg)) +
               cnt * INVLN2 * 1.01 *
                   (tail + (b.eps + (4.0 * P + 24) * UNIT) * tb / (1 - tb)) +
               UNIT * std::fabs(v);
        terms += std::fabs(v);
        count += 1;
    };
    auto leaf = [&](int lo, int hi) {
        for (int j = lo; j < hi; j++) {
            double ux = xr - px_[j], uy = xi - py_[j];
            if (ux == 0 && uy == 0) {
                same++;
                continue;
            }
            double v = log2mod(ux, uy);
            l += v;
            // log2mod's 20u and u of the result, and the rounding of
            // the difference (relative u, under 2u in log2).
            acc += 22 * UNIT + UNIT * std::fabs(v);
            terms += std::fabs(v);
            count += 1;
        }
    };
    walkgrouped(xr, xi, values, far, leaf);
    err = (acc + 1.01 * count * UNIT * terms) * BOUNDUP;
}

} // namespace detail
} // namespace vq
