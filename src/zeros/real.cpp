// Real coefficients: starting points on the upper half-plane and the real
// axis, Aberth-Ehrlich sweeps that move only those, the conjugates following
// to the bit, and radii made equal within each pair.  The route (realzeros):
// realpolish from starting points of its own; while a zero is left unproven,
// realretry from where that ended, then from the finder's zeros.
#include "zeros_internal.h"
#include "circles.h"
#include "sweep.h"

#include "solver_internal.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

namespace vq {
namespace detail {

namespace {

// What the real path hands down to its sweeps and radii: the threads for one
// polynomial (from degree THREADMIN on), whether the fast pieces of high
// degree are taken where they pay (route::quadratic takes none), and the
// cluster disks its candidates have formed so far (null: none kept).
struct realrun {
    unsigned threads;
    bool fast;
    pelletmemo *disks;
};

// How fold makes its pairs.
enum class pairing {
    inorder, // the upper points in their order
    matched, // each upper point with the lower point nearest its conjugate
};

// fold: n points closed under conjugation from n arbitrary ones.
//   [in]  n       number of points, 1 or more
//   [in]  pr, pi  the points (points the complex sweeps have polished)
//   [in]  tau     a point goes on the real axis when |Im| <= tau l1(z)
//   [in]  how     how the pairs are made (below)
//   [out] zr, zi  r real points (zi = 0), then (n - r) / 2 pairs, the upper
//                 member first and its conjugate after it
//   [out] r       the number of real points
// The real points are the real parts of the points near the axis.
// inorder: if the others are odd in number, the one nearest the axis
// (relative to its modulus) joins the real points.  The upper members are
// the points above the axis in their order, cut to (n - r) / 2; if too few,
// the conjugates of the points below follow, those farthest from every
// upper point first.
// matched: of the pairs (u, l) of an upper point u and a lower point l with
// |u - conj l| (l1) at most twice their distances to the axis, nearest
// first, ties in index order, each is taken while both its points are free,
// and goes out as the mean of u and conj l with its conjugate; the points
// left unmatched join the real points.  Near a multiple real zero the
// complex sweeps' points scatter on a small circle with unequal numbers
// above and below the axis: inorder then moves a point of one cluster to
// another, while matched keeps every cluster's count (an extra point above
// one multiple zero and one below another go to the axis each, not into one
// pair between them).  O(n^2 log n), so tried only where inorder leaves
// disks that meet.
// With src, src[k] is the index i of the point folded point k comes from,
// or ~i where it comes from that point's conjugate (a lower member, or an
// upper member made from a lower point); a pair's mean counts as its upper
// point.
void fold(int n, const double *pr, const double *pi, double tau, pairing how,
          double *zr, double *zi, int &r, int *src = nullptr)
{
    wvec<int> reals, up, low;
    for (int i = 0; i < n; i++) {
        double m = std::fabs(pr[i]) + std::fabs(pi[i]);
        if (std::fabs(pi[i]) <= tau * m)
            reals.push_back(i);
        else if (pi[i] > 0)
            up.push_back(i);
        else
            low.push_back(i);
    }
    wvec<point> re, hi;
    wvec<int> hisrc; // the upper members' sources (src)
    if (src)
        hisrc.reserve(static_cast<std::size_t>(n) / 2 + 1);
    if (how == pairing::matched) {
        struct match {
            double d;
            int u, l;
        };
        wvec<match> c;
        for (int u : up)
            for (int l : low) {
                double d = std::fabs(pr[u] - pr[l]) + std::fabs(pi[u] + pi[l]);
                if (d <= 2 * (pi[u] - pi[l]))
                    c.push_back({d, u, l});
            }
        std::sort(c.begin(), c.end(), [](const match &a, const match &b) {
            if (a.d != b.d)
                return a.d < b.d;
            return a.u != b.u ? a.u < b.u : a.l < b.l;
        });
        wvec<char> used(static_cast<std::size_t>(n), 0);
        for (const match &x : c) {
            if (used[x.u] || used[x.l])
                continue;
            used[x.u] = used[x.l] = 1;
            hi.push_back({0.5 * (pr[x.u] + pr[x.l]), 0.5 * (pi[x.u] - pi[x.l])});
            hisrc.push_back(x.u);
        }
        for (wvec<int> *s : {&up, &low})
            for (int i : *s)
                if (!used[i])
                    reals.push_back(i);
        for (int i : reals)
            re.push_back({pr[i], 0.0});
        r = static_cast<int>(re.size());
    } else {
        if ((n - static_cast<int>(reals.size())) % 2 != 0) {
            // The non-real points are odd in number, hence at least one.
            wvec<int> *from = nullptr;
            std::size_t at = 0;
            double best = HUGE_VAL;
            for (wvec<int> *s : {&up, &low}) {
                for (std::size_t t = 0; t < s->size(); t++) {
                    int i = (*s)[t];
                    double q = std::fabs(pi[i]) / (std::fabs(pr[i]) + std::fabs(pi[i]));
                    if (q < best) {
                        best = q;
                        from = s;
                        at = t;
                    }
                }
            }
            reals.push_back((*from)[at]);
            from->erase(from->begin() + static_cast<std::ptrdiff_t>(at));
        }
        r = static_cast<int>(reals.size());
        std::size_t q = static_cast<std::size_t>((n - r) / 2);
        for (int i : reals)
            re.push_back({pr[i], 0.0});
        for (std::size_t t = 0; t < up.size() && hi.size() < q; t++) {
            hi.push_back({pr[up[t]], pi[up[t]]});
            hisrc.push_back(up[t]);
        }
        if (hi.size() < q) {
            // Conjugates of the lower points, farthest (l1) from the upper
            // points first; ties in index order.
            wvec<std::pair<double, int>> far;
            for (int i : low) {
                double best = HUGE_VAL;
                for (const point &h : hi)
                    best = std::min(best, std::fabs(h.re - pr[i]) + std::fabs(h.im + pi[i]));
                far.push_back({best, i});
            }
            std::sort(far.begin(), far.end(), [](const std::pair<double, int> &a,
                                                 const std::pair<double, int> &b) {
                return a.first > b.first || (a.first == b.first && a.second < b.second);
            });
            for (std::size_t t = 0; t < far.size() && hi.size() < q; t++) {
                hi.push_back({pr[far[t].second], -pi[far[t].second]});
                hisrc.push_back(~far[t].second);
            }
        }
    }
    pullapart(re, false);
    pullapart(hi, true);
    for (int k = 0; k < r; k++) {
        zr[k] = re[k].re;
        zi[k] = 0.0;
    }
    for (std::size_t t = 0; t < hi.size(); t++) {
        std::size_t k = static_cast<std::size_t>(r) + 2 * t;
        zr[k] = zr[k + 1] = hi[t].re;
        zi[k] = hi[t].im;
        zi[k + 1] = -hi[t].im;
    }
    if (src) {
        for (int k = 0; k < r; k++)
            src[k] = reals[static_cast<std::size_t>(k)];
        for (std::size_t t = 0; t < hi.size(); t++) {
            std::size_t k = static_cast<std::size_t>(r) + 2 * t;
            src[k] = hisrc[t];
            src[k + 1] = ~hisrc[t];
        }
    }
}

// foldedrecords: the records (lastvalues) of the folded points from those of
// the points they were folded from (fold's src): a conjugated source's
// record conjugated (with real coefficients p(conj x) = conj p(x), and the
// bound, a sum of moduli, is the same).  Each folded point then has a
// recorded point of its own, and radii from them hold about the folded
// points (lastradii).
void foldedrecords(int n, const int *src, const lastvalues &from, lastvalues &to)
{
    to.reset(n);
    if (from.n != n)
        return;
    for (int k = 0; k < n; k++) {
        const int s = src[k], i = s >= 0 ? s : ~s;
        const double c = s >= 0 ? 1.0 : -1.0;
        to.xr[k] = from.xr[i];
        to.xi[k] = c * from.xi[i];
        to.pr[k] = from.pr[i];
        to.pi[k] = c * from.pi[i];
        to.b[k] = from.b[i];
        to.e[k] = from.e[i];
        to.ok[k] = from.ok[i];
    }
}

// A folded set: r real points, then pairs, the upper member first.
struct folded {
    wvec<double> zr, zi;
    wvec<char> kind, active;
    int r = 0;
};

// Lays out r real points of re and the pairs of the upper points of up.
folded layout(const wvec<point> &re, const wvec<char> &reactive,
              const wvec<point> &up, const wvec<char> &upactive)
{
    folded f;
    f.r = static_cast<int>(re.size());
    for (std::size_t t = 0; t < re.size(); t++) {
        f.zr.push_back(re[t].re);
        f.zi.push_back(0.0);
        f.kind.push_back(ONAXIS);
        f.active.push_back(reactive[t]);
    }
    for (std::size_t t = 0; t < up.size(); t++) {
        f.zr.push_back(up[t].re);
        f.zi.push_back(up[t].im);
        f.zr.push_back(up[t].re);
        f.zi.push_back(-up[t].im);
        f.kind.push_back(UPPER);
        f.kind.push_back(LOWER);
        f.active.push_back(upactive[t]);
        f.active.push_back(0);
    }
    return f;
}

// Radii of a folded set.  The exact quantity radii() bounds,
// n |p(z_i)| / (|a_0| prod_{j != i} |z_i - z_j|), is the same at z_i and at
// its conjugate: p has real coefficients, so |p(conj z)| = |p(z)|, and
// conjugation maps the set of the other points onto itself (pairs onto
// pairs, real points onto themselves), so the products agree.  Each of the
// two computed radii is therefore a proven bound for both points, and so is
// their maximum, which both get.  (The union of disks keeps its promise when
// any disk is enlarged: each old component lies in one new component, whose
// disks and zeros are the sums of those of the old components in it.)
//
// With last, the records of the folded sweeps (the upper members' and the
// real points'): each lower member takes its upper member's, conjugated
// (with real coefficients p(conj x) = conj p(x), and the bound, a sum of
// moduli, is the same), so that the recorded points are closed under
// conjugation as the points are, and the radii come from them where
// allradii takes them.
void symradii(int n, int r, const double *ar, const double *ai,
              const double *zr, const double *zi, double *rad, const realrun &run,
              lastvalues *last = nullptr)
{
    if (last && last->n == n)
        for (int k = r; k + 1 < n; k += 2) {
            last->xr[k + 1] = last->xr[k];
            last->xi[k + 1] = -last->xi[k];
            last->pr[k + 1] = last->pr[k];
            last->pi[k + 1] = -last->pi[k];
            last->b[k + 1] = last->b[k];
            last->e[k + 1] = last->e[k];
            last->ok[k + 1] = last->ok[k];
        }
    allradii(n, ar, ai, zr, zi, rad, run.threads, run.fast,
             last && last->n == n ? last : nullptr);
    for (int k = r; k + 1 < n; k += 2)
        rad[k] = rad[k + 1] = std::max(rad[k], rad[k + 1]);
}

// The sum over the disks of the other disks in their component: 0 when
// every zero is alone in its disk, and smaller the finer the components
// (one component of 6 disks scores 30, two of 3 score 12), so that of two
// sets with as many disks meeting, the one that keeps distinct multiple
// zeros apart wins.
long long meeting(int n, const double *zr, const double *zi, const double *rad)
{
    wvec<int> size(static_cast<std::size_t>(n));
    componentsizes(components(n, zr, zi, rad), size.data());
    long long c = 0;
    for (int s : size)
        c += s - 1;
    return c;
}

// The candidates one realzeros call has scored, once its first has left
// disks meeting (the only calls with more than one).  A candidate's score,
// radii and cluster disks depend on its points, its number of real points
// and its points left moving alone, and a candidate is kept only when it
// scores strictly lower than every one before it: one equal to a candidate
// already scored can never be kept, and need not be scored again.  (On
// polynomials with multiple zeros, which go through every candidate, about
// one in nine is such a repeat: docs/multiple-zeros.md.)
class scoredsets {
public:
    // Whether f with `left` points left moving was scored before (the
    // doubles compared bit for bit); remembers it when not.
    bool again(const folded &f, int left)
    {
        const std::size_t n = f.zr.size();
        for (std::size_t c = 0; c < meta.size(); c += 2) {
            const double *p = pts.data() + c * n; // candidate c / 2: zr, zi
            if (meta[c] == f.r && meta[c + 1] == left &&
                std::memcmp(p, f.zr.data(), n * sizeof(double)) == 0 &&
                std::memcmp(p + n, f.zi.data(), n * sizeof(double)) == 0)
                return true;
        }
        pts.insert(pts.end(), f.zr.begin(), f.zr.end());
        pts.insert(pts.end(), f.zi.begin(), f.zi.end());
        meta.push_back(f.r);
        meta.push_back(left);
        return false;
    }

private:
    wvec<double> pts; // 2n doubles per candidate
    wvec<int> meta;   // r and left per candidate
};

// Writes a folded set out, with its radii, and scores it: meeting() of the
// disks as the clusters' disks tighten them (clusterdisks), plus points left
// moving (0 when every zero is alone in its disk).  With points left moving
// and lazy set the caller tries again: the radii are then not formed (+inf,
// which bounds anything) and the score is n^2 + left, the worst.  The radii
// written are radii()'s: find_zeros forms the clusters' disks once, on the
// set kept.  With `tried` given, a set it has scored before writes nothing
// and scores LLONG_MAX (it cannot be kept); one it has not is remembered.
long long finish(int n, const double *ar, const double *ai, const folded &f,
                 int left, bool lazy, double *zr, double *zi, double *rad,
                 const realrun &run, scoredsets *tried = nullptr,
                 lastvalues *last = nullptr)
{
    if (!(lazy && left > 0) && tried && tried->again(f, left))
        return LLONG_MAX;
    std::copy(f.zr.begin(), f.zr.end(), zr);
    std::copy(f.zi.begin(), f.zi.end(), zi);
    if (lazy && left > 0) {
        std::fill(rad, rad + n, HUGE_VAL);
        return static_cast<long long>(n) * n + left;
    }
    symradii(n, f.r, ar, ai, zr, zi, rad, run, last);
    long long score = meeting(n, zr, zi, rad);
    if (score > 0) {
        wvec<double> tight(rad, rad + n);
        wvec<clusterdisk> groups;
        clusterdisks(n, ar, ai, zr, zi, tight.data(), f.r, groups, run.disks);
        if (!groups.empty())
            score = meeting(n, zr, zi, tight.data());
    }
    return score + left;
}

// Takes the candidate (xr, xi, xrad) of score s into (zr, zi, rad) when it
// scores lower than score.
void keepbetter(int n, long long s, const wvec<double> &xr,
                const wvec<double> &xi, const wvec<double> &xrad,
                long long &score, double *zr, double *zi, double *rad)
{
    if (s >= score)
        return;
    score = s;
    std::copy(xr.begin(), xr.begin() + n, zr);
    std::copy(xi.begin(), xi.begin() + n, zi);
    std::copy(xrad.begin(), xrad.begin() + n, rad);
}

// realpolish: the zeros from starting points of its own (the finder is not
// needed).
//   [in]  n, ar, ai, maxsweeps  as for realzeros
//   [out] zr, zi, rad           as for realzeros
//   [out] score      disks that meet another plus points left unconverged:
//                    0 when every zero is proven alone in its disk; with
//                    points unconverged (and maxsweeps > 0) the radii are
//                    left +inf and the score is n plus their number, for
//                    realretry to do better; LLONG_MAX, nothing written,
//                    when the set is one `tried` has scored
// The sweeps move only the real points and the upper member of each pair.
// Pairs start on the circles of the Newton polygon; those that end up
// hovering over real zeros (a pair cannot converge to one) are set free as
// complex points, then folded again by where they went.
// Returns the number of sweeps made.
int realpolish(int n, const double *ar, const double *ai, double *zr,
               double *zi, double *rad, int maxsweeps, long long &score, const realrun &run,
               scoredsets &tried)
{
    // Phase 1: pairs (and one real point when n is odd) from the Newton
    // polygon, swept folded; pairs that aim at the axis are set free.
    wvec<point> re, up;
    upperstarts(n, ar, re, up);
    folded f = layout(re, wvec<char>(re.size(), 1), up,
                      wvec<char>(up.size(), 1));
    int left = 0;
    // The records of the compensated values for the radii (symradii), of
    // the points as laid out now.
    lastvalues last;
    last.reset(n);
    int sweeps = sweep(n, ar, ai, f.zr.data(), f.zi.data(), f.kind.data(),
                   f.active.data(), foldedsweeps(n, true), maxsweeps, left, &last);
    if (left > 0 && sweeps < maxsweeps) {
        // Phase 2: points still moving when the sweeps stagnated go free
        // too (a point on the axis moved off it, so that the complex sweeps
        // can take it away if no real zero holds it there).
        double nudge = FREENUDGE;
        for (int i = 0; i < n; i++) {
            if (f.active[i] != MOVING || f.kind[i] == FREE)
                continue;
            if (f.kind[i] == ONAXIS) {
                f.zi[i] = nudge * std::fabs(f.zr[i]) + (f.zr[i] == 0 ? nudge : 0);
                nudge = -nudge;
            } else {
                f.active[i + 1] = 1;
                f.kind[i + 1] = FREE;
            }
            f.kind[i] = FREE;
        }
        sweeps += sweep(n, ar, ai, f.zr.data(), f.zi.data(), f.kind.data(),
                   f.active.data(), foldedsweeps(n, false), maxsweeps, left, &last);
    }
    if (std::count(f.kind.begin(), f.kind.end(), FREE) > 0) {
        // Phase 3: the free points folded again (their imaginary parts now
        // tell the real ones), then swept folded with the rest, which stay.
        wvec<point> re3, up3;
        wvec<char> rea, upa;
        wvec<double> fr, fi;
        for (int i = 0; i < n; i++) {
            if (f.kind[i] == FREE) {
                fr.push_back(f.zr[i]);
                fi.push_back(f.zi[i]);
            } else if (f.kind[i] == ONAXIS) {
                re3.push_back({f.zr[i], 0.0});
                rea.push_back(f.active[i]);
            } else if (f.kind[i] == UPPER) {
                up3.push_back({f.zr[i], f.zi[i]});
                upa.push_back(f.active[i]);
            }
        }
        int m = static_cast<int>(fr.size()), r = 0;
        wvec<double> gr(fr.size()), gi(fr.size());
        fold(m, fr.data(), fi.data(), REALPOLISHED, pairing::inorder, gr.data(), gi.data(), r);
        for (int k = 0; k < r; k++) {
            re3.push_back({gr[k], 0.0});
            rea.push_back(1);
        }
        for (int k = r; k + 1 < m; k += 2) {
            up3.push_back({gr[k], gi[k]});
            upa.push_back(1);
        }
        f = layout(re3, rea, up3, upa);
        // (Laid out anew: the records so far are of other indices.)
        last.reset(n);
        sweeps += sweep(n, ar, ai, f.zr.data(), f.zi.data(), f.kind.data(),
                   f.active.data(), foldedsweeps(n, false), maxsweeps, left, &last);
    }
    if (left == 0 && std::count(f.active.begin(), f.active.end(), STALLED) > 0) {
        // Last, the points whose corrections stalled, once more: they
        // stopped among neighbours that have moved since (near a close pair
        // of zeros a stall is not always made of rounding alone).
        for (char &a : f.active)
            if (a == STALLED)
                a = MOVING;
        sweeps += sweep(n, ar, ai, f.zr.data(), f.zi.data(), f.kind.data(),
                   f.active.data(), foldedsweeps(n, false), maxsweeps, left, &last);
    }
    score = finish(n, ar, ai, f, left, maxsweeps > 0, zr, zi, rad, run, &tried, &last);
    return sweeps;
}

// realretry: the same from given starting points (where realpolish ended,
// or the finder's), through the complex sweeps (aberth) first; replaces zr,
// zi, rad and score when its score is lower.
//   [in]     sr, si  n distinct starting points
//   [in,out] zr, zi, rad, score  the result so far
//   [in,out] tried   the sets scored so far (none is scored twice)
// Returns the number of sweeps made.
int realretry(int n, const double *ar, const double *ai, const double *sr,
              const double *si, double *zr, double *zi, double *rad,
              int maxsweeps, long long &score, const realrun &run, scoredsets &tried)
{
    // The complex sweeps from the finder's starting points decide which
    // zeros are near the axis, then the folded sweeps finish.
    wvec<double> tr(sr, sr + n), ti(si, si + n);
    int sweeps = polishcomplex(n, ar, ai, tr.data(), ti.data(), maxsweeps, run.threads, run.fast);
    folded f;
    f.zr.resize(static_cast<std::size_t>(n));
    f.zi.resize(f.zr.size());
    fold(n, tr.data(), ti.data(), REALPOLISHED, pairing::inorder, f.zr.data(), f.zi.data(), f.r);
    for (int i = 0; i < n; i++) {
        bool upper = i >= f.r && (i - f.r) % 2 == 0;
        f.kind.push_back(i < f.r ? ONAXIS : upper ? UPPER : LOWER);
        f.active.push_back(i < f.r || upper);
    }
    wvec<double> xr(f.zr.size()), xi(xr.size()), xrad(xr.size());
    // The folded complex result itself is a candidate too: where the
    // coefficients are too far apart for the scaled evaluation of the
    // folded sweeps, only the complex sweeps' fall-back stage (which keeps
    // exponents of its own) settles the zeros, and the folded sweeps would
    // move them off again.
    long long s1 = finish(n, ar, ai, f, 0, false, xr.data(), xi.data(), xrad.data(), run, &tried);
    keepbetter(n, s1, xr, xi, xrad, score, zr, zi, rad);
    int left = 0;
    sweeps += sweep(n, ar, ai, f.zr.data(), f.zi.data(), f.kind.data(),
                   f.active.data(), foldedsweeps(n, false), maxsweeps, left);
    long long s2 = finish(n, ar, ai, f, left, false, xr.data(), xi.data(), xrad.data(), run, &tried);
    keepbetter(n, s2, xr, xi, xrad, score, zr, zi, rad);
    return sweeps;
}

} // namespace

void pairedradii(int n, const double *ar, const double *ai, const double *zr,
                 const double *zi, double *rad, unsigned threads, bool fast)
{
    int r = 0;
    while (r < n && zi[r] == 0)
        r++;
    symradii(n, r, ar, ai, zr, zi, rad, realrun{threads, fast, nullptr});
}

int realzeros(int n, const double *ar, const double *ai, double *zr,
              double *zi, double *rad, int maxsweeps, int &found,
              unsigned threads, bool fast, pelletmemo *disks)
{
    // The candidates mostly share their clusters' points (the folds of one
    // sweep differ only near the axis, a retry keeps what had settled):
    // each cluster's disk is formed once.
    pelletmemo own;
    const realrun run{threads, fast, disks ? disks : &own};
    // First the complex sweeps from the circles of the Newton polygon (in
    // plain double while the corrections are large: measured, that beats
    // the folded sweeps, which evaluate compensated throughout), folded
    // into real points and exact pairs; the radii are formed on the folded
    // points, so they hold whatever the fold moved.  When that leaves a
    // zero unproven: the folded sweeps alone; if they too leave one, the
    // complex sweeps from where they ended, then folded again; the finder's
    // zeros as starting points only when that too leaves a zero unproven.
    // The best result is kept.
    long long score = 1;
    int sweeps = 0;
    scoredsets tried;
    {
        wvec<double> sr(static_cast<std::size_t>(n)), si(sr.size());
        newtonstarts(n, ar, ai, sr.data(), si.data());
        // The sweeps' last compensated values, for the radii of each fold.
        lastvalues rec, fl;
        sweeps += polishcomplex(n, ar, ai, sr.data(), si.data(), maxsweeps, run.threads, run.fast,
                                &rec);
        folded f;
        f.zr.resize(sr.size());
        f.zi.resize(sr.size());
        wvec<int> src(sr.size());
        fold(n, sr.data(), si.data(), REALPOLISHED, pairing::inorder, f.zr.data(), f.zi.data(), f.r,
             src.data());
        foldedrecords(n, src.data(), rec, fl);
        score = finish(n, ar, ai, f, 0, false, zr, zi, rad, run, nullptr, &fl);
        if (score != 0) {
            // (Remembered only now: most calls end with this set.)
            tried.again(f, 0);
            // Real zeros the sweeps left further off the axis (REALNEAR).
            wvec<double> xr(sr.size()), xi(sr.size()), xrad(sr.size());
            fold(n, sr.data(), si.data(), REALNEAR, pairing::inorder, f.zr.data(),
                 f.zi.data(), f.r, src.data());
            foldedrecords(n, src.data(), rec, fl);
            long long s2 = finish(n, ar, ai, f, 0, false, xr.data(), xi.data(), xrad.data(), run,
                                  &tried, &fl);
            keepbetter(n, s2, xr, xi, xrad, score, zr, zi, rad);
            // Multiple real zeros: their points matched to their conjugates.
            fold(n, sr.data(), si.data(), REALPOLISHED, pairing::matched, f.zr.data(),
                 f.zi.data(), f.r, src.data());
            foldedrecords(n, src.data(), rec, fl);
            long long s3 = finish(n, ar, ai, f, 0, false, xr.data(), xi.data(), xrad.data(), run,
                                  &tried, &fl);
            keepbetter(n, s3, xr, xi, xrad, score, zr, zi, rad);
        }
    }
    if (score != 0) {
        wvec<double> br(zr, zr + n), bi(zi, zi + n), brad(rad, rad + n);
        long long fast = score;
        sweeps += realpolish(n, ar, ai, zr, zi, rad, maxsweeps, score, run, tried);
        if (fast <= score) {
            score = fast;
            std::copy(br.begin(), br.end(), zr);
            std::copy(bi.begin(), bi.end(), zi);
            std::copy(brad.begin(), brad.end(), rad);
        }
    }
    if (score != 0 && maxsweeps > 0) {
        wvec<double> sr(zr, zr + n), si(zi, zi + n);
        sweeps += realretry(n, ar, ai, sr.data(), si.data(), zr, zi, rad,
                            maxsweeps, score, run, tried);
    }
    if (score != 0) {
        wvec<double> fr(static_cast<std::size_t>(n)), fi(fr.size());
        int k = vqsolve(ar, ai, n, fr.data(), fi.data(), nullptr);
        found = k < 0 ? 0 : k;
        wvec<double> sr(fr.size()), si(fr.size());
        startpoints(n, ar, ai, sr.data(), si.data(), fr.data(), fi.data(), found);
        sweeps += realretry(n, ar, ai, sr.data(), si.data(), zr, zi, rad,
                            maxsweeps, score, run, tried);
    }
    return sweeps;
}

} // namespace detail
} // namespace vq
