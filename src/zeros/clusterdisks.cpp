// Proven disks for clusters of approximations: a multiple zero (or a close
// cluster of zeros) draws m approximations onto a small circle around it,
// and the Weierstrass radii of those m points, n times their corrections,
// are far larger than the circle.  Here each such cluster gets one disk
// around its centre proven by Pellet's test to hold exactly m zeros, and
// the radii of all points are formed anew so that the union of the disks
// keeps its promise (every zero inside, m zeros in a component of m disks)
// with the cluster's points in disks of the cluster's size.
//
// The argument.  Let W_j = p(z_j) / (a_0 prod_{i != j} (z_j - z_i)) be the
// Weierstrass corrections of n distinct points.  Then, by Lagrange's
// interpolation at the z_j,
//     p(z) = a_0 prod_j (z - z_j) (1 + sum_j W_j / (z - z_j)).
// Let the groups g have centres c_g and radii r_g < R_g such that the disk
// |z - c_g| <= r holds exactly m_g zeros of p for r = r_g and r = R_g
// (Pellet's test below, which also proves no zero on those circles), and
// every member z_k of g lies in |z - c_g| < R_g.  Give each other point j a
// radius rho_j with
//     sum_{j not in a group} |W_j| / rho_j + S <= 1,
//     S = sum_g sum_{k in g} |W_k| / (R_g - |z_k - c_g|).
// Let V be the union of the disks |z - c_g| <= R_g and |z - z_j| <= rho_j.
// Outside V every term is smaller than its share, so |sum_j W_j / (z - z_j)|
// < 1, and the same holds for t W_j, t in [0, 1]: no polynomial
// p_t = a_0 prod (z - z_j) + t (p - a_0 prod (z - z_j)) (degree n, leading
// coefficient a_0) has a zero outside V.  Its zeros move continuously from
// the z_j (t = 0) to those of p (t = 1), so each component of V holds as
// many zeros of p as points z_j.  If the disks |z - c_g| <= R_g are disjoint
// from each other and from every other point's disk, each of them is a
// component with m_g zeros, all in |z - c_g| <= r_g, and the others are
// components of the points' disks.  The members of g then get the radii
// r_g + |z_k - c_g| (each disk holds |z - c_g| <= r_g); when r_g + 2|z_k -
// c_g| <= R_g they lie inside |z - c_g| <= R_g, away from every other disk,
// and their union is a component of m_g disks holding exactly the m_g
// zeros of the cluster.  Every zero outside the groups' disks lies in the
// other points' disks, which form the rest of V unchanged.  So the new
// radii keep the promise; the other points' radii are rad_j (n - M) /
// (n (1 - S)) for M members in all (rad_j >= n |W_j|), smaller than before
// when S < M / n.
#include "zeros_internal.h"
#include "eft.h"
#include "progress.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <numeric>
#include <vector>

namespace vq {
namespace detail {

namespace {

// A candidate group while its disk is formed.
struct candidate {
    wvec<int> members;
    double cr = 0, ci = 0; // centre
    double r = 0, big = 0; // Pellet's inner and outer radii (0: none)
    int mirror = -1;       // real coefficients: the group of the conjugates
                           // (itself when its centre is real)
    bool alive = true;
};

// An upper bound on |x + i y| (modbounds), without the C library's hypot,
// whose bits differ between libraries: every operation here is one IEEE
// operation or exact, so the disks are the same bits on every platform.
double modup(double x, double y)
{
    double lo, hi;
    modbounds(x, y, lo, hi);
    return hi;
}

// Double-word arithmetic (Joldes, Muller and Popescu 2017): values hi + lo
// with |lo| <= u |hi|.  ddadd is their accurate sum (relative error at most
// 3u^2 + 13u^3), ddmul their product by a double (at most 1.5u^2 + 4u^3);
// Fast2Sum is written as twosum, which returns the same two doubles
// wherever Fast2Sum's condition holds.
VQ_INLINE void ddadd(double ah, double al, double bh, double bl, double &zh,
                     double &zl)
{
    double sh, sl, th, tl, vh, vl;
    twosum(ah, bh, sh, sl);
    twosum(al, bl, th, tl);
    twosum(sh, sl + th, vh, vl);
    twosum(vh, tl + vl, zh, zl);
}

VQ_INLINE void ddmul(double xh, double xl, double y, double &zh, double &zl)
{
    double ch, cl, th, tl;
    twoprod(xh, y, ch, cl);
    twosum(ch, xl * y, th, tl);
    twosum(th, tl + cl, zh, zl);
}

// taylor: b_k = p^(k)(c) / k! for k = 0 .. kmax by repeated synthetic
// division, the passes k <= kdd in double-word arithmetic, with bounds
// e_k >= |computed b_k - b_k|.
//   [in]  n, ar, ai  degree and n + 1 coefficients, highest power first
//   [in]  cr, ci     the point
//   [in]  kmax, kdd  the last coefficient wanted, 0 <= kmax <= n, and the
//                    last formed in double words (-1 for none)
//   [out] br, bi     kmax + 1 computed coefficients, rounded to doubles
//   [out] err        kmax + 1 bounds on their errors; +inf where the
//                    absolute sums overflow or a value is not finite
// Pass k replaces t[j] by t[j] + c t[j - 1] for j = 1 .. n - k and leaves
// b_k in t[n - k].  Every node is linear in the a_j, so the computed b_k is
// the sum over the paths from a_j to b_k of a_j c^(j-k) times one factor
// (1 + theta) per rounding on the path: a path visits at most n + 1 nodes,
// each with one addition and at most one multiplication by c.  In double,
// |theta| <= u for a complex sum and sqrt(5) u < 3u for a complex product
// (Brent, Percival and Zimmermann 2007), so |computed b_k - b_k| <=
// ((1 + 3u)^(2n+2) - 1) S_k, where S_k is the same scheme run exactly on
// |a_j| and |c|.  In double words each part of a sum is within 3.01u^2 of
// its own exact value, |theta| <= 3.01u^2, and each part of a product,
// xr cr - xi ci say, is within 1.51u^2 (|xr cr| + |xi ci|) + 3.01u^2 |sum|
// <= 4.6u^2 |x| |c| (Cauchy-Schwarz), |theta| <= 6.6u^2 in modulus: the
// bound is ((1 + 6.6u^2)(1 + 3.01u^2))^(n+1) - 1 <= 9.7 (n + 1) u^2 (1 +
// 2^-80).  A value rounded from double words to a double moves by at most
// its low parts, added to its bound; the double passes after the double-
// word ones are only more accurate than the first bound says.  Run in
// double on positive numbers the absolute scheme gives at least S_k (1 -
// u)^(2n+2), within a factor 1 + 2^-20 for n u <= 2^-23.  So e_k is
// TAYLORERR (n + 1) u (double) or TAYLORERR2 (n + 1) u^2 (double words)
// times the computed absolute sum, plus the low parts; the constants leave
// room for the rounding of that product.  An operation that underflows
// adds at most 2^-1071 to a part (2^-1070 in modulus, the error terms of
// twoprod included); adding 2^-960 to every node of the absolute scheme,
// times the smaller factor of at least 10 u^2 > 2^-103, covers that and
// what it grows into downstream.
void taylor(int n, const double *ar, const double *ai, double cr, double ci,
            int kmax, int kdd, double *br, double *bi, double *err)
{
    wvec<double> th(ar, ar + n + 1), tih(ai, ai + n + 1);
    wvec<double> tl(th.size(), 0.0), til(th.size(), 0.0), ts(th.size());
    for (int j = 0; j <= n; j++)
        ts[j] = std::fabs(ar[j]) + std::fabs(ai[j]);
    const double mc = std::fabs(cr) + std::fabs(ci); // l1 >= the modulus
    const double fac = TAYLORERR * (n + 1.0) * UNIT;
    const double fac2 = TAYLORERR2 * (n + 1.0) * UNIT * UNIT;
    for (int k = 0; k <= kmax; k++) {
        if (k <= kdd) {
            for (int j = 1; j <= n - k; j++) {
                // t[j] += c t[j - 1], part by part in double words.
                double ah, al, bh, bl, prh, prl, pih, pil;
                ddmul(th[j - 1], tl[j - 1], cr, ah, al);
                ddmul(tih[j - 1], til[j - 1], ci, bh, bl);
                ddadd(ah, al, -bh, -bl, prh, prl);
                ddmul(th[j - 1], tl[j - 1], ci, ah, al);
                ddmul(tih[j - 1], til[j - 1], cr, bh, bl);
                ddadd(ah, al, bh, bl, pih, pil);
                ddadd(th[j], tl[j], prh, prl, th[j], tl[j]);
                ddadd(tih[j], til[j], pih, pil, tih[j], til[j]);
                ts[j] += mc * ts[j - 1] + 0x1p-960;
            }
        } else {
            for (int j = 1; j <= n - k; j++) {
                double pr = th[j - 1] * cr - tih[j - 1] * ci;
                double pi = th[j - 1] * ci + tih[j - 1] * cr;
                th[j] += pr;
                tih[j] += pi;
                ts[j] += mc * ts[j - 1] + 0x1p-960;
            }
        }
        int at = n - k;
        double low = std::fabs(tl[at]) + std::fabs(til[at]); // 0 after kdd
        br[k] = th[at] + tl[at];
        bi[k] = tih[at] + til[at];
        double s = ts[at];
        double e = up((k <= kdd ? fac2 : fac) * s) + low;
        err[k] = std::isfinite(s) && std::isfinite(br[k]) && std::isfinite(bi[k])
                     ? up(e)
                     : HUGE_VAL;
        if (k == kdd) {
            // The rest in double.
            for (int j = 0; j <= n - k; j++) {
                th[j] += tl[j];
                tih[j] += til[j];
                tl[j] = til[j] = 0;
            }
        }
    }
}

// pellet: whether |b_m| > sum_{k != m} |b_k| r^(k-m) holds for the exact
// Taylor coefficients at c, proven from the computed ones and their error
// bounds; then p has exactly m zeros in |z - c| < r and none on the circle
// (Rouche against b_m (z - c)^m).
//   [in] n     degree
//   [in] low   a lower bound on |b_m|
//   [in] bnd   n + 1 upper bounds on |b_k| (entry m unused)
//   [in] bmax  the largest of them
//   [in] m, r  the count and the radius, r > 0
// Each term of the right side carries at most 2n + 2 roundings (1 / r and
// its powers, 2n; the product, 1; the sum, n, counted with the term),
// covered by the factor 1 + (3n + 10) u.  A power that underflows is
// covered by the absolute slack (n + 1) 2^-1000 bmax.
bool pellet(int n, double low, const double *bnd, double bmax, int m, double r)
{
    if (!(low > 0))
        return false;
    double rhs = 0;
    double q = 1 / r, pw = 1;
    for (int k = m - 1; k >= 0; k--) {
        pw *= q;
        rhs += bnd[k] * pw;
    }
    pw = 1;
    for (int k = m + 1; k <= n; k++) {
        pw *= r;
        rhs += bnd[k] * pw;
    }
    rhs = rhs * (1 + (3.0 * n + 10) * UNIT) + (n + 1.0) * 0x1p-1000 * bmax;
    return std::isfinite(rhs) && low > rhs;
}

// Refines the centre of a cluster of m by Newton's method on p^(m-1), whose
// zero it is when the cluster is one m-fold zero: c <- c - b_(m-1) / (m b_m).
// Steps stop when one no longer shrinks, or after CENTRESTEPS; a centre that
// would leave the disk of the cluster's points (radius spread) is not taken.
void refinecentre(int n, const double *ar, const double *ai, int m,
                  double spread, bool real, double &cr, double &ci)
{
    wvec<double> br(static_cast<std::size_t>(m) + 1), bi(br.size()), e(br.size());
    double xr = cr, xi = ci, last = HUGE_VAL;
    for (int s = 0; s < CENTRESTEPS; s++) {
        taylor(n, ar, ai, xr, xi, m, m, br.data(), bi.data(), e.data());
        double dr = br[m] * m, di = bi[m] * m;
        if (dr == 0 && di == 0)
            return;
        double hr, hi;
        smithdiv(br[m - 1], bi[m - 1], dr, di, hr, hi);
        if (real)
            hi = 0;
        double step = std::fabs(hr) + std::fabs(hi);
        if (!std::isfinite(step) || step >= last)
            break;
        last = step;
        xr -= hr;
        xi -= hi;
        if (!(modup(xr - cr, xi - ci) <= spread))
            return;
    }
    cr = xr;
    ci = xi;
}

// The disk of one group: refined centre, then Pellet's radii, the inner one
// near the smallest that passes, the outer one near the largest, both below
// limit, searched from the smallest the terms below m allow; big = 0 when
// no radius passes.
void pelletdisk(int n, const double *ar, const double *ai, const double *zr,
                const double *zi, bool real, double limit, candidate &g)
{
    int m = static_cast<int>(g.members.size());
    double sr = 0, si = 0;
    for (int k : g.members) {
        sr += zr[k];
        si += zi[k];
    }
    g.cr = sr / m;
    g.ci = real ? 0.0 : si / m;
    double spread = 0;
    for (int k : g.members)
        spread = std::max(spread, modup(zr[k] - g.cr, zi[k] - g.ci));
    refinecentre(n, ar, ai, m, spread, real, g.cr, g.ci);
    wvec<double> br(static_cast<std::size_t>(n) + 1), bi(br.size()), e(br.size());
    taylor(n, ar, ai, g.cr, g.ci, n, m, br.data(), bi.data(), e.data());
    // |b_m| below and |b_k| above: the bounds of the computed modulus less
    // and plus the error bounds, each operation rounded the safe way.
    double bm, bmhi;
    modbounds(br[m], bi[m], bm, bmhi);
    if (!(bm > 0) || !(bmhi < HUGE_VAL))
        return;
    const double low = down(bm - up(e[m]));
    wvec<double> bnd(br.size());
    double bmax = 0;
    for (int k = 0; k <= n; k++) {
        bnd[k] = up(modup(br[k], bi[k]) + e[k]);
        bmax = std::max(bmax, bnd[k]);
    }
    // The search starts at a power of 2 below the smallest radius the terms
    // below m allow, (B_k / |b_m|)^(1/(m-k)) (exponents only, so no
    // library function decides the bits).
    int e0 = -1000;
    for (int k = 0; k < m; k++) {
        double t = bnd[k] / bm;
        if (!(t > 0) || !(t < HUGE_VAL))
            continue;
        int ek = std::ilogb(t), d = m - k;
        ek = ek >= 0 ? ek / d : -((-ek + d - 1) / d);
        e0 = std::max(e0, ek - 1);
    }
    const double r0 = std::ldexp(1.0, e0);
    // Pellet's inequality, divided by r^m, is a constant less a sum of
    // terms convex in log r: it holds on an interval of log r.  Doubling
    // from r0 finds a radius inside it, three bisections in log r (geometric
    // means) bring the inner end to within a factor 2^(1/8), and steps of
    // sqrt(2) from there find the outer end to within that factor.
    auto holds = [&](double r) { return pellet(n, low, bnd.data(), bmax, m, r); };
    double lo = r0, hi = 2 * r0;
    while (hi <= limit && !holds(hi)) {
        lo = hi;
        hi *= 2;
    }
    if (!(hi <= limit))
        return;
    for (int t = 0; t < 3; t++) {
        double mid = std::sqrt(lo) * std::sqrt(hi);
        if (holds(mid))
            hi = mid;
        else
            lo = mid;
    }
    g.r = hi;
    g.big = hi;
    for (double t = hi * 1.4142135623730951; t <= limit && holds(t); t *= 1.4142135623730951)
        g.big = t;
}

// pelletdisk, or the disk memo holds for the same cluster.
void memodisk(int n, const double *ar, const double *ai, const double *zr,
              const double *zi, bool real, double limit, candidate &g, pelletmemo *memo)
{
    if (!memo) {
        pelletdisk(n, ar, ai, zr, zi, real, limit, g);
        return;
    }
    const int m = static_cast<int>(g.members.size());
    wvec<double> key;
    key.reserve(2 * g.members.size());
    for (int k : g.members) {
        key.push_back(zr[k]);
        key.push_back(zi[k]);
    }
    if (const pelletmemo::disk *d = memo->find(key.data(), m, real, limit)) {
        g.cr = d->cr;
        g.ci = d->ci;
        g.r = d->r;
        g.big = d->big;
        return;
    }
    pelletdisk(n, ar, ai, zr, zi, real, limit, g);
    memo->add(key.data(), m, real, limit, {g.cr, g.ci, g.r, g.big});
}

} // namespace

const pelletmemo::disk *pelletmemo::find(const double *key, int m, bool real,
                                         double limit) const
{
    // (A linear search: each entry stands for a Taylor expansion of O(n^2),
    // and the limits, compared first, set almost all apart at once.)
    const std::size_t len = 2 * static_cast<std::size_t>(m) * sizeof(double);
    for (const entry &e : entries)
        if (std::memcmp(&e.limit, &limit, sizeof limit) == 0 && e.m == m && e.real == real &&
            std::memcmp(keys.data() + e.at, key, len) == 0)
            return &e.d;
    return nullptr;
}

void pelletmemo::add(const double *key, int m, bool real, double limit, const disk &d)
{
    entries.push_back({keys.size(), m, real, limit, d});
    keys.insert(keys.end(), key, key + 2 * static_cast<std::size_t>(m));
}

void clusterdisks(int n, const double *ar, const double *ai, const double *zr,
                  const double *zi, double *rad, int pairsfrom,
                  wvec<clusterdisk> &out, pelletmemo *memo)
{
    stagebegins(STAGECLUSTERDISKS);
    out.clear();
    if (n < 2)
        return;
    wvec<int> size(static_cast<std::size_t>(n));
    componentsizes(components(n, zr, zi, rad), size.data());
    wvec<int> cand;
    for (int i = 0; i < n; i++)
        if (size[i] > 1 && rad[i] < HUGE_VAL)
            cand.push_back(i);
    if (cand.empty())
        return;

    // The points of each cluster: the components of the candidates' disks
    // of radius LINKFACTOR rad / n, LINKFACTOR times their corrections'
    // bounds (the m points of an m-fold zero lie on a circle of radius about
    // m |W| around it, neighbours about 2 pi |W| apart).
    wvec<double> cr(cand.size()), ci(cand.size()), link(cand.size());
    for (std::size_t t = 0; t < cand.size(); t++) {
        cr[t] = zr[cand[t]];
        ci[t] = zi[cand[t]];
        link[t] = LINKFACTOR * rad[cand[t]] / n;
    }
    wvec<int> lab = components(static_cast<int>(cand.size()), cr.data(),
                                      ci.data(), link.data());
    wvec<int> label(static_cast<std::size_t>(n), -1);
    wvec<candidate> groups;
    {
        wvec<int> at(cand.size(), -1);
        for (std::size_t t = 0; t < cand.size(); t++) {
            int root = lab[t];
            if (at[root] < 0) {
                at[root] = static_cast<int>(groups.size());
                groups.emplace_back();
            }
            groups[at[root]].members.push_back(cand[t]);
            label[cand[t]] = at[root];
        }
    }
    for (candidate &g : groups)
        if (g.members.size() < 2)
            g.alive = false;
    for (candidate &g : groups)
        if (!g.alive)
            for (int k : g.members)
                label[k] = -1;

    // With real coefficients (pairsfrom >= 0: points 0 .. pairsfrom - 1 real,
    // then conjugate pairs) the linking is symmetric, to the bit: a group is
    // its own mirror or has one made of the conjugates of its points.  The
    // disk is formed once, on the group whose first point is real or upper,
    // and mirrored, so that the radii stay equal within each pair.
    auto partner = [&](int k) {
        if (k < pairsfrom)
            return k;
        return (k - pairsfrom) % 2 == 0 ? k + 1 : k - 1;
    };
    if (pairsfrom >= 0)
        for (std::size_t g = 0; g < groups.size(); g++)
            if (groups[g].alive)
                groups[g].mirror = label[partner(groups[g].members[0])];

    // Pellet's disks, each below half the distance from the cluster's mean
    // to the nearest point outside it.
    for (std::size_t g = 0; g < groups.size(); g++) {
        candidate &c = groups[g];
        if (!c.alive)
            continue;
        if (pairsfrom >= 0 && c.mirror != static_cast<int>(g)) {
            int k = c.members[0];
            if (zi[k] < 0)
                continue; // formed from its mirror below
        }
        double mr = 0, mi = 0;
        for (int k : c.members) {
            mr += zr[k];
            mi += zi[k];
        }
        mr /= static_cast<double>(c.members.size());
        mi /= static_cast<double>(c.members.size());
        double near = HUGE_VAL;
        for (int j = 0; j < n; j++)
            if (label[j] != static_cast<int>(g))
                near = std::min(near, modup(zr[j] - mr, zi[j] - mi));
        // (A cluster of every point has no outside: its disk needs only to
        // stay in the range of doubles.)
        bool real = pairsfrom >= 0 && c.mirror == static_cast<int>(g);
        memodisk(n, ar, ai, zr, zi, real, std::min(0.5 * near, 0x1p600), c, memo);
    }
    if (pairsfrom >= 0)
        for (candidate &c : groups) {
            if (!c.alive || c.mirror < 0 || zi[c.members[0]] >= 0)
                continue;
            const candidate &u = groups[c.mirror];
            c.cr = u.cr;
            c.ci = -u.ci;
            c.r = u.r;
            c.big = u.big;
        }
    for (candidate &c : groups)
        if (c.alive && !(c.big > 0))
            c.alive = false;
    // A group and its mirror live or die together.
    auto kill = [&](candidate &c) {
        c.alive = false;
        if (c.mirror >= 0)
            groups[c.mirror].alive = false;
    };

    // The conditions of the argument above, checked with the radii they
    // give, every quantity rounded the safe way (modbounds for distances,
    // up and down for each operation); a group that fails one is dropped
    // (its points become others) and the rest checked again.
    wvec<double> old(rad, rad + n), dist(old.size()), fresh(old.size());
    for (;;) {
        for (int i = 0; i < n; i++)
            label[i] = -1;
        for (std::size_t g = 0; g < groups.size(); g++)
            if (groups[g].alive)
                for (int k : groups[g].members)
                    label[k] = static_cast<int>(g);
        // The members' radii r_g + |z_k - c_g|, inside the outer disk; S
        // rounded up, with |W_k| <= rad_k / n.
        double s = 0, largest = 0;
        int members = 0;
        candidate *worst = nullptr;
        bool failed = false;
        for (candidate &c : groups) {
            if (!c.alive)
                continue;
            double share = 0;
            for (int k : c.members) {
                double lo, hi;
                modbounds(zr[k] - c.cr, zi[k] - c.ci, lo, hi);
                dist[k] = hi;
                fresh[k] = std::max(up(c.r + hi), 0x1p-1022);
                double den = down(c.big - hi);
                if (!(up(hi + fresh[k]) <= c.big) || !(den > 0)) {
                    kill(c);
                    failed = true;
                    break;
                }
                double t = up(up(old[k] / n) / den);
                s = up(s + t);
                share = up(share + t);
                members++;
            }
            if (failed)
                break;
            if (share > largest) {
                largest = share;
                worst = &c;
            }
        }
        if (failed)
            continue;
        if (members == 0)
            return;
        if (!(down(1 - s) > 0)) {
            // The other points would have no share left: the group with the
            // largest goes (a point of a cluster that another point of it
            // nearly meets has a large correction).
            kill(*worst);
            continue;
        }
        const double scale = up(up(static_cast<double>(n - members) / n) / down(1 - s));
        for (int j = 0; j < n; j++)
            if (label[j] < 0)
                fresh[j] = std::max(up(old[j] * scale), 0x1p-1022);
        // Disjointness: each group's outer disk from the other points' disks
        // and from the other groups' outer disks.
        for (std::size_t g = 0; g < groups.size() && !failed; g++) {
            candidate &c = groups[g];
            if (!c.alive)
                continue;
            for (int j = 0; j < n && !failed; j++) {
                if (label[j] >= 0)
                    continue;
                double lo, hi;
                modbounds(zr[j] - c.cr, zi[j] - c.ci, lo, hi);
                if (!(lo > up(c.big + fresh[j]))) {
                    kill(c);
                    failed = true;
                }
            }
            for (std::size_t h = g + 1; h < groups.size() && !failed; h++) {
                const candidate &o = groups[h];
                if (!o.alive)
                    continue;
                double lo, hi;
                modbounds(o.cr - c.cr, o.ci - c.ci, lo, hi);
                if (!(lo > up(c.big + o.big))) {
                    kill(c);
                    failed = true;
                }
            }
        }
        if (failed)
            continue;
        std::copy(fresh.begin(), fresh.end(), rad);
        for (const candidate &c : groups)
            if (c.alive)
                out.push_back({c.members, c.cr, c.ci, c.r});
        return;
    }
}

} // namespace detail
} // namespace vq
