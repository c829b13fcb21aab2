// Real coefficients: starting points on the upper half-plane and the real
// axis, Aberth-Ehrlich sweeps that move only those, the conjugates following
// to the bit, and radii made equal within each pair.  The route (realzeros):
// realpolish from starting points of its own; while a zero is left unproven,
// realretry from where that ended, then from the finder's zeros.
#include "zeros_internal.h"

#include "solver_internal.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vq {
namespace detail {

namespace {

// A point of the folded set before it is written out.
struct point {
    double re, im;
};

// Pulls apart points that are equal to the bit (Aberth's sum needs distinct
// points), as the complex path does: by a few thousand units of the modulus,
// along the real axis for real points; for upper points also upwards, which
// keeps them in the upper half-plane.
void separate(std::vector<point> &p, bool upper)
{
    std::vector<int> ord(p.size());
    for (std::size_t i = 0; i < p.size(); i++)
        ord[i] = static_cast<int>(i);
    std::sort(ord.begin(), ord.end(), [&](int a, int b) {
        if (p[a].re != p[b].re)
            return p[a].re < p[b].re;
        if (p[a].im != p[b].im)
            return p[a].im < p[b].im;
        return a < b;
    });
    for (std::size_t t = 1; t < ord.size(); t++) {
        point &a = p[ord[t - 1]], &b = p[ord[t]];
        if (a.re == b.re && a.im == b.im) {
            double m = std::fabs(b.re) + std::fabs(b.im);
            double h = (m > 0 ? m : 1) * 4096 * UNIT * static_cast<double>(t);
            b.re += h;
            if (upper)
                b.im += h * 0.5;
        }
    }
}

// fold: n points closed under conjugation from n arbitrary ones.
//   [in]  n       number of points, 1 or more
//   [in]  pr, pi  the points (points the complex sweeps have polished)
//   [in]  tau     a point goes on the real axis when |Im| <= tau l1(z)
//   [out] zr, zi  r real points (zi = 0), then (n - r) / 2 pairs, the upper
//                 member first and its conjugate after it
//   [out] r       the number of real points
// The real points are the real parts of the points near the axis.  If the
// others are odd in number, the one nearest the axis (relative to its
// modulus) joins the real points.  The upper members are the points above
// the axis in their order, cut to (n - r) / 2; if too few, the conjugates of
// the points below follow, those farthest from every upper point first.
void fold(int n, const double *pr, const double *pi, double tau, double *zr,
          double *zi, int &r)
{
    std::vector<int> reals, up, low;
    for (int i = 0; i < n; i++) {
        double m = std::fabs(pr[i]) + std::fabs(pi[i]);
        if (std::fabs(pi[i]) <= tau * m)
            reals.push_back(i);
        else if (pi[i] > 0)
            up.push_back(i);
        else
            low.push_back(i);
    }
    if ((n - static_cast<int>(reals.size())) % 2 != 0) {
        // The non-real points are odd in number, hence at least one.
        std::vector<int> *from = nullptr;
        std::size_t at = 0;
        double best = HUGE_VAL;
        for (std::vector<int> *s : {&up, &low}) {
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

    std::vector<point> re(reals.size()), hi;
    for (std::size_t t = 0; t < reals.size(); t++)
        re[t] = {pr[reals[t]], 0.0};
    for (std::size_t t = 0; t < up.size() && hi.size() < q; t++)
        hi.push_back({pr[up[t]], pi[up[t]]});
    if (hi.size() < q) {
        // Conjugates of the lower points, farthest (l1) from the upper
        // points first; ties in index order.
        std::vector<std::pair<double, int>> far;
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
        for (std::size_t t = 0; t < far.size() && hi.size() < q; t++)
            hi.push_back({pr[far[t].second], -pi[far[t].second]});
    }
    separate(re, false);
    separate(hi, true);
    for (int k = 0; k < r; k++) {
        zr[k] = re[k].re;
        zi[k] = 0.0;
    }
    for (std::size_t t = 0; t < q; t++) {
        std::size_t k = static_cast<std::size_t>(r) + 2 * t;
        zr[k] = zr[k + 1] = hi[t].re;
        zi[k] = hi[t].im;
        zi[k + 1] = -hi[t].im;
    }
}

// foldmatched: as fold, but each pair is made of an upper and a lower point
// matched to each other: of the pairs (u, l) of an upper point u and a lower
// point l with |u - conj l| (l1) at most twice their distances to the axis,
// nearest first, ties in index order, each is taken while both its points
// are free, and goes out as the mean of u and conj l with its conjugate.
// The points left unmatched join the real points (their real parts): with
// more points above the axis at one multiple real zero and more below it at
// another, their extra points go to the axis, not into one pair between.  Near a multiple real zero the complex sweeps' points
// scatter on a small circle with unequal numbers above and below the axis:
// fold, taking the upper points in their order, then moves a point of one
// cluster to another, while matching conjugates keeps every cluster's count.
// O(n^2 log n); tried only when fold leaves disks that meet.
void foldmatched(int n, const double *pr, const double *pi, double tau,
                 double *zr, double *zi, int &r)
{
    std::vector<int> up, low;
    std::vector<point> re, hi;
    for (int i = 0; i < n; i++) {
        double m = std::fabs(pr[i]) + std::fabs(pi[i]);
        if (std::fabs(pi[i]) <= tau * m)
            re.push_back({pr[i], 0.0});
        else if (pi[i] > 0)
            up.push_back(i);
        else
            low.push_back(i);
    }
    struct match {
        double d;
        int u, l;
    };
    std::vector<match> c;
    c.reserve(up.size() * low.size());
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
    std::vector<char> used(static_cast<std::size_t>(n), 0);
    for (const match &x : c) {
        if (used[x.u] || used[x.l])
            continue;
        used[x.u] = used[x.l] = 1;
        hi.push_back({0.5 * (pr[x.u] + pr[x.l]), 0.5 * (pi[x.u] - pi[x.l])});
    }
    for (int i : up)
        if (!used[i])
            re.push_back({pr[i], 0.0});
    for (int i : low)
        if (!used[i])
            re.push_back({pr[i], 0.0});
    separate(re, false);
    separate(hi, true);
    r = static_cast<int>(re.size());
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
}

// Whether (yr, yi) equals, to the bit, one of the n points other than i.
bool landsonother(int n, const double *zr, const double *zi, int i, double yr,
                  double yi)
{
    for (int j = 0; j < n; j++)
        if (j != i && zr[j] == yr && zi[j] == yi)
            return true;
    return false;
}

// The states of a point in a set being swept (sweepset's active).
enum state : char {
    STOPPED = 0, // converged, or p is exactly 0 there
    MOVING = 1,  // still swept
    STALLED = 2, // stopped because its correction stalled
};

// The kinds of points in a set being swept.
enum kind : char {
    ONAXIS, // a real point, moved along the axis
    UPPER,  // the upper member of a pair; its conjugate follows at i + 1
    LOWER,  // the conjugate of the point at i - 1, never moved itself
    FREE,   // a point moved as the complex sweeps move it
};

// sweepset: Aberth-Ehrlich sweeps over the moving points of a set.
//   [in]     n, ar, ai  as for realpolish
//   [in,out] zr, zi     n points, laid out as kind says
//   [in]     kind       n kinds; LOWER only right after UPPER
//   [in,out] active     n states: MOVING for the points still moving
//                       (ONAXIS, UPPER or FREE), set to STOPPED or STALLED
//                       as they stop
//   [in]     maxsweeps  most sweeps
//   [in]     stagnate   whether to stop early as STAGNANT says, and to set
//                       free the pairs that aim at the axis (below)
//   [out]    left       points still moving at the end
// Each step is the complex sweeps' step for that point over all n points
// (the conjugate of an upper point among them).  For a real point x every
// quantity is real: p(x) and p'(x) have imaginary parts 0, and in the sum
// over the others the terms of a pair, 1/(x - w) + 1/(x - conj w), are
// conjugate, so only real parts are formed.  An upper point that steps below
// the axis is reflected (its pair is the same two points); one that would
// land on the axis keeps its place this sweep.  Stopping is as in aberth().
//
// A pair cannot converge to a real zero: over a simple one at x0, where
// p(z) ~ c (z - x0), the pair x0 + a +- i b moves to x0 + a' +- i b' with
// a' = a (a^2 - 3b^2) / (a^2 + b^2), b' = |b (3a^2 - b^2)| / (a^2 + b^2),
// which circles (|a| = b is kept) instead of closing in.  Its Newton
// target z - p/p' is then x0, on the axis.  An upper point whose Newton
// target lies within AIMAXIS of its Newton step from the axis in AIMSWEEPS
// sweeps in a row is set free with its conjugate (kind FREE, both moving).
// Returns the sweeps made.
int sweepset(int n, const double *ar, const double *ai, double *zr, double *zi,
             char *kind, char *active, int maxsweeps, bool stagnate,
             int &left)
{
    std::vector<double> prev(static_cast<std::size_t>(n), HUGE_VAL);
    std::vector<int> aim(static_cast<std::size_t>(n), 0);
    std::vector<double> am(static_cast<std::size_t>(n) + 1);
    for (int k = 0; k <= n; k++)
        am[k] = std::fabs(ar[k]) + std::fabs(ai[k]);
    const double noisestall = NOISESTALL * static_cast<double>(n) * n;
    left = 0;
    for (int i = 0; i < n; i++)
        left += active[i] == MOVING;
    int sweep = 0, still = 0;
    std::vector<int> list;
    while (left > 0 && sweep < maxsweeps) {
        if (stagnate && still >= STAGNANT && 8 * left <= n)
            break;
        sweep++;
        int before = left;
        list.clear();
        for (int i = 0; i < n; i++)
            if (active[i] == MOVING)
                list.push_back(i);
        double vr[4], vi[4], wr[4], wi[4], yr4[4], yi4[4];
        int ve[4], vbad[4];
        for (std::size_t t = 0; t < list.size(); t++) {
            int i = list[t];
            std::size_t w = t % 4;
            if (w == 0) {
                if (t + 4 <= list.size()) {
                    for (int u = 0; u < 4; u++) {
                        yr4[u] = zr[list[t + u]];
                        yi4[u] = zi[list[t + u]];
                    }
                    ceval4(n, ar, ai, yr4, yi4, vr, vi, wr, wi, ve, vbad);
                } else {
                    for (std::size_t u = 0; t + u < list.size(); u++) {
                        int j = list[t + u];
                        vbad[u] = ceval(n, ar, ai, zr[j], zi[j], vr[u], vi[u],
                                        wr[u], wi[u], ve[u]);
                    }
                }
            }
            if (vbad[w] != 0)
                continue;
            const bool isreal = kind[i] == ONAXIS;
            double xr = zr[i], xi = zi[i];
            double pr = vr[w], pi = isreal ? 0.0 : vi[w];
            double dr = wr[w], di = isreal ? 0.0 : wi[w];
            if (pr == 0 && pi == 0) {
                active[i] = 0;
                left--;
                continue;
            }
            if (dr == 0 && di == 0)
                continue;
            double nr, ni;
            if (isreal) {
                nr = pr / dr;
                ni = 0;
            } else {
                smithdiv(pr, pi, dr, di, nr, ni);
            }
            if (stagnate && kind[i] == UPPER) {
                bool axis = std::fabs(xi - ni) <= AIMAXIS * (std::fabs(nr) + std::fabs(ni));
                aim[i] = axis ? aim[i] + 1 : 0;
                if (aim[i] >= AIMSWEEPS) {
                    kind[i] = kind[i + 1] = FREE;
                    active[i + 1] = 1;
                    left++;
                }
            }
            // Aberth sum over j != i of 1 / (z_i - z_j).
            double sr = 0, si = 0;
            for (int j = 0; j < n; j++) {
                if (j == i)
                    continue;
                double ur = xr - zr[j], ui = xi - zi[j];
                double q = ur * ur + ui * ui;
                if (q == 0 || q > 0x1p1000)
                    continue;
                double inv = 1 / q;
                sr += ur * inv;
                si -= ui * inv;
            }
            double cr, ci;
            if (isreal) {
                cr = nr / (1 - nr * sr);
                ci = 0;
            } else {
                double gr = 1 - (nr * sr - ni * si);
                double gi = -(nr * si + ni * sr);
                smithdiv(nr, ni, gr, gi, cr, ci);
            }
            if (!std::isfinite(cr) || !std::isfinite(ci))
                continue;
            double mc = std::fabs(cr) + std::fabs(ci);
            double mx = std::fabs(xr) + std::fabs(xi);
            // As in aberth: a small correction that no longer shrinks ends
            // the point only when its value is at the level of its rounding.
            if (mc >= prev[i] && mc <= STALLREL * mx &&
                nearnoise(n, am.data(), xr, xi, std::fabs(pr) + std::fabs(pi),
                          ve[w], noisestall)) {
                active[i] = STALLED;
                left--;
                continue;
            }
            prev[i] = mc;
            double yr = xr - cr, yi = xi - ci;
            if (!std::isfinite(yr) || !std::isfinite(yi))
                continue;
            if (kind[i] == UPPER) {
                if (yi == 0)
                    continue;
                yi = std::fabs(yi);
            }
            // Near a multiple zero a step can land a point on another one to
            // the bit (on the axis, where the points meet in one dimension,
            // it does: a point exactly at a double zero draws its neighbour
            // onto it).  Equal points void the radii; the point stops where
            // it is, as when its correction stalls.
            if (mc <= STALLREL * mx && landsonother(n, zr, zi, i, yr, yi)) {
                active[i] = STALLED;
                left--;
                continue;
            }
            zr[i] = yr;
            zi[i] = yi;
            if (kind[i] == UPPER) {
                zr[i + 1] = yr;
                zi[i + 1] = -yi;
            }
            if (mc <= CONVULPS * UNIT * (std::fabs(yr) + std::fabs(yi)) ||
                (mc <= NOISENEAR * mx &&
                 nearnoise(n, am.data(), xr, xi, std::fabs(pr) + std::fabs(pi),
                           ve[w], NOISESTOP))) {
                active[i] = 0;
                left--;
            }
        }
        still = left < before ? 0 : still + 1;
    }
    return sweep;
}

// A folded set: r real points, then pairs, the upper member first.
struct folded {
    std::vector<double> zr, zi;
    std::vector<char> kind, active;
    int r = 0;
};

// Lays out r real points of re and the pairs of the upper points of up.
folded layout(const std::vector<point> &re, const std::vector<char> &reactive,
              const std::vector<point> &up, const std::vector<char> &upactive)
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

// Starting points closed under conjugation on the circles of the Newton
// polygon: for an edge (k0, k1) of the upper convex hull of (k, log|c_k|),
// c_k the coefficient of z^k, the k1 - k0 = m points rho e^(i (2t + 1) pi / m),
// t = 0 .. m - 1, rho = (|c_k0| / |c_k1|)^(1 / m), are symmetric about the
// axis and miss it but for -rho when m is odd.  Those points of two odd
// edges make one pair instead, at the geometric mean of their radii and an
// angle of its own; with n odd one of them stays, as the one real point.
void upperstarts(int n, const double *ar, std::vector<point> &re,
                 std::vector<point> &up)
{
    std::vector<double> lg(static_cast<std::size_t>(n) + 1);
    for (int k = 0; k <= n; k++) {
        double a = std::fabs(ar[n - k]);
        lg[k] = a == 0 ? -HUGE_VAL : std::log(a);
    }
    std::vector<int> hull = upperhull(lg);
    const double pi = 3.141592653589793;
    std::vector<double> odd; // log rho of the odd edges
    for (std::size_t h = 0; h + 1 < hull.size(); h++) {
        int k0 = hull[h], k1 = hull[h + 1];
        int m = k1 - k0;
        double lr = std::min(std::max((lg[k0] - lg[k1]) / m, -690.0), 690.0);
        double rho = std::exp(lr);
        for (int t = 0; 2 * t + 1 < m; t++) {
            double ang = 2 * pi * (t + CIRCLESHIFT) / m;
            up.push_back({rho * std::cos(ang), rho * std::sin(ang)});
        }
        if (m % 2 != 0)
            odd.push_back(lr);
    }
    std::size_t t = 0;
    for (; t + 1 < odd.size(); t += 2) {
        double rho = std::exp(0.5 * (odd[t] + odd[t + 1]));
        up.push_back({rho * std::cos(ODDANGLE), rho * std::sin(ODDANGLE)});
    }
    if (t < odd.size())
        re.push_back({-std::exp(odd[t]), 0.0});
    separate(re, false);
    separate(up, true);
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
void symradii(int n, int r, const double *ar, const double *ai,
              const double *zr, const double *zi, double *rad)
{
    radii(n, ar, ai, zr, zi, rad, 0, n);
    for (int k = r; k + 1 < n; k += 2)
        rad[k] = rad[k + 1] = std::max(rad[k], rad[k + 1]);
}

// The sum over the disks of the other disks in their component: 0 when
// every zero is alone in its disk, and smaller the finer the components
// (one component of 6 disks scores 30, two of 3 score 12), so that of two
// sets with the same disks meeting, the one that keeps distinct multiple
// zeros apart wins.
long long meeting(int n, const double *zr, const double *zi, const double *rad)
{
    std::vector<int> size(static_cast<std::size_t>(n));
    clusters(n, zr, zi, rad, size.data());
    long long c = 0;
    for (int s : size)
        c += s - 1;
    return c;
}

// Writes a folded set out, with its radii, and scores it: meeting() of the
// disks as the clusters' disks tighten them (clusterdisks), plus points left
// moving (0 when every zero is alone in its disk).  With points left moving
// and lazy set the caller tries again: the radii are then not formed (+inf,
// which bounds anything) and the score is n^2 + left, the worst.
long long finish(int n, const double *ar, const double *ai, const folded &f,
                 int left, bool lazy, double *zr, double *zi, double *rad)
{
    std::copy(f.zr.begin(), f.zr.end(), zr);
    std::copy(f.zi.begin(), f.zi.end(), zi);
    if (lazy && left > 0) {
        std::fill(rad, rad + n, HUGE_VAL);
        return static_cast<long long>(n) * n + left;
    }
    symradii(n, f.r, ar, ai, zr, zi, rad);
    long long score = meeting(n, zr, zi, rad);
    if (score > 0) {
        std::vector<double> tight(rad, rad + n);
        std::vector<clusterdisk> groups;
        clusterdisks(n, ar, ai, zr, zi, tight.data(), f.r, groups);
        if (!groups.empty())
            score = meeting(n, zr, zi, tight.data());
    }
    return score + left;
}

// realpolish: the zeros from starting points of its own (the finder is not
// needed).
//   [in]  n, ar, ai, maxsweeps  as for realzeros
//   [out] zr, zi, rad           as for realzeros
//   [out] score      disks that meet another plus points left unconverged:
//                    0 when every zero is proven alone in its disk; with
//                    points unconverged (and maxsweeps > 0) the radii are
//                    left +inf and the score is n plus their number, for
//                    realretry to do better
// The sweeps move only the real points and the upper member of each pair.
// Pairs start on the circles of the Newton polygon; those that end up
// hovering over real zeros (a pair cannot converge to one) are set free as
// complex points, then folded again by where they went.
// Returns the number of sweeps made.
int realpolish(int n, const double *ar, const double *ai, double *zr,
               double *zi, double *rad, int maxsweeps, long long &score)
{
    // Phase 1: pairs (and one real point when n is odd) from the Newton
    // polygon, swept folded; pairs that aim at the axis are set free.
    std::vector<point> re, up;
    upperstarts(n, ar, re, up);
    folded f = layout(re, std::vector<char>(re.size(), 1), up,
                      std::vector<char>(up.size(), 1));
    int left = 0;
    int sweeps = sweepset(n, ar, ai, f.zr.data(), f.zi.data(), f.kind.data(),
                          f.active.data(), maxsweeps, true, left);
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
        sweeps += sweepset(n, ar, ai, f.zr.data(), f.zi.data(), f.kind.data(),
                           f.active.data(), maxsweeps, false, left);
    }
    if (std::count(f.kind.begin(), f.kind.end(), FREE) > 0) {
        // Phase 3: the free points folded again (their imaginary parts now
        // tell the real ones), then swept folded with the rest, which stay.
        std::vector<point> re3, up3;
        std::vector<char> rea, upa;
        std::vector<double> fr, fi;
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
        std::vector<double> gr(fr.size()), gi(fr.size());
        fold(m, fr.data(), fi.data(), REALPOLISHED, gr.data(), gi.data(), r);
        for (int k = 0; k < r; k++) {
            re3.push_back({gr[k], 0.0});
            rea.push_back(1);
        }
        for (int k = r; k + 1 < m; k += 2) {
            up3.push_back({gr[k], gi[k]});
            upa.push_back(1);
        }
        f = layout(re3, rea, up3, upa);
        sweeps += sweepset(n, ar, ai, f.zr.data(), f.zi.data(), f.kind.data(),
                           f.active.data(), maxsweeps, false, left);
    }
    if (left == 0 && std::count(f.active.begin(), f.active.end(), STALLED) > 0) {
        // Last, the points whose corrections stalled, once more: they
        // stopped among neighbours that have moved since (near a close pair
        // of zeros a stall is not always made of rounding alone).
        for (char &a : f.active)
            if (a == STALLED)
                a = MOVING;
        sweeps += sweepset(n, ar, ai, f.zr.data(), f.zi.data(), f.kind.data(),
                           f.active.data(), maxsweeps, false, left);
    }
    score = finish(n, ar, ai, f, left, maxsweeps > 0, zr, zi, rad);
    return sweeps;
}

// realretry: the same from given starting points (where realpolish ended,
// or the finder's), through the complex sweeps (aberth) first; replaces zr,
// zi, rad and score when its score is lower.
//   [in]     sr, si  n distinct starting points
//   [in,out] zr, zi, rad, score  the result so far
// Returns the number of sweeps made.
int realretry(int n, const double *ar, const double *ai, const double *sr,
              const double *si, double *zr, double *zi, double *rad,
              int maxsweeps, long long &score)
{
    // The complex sweeps from the finder's starting points decide which
    // zeros are near the axis, then the folded sweeps finish.
    std::vector<double> tr(sr, sr + n), ti(si, si + n);
    int sweeps = polishcomplex(n, ar, ai, tr.data(), ti.data(), maxsweeps, 1);
    folded f;
    f.zr.resize(static_cast<std::size_t>(n));
    f.zi.resize(f.zr.size());
    fold(n, tr.data(), ti.data(), REALPOLISHED, f.zr.data(), f.zi.data(), f.r);
    for (int i = 0; i < n; i++) {
        bool upper = i >= f.r && (i - f.r) % 2 == 0;
        f.kind.push_back(i < f.r ? ONAXIS : upper ? UPPER : LOWER);
        f.active.push_back(i < f.r || upper);
    }
    std::vector<double> xr(f.zr.size()), xi(xr.size()), xrad(xr.size());
    // The folded complex result itself is a candidate too: where the
    // coefficients are too far apart for the scaled evaluation of the
    // folded sweeps, only the complex sweeps' fall-back stage (which keeps
    // exponents of its own) settles the zeros, and the folded sweeps would
    // move them off again.
    long long s1 = finish(n, ar, ai, f, 0, false, xr.data(), xi.data(), xrad.data());
    if (s1 < score) {
        score = s1;
        std::copy(xr.begin(), xr.end(), zr);
        std::copy(xi.begin(), xi.end(), zi);
        std::copy(xrad.begin(), xrad.end(), rad);
    }
    int left = 0;
    sweeps += sweepset(n, ar, ai, f.zr.data(), f.zi.data(), f.kind.data(),
                       f.active.data(), maxsweeps, false, left);
    long long s2 = finish(n, ar, ai, f, left, false, xr.data(), xi.data(), xrad.data());
    if (s2 < score) {
        score = s2;
        std::copy(xr.begin(), xr.end(), zr);
        std::copy(xi.begin(), xi.end(), zi);
        std::copy(xrad.begin(), xrad.end(), rad);
    }
    return sweeps;
}

} // namespace

int realzeros(int n, const double *ar, const double *ai, double *zr,
              double *zi, double *rad, int maxsweeps, int &found,
              startfn starts)
{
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
    {
        std::vector<double> sr(static_cast<std::size_t>(n)), si(sr.size());
        newtonstarts(n, ar, ai, sr.data(), si.data());
        sweeps += polishcomplex(n, ar, ai, sr.data(), si.data(), maxsweeps, 1);
        folded f;
        f.zr.resize(sr.size());
        f.zi.resize(sr.size());
        fold(n, sr.data(), si.data(), REALPOLISHED, f.zr.data(), f.zi.data(), f.r);
        score = finish(n, ar, ai, f, 0, false, zr, zi, rad);
        if (score != 0) {
            // Real zeros the sweeps left further off the axis (REALNEAR).
            std::vector<double> xr(sr.size()), xi(sr.size()), xrad(sr.size());
            fold(n, sr.data(), si.data(), REALNEAR, f.zr.data(), f.zi.data(), f.r);
            long long s2 = finish(n, ar, ai, f, 0, false, xr.data(), xi.data(), xrad.data());
            if (s2 < score) {
                score = s2;
                std::copy(xr.begin(), xr.end(), zr);
                std::copy(xi.begin(), xi.end(), zi);
                std::copy(xrad.begin(), xrad.end(), rad);
            }
            // Multiple real zeros: their points matched to their conjugates.
            foldmatched(n, sr.data(), si.data(), REALPOLISHED, f.zr.data(), f.zi.data(), f.r);
            long long s3 = finish(n, ar, ai, f, 0, false, xr.data(), xi.data(), xrad.data());
            if (s3 < score) {
                score = s3;
                std::copy(xr.begin(), xr.end(), zr);
                std::copy(xi.begin(), xi.end(), zi);
                std::copy(xrad.begin(), xrad.end(), rad);
            }
        }
    }
    if (score != 0) {
        std::vector<double> br(zr, zr + n), bi(zi, zi + n), brad(rad, rad + n);
        long long fast = score;
        sweeps += realpolish(n, ar, ai, zr, zi, rad, maxsweeps, score);
        if (fast <= score) {
            score = fast;
            std::copy(br.begin(), br.end(), zr);
            std::copy(bi.begin(), bi.end(), zi);
            std::copy(brad.begin(), brad.end(), rad);
        }
    }
    if (score != 0 && maxsweeps > 0) {
        std::vector<double> sr(zr, zr + n), si(zi, zi + n);
        sweeps += realretry(n, ar, ai, sr.data(), si.data(), zr, zi, rad,
                            maxsweeps, score);
    }
    if (score != 0) {
        std::vector<double> fr(static_cast<std::size_t>(n)), fi(fr.size());
        int k = vqsolve(ar, ai, n, fr.data(), fi.data(), nullptr);
        found = k < 0 ? 0 : k;
        std::vector<double> sr(fr.size()), si(fr.size());
        starts(n, ar, ai, sr.data(), si.data(), fr.data(), fi.data(), found);
        sweeps += realretry(n, ar, ai, sr.data(), si.data(), zr, zi, rad,
                            maxsweeps, score);
    }
    return sweeps;
}

} // namespace detail
} // namespace vq
