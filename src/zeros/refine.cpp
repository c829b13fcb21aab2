// The fall-back stage: more Aberth-Ehrlich sweeps on the zeros the double
// iteration left moving, with both p and p' from the compensated Horner
// scheme.
//
// Far from the origin, or near zeros of high condition, the terms of p' cancel
// as badly as those of p: the plain Horner derivative of the sweeps then has
// no correct digit, the Newton quotient is noise and the approximation wanders
// about its zero without reaching it (the rounded Mandelbrot polynomial of
// degree 511 has such zeros out to |z| = 13).  Carrying the derivative with
// its own correction gives it about 106 bits as well.
//
// Where the coefficients span more than the scaled evaluation can follow (a
// partial sum of 1e300 scaled down, then a coefficient of 1e-300 lost under
// it; or sums that overflow beyond |z| = 2^400), the values come from
// ceval2x, which keeps an exponent of its own for p and for p'.
#include "zeros_internal.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

namespace vq {
namespace detail {

namespace {

// (s, e) with s = fl(a + b) and s + e = a + b exactly.
inline void twosum(double a, double b, double &s, double &e)
{
    s = a + b;
    double bb = s - a;
    e = (a - (s - bb)) + (b - bb);
}

// (p, e) with p = fl(a b) and p + e = a b exactly (unless e underflows).
// MinGW-w64's fma is not correctly rounded: there e comes from Dekker's
// product of Veltkamp's halves, as in the evaluation of polish.cpp.
inline void twoprod(double a, double b, double &p, double &e)
{
    p = a * b;
#if defined(__MINGW32__)
    double sa = std::fabs(a) >= 0x1p995 ? 0x1p-60 : 1.0;
    double sb = std::fabs(b) >= 0x1p995 ? 0x1p-60 : 1.0;
    double as = a * sa, bs = b * sb, ps = p * (sa * sb);
    double t = 134217729.0 * as, ah = t - (t - as), al = as - ah;
    t = 134217729.0 * bs;
    double bh = t - (t - bs), bl = bs - bh;
    e = (((ah * bh - ps) + ah * bl) + al * bh) + al * bl;
    e = e / (sa * sb);
#else
    e = std::fma(a, b, -p);
#endif
}

// h = fl(x z + a) part by part and the exact rest er + i ei of x z + a - h
// (a sum of the error terms, each exact), as in one step of the evaluation.
inline void muladd(double xr, double xi, double zr, double zi, double ar,
                   double ai, double &hr, double &hi, double &er, double &ei)
{
    double p1, e1, p2, e2, p3, e3, p4, e4, t1, e5, t2, e6, e7, e8;
    twoprod(xr, zr, p1, e1);
    twoprod(xi, zi, p2, e2);
    twoprod(xr, zi, p3, e3);
    twoprod(xi, zr, p4, e4);
    twosum(p1, -p2, t1, e5);
    twosum(p3, p4, t2, e6);
    twosum(t1, ar, hr, e7);
    twosum(t2, ai, hi, e8);
    er = (e1 - e2) + (e5 + e7);
    ei = (e3 + e4) + (e6 + e8);
}

// p(z) 2^-e and p'(z) 2^-e, both compensated: with s + c the partial sums of
// p and t + d those of p',
//   t' + eps_t = t z + s,  d' = d z + eps_t + c,
//   s' + eps_s = s z + a,  c' = c z + eps_s,
// so p' = t_n + d_n and p = s_n + c_n to about twice the working precision.
// The sums are scaled down by 2^-RESCALEBITS past RESCALEAT, as in ceval.
// Returns 1 when the scale exponent would pass 2^30, or when a nonzero
// coefficient, scaled, fell below 2^-1022 and lost digits (its polynomial
// spans more than the range the scaling can follow: ceval2x then), or when
// a result is not finite; the outputs are then meaningless.
int ceval2(int n, const double *ar, const double *ai, double zr, double zi,
           double &pr, double &pi, double &dr, double &di, int &e)
{
    double sr = ar[0], si = ai[0], cr = 0, ci = 0;
    double tr = 0, ti = 0, dcr = 0, dci = 0;
    double sc = 1;
    e = 0;
    for (int k = 1; k <= n; k++) {
        double hr, hi, er, ei;
        muladd(tr, ti, zr, zi, sr, si, hr, hi, er, ei);
        double ndr = (dcr * zr - dci * zi) + (er + cr);
        dci = (dcr * zi + dci * zr) + (ei + ci);
        dcr = ndr;
        tr = hr;
        ti = hi;
        double akr = ar[k], aki = ai[k];
        if (e != 0) {
            if (e <= 1000) {
                akr *= sc;
                aki *= sc;
            } else {
                akr = std::ldexp(akr, -e);
                aki = std::ldexp(aki, -e);
            }
            if ((akr != 0 && std::fabs(akr) < 0x1p-1022) ||
                (aki != 0 && std::fabs(aki) < 0x1p-1022) ||
                (akr == 0 && ar[k] != 0) || (aki == 0 && ai[k] != 0))
                return 1;
        }
        muladd(sr, si, zr, zi, akr, aki, hr, hi, er, ei);
        double ncr = (cr * zr - ci * zi) + er;
        ci = (cr * zi + ci * zr) + ei;
        cr = ncr;
        sr = hr;
        si = hi;
        if (std::fabs(sr) + std::fabs(si) > RESCALEAT ||
            std::fabs(tr) + std::fabs(ti) > RESCALEAT) {
            constexpr double down = 0x1p-500;
            sr *= down;
            si *= down;
            cr *= down;
            ci *= down;
            tr *= down;
            ti *= down;
            dcr *= down;
            dci *= down;
            if (e > (1 << 30))
                return 1;
            e += RESCALEBITS;
            if (e <= 1000)
                sc = std::ldexp(1.0, -e);
        }
    }
    pr = sr + cr;
    pi = si + ci;
    dr = tr + dcr;
    di = ti + dci;
    return std::isfinite(pr) && std::isfinite(pi) && std::isfinite(dr) &&
                   std::isfinite(di)
               ? 0
               : 1;
}

// ilogb of the larger part, or INT_MIN / 2 for 0 + 0i.
int lg2(double x, double y)
{
    double m = std::fmax(std::fabs(x), std::fabs(y));
    return m == 0 ? INT_MIN / 2 : std::ilogb(m);
}

// x 2^k, for k of any size.
double sc2(double x, long long k)
{
    return std::ldexp(x, static_cast<int>(std::max(std::min(k, 4000LL), -4000LL)));
}

// ceval2x: ceval2 with an exponent of its own for each of p and p', brought
// up to date at every step: before each step the sums are scaled so that the
// larger of |s z| and |a_k| (for p; of |t z| and |s| for p') lies near 1,
// so no step overflows and nothing that matters underflows, over the whole
// range of doubles (|z| within [2^-1000, 2^1000]).  A part that the scaling
// pushes below 2^-1074 of that is lost: at most a relative 2^-1070 of the
// step, or, for the corrections, digits beyond 2^-75 of the result; enough
// for a backward-stable zero.  About ten times slower than ceval2, so used
// only where ceval2 fails.
//   [out] pr, pi  p(z) 2^-ep;  dr, di  p'(z) 2^-et;  ep, et the exponents
// Returns 1 for |z| outside the range above or an exponent past 2^40.
int ceval2x(int n, const double *ar, const double *ai, double zr, double zi,
            double &pr, double &pi, double &dr, double &di, long long &ep,
            long long &et)
{
    int hz = lg2(zr, zi);
    if (hz < -1000 || hz > 1000)
        return 1;
    double sr = ar[0], si = ai[0], cr = 0, ci = 0;
    double tr = 0, ti = 0, dcr = 0, dci = 0;
    ep = 0;
    et = 0;
    for (int k = 1; k <= n; k++) {
        // p': t' = t z + s, at the exponent of the larger term.
        long long gs = ep + lg2(sr, si);
        long long g = std::max(et + lg2(tr, ti) + hz, gs);
        double hr, hi, er, ei;
        double ur = sc2(sr, ep - g), ui = sc2(si, ep - g);
        double vr = sc2(cr, ep - g), vi = sc2(ci, ep - g);
        tr = sc2(tr, et - g);
        ti = sc2(ti, et - g);
        dcr = sc2(dcr, et - g);
        dci = sc2(dci, et - g);
        et = g;
        muladd(tr, ti, zr, zi, ur, ui, hr, hi, er, ei);
        double ndr = (dcr * zr - dci * zi) + (er + vr);
        dci = (dcr * zi + dci * zr) + (ei + vi);
        dcr = ndr;
        tr = hr;
        ti = hi;
        // p: s' = s z + a_k, likewise.
        g = std::max(gs + hz, static_cast<long long>(lg2(ar[k], ai[k])));
        sr = sc2(sr, ep - g);
        si = sc2(si, ep - g);
        cr = sc2(cr, ep - g);
        ci = sc2(ci, ep - g);
        ep = g;
        muladd(sr, si, zr, zi, sc2(ar[k], -g), sc2(ai[k], -g), hr, hi, er, ei);
        double ncr = (cr * zr - ci * zi) + er;
        ci = (cr * zi + ci * zr) + ei;
        cr = ncr;
        sr = hr;
        si = hi;
        if (ep > (1LL << 40) || ep < -(1LL << 40) || et > (1LL << 40) ||
            et < -(1LL << 40))
            return 1;
    }
    pr = sr + cr;
    pi = si + ci;
    dr = tr + dcr;
    di = ti + dci;
    return 0;
}

// x = a / b by Smith's division; false when b is 0 or x is not finite.
bool cdiv(double ar, double ai, double br, double bi, double &xr, double &xi)
{
    if (br == 0 && bi == 0)
        return false;
    smithdiv(ar, ai, br, bi, xr, xi);
    return std::isfinite(xr) && std::isfinite(xi);
}

} // namespace

int refine(int n, const double *ar, const double *ai, double *zr, double *zi,
           int maxsweeps)
{
    std::vector<double> am(static_cast<std::size_t>(n) + 1);
    for (int k = 0; k <= n; k++)
        am[k] = std::fabs(ar[k]) + std::fabs(ai[k]);
    const double noisestall = NOISESTALL * static_cast<double>(n) * n;
    std::vector<char> active(static_cast<std::size_t>(n), 1);
    std::vector<double> prev(static_cast<std::size_t>(n), HUGE_VAL);
    int left = n;
    int sweep = 0;
    while (left > 0 && sweep < maxsweeps) {
        sweep++;
        for (int i = 0; i < n; i++) {
            if (!active[i])
                continue;
            double xr = zr[i], xi = zi[i];
            double pr, pi, dr, di;
            int e;
            long long ep = 0, et = 0;
            if (ceval2(n, ar, ai, xr, xi, pr, pi, dr, di, e) != 0) {
                if (ceval2x(n, ar, ai, xr, xi, pr, pi, dr, di, ep, et) != 0 ||
                    ep > INT_MAX / 2 || ep < INT_MIN / 2)
                    continue;
                e = static_cast<int>(ep);
            }
            double mp = std::fabs(pr) + std::fabs(pi);
            double mx = std::fabs(xr) + std::fabs(xi);
            if (mp == 0 || nearnoise(n, am.data(), xr, xi, mp, e, NOISESTOP)) {
                active[i] = 0;
                left--;
                continue;
            }
            double nr, ni;
            if (!cdiv(pr, pi, dr, di, nr, ni))
                continue;
            if (ep != et) {
                // p / p' = (pr / dr) 2^(ep - et).
                nr = sc2(nr, ep - et);
                ni = sc2(ni, ep - et);
                if (!std::isfinite(nr) || !std::isfinite(ni))
                    continue;
            }
            double sr = 0, si = 0;
            for (int j = 0; j < n; j++) {
                if (j == i)
                    continue;
                double ur = xr - zr[j], ui = xi - zi[j];
                double q = ur * ur + ui * ui;
                if (ur == 0 && ui == 0)
                    continue;
                if (q < 0x1p-1000 || q > 0x1p1000) {
                    // Zeros closer than 2^-500 or farther apart than 2^500:
                    // the square leaves the range, the term 1 / (z_i - z_j)
                    // does not, and where every zero is that large the terms
                    // that small are what balances the Newton quotient.
                    double vr, vi;
                    if (cdiv(1, 0, ur, ui, vr, vi)) {
                        sr += vr;
                        si += vi;
                    }
                    continue;
                }
                double inv = 1 / q;
                sr += ur * inv;
                si -= ui * inv;
            }
            double cr, ci;
            if (!cdiv(nr, ni, 1 - (nr * sr - ni * si), -(nr * si + ni * sr), cr, ci))
                continue;
            double mc = std::fabs(cr) + std::fabs(ci);
            if (mc <= CONVULPS * UNIT * mx) {
                // Converged already: left as the sweeps gave it.
                active[i] = 0;
                left--;
                continue;
            }
            if (mc >= prev[i] && nearnoise(n, am.data(), xr, xi, mp, e, noisestall)) {
                active[i] = 0;
                left--;
                continue;
            }
            prev[i] = mc;
            double yr = xr - cr, yi = xi - ci;
            if (!std::isfinite(yr) || !std::isfinite(yi))
                continue;
            zr[i] = yr;
            zi[i] = yi;
        }
    }
    return sweep;
}

} // namespace detail
} // namespace vq
