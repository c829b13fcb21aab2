// Real coefficients: starting points folded onto the upper half-plane and the
// real axis, Aberth-Ehrlich sweeps that move only those, the conjugates
// following to the bit, and radii made equal within each pair.
#include "zeros_internal.h"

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
//   [in]  pr, pi  the points (the starting points of the complex path, or
//                 its polished zeros)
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

// Complex quotient (ar + i ai) / (br + i bi) by Smith's method, as the
// complex sweeps form it.
inline void smithdiv(double ar, double ai, double br, double bi, double &cr,
                     double &ci)
{
    if (std::fabs(br) >= std::fabs(bi)) {
        double t = bi / br, den = br + bi * t;
        cr = (ar + ai * t) / den;
        ci = (ai - ar * t) / den;
    } else {
        double t = br / bi, den = bi + br * t;
        cr = (ar * t + ai) / den;
        ci = (ai * t - ar) / den;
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

// symsweeps: Aberth-Ehrlich sweeps on a folded set.
//   [in]     n, ar, ai  as for realpolish
//   [in]     r          the real points are zr/zi[0..r-1]
//   [in,out] zr, zi     the folded points, kept folded
//   [in]     maxsweeps  most sweeps
//   [out]    left       points (real or upper) still moving at the end
// The moving points are the real ones and the upper member of each pair; each
// step is the complex sweeps' step for that point over all n points (its own
// conjugate among them), and the conjugate follows at once.  For a real
// point x every quantity is real: p(x) and p'(x) have imaginary parts 0,
// and in the sum over the others the pair terms 1/(x - w) + 1/(x - conj w) are
// conjugate, so only the real parts are formed.  An upper point that steps
// below the axis is reflected: its pair is the same set of two points.  One
// that would land on the axis keeps its place this sweep.
// Stopping is as in aberth().  Returns the sweeps made.
int symsweeps(int n, int r, const double *ar, const double *ai, double *zr,
              double *zi, int maxsweeps, int &left)
{
    std::vector<int> own;
    for (int k = 0; k < r; k++)
        own.push_back(k);
    for (int k = r; k < n; k += 2)
        own.push_back(k);
    std::vector<char> active(own.size(), 1);
    std::vector<double> prev(own.size(), HUGE_VAL);
    left = static_cast<int>(own.size());
    int sweep = 0;
    std::vector<int> list; // positions in own
    while (left > 0 && sweep < maxsweeps) {
        sweep++;
        list.clear();
        for (std::size_t t = 0; t < own.size(); t++)
            if (active[t])
                list.push_back(static_cast<int>(t));
        double vr[4], vi[4], wr[4], wi[4], yr4[4], yi4[4];
        int ve[4], vbad[4];
        for (std::size_t t = 0; t < list.size(); t++) {
            int o = list[t];
            int i = own[o];
            std::size_t w = t % 4;
            if (w == 0) {
                if (t + 4 <= list.size()) {
                    for (int u = 0; u < 4; u++) {
                        yr4[u] = zr[own[list[t + u]]];
                        yi4[u] = zi[own[list[t + u]]];
                    }
                    ceval4(n, ar, ai, yr4, yi4, vr, vi, wr, wi, ve, vbad);
                } else {
                    for (std::size_t u = 0; t + u < list.size(); u++) {
                        int j = own[list[t + u]];
                        vbad[u] = ceval(n, ar, ai, zr[j], zi[j], vr[u], vi[u],
                                        wr[u], wi[u], ve[u]);
                    }
                }
            }
            if (vbad[w] != 0)
                continue;
            const bool isreal = i < r;
            double xr = zr[i], xi = zi[i];
            double pr = vr[w], pi = isreal ? 0.0 : vi[w];
            double dr = wr[w], di = isreal ? 0.0 : wi[w];
            if (pr == 0 && pi == 0) {
                active[o] = 0;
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
                si = 0;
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
            if (mc >= prev[o] && mc <= STALLREL * mx) {
                active[o] = 0;
                left--;
                continue;
            }
            prev[o] = mc;
            double yr = xr - cr, yi = xi - ci;
            if (!std::isfinite(yr) || !std::isfinite(yi))
                continue;
            if (!isreal) {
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
                active[o] = 0;
                left--;
                continue;
            }
            if (!isreal) {
                zr[i + 1] = yr;
                zi[i + 1] = -yi;
            }
            zr[i] = yr;
            zi[i] = yi;
            if (mc <= CONVULPS * UNIT * (std::fabs(yr) + std::fabs(yi))) {
                active[o] = 0;
                left--;
            }
        }
    }
    return sweep;
}

// Radii of a folded set.  The exact quantity radii() bounds,
// n |p(z_i)| / (|a_0| prod_{j != i} |z_i - z_j|), is the same at z_i and at
// its conjugate: p has real coefficients, so |p(conj z)| = |p(z)|, and
// conjugation maps the set of the other points onto itself (pairs onto
// pairs, real points onto themselves), so the products agree.  Each of the
// two computed radii is therefore a proven bound for both points, and so is
// their maximum, which both get.  The computed pair can differ in the last
// bits only through the order of the product.
void symradii(int n, int r, const double *ar, const double *ai,
              const double *zr, const double *zi, double *rad)
{
    radii(n, ar, ai, zr, zi, rad);
    for (int k = r; k + 1 < n; k += 2)
        rad[k] = rad[k + 1] = std::max(rad[k], rad[k + 1]);
}

// Zeros whose disk meets another disk; with the unconverged count, the score
// of an attempt (fewer is better, first by meeting disks).
int meeting(int n, const double *zr, const double *zi, const double *rad)
{
    std::vector<int> size(static_cast<std::size_t>(n));
    clusters(n, zr, zi, rad, size.data());
    int c = 0;
    for (int s : size)
        c += s > 1;
    return c;
}

} // namespace

int realpolish(int n, const double *ar, const double *ai, double *zr,
               double *zi, double *rad, int maxsweeps, bool folded)
{
    std::vector<double> sr(zr, zr + n), si(zi, zi + n);
    int r = 0, left = n, met = n, sweeps = 0;
    if (folded) {
        fold(n, sr.data(), si.data(), REALSTART, zr, zi, r);
        sweeps = symsweeps(n, r, ar, ai, zr, zi, maxsweeps, left);
        symradii(n, r, ar, ai, zr, zi, rad);
        met = meeting(n, zr, zi, rad);
        if (maxsweeps == 0 || (left == 0 && met == 0))
            return sweeps;
    }

    // Second attempt: the complex sweeps from the same starting points decide
    // which zeros are near the axis, then the folded sweeps finish.  Kept
    // when it leaves fewer disks meeting, or as many and fewer unconverged.
    sweeps += aberth(n, ar, ai, sr.data(), si.data(), maxsweeps);
    std::vector<double> tr(static_cast<std::size_t>(n)), ti(tr.size()), trad(tr.size());
    int r2 = 0, left2 = 0;
    fold(n, sr.data(), si.data(), REALPOLISHED, tr.data(), ti.data(), r2);
    sweeps += symsweeps(n, r2, ar, ai, tr.data(), ti.data(), maxsweeps, left2);
    symradii(n, r2, ar, ai, tr.data(), ti.data(), trad.data());
    int met2 = meeting(n, tr.data(), ti.data(), trad.data());
    if (!folded || met2 < met || (met2 == met && left2 < left)) {
        std::copy(tr.begin(), tr.end(), zr);
        std::copy(ti.begin(), ti.end(), zi);
        std::copy(trad.begin(), trad.end(), rad);
    }
    return sweeps;
}

} // namespace detail
} // namespace vq
