// The sweep engine (sweep.h): one routine for every sweep of the front end,
// and the presets of its uses.
#include "sweep.h"
#include "eft.h"
#include "multipole.h"
#include "circleeval.h"
#include "lanes.h"
#include "noisetable.h"
#include "progress.h"

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <climits>
#include <cmath>
#include <memory>
#include <vector>

namespace vq {
namespace detail {

sweepconfig firstsweeps(int n, unsigned threads)
{
    // Below THREADMIN the sweeps are Gauss-Seidel, each point seeing the
    // ones already moved, which takes fewer sweeps; from there on Jacobi,
    // whose result does not depend on how a sweep is split over threads.
    sweepconfig c;
    c.jacobi = n >= THREADMIN;
    // The evaluation on circles from FASTEVALMIN on (docs/speed.md), and
    // with it the quick stop after the compensated step.
    c.eval = c.jacobi && n >= FASTEVALMIN ? evaluation::circlesfirst : evaluation::plainfirst;
    c.stop.quickstop = c.eval == evaluation::circlesfirst;
    // The multipole sums from FASTSUMMIN on (measured: docs/speed.md).
    c.sum = c.jacobi && n >= FASTSUMMIN ? pairsum::multipole : pairsum::lanes;
    c.threads = c.jacobi ? std::max(threads, 1u) : 1u;
    c.stop.promote = true;
    c.onediv = n < ONEDIVMAX;
    c.stage = STAGEFIRST;
    return c;
}

sweepconfig fallback(int n, unsigned threads)
{
    // The points left moving are near zeros where p' cancels as badly as p
    // (far from the origin, or of high condition): both compensated, no
    // plain phase; a correction that stalls ends the point whatever its
    // size once the value is at its rounding level.  From THREADMIN on the
    // sweeps are Jacobi, as the first sweeps are, and split over the
    // threads: each point left costs a compensated evaluation of degree n,
    // and in turn on one thread they were most of the call where many are
    // left (258 points, 106 sweeps, 19 s of 22 s for 1 + z + ... + z^49,999).
    sweepconfig c;
    c.jacobi = n >= THREADMIN;
    c.threads = c.jacobi ? std::max(threads, 1u) : 1u;
    c.eval = evaluation::compensatedpair;
    c.sum = pairsum::lanes;
    c.stop.noisefirst = true;
    c.stop.convbefore = true;
    c.stop.convafter = false;
    c.stop.stallsmall = false;
    c.stop.landstop = true;
    c.onediv = n < ONEDIVMAX;
    c.stage = STAGEFALLBACK;
    return c;
}

sweepconfig foldedsweeps(int n, bool stagnate)
{
    sweepconfig c;
    c.onediv = n < ONEDIVMAX;
    c.eval = evaluation::compensated;
    c.sum = pairsum::lanes;
    c.stop.landstop = true;
    c.stop.stagnate = stagnate;
    c.stop.promote = true;
    c.stage = STAGEFOLDED;
    return c;
}

namespace {

// The phase of a point: the evaluation it gets.  A point moves on from
// plain to compensated by the PLAIN rules, and from compensated to the
// compensated pair when its correction stalls above the noise of the value
// (stoprules::promote).
enum : char { PLAIN = 0, COMPENSATED = 1, PAIR = 2 };

// What one call of sweep works on.
struct sweepdata {
    int n;
    const double *ar, *ai;   // coefficients, highest power first
    const double *rr, *ri;   // reversed: rr[k] = ar[n - k]
    const double *am, *rm;   // |a_k| (l1 of the parts), forward and reversed
    double *yr, *yi;         // the points the sums see, padded to np: those
                             // at the start of the sweep (Jacobi) or as
                             // moved (Gauss-Seidel)
    int np;                  // padded length, a multiple of 4
    bool seidel;             // write each move into yr/yi at once
    const sweepconfig *cfg;
    const int *list;         // the points of this sweep
    char *kind;              // per point: pointkind
    char *state;             // per point: pointstate
    char *phase;             // per point: PLAIN, COMPENSATED or PAIR
    double *prev;            // per point: size of its last correction
    int *aim;                // per point: sweeps in a row aimed at the axis
    double *zr, *zi;         // the points, written for the listed ones
    const multipole *tree;   // the tree of yr/yi for pairsum::multipole,
                             // or null for this sweep
    const int *landorder;    // for landstop in a Jacobi sweep of many
                             // points: 0..n-1 sorted by (yr, yi), or null
    // evaluation::circlesfirst: p, p', the error scale and the bound of the
    // points with cok[i] set, from evalcircles at the start of the sweep;
    // null when the sweep has none
    const double *cpr, *cpi, *cdr, *cdi, *ce, *cb;
    const char *cok;
    const noisetable *noise; // nearnoise's answers at high degree, or null
    lastvalues *last;        // the records of the compensated values, or null
};

// nearnoise(n, am, xr, xi, mp, e, f), from the sweep's table where it has
// one.
bool noisy(const sweepdata &s, double xr, double xi, double mp, int e, double f)
{
    return s.noise ? s.noise->test(xr, xi, mp, e, f) : nearnoise(s.n, s.am, xr, xi, mp, e, f);
}

// (zr, zi) := 1 / (zr + i zi) for |z| > 1.  With onediv conj(z) / |z|^2,
// one division, where |z|^2 is finite (it is at least 1, so nothing
// underflows but a part negligible beside the other): each part within 3
// units; Smith's quotient otherwise.
VQ_INLINE void reciprocal(bool onediv, double &zr, double &zi)
{
    if (onediv) {
        double m = zr * zr + zi * zi;
        if (m <= DBL_MAX) {
            double inv = 1 / m;
            zr = zr * inv;
            zi = -zi * inv;
            return;
        }
    }
    smithdiv(1.0, 0.0, zr, zi, zr, zi);
}

// Whether (yr, yi) equals, to the bit, one of the n points other than i.
bool landsonother(const sweepdata &s, int i, double yr, double yi)
{
    if (s.landorder) {
        // The points of this Jacobi sweep sorted by (re, im): the equal
        // ones are one run, found by binary search (the same answer as the
        // scan, in log n steps).
        const int *o = s.landorder;
        auto less = [&](int j, double xr, double xi) {
            return s.yr[j] < xr || (s.yr[j] == xr && s.yi[j] < xi);
        };
        const int *lo = std::lower_bound(o, o + s.n, 0, [&](int j, int) { return less(j, yr, yi); });
        for (const int *it = lo; it != o + s.n && s.yr[*it] == yr && s.yi[*it] == yi; ++it)
            if (*it != i)
                return true;
        return false;
    }
    for (int j = 0; j < s.n; j++)
        if (j != i && s.yr[j] == yr && s.yi[j] == yi)
            return true;
    return false;
}

// The pair sum of a free point formed ahead of its correction: a group's
// four sums are formed side by side (their chains overlap) from the points
// as they were when the group began, so that a group is Jacobi within and
// Gauss-Seidel between groups.  S and, for the stall rule, the least
// squared distance to another point.
struct groupsum {
    double sr, si, near;
};

// The pair sums of the first cnt points of list p (Near: with the stall
// rule's distance), ahead of their corrections.
template <bool Near>
VQ_INLINE void groupsums(const sweepdata &s, const int *p, std::size_t cnt, groupsum *g)
{
    for (std::size_t v = 0; v < cnt; v++) {
        int i = p[v];
        g[v].near = HUGE_VAL;
        lanes::aberthsumt<Near>(s.n, s.np, s.yr, s.yi, s.yr[i], s.yi[i], g[v].sr, g[v].si,
                                g[v].near);
    }
}

// Moves point i by its Aberth correction from its Newton quotient, given as
// the fraction (pr + i pi) / (dr + i di), and judges every stop rule of
// s.cfg; mp 2^e is |p| (l1 of the parts) of the compensated evaluation, used
// by the noise rules only.  Inlined into
// its three callers: it runs once per visit of a point, and at degree 10 the
// call alone was about a tenth of its cost.  Free: every point FREE, the
// lanes' pair sum, no values from the circles and neither the landing nor
// the stagnation rule (as sweep decides from its arguments), so that the
// tests of those are left out.
template <bool Free>
VQ_INLINE void correct(const sweepdata &s, int i, double pr, double pi, double dr,
                       double di, double mp = 0, int e = 0, const groupsum *pre = nullptr)
{
    const stoprules &r = s.cfg->stop;
    const int n = s.n;
    double xr = s.yr[i], xi = s.yi[i];
    // The Newton quotient itself, where a rule or the two quotients' form
    // of the correction needs it.
    double nr = 0, ni = 0;
    bool newton = false;
    auto quotient = [&]() {
        if (!newton) {
            smithdiv(pr, pi, dr, di, nr, ni);
            newton = true;
        }
    };
    if (!Free && r.stagnate && s.kind[i] == UPPER) {
        quotient();
        // A pair cannot converge to a real zero: over a simple one at x0,
        // where p(z) ~ c (z - x0), the pair x0 + a +- i b moves to
        // x0 + a' +- i b' with a' = a (a^2 - 3b^2) / (a^2 + b^2),
        // b' = |b (3a^2 - b^2)| / (a^2 + b^2), which circles (|a| = b is
        // kept) instead of closing in.  Its Newton target z - p/p' is then
        // x0, on the axis: such a pair is set free.
        bool axis = std::fabs(xi - ni) <= AIMAXIS * (std::fabs(nr) + std::fabs(ni));
        s.aim[i] = axis ? s.aim[i] + 1 : 0;
        if (s.aim[i] >= AIMSWEEPS) {
            s.kind[i] = s.kind[i + 1] = FREE;
            s.state[i + 1] = MOVING;
        }
    }
    if (!s.cfg->onediv) {
        quotient();
        if (!std::isfinite(nr) || !std::isfinite(ni))
            return;
    }
    // The pair sum; the distance to the nearest other point is needed by
    // the stall rule of the compensated phase only.
    double sr, si, near = HUGE_VAL;
    pairsum how = Free ? pairsum::lanes : s.cfg->sum;
    if (how == pairsum::multipole && !s.tree)
        how = pairsum::lanes;
    if (Free && pre) {
        sr = pre->sr;
        si = pre->si;
        near = pre->near;
    } else switch (how) {
    case pairsum::multipole: {
        // The stall rule takes near as it comes: a lower bound on the
        // nearest distance, exact when the nearest point is in a box near
        // x, so that the rule is never looser than with the direct sum.
        double err;
        s.tree->cauchy(xr, xi, sr, si, err, near);
        break;
    }
    case pairsum::lanes:
    default:
        if (s.phase[i] == PLAIN || !r.stallnear)
            lanes::aberthsumt<false>(n, s.np, s.yr, s.yi, xr, xi, sr, si, near);
        else
            lanes::aberthsumt<true>(n, s.np, s.yr, s.yi, xr, xi, sr, si, near);
        break;
    }
    // Correction N / (1 - N S) = p / (p' - p S).  With onediv, where the
    // larger part of p lies in [2^-480, 2^480] and |g|^2, g = p' - p S, in
    // [2^-960, 2^960], it is p conj(g) / |g|^2: no product leaves the normal
    // range (|p| |g| <= 2^961, and the larger part of p conj(g) is at least
    // 2^-480 |g| / 2 >= 2^-961), so each part is within 3 units of its exact
    // value with the computed g (two products and a sum, one reciprocal, one
    // product), as Smith's two quotients are within a few units; outside
    // that range, or without onediv, the two quotients as before.  On the
    // axis every quantity is real: p / (p' - p S) in one division where it
    // is finite and not zero.
    double cr = 0, ci = 0;
    bool done = false;
    if (!Free && s.kind[i] == ONAXIS) {
        if (s.cfg->onediv) {
            double g = dr - pr * sr;
            cr = pr / g;
            done = std::isfinite(g) && g != 0 && std::isfinite(cr);
        }
        if (!done) {
            quotient();
            if (!std::isfinite(nr))
                return;
            cr = nr / (1 - nr * sr);
        }
    } else {
        if (s.cfg->onediv) {
            double gr = dr - (pr * sr - pi * si);
            double gi = di - (pr * si + pi * sr);
            double big = std::max(std::fabs(pr), std::fabs(pi));
            double g2 = gr * gr + gi * gi;
            if (big >= ONEDIVLO && big <= ONEDIVHI && g2 >= ONEDIVLO * ONEDIVLO &&
                g2 <= ONEDIVHI * ONEDIVHI) {
                double inv = 1 / g2;
                cr = (pr * gr + pi * gi) * inv;
                ci = (pi * gr - pr * gi) * inv;
                done = true;
            }
        }
        if (!done) {
            quotient();
            if (!std::isfinite(nr) || !std::isfinite(ni))
                return;
            double gr = 1 - (nr * sr - ni * si);
            double gi = -(nr * si + ni * sr);
            smithdiv(nr, ni, gr, gi, cr, ci);
        }
    }
    if (!std::isfinite(cr) || !std::isfinite(ci))
        return;
    double mc = std::fabs(cr) + std::fabs(ci);
    double mx = std::fabs(xr) + std::fabs(xi);
    // In the sweeps on circles every plain point (from the circles or, where
    // none serves it, from Horner) goes on in the plain phase until its
    // correction stalls or its value reaches the noise: a point no circle
    // serves hands over to the compensated evaluation at PLAINREL otherwise,
    // and then takes about ten compensated sweeps (n terms each, and the
    // noise rule's n more) while the others close in (measured at degree
    // 10^5: 0.8 n compensated evaluations of such points).
    const bool fromcircle = !Free && s.phase[i] == PLAIN && s.cfg->eval == evaluation::circlesfirst;
    if (s.phase[i] == PLAIN) {
        // A plain correction that has stopped shrinking while it is small is
        // made of rounding: the compensated evaluation takes over.  For a
        // value from the circles (high degree) small means CIRCLESTALL of
        // |z|: the corrections of the first sweeps from the circles are of
        // the size of the zeros' spacing, |z| / n, and do not all shrink at
        // once (below 2^-10 |z| they handed 43 % of the points of degree
        // 20,000 to the compensated evaluation after one sweep); the
        // circles' noise rule catches a value made of rounding.
        if (mc >= s.prev[i] && mc <= (fromcircle ? CIRCLESTALL : PLAINSTALL) * mx) {
            s.phase[i] = COMPENSATED;
            s.prev[i] = HUGE_VAL;
            return;
        }
    } else {
        if (r.convbefore && mc <= CONVULPS * UNIT * mx) {
            // Converged already: left as it is.
            s.state[i] = STOPPED;
            return;
        }
        if (mc >= s.prev[i] && (!r.stallsmall || mc <= STALLREL * mx) &&
            (!r.stallnear || mc * mc <= STALLNEAR * near) &&
            noisy(s, xr, xi, mp, e, NOISESTALL * static_cast<double>(n) * n)) {
            if (r.promote && s.phase[i] == COMPENSATED &&
                !noisy(s, xr, xi, mp, e, NOISESTOP)) {
                // Within the reach of the compensated value's worst-case
                // error but above its noise: the correction may stall for
                // want of digits in the plain derivative (which converges
                // only linearly where p' cancels), not of the value.  The
                // derivative is compensated too from the next sweep on.
                s.phase[i] = PAIR;
                s.prev[i] = HUGE_VAL;
                return;
            }
            // A small correction that no longer shrinks is rounding: stop
            // without taking it.  Not so when it is not small beside the
            // distance to the nearest other point: two approximations that
            // have come upon the same zero push each other off at this pace,
            // and one of them still has its way to go; nor while the value
            // is above the level of its rounding (the correction is then
            // still made of distance).
            s.state[i] = STALLED;
            return;
        }
    }
    double yr = xr - cr, yi = xi - ci;
    if (!std::isfinite(yr) || !std::isfinite(yi))
        return;
    s.prev[i] = mc;
    if (!Free && s.kind[i] == UPPER) {
        if (yi == 0)
            return;
        yi = std::fabs(yi);
    }
    // Near a multiple zero a step can land a point on another one to the
    // bit (on the axis, where the points meet in one dimension, it does: a
    // point exactly at a double zero draws its neighbour onto it).  Equal
    // points void the radii; the point stops where it is.
    if (!Free && r.landstop && mc <= STALLREL * mx && landsonother(s, i, yr, yi)) {
        s.state[i] = STALLED;
        return;
    }
    s.zr[i] = yr;
    s.zi[i] = yi;
    if (s.seidel) {
        s.yr[i] = yr;
        s.yi[i] = yi;
    }
    if (!Free && s.kind[i] == UPPER) {
        s.zr[i + 1] = yr;
        s.zi[i + 1] = -yi;
        if (s.seidel) {
            s.yr[i + 1] = yr;
            s.yi[i + 1] = -yi;
        }
    }
    if (s.phase[i] == PLAIN) {
        // A value from the circles is as good as Horner's but with a lower
        // noise level: such a point goes on until its value reaches that
        // level (or its correction stalls), not just to PLAINREL.
        if (mc <= PLAINREL * (std::fabs(yr) + std::fabs(yi)) && !fromcircle) {
            s.phase[i] = COMPENSATED;
            s.prev[i] = HUGE_VAL;
        }
    } else if (r.convafter &&
               (mc <= CONVULPS * UNIT * (std::fabs(yr) + std::fabs(yi)) ||
                (r.quickstop && mc <= QUICKULPS * UNIT * (std::fabs(yr) + std::fabs(yi)) &&
                 mc * mc <= STALLNEAR * near) ||
                (mc <= NOISENEAR * mx &&
                 noisy(s, xr, xi, mp, e, NOISESTOP)))) {
        // Converged, or as close as the evaluation can tell (nearnoise, n
        // terms, tried last).  With
        // quickstop also after a compensated step of at most QUICKULPS
        // units that is small beside the nearest other point (at most
        // 2^-10 of that distance d): near a simple zero with no other zero
        // much nearer than d the error after the step is about step^2 / d,
        // at most 2^-10 of the step, so below a quarter of a unit, and the
        // sweep that would only see the correction there is saved.
        s.state[i] = STOPPED;
    }
}

// Whether the circles' value at point i (in the compensated phase) may stand
// for the compensated evaluation: its bound b moves the Newton correction
// p / p' by at most about b / |p'| (to first order; p' from the circles is
// accurate to far more than the few digits this needs), and that is at most
// CIRCLESTEPULPS units of |z|.  |p'| >= l1(p') / sqrt 2.
bool circleaccurate(const sweepdata &s, int i)
{
    if (!s.cb)
        return false;
    double md = std::fabs(s.cdr[i]) + std::fabs(s.cdi[i]);
    double mx = std::fabs(s.yr[i]) + std::fabs(s.yi[i]);
    return s.cb[i] * 1.4142136 <= CIRCLESTEPULPS * UNIT * mx * md && std::isfinite(md) &&
           std::isfinite(s.cpr[i] + s.cpi[i]);
}

// The points s.list[0, m) in order of cost, into order, and the chunks of
// a threaded sweep over them, [bounds[k], bounds[k + 1]): the compensated
// evaluations by Horner first, then plain Horner inside and outside the
// unit disk, each in chunks of HEAVYCHUNK points, then the points whose
// values come from the circles in chunks of chunk points.  Each class keeps
// the list's order.
void heavyfirst(const sweepdata &s, int m, wvec<int> &order, wvec<int> &bounds, int chunk)
{
    auto cls = [&](int i) {
        const bool circle = s.cok && s.cok[i];
        if (s.phase[i] == PLAIN)
            return circle ? 3 : (s.yr[i] * s.yr[i] + s.yi[i] * s.yi[i] > 1 ? 2 : 1);
        return s.phase[i] == COMPENSATED && circle && circleaccurate(s, i) ? 3 : 0;
    };
    int at[5] = {0, 0, 0, 0, 0};
    for (int t = 0; t < m; t++)
        at[cls(s.list[t]) + 1]++;
    for (int k = 1; k < 5; k++)
        at[k] += at[k - 1];
    const int begin[4] = {at[0], at[1], at[2], at[3]};
    order.resize(static_cast<std::size_t>(m));
    for (int t = 0; t < m; t++) {
        int i = s.list[t];
        order[static_cast<std::size_t>(at[cls(i)]++)] = i;
    }
    bounds.clear();
    for (int k = 0; k < 4; k++) {
        const int step = k < 3 ? HEAVYCHUNK : chunk;
        for (int lo = begin[k]; lo < at[k]; lo += step)
            bounds.push_back(lo);
    }
    bounds.push_back(m);
}

// The lists of one range of a sweep (plain inside and outside the unit
// disk, compensated, compensated pair, plain and compensated from the circles),
// each of at
// most the range's length, in one buffer that keeps its size from sweep to
// sweep: filled by index, without push_back's test of the capacity.
struct scratch {
    wvec<int> buf;
};

// One list of a range: its points in order.
struct pointlist {
    int *p = nullptr;
    std::size_t size = 0;
    void add(int i) { p[size++] = i; }
};

// The compensated evaluation of group g (4 points, the last repeated when
// fewer), with the derivative compensated too when pair: p in (vr, vi), p'
// in (wr, wi), both 2^-e, and p' a further 2^-shift; bad[w] nonzero where
// the evaluation failed.  With s.last and not pair, the first cnt points'
// values are formed with their bounds (the same p and p') and recorded;
// with pair their records are cleared.
void evalgroup(const sweepdata &s, const int *g, std::size_t cnt, bool pair, double *vr,
               double *vi, double *wr, double *wi, int *ve, long long *shift,
               int *bad)
{
    if (s.last && pair)
        for (std::size_t w = 0; w < cnt; w++)
            s.last->ok[g[w]] = 0;
    const int n = s.n;
    if (pair) {
        for (int w = 0; w < 4; w++) {
            int i = g[w];
            long long ep = 0, et = 0;
            shift[w] = 0;
            bad[w] = 0;
            if (ceval2(n, s.ar, s.ai, s.yr[i], s.yi[i], vr[w], vi[w], wr[w],
                       wi[w], ve[w]) != 0) {
                if (ceval2x(n, s.ar, s.ai, s.yr[i], s.yi[i], vr[w], vi[w],
                            wr[w], wi[w], ep, et) != 0 ||
                    ep > INT_MAX / 2 || ep < INT_MIN / 2) {
                    bad[w] = 1;
                    continue;
                }
                ve[w] = static_cast<int>(ep);
                shift[w] = ep - et;
            }
        }
        return;
    }
    double xr[4], xi[4];
    for (int w = 0; w < 4; w++) {
        xr[w] = s.yr[g[w]];
        xi[w] = s.yi[g[w]];
        shift[w] = 0;
    }
    if (!s.last) {
        ceval4(n, s.ar, s.ai, xr, xi, vr, vi, wr, wi, ve, bad);
        return;
    }
    double vb[4];
    cevaldbound4(n, s.ar, s.ai, xr, xi, vr, vi, wr, wi, vb, ve, bad);
    lastvalues &l = *s.last;
    for (std::size_t w = 0; w < cnt; w++) {
        int i = g[w];
        l.xr[i] = xr[w];
        l.xi[i] = xi[w];
        l.pr[i] = vr[w];
        l.pi[i] = vi[w];
        l.b[i] = vb[w];
        l.e[i] = ve[w];
        l.ok[i] = bad[w] == 0;
    }
}

// Evaluates the points l[t..t+3] (fewer at the end) compensated, with the
// derivative compensated too when pair, and applies their corrections.
template <bool Free>
VQ_INLINE void compensatedgroup(const sweepdata &s, const pointlist &l,
                      std::size_t t, bool pair)
{
    double vr[4], vi[4], wr[4], wi[4];
    int ve[4], vbad[4], g[4];
    long long shift[4];
    // A short last group repeats its last point: the lanes do not
    // mix, and four cost little more than one.
    std::size_t cnt = std::min<std::size_t>(4, l.size - t);
    for (std::size_t v = 0; v < 4; v++)
        g[v] = l.p[t + std::min(v, cnt - 1)];
    evalgroup(s, g, cnt, pair, vr, vi, wr, wi, ve, shift, vbad);
    // In the compensated phase the stall rule needs the distance.
    groupsum gs[4];
    if (Free && s.cfg->stop.stallnear)
        groupsums<true>(s, l.p + t, cnt, gs);
    else if (Free)
        groupsums<false>(s, l.p + t, cnt, gs);
    for (std::size_t v = 0; v < cnt; v++) {
        int i = l.p[t + v];
        if (vbad[v] != 0)
            continue;
        const bool isreal = !Free && s.kind[i] == ONAXIS;
        double pr = vr[v], pi = isreal ? 0.0 : vi[v];
        double dr = wr[v], di = isreal ? 0.0 : wi[v];
        double mp = std::fabs(pr) + std::fabs(pi);
        if (mp == 0 || (s.cfg->stop.noisefirst &&
                        noisy(s, s.yr[i], s.yi[i], mp, ve[v], NOISESTOP))) {
            s.state[i] = STOPPED;
            continue;
        }
        // Newton quotient p/p' (the scale 2^-e cancels); a zero
        // derivative leaves the point for this sweep.
        if (dr == 0 && di == 0)
            continue;
        if (shift[v] != 0) {
            // p' is a further 2^-shift: the quotient formed and scaled
            // here, handed on as the fraction N / 1.
            double qr, qi;
            if (isreal) {
                qr = pr / dr;
                qi = 0;
            } else {
                smithdiv(pr, pi, dr, di, qr, qi);
            }
            correct<Free>(s, i, sc2(qr, shift[v]), sc2(qi, shift[v]), 1.0, 0.0, mp, ve[v],
                          Free ? &gs[v] : nullptr);
            continue;
        }
        correct<Free>(s, i, pr, pi, dr, di, mp, ve[v], Free ? &gs[v] : nullptr);
    }
}

// One sweep over list[lo..hi-1]: first the plain evaluations (a point whose
// value is within the reach of rounding goes on to the compensated one),
// then the compensated evaluations, four points at a time; each followed by
// the point's correction.
template <bool Free>
VQ_INLINE void sweeprange(const sweepdata &s, int lo, int hi, scratch &w)
{
    const int n = s.n;
    const std::size_t len = static_cast<std::size_t>(hi - lo);
    if (w.buf.size() < 6 * len)
        w.buf.resize(6 * len);
    pointlist plain[2], comp, pairs, circ, circcomp;
    plain[0].p = w.buf.data();
    plain[1].p = plain[0].p + len;
    comp.p = plain[1].p + len;
    pairs.p = comp.p + len;
    circ.p = pairs.p + len;
    circcomp.p = circ.p + len;
    for (int t = lo; t < hi; t++) {
        int i = s.list[t];
        if (!Free && s.phase[i] == PLAIN && s.cok && s.cok[i]) {
            circ.add(i);
        } else if (s.phase[i] == PLAIN) {
            double m = s.yr[i] * s.yr[i] + s.yi[i] * s.yi[i];
            plain[m > 1 ? 1 : 0].add(i);
        } else if (!Free && s.phase[i] == COMPENSATED && s.cok && s.cok[i] &&
                   circleaccurate(s, i)) {
            circcomp.add(i);
        } else if (s.phase[i] == COMPENSATED) {
            comp.add(i);
        } else {
            pairs.add(i);
        }
    }
    // Plain: inside the unit disk Horner on p; outside it Horner on the
    // reversed polynomial q(w) = w^n p(1/w) at w = 1/z, and
    //   p / p' = z q(w) / (n q(w) - w q'(w)).
    // The points are evaluated lanes::PLAINPOINTS at a time (a multiple of
    // four; the last one repeated in a short batch) and corrected four at a
    // time, each four after their pair sums.  The value at a point depends on
    // that point only, and a correction moves only its own point (and the
    // conjugate of an UPPER one, a LOWER point, never in the list), so a
    // batch's values are those each four would have had evaluated alone.
    constexpr std::size_t batch = lanes::PLAINPOINTS;
    for (int side = 0; side < 2; side++) {
        const pointlist &l = plain[side];
        for (std::size_t t0 = 0; t0 < l.size; t0 += batch) {
            double xr[batch], xi[batch], mx[batch], pr[batch], pi[batch], dr[batch], di[batch],
                e[batch];
            const std::size_t here = std::min(batch, l.size - t0);
            for (std::size_t v = 0; v < batch; v++) {
                int i = l.p[t0 + std::min(v, here - 1)];
                double zr = s.yr[i], zi = s.yi[i];
                if (side == 1)
                    reciprocal(s.cfg->onediv, zr, zi);
                xr[v] = zr;
                xi[v] = zi;
                mx[v] = std::sqrt(zr * zr + zi * zi);
            }
            // (A batch of at most four takes plain4at, the same operations.)
            const double *cr = side == 0 ? s.ar : s.rr, *ci = side == 0 ? s.ai : s.ri;
            const double *cm = side == 0 ? s.am : s.rm;
            if (batch == 4 || here <= 4)
                lanes::plain4at(n, cr, ci, cm, xr, xi, mx, pr, pi, dr, di, e);
            else
                lanes::plainat(n, cr, ci, cm, xr, xi, mx, pr, pi, dr, di, e);
            for (std::size_t t = t0; t < t0 + here; t += 4) {
                std::size_t cnt = std::min<std::size_t>(4, l.size - t);
                groupsum gs[4];
                if (Free)
                    groupsums<false>(s, l.p + t, cnt, gs);
                for (std::size_t v = 0; v < cnt; v++) {
                    int i = l.p[t + v];
                    const std::size_t u = t - t0 + v;
                    double mp = std::fabs(pr[u]) + std::fabs(pi[u]);
                    double nr, ni;
                    if (side == 0) {
                        nr = pr[u];
                        ni = pi[u];
                    } else {
                        // numerator z q(w), denominator n q(w) - w q'(w)
                        nr = s.yr[i] * pr[u] - s.yi[i] * pi[u];
                        ni = s.yr[i] * pi[u] + s.yi[i] * pr[u];
                        double wdr = xr[u] * dr[u] - xi[u] * di[u];
                        double wdi = xr[u] * di[u] + xi[u] * dr[u];
                        dr[u] = n * pr[u] - wdr;
                        di[u] = n * pi[u] - wdi;
                    }
                    // The rounding error of plain Horner is at most about
                    // 2 gamma_(2n) e; a value below PLAINNOISE times that
                    // says nothing more about the zero.  A value that
                    // overflowed (coefficients left unscaled, see
                    // find_zeros) goes to the compensated evaluation too,
                    // which rescales.
                    if (!(mp > PLAINNOISE * n * UNIT * e[u]) || !(e[u] <= DBL_MAX) ||
                        (dr[u] == 0 && di[u] == 0) || !std::isfinite(dr[u] + di[u])) {
                        s.phase[i] = COMPENSATED;
                        s.prev[i] = HUGE_VAL;
                        comp.add(i);
                        continue;
                    }
                    correct<Free>(s, i, nr, ni, dr[u], di[u], 0, 0, Free ? &gs[v] : nullptr);
                }
            }
        }
    }
    // Plain values from the circles, under the rules of Horner's with the
    // circles' error scale.
    for (std::size_t t = 0; t < circ.size; t++) {
        int i = circ.p[t];
        double pr = s.cpr[i], pi = s.cpi[i], dr = s.cdr[i], di = s.cdi[i];
        double mp = std::fabs(pr) + std::fabs(pi);
        if (!(mp > PLAINNOISE * n * UNIT * s.ce[i]) || (dr == 0 && di == 0) ||
            !std::isfinite(dr + di) || !std::isfinite(mp)) {
            s.phase[i] = COMPENSATED;
            s.prev[i] = HUGE_VAL;
            comp.add(i);
            continue;
        }
        correct<Free>(s, i, pr, pi, dr, di);
    }
    // Compensated-phase points whose value from the circles is as good as
    // the compensated one for their step (circleaccurate): the same rules
    // as after compensatedgroup's evaluation.
    for (std::size_t t = 0; t < circcomp.size; t++) {
        int i = circcomp.p[t];
        if (s.last)
            s.last->ok[i] = 0;
        double pr = s.cpr[i], pi = s.cpi[i], dr = s.cdr[i], di = s.cdi[i];
        double mp = std::fabs(pr) + std::fabs(pi);
        if (mp == 0 || (s.cfg->stop.noisefirst &&
                        noisy(s, s.yr[i], s.yi[i], mp, 0, NOISESTOP))) {
            s.state[i] = STOPPED;
            continue;
        }
        correct<Free>(s, i, pr, pi, dr, di, mp, 0);
    }
    for (int pair = 0; pair < 2; pair++) {
        const pointlist &l = pair ? pairs : comp;
        for (std::size_t t = 0; t < l.size; t += 4)
            compensatedgroup<Free>(s, l, t, pair != 0);
    }
}

// sweeprange for free points and for any, each in one clone set of its own
// (clang++ makes no clones of a template), with the four-lane kernels
// inlined (lanes.h).
VQ_CLONES void sweepfree(const sweepdata &s, int lo, int hi, scratch &w)
{
    sweeprange<true>(s, lo, hi, w);
}

VQ_CLONES void sweepany(const sweepdata &s, int lo, int hi, scratch &w)
{
    sweeprange<false>(s, lo, hi, w);
}

} // namespace

int sweep(int n, const double *ar, const double *ai, double *zr, double *zi,
          char *kind, char *state, const sweepconfig &cfg, int maxsweeps,
          int &left, lastvalues *last)
{
    const std::size_t sz = static_cast<std::size_t>(n);
    const int np = (n + 3) / 4 * 4;
    const std::size_t snp = static_cast<std::size_t>(np);
    // One block for the reversed coefficients, the moduli, the points the
    // sums see and the last corrections.
    wvec<double> block(4 * (sz + 1) + 2 * snp + sz);
    double *rr = block.data(), *ri = rr + sz + 1, *am = ri + sz + 1, *rm = am + sz + 1;
    double *yr = rm + sz + 1, *yi = yr + snp, *prev = yi + snp;
    for (int k = 0; k <= n; k++) {
        rr[k] = ar[n - k];
        ri[k] = ai[n - k];
        am[k] = std::fabs(ar[k]) + std::fabs(ai[k]);
    }
    for (int k = 0; k <= n; k++)
        rm[k] = am[n - k];
    // Padding (left out of the sums by its index).
    std::fill(yr + n, yr + np, 0.0);
    std::fill(yi + n, yi + np, 0.0);
    std::fill(prev, prev + n, HUGE_VAL);
    const bool circles = cfg.eval == evaluation::circlesfirst;
    // One block for the phases and, where the caller gives none, the kinds
    // and states.
    wvec<char> chars(3 * sz);
    char *phase = chars.data();
    std::fill(phase, phase + sz,
              cfg.eval == evaluation::plainfirst || circles ? PLAIN
              : cfg.eval == evaluation::compensated        ? COMPENSATED
                                                           : PAIR);
    // The circles' values (evaluation::circlesfirst), per point.
    std::vector<double> cv(circles ? 6 * sz : 0);
    std::vector<char> cok(circles ? sz : 0);
    std::vector<int> cl;
    // What the circles keep from sweep to sweep (their FFTs depend on the
    // coefficients only).
    circlecache ccache;
    // The points no circle serves, swept beside the circles' FFTs (on the
    // threads their buffers leave idle) as far as they get: aside[0, taken)
    // are done when evalcircles returns, and the rest of the sweep goes
    // over the other points.
    std::vector<int> aside;
    std::vector<char> sweptaside(circles ? sz : 0);
    std::atomic<int> taken{0};
    // The points all FREE for good and none of the rules that look at kinds,
    // circles or other points' places: the sweeps' plainest form (the first
    // sweeps of the complex path below THREADMIN).
    const bool free = !kind && cfg.sum == pairsum::lanes && !circles &&
                      !cfg.stop.landstop && !cfg.stop.stagnate;
    if (!kind) {
        kind = phase + sz;
        std::fill(kind, kind + sz, FREE);
    }
    if (!state) {
        state = phase + 2 * sz;
        std::fill(state, state + sz, MOVING);
    }
    // (The counts of the stagnate rule only where it is asked.)
    wvec<int> aim(cfg.stop.stagnate ? sz : 0, 0), list, asking, rest, order, bounds;

    sweepdata s;
    s.n = n;
    s.ar = ar;
    s.ai = ai;
    s.rr = rr;
    s.ri = ri;
    s.am = am;
    s.rm = rm;
    s.yr = yr;
    s.yi = yi;
    s.np = np;
    s.seidel = !cfg.jacobi;
    s.cfg = &cfg;
    s.kind = kind;
    s.state = state;
    s.phase = phase;
    s.prev = prev;
    s.aim = aim.data();
    s.zr = zr;
    s.zi = zi;
    s.tree = nullptr;
    multipole tree;
    s.landorder = nullptr;
    std::vector<int> landorder;
    s.cpr = s.cpi = s.cdr = s.cdi = s.ce = s.cb = nullptr;
    s.cok = nullptr;
    std::unique_ptr<noisetable> noise;
    if (n >= NOISETABLEMIN)
        noise.reset(new noisetable(n, am));
    s.noise = noise.get();
    s.last = last;

    const unsigned nt = cfg.jacobi ? std::max(cfg.threads, 1u) : 1u;
    scratch work;
    list.reserve(sz);
    int sweeps = 0, still = 0;
    // Progress: before each sweep and at the end, the zeros still moving
    // (an upper member of a pair moves its conjugate too).
    const bool told = reporting();
    auto movingzeros = [&]() {
        int c = 0;
        for (int i = 0; i < n; i++)
            if (state[i] == MOVING)
                c += kind[i] == UPPER ? 2 : 1;
        return c;
    };
    if (told)
        sweepsbegin(cfg.stage);
    for (; sweeps < maxsweeps; sweeps++) {
        // The moving points in order.  A point stops, but for the stagnate
        // rule (which sets a pair's lower member moving) none starts again:
        // after the first sweep the list is the last one's moving points.
        if (sweeps == 0 || cfg.stop.stagnate) {
            list.clear();
            for (int i = 0; i < n; i++)
                if (state[i] == MOVING)
                    list.push_back(i);
        } else {
            list.erase(std::remove_if(list.begin(), list.end(),
                                      [&](int i) { return state[i] != MOVING; }),
                       list.end());
        }
        int m = static_cast<int>(list.size());
        if (m == 0 || (cfg.stop.stagnate && still >= STAGNANT && 8 * m <= n))
            break;
        if (told)
            sweepsat(sweeps, movingzeros(), n);
        // (Gauss-Seidel writes every move into both: the points the sums
        // see are the points from the second sweep on.)
        if (sweeps == 0 || !s.seidel) {
            std::copy(zr, zr + n, yr);
            std::copy(zi, zi + n, yi);
        }
        s.list = list.data();
        int todo = m; // the points of s.list
        // The noise table's entries for the questions of this sweep (all
        // asked at the points' places at its start, by points past the
        // plain phase): formed here on the threads, once each; those of
        // points that leave the plain phase during the sweep as asked.
        if (noise) {
            asking.clear();
            for (int i : list)
                if (phase[i] != PLAIN)
                    asking.push_back(i);
            noise->prepare(yr, yi, asking.data(), static_cast<int>(asking.size()), nt);
        }
        // Where a Jacobi sweep of many points may ask whether a move lands
        // on another point, the points sorted once (n log n) instead of a
        // scan of n per question.
        s.landorder = nullptr;
        if (cfg.jacobi && cfg.stop.landstop && n >= LANDSORTMIN && m >= LANDSORTMIN / 64) {
            landorder.resize(sz);
            for (int i = 0; i < n; i++)
                landorder[i] = i;
            std::sort(landorder.begin(), landorder.end(), [&](int a, int b) {
                return yr[a] < yr[b] || (yr[a] == yr[b] && (yi[a] < yi[b] || (yi[a] == yi[b] && a < b)));
            });
            s.landorder = landorder.data();
        }
        // The values of this sweep's plain and compensated points from the
        // circles, with their bounds.
        s.cok = nullptr;
        // The tree of this sweep's points (a Jacobi sweep reads yr/yi only),
        // built once: after the circles' values and freed after the sweep,
        // so that it is not held beside the circles' FFT buffers (their
        // phase has the call's peak of memory), but before them where the
        // work beside their FFTs needs it.
        bool treebuilt = false;
        auto buildtree = [&]() {
            if (treebuilt)
                return;
            treebuilt = true;
            s.tree = nullptr;
            if (cfg.sum == pairsum::multipole && cfg.jacobi && m >= FASTSUMPOINTS &&
                tree.build(n, yr, yi, nt))
                s.tree = &tree;
        };
        if (circles && cfg.jacobi) {
            cl.clear();
            for (int i : list) {
                cok[i] = 0;
                if (phase[i] == PLAIN || phase[i] == COMPENSATED)
                    cl.push_back(i);
            }
            if (static_cast<int>(cl.size()) >= FASTEVALPOINTS) {
                // With the bound always: the circles' values are kept from
                // sweep to sweep (circlecache), and a value kept without
                // its bound would have to be formed again once the points
                // reach the compensated phase.
                const bool bound = true;
                double *v = cv.data();
                circleout out{v, v + sz, v + 2 * sz, v + 3 * sz, v + 4 * sz,
                              bound ? v + 5 * sz : nullptr, cok.data()};
                s.cpr = out.pr;
                s.cpi = out.pi;
                s.cdr = out.dr;
                s.cdi = out.di;
                s.ce = out.e;
                s.cb = out.bound;
                s.cok = cok.data();
                // Beside the FFTs, the points no circle serves: each point's
                // correction depends on the sweep's starting points and its
                // own values only (cok[i] is 0 for these from the start of
                // evalcircles), so where it is made changes no bit.  Their
                // pair sums need this sweep's tree, so with threads to spare
                // it is built before the circles' values (held beside their
                // FFT buffers, some 90 MB at degree 10^6) rather than after.
                if (nt > 1)
                    buildtree();
                sweepdata sa = s;
                aside.clear();
                taken.store(0);
                circleaside side;
                side.known = [&](const int *left, int count) {
                    aside.assign(left, left + count);
                    sa.list = aside.data();
                    return count > 0;
                };
                side.work = [&](unsigned, const std::atomic<bool> &stop) {
                    scratch own;
                    const int count = static_cast<int>(aside.size());
                    while (!stop.load(std::memory_order_relaxed)) {
                        int lo = taken.fetch_add(ASIDECHUNK, std::memory_order_relaxed);
                        if (lo >= count)
                            return;
                        sweepany(sa, lo, std::min(lo + ASIDECHUNK, count), own);
                    }
                };
                evalcircles(n, ar, ai, yr, yi, cl.data(), static_cast<int>(cl.size()), out, nt,
                            &ccache, 1, &side);
                // What was swept beside is left out of the rest of the sweep.
                const int done = std::min(taken.load(), static_cast<int>(aside.size()));
                if (done > 0) {
                    for (int t = 0; t < done; t++)
                        sweptaside[aside[t]] = 1;
                    rest.clear();
                    for (int i : list)
                        if (!sweptaside[i])
                            rest.push_back(i);
                    for (int t = 0; t < done; t++)
                        sweptaside[aside[t]] = 0;
                    s.list = rest.data();
                    todo = static_cast<int>(rest.size());
                }
            }
        }
        buildtree();
        // A point whose value and derivative are both compensated costs
        // about COMPWORK pair terms a coefficient.
        double weight = cfg.eval == evaluation::compensatedpair ? COMPWORK : 1.0;
        double pairs = weight * todo * n / THREADWORK;
        unsigned use = pairs < nt ? static_cast<unsigned>(pairs) : nt;
        if (use <= 1 && free) {
            sweepfree(s, 0, todo, work);
        } else if (use <= 1) {
            sweepany(s, 0, todo, work);
        } else if (s.cok) {
            // With the circles, a point costs one Taylor sum or a Horner
            // evaluation of n terms (four times that compensated), and those
            // left to Horner lie side by side in the list: in chunks of equal
            // count the last ones taken left one or two threads working for
            // up to a second at degree 10^6 (perf).  So the Horner points go
            // first, compensated before plain, in chunks of HEAVYCHUNK, and
            // the cheap ones fill in after them.
            heavyfirst(s, todo, order, bounds, std::max(4, todo / static_cast<int>(use * SWEEPCHUNKS) / 4 * 4));
            sweepdata so = s;
            so.list = order.data();
            std::vector<scratch> own(use);
            parallelchunks(use, static_cast<int>(bounds.size()) - 1, 1,
                           [&](unsigned slot, int lo, int) {
                               sweepany(so, bounds[lo], bounds[lo + 1], own[slot]);
                           });
        } else {
            // Every correction depends on the points at the start of the
            // sweep only, so the split does not change a bit: the chunks go
            // to whichever thread is free (SWEEPCHUNKS).
            int chunk = std::max(4, todo / static_cast<int>(use * SWEEPCHUNKS) / 4 * 4);
            std::vector<scratch> own(use);
            parallelchunks(use, todo, chunk, [&](unsigned slot, int lo, int hi) {
                if (free)
                    sweepfree(s, lo, hi, own[slot]);
                else
                    sweepany(s, lo, hi, own[slot]);
            });
        }
        // (Only the multipole sums build a tree; the call cost some 300
        // instructions a call at degree 10.)
        if (cfg.sum == pairsum::multipole)
            tree.clear();
        s.tree = nullptr;
        if (cfg.stop.stagnate) {
            int after = static_cast<int>(std::count(state, state + n, MOVING));
            still = after < m ? 0 : still + 1;
        }
    }
    left = static_cast<int>(std::count(state, state + n, MOVING));
    if (told)
        sweepsend(sweeps, movingzeros(), n);
    return sweeps;
}

} // namespace detail
} // namespace vq
