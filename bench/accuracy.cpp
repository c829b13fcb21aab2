/*
 * Measures how far computed zeros lie from reference zeros and how nearly they satisfy their
 * polynomial. The dd helpers build on sums and products that keep their rounding error, cdd pairs
 * two dd values into a complex number, and backerror runs Horner on that type while a plain double
 * sum tracks the size of the terms. relerror works in long double instead. Both keep a running
 * maximum and return infinity at the first zero that is not finite.
 */
#include "accuracy.h"

#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr double INF = std::numeric_limits<double>::infinity();

// A double-double: the unevaluated sum hi + lo, |lo| <= ulp(hi)/2.
struct dd {
    double hi, lo;
};

// Takes operands in either order of magnitude: bb is the part of b that reached s, and the two
// differences recover what rounding dropped.
dd twosum(double a, double b)
{
    double s = a + b;
    double bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}

// Shorter than twosum, but the error term is exact only when |a| >= |b| or a is zero.
dd quicktwosum(double a, double b)
{
    double s = a + b;
    return {s, b - (s - a)};
}

dd add(dd a, dd b)
{
    dd s = twosum(a.hi, b.hi);
    dd t = twosum(a.lo, b.lo);
    s.lo += t.hi;
    s = quicktwosum(s.hi, s.lo);
    s.lo += t.lo;
    return quicktwosum(s.hi, s.lo);
}

dd neg(dd a) { return {-a.hi, -a.lo}; }

// Splits a into two halves of 26 bits each, a = hi + lo exactly.
void split(double a, double &hi, double &lo)
{
    double c = 134217729.0 * a; // 2^27 + 1
    hi = c - (c - a);
    lo = a - hi;
}

// Exact product of two doubles as hi + lo (Dekker), barring overflow.
dd twoprod(double a, double b)
{
    double p = a * b;
    double ah, al, bh, bl;
    split(a, ah, al);
    split(b, bh, bl);
    return {p, ((ah * bh - p) + ah * bl + al * bh) + al * bl};
}

dd mul(dd a, dd b)
{
    dd t = twoprod(a.hi, b.hi);
    double p = t.hi;
    double e = t.lo;
    e += a.hi * b.lo + a.lo * b.hi;
    return quicktwosum(p, e);
}

// Long division: each quotient term comes from the leading parts, and the remainder is recomputed
// in dd so that the next term corrects the last.
dd div(dd a, dd b)
{
    double q1 = a.hi / b.hi;
    dd r = add(a, neg(mul(b, {q1, 0})));
    double q2 = r.hi / b.hi;
    r = add(r, neg(mul(b, {q2, 0})));
    double q3 = r.hi / b.hi;
    return add(quicktwosum(q1, q2), {q3, 0});
}

struct cdd {
    dd re, im;
};

cdd cmul(cdd a, cdd b)
{
    return {add(mul(a.re, b.re), neg(mul(a.im, b.im))), add(mul(a.re, b.im), mul(a.im, b.re))};
}

double cabs(cdd a)
{
    return std::hypot(a.re.hi + a.re.lo, a.im.hi + a.im.lo);
}

} // namespace

double relerror(int count, const double *zr, const double *zi, int n,
                const long double *rr, const long double *ri)
{
    double worst = 0;
    for (int k = 0; k < count; k++) {
        if (!std::isfinite(zr[k]) || !std::isfinite(zi[k]))
            return INF;
        // Squared distances are enough to pick the nearest; a tie keeps the first, and one
        // reference may serve several computed zeros.
        long double best = INFINITY;
        int bestj = 0;
        for (int j = 0; j < n; j++) {
            long double dr = zr[k] - rr[j], di = zi[k] - ri[j];
            long double d = dr * dr + di * di;
            if (d < best) {
                best = d;
                bestj = j;
            }
        }
        long double dist = std::hypot(zr[k] - rr[bestj], zi[k] - ri[bestj]);
        long double mod = std::hypot(rr[bestj], ri[bestj]);
        double e = static_cast<double>(mod > 0 ? dist / mod : dist);
        if (e > worst)
            worst = e;
    }
    return worst;
}

double backerror(const double *cr, const double *ci, int n, int count,
                 const double *zr, const double *zi)
{
    // Scale by the power of 2 nearest the largest coefficient modulus.
    double big = 0;
    for (int i = 0; i <= n; i++)
        big = std::fmax(big, std::fmax(std::fabs(cr[i]), std::fabs(ci[i])));
    int e = 0;
    // frexp gives big = f * 2^e with f in [0.5, 1): for big = 6, e is 3 and the scaled value 0.75.
    std::frexp(big, &e);
    std::vector<double> ar(n + 1), ai(n + 1), am(n + 1);
    for (int i = 0; i <= n; i++) {
        ar[i] = std::ldexp(cr[i], -e);
        ai[i] = std::ldexp(ci[i], -e);
        am[i] = std::hypot(ar[i], ai[i]);
    }
    double worst = 0;
    for (int k = 0; k < count; k++) {
        if (!std::isfinite(zr[k]) || !std::isfinite(zi[k]))
            return INF;
        cdd w{{zr[k], 0}, {zi[k], 0}};
        bool reversed = std::hypot(zr[k], zi[k]) > 1;
        if (reversed) { // w = 1/z = conj(z) / |z|^2
            dd m = add(mul(w.re, w.re), mul(w.im, w.im));
            // Both quotients are formed from the old w before the assignment replaces it.
            w = {div(w.re, m), div(neg(w.im), m)};
        }
        double wm = cabs(w);
        cdd v{{0, 0}, {0, 0}};
        double s = 0;
        for (int i = 0; i <= n; i++) {
            // Reversal feeds the lowest power first, so |w| stays at most about 1 and the partial
            // sums cannot blow up.
            int j = reversed ? n - i : i;
            v = cmul(v, w);
            v.re = add(v.re, {ar[j], 0});
            v.im = add(v.im, {ai[j], 0});
            s = s * wm + am[j];
        }
        double b = s > 0 ? cabs(v) / s : 0;
        if (b > worst)
            worst = b;
    }
    return worst;
}
