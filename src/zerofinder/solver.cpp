// The solver entry velquorin(), its workspace, and the numeric support:
// machine constants, complex modulus and division, the power-of-2 scale
// factor and the Cauchy lower bound on the moduli of the zeros.
#include <velquorin/velquorin.h>
#include "solver_internal.h"

#include <cmath>
#include <cstddef>
#include <iostream>
#include <limits>
#include <memory>

thread_local SolverState vqstate;

// machconst: the machine constants of IEEE double precision.
//   [out] macheps  relative precision 2^-52       (bits 3cb0000000000000)
//   [out] infin    largest finite double           (bits 7fefffffffffffff)
//   [out] smalno   smallest normalised double 2^-1022 (bits 0010000000000000)
//   [out] base     radix of the representation, 2  (bits 4000000000000000)
void machconst(double &macheps, double &infin, double &smalno, double &base)
{
    macheps = std::numeric_limits<double>::epsilon();
    infin = std::numeric_limits<double>::max();
    smalno = std::numeric_limits<double>::min();
    base = std::numeric_limits<double>::radix;
}

// cplxmod: |re + i*im| without needless overflow or underflow.  With
// ar = |re|, ai = |im|:
//     ai > ar:  ai * sqrt((ar/ai)^2 + 1)
//     ai < ar:  ar * sqrt((ai/ar)^2 + 1)
//     equal:    ar * sqrt(2)            (0 + 0i gives 0, no division)
// The square is the product t * t, correctly rounded on every build; the C
// library's pow(t, 2.0) is not always correctly rounded, and compilers replace
// it by t * t only when optimising, so it would make Debug and Release builds
// find different zeros.
double cplxmod(double re, double im)
{
    double ar = std::fabs(re);
    double ai = std::fabs(im);
    if (ai > ar) {
        double t = ar / ai;
        return ai * std::sqrt(t * t + 1.0);
    }
    if (ai < ar) {
        double t = ai / ar;
        return ar * std::sqrt(t * t + 1.0);
    }
    return ar * std::sqrt(2.0);
}

// cplxdiv: (cr + i*ci) = (ar + i*ai) / (br + i*bi) by Smith's method, dividing
// by the larger part of the divisor.
//   A zero divisor (both parts 0, either sign) gives the largest finite double
//   in both cr and ci, whatever the dividend; no infinity arises.
void cplxdiv(double ar, double ai, double br, double bi, double &cr, double &ci)
{
    if (br == 0 && bi == 0) {
        double eps, big, small, base;
        machconst(eps, big, small, base);
        cr = big;
        ci = big;
        return;
    }
    if (std::fabs(bi) > std::fabs(br)) {
        double r = br / bi;
        double d = bi + r * br;
        cr = (ar * r + ai) / d;
        ci = (ai * r - ar) / d;
    } else {
        double r = bi / br;
        double d = br + r * bi;
        cr = (ar + ai * r) / d;
        ci = (ai - ar * r) / d;
    }
}

// ipow: base^l for an int exponent, by repeated squaring; l < 0 gives
// 1 / base^|l|, l = 0 gives 1.  With base 2 and the exponents scalefactor()
// produces, the result is an exact power of two.
double ipow(double base, int l)
{
    // |l| as unsigned, so that the most negative int has a magnitude too.
    unsigned k = l < 0 ? 0u - static_cast<unsigned>(l) : static_cast<unsigned>(l);
    double prod = 1.0;
    double fac = base;
    for (;;) {
        if (k & 1u)
            prod *= fac;
        k /= 2;
        if (k == 0)
            break;
        fac *= fac;
    }
    return l < 0 ? 1.0 / prod : prod;
}

// scalefactor: a power of base by which the coefficients are multiplied so
// that their moduli avoid overflow and underflow in the search.
//   [in] n       index of the last modulus
//   [in] moduli  n + 1 non-negative doubles, read only
//   [in] eps, big, small, base   macheps, infin, smalno and the radix
// Returns exactly 1 when every nonzero modulus lies in [small/eps, sqrt(big)];
// otherwise base^l with l = trunc(log_base(sc) + 0.5) (truncation toward
// zero), sc chosen from the largest and smallest nonzero moduli.  Scaling by
// a power of the radix changes exponents only, so it never rounds.  An
// infinite modulus counts as big; a NaN modulus is ignored (no comparison
// holds for it), so the result is always a finite power of base.
double scalefactor(int n, const double *moduli, double eps, double big,
                   double small, double base)
{
    double hi = std::sqrt(big);
    double lo = small / eps;
    double mmax = 0;
    double mmin = big;
    for (long long i = 0; i <= n; i++) {
        if (moduli[i] > mmax)
            mmax = moduli[i];
        if (moduli[i] != 0 && moduli[i] < mmin)
            mmin = moduli[i];
    }
    // The modulus of a coefficient whose parts are both near the largest
    // double overflows to infinity; it counts as the largest double, so that
    // the factor stays a finite power of the radix (an infinite one would make
    // the logarithm below infinite, which no int can hold).
    if (mmax > big)
        mmax = big;
    if (lo <= mmin && mmax <= hi)
        return 1.0;
    double sc = lo / mmin;
    if (sc <= 1) {
        sc = 1 / (std::sqrt(mmax) * std::sqrt(mmin));
    } else if (big / sc > mmax) {
        sc = 1;
    }
    int l = static_cast<int>(std::log(sc) / std::log(base) + 0.5);
    return ipow(base, l);
}

// Chops the estimate x of the positive root of f (the bound polynomial of
// cauchybound, m[n] already negated) by tenths while f stays positive, then
// refines it by Newton's method until the relative step is at most 0.005, or
// until a step after the first RISESTEPS moves x up, where rounding has taken
// over.
// Reads m[0..n]; overwrites q[0..n].
static double cauchyrefine(int n, const double *m, double *q, double x)
{
    // The Newton step at the origin, when it gives a smaller estimate.
    if (m[n - 1] != 0) {
        double xm = -m[n] / m[n - 1];
        if (xm < x)
            x = xm;
    }
    // An estimate that overflowed would stay infinite under chopping.
    double big = std::numeric_limits<double>::max();
    if (x > big)
        x = big;
    for (;;) {
        double xm = x * 0.1;
        double f = m[0];
        for (long long i = 1; i <= n; i++)
            f = f * xm + m[i];
        if (f > 0)
            x = xm;
        else
            break;
    }
    // On this convex f, every Newton step after the first moves x down, to
    // the root from its right; a step that moves x up comes from rounding.
    // Where the coefficients are subnormal, f and f' are a few units of the
    // last place, the relative step can stay above 0.005, and x may wander
    // about the root for ever.  A walk that rounding disturbs but that ends by
    // itself makes its last upward step early (by step 14 at the latest in
    // 300,000 such polynomials tried), so an upward step after the first
    // RISESTEPS steps stops the iteration, and nothing else changes.  From
    // then on each step that the loop goes on from moves x down by more than
    // 0.005 times its new value, so the loop ends within about 600,000 steps
    // more, whatever the coefficients.
    double dx = x;
    long long steps = 0;
    bool rose = false;  // the last step moved x up, after RISESTEPS steps
    while (std::fabs(dx / x) > 0.005) {
        if (rose)
            break;
        q[0] = m[0];
        for (long long i = 1; i <= n; i++)
            q[i] = q[i - 1] * x + m[i];
        double df = q[0];
        for (int i = 1; i <= n - 1; i++)
            df = df * x + q[i];
        dx = q[n] / df;
        x = x - dx;
        rose = ++steps > RISESTEPS && dx < 0;
    }
    return x;
}

// cauchybound: lower bound on the moduli of the zeros, the positive root of
//     f(x) = m[0] x^n + m[1] x^(n-1) + ... + m[n-1] x - m[n].
//   [in]     n        at least 2
//   [in,out] moduli   n + 1 non-negative doubles, m[0] != 0; m[n] is negated
//                     in place and stays negated
//   [out]    scratch  at least n + 1 doubles, overwritten
//   [out]    bound    the bound; 0 when m[n] is 0
// The first estimate is the ratio m[n]/m[0] divided by n.  Where that lies so
// far below the root that Newton's first step overflows, the iteration ends
// on a bound that is not finite; the whole estimate is then made once more,
// from the n-th root of the ratio.
void cauchybound(int n, double *moduli, double *scratch, double &bound)
{
    double *m = moduli;
    m[n] = -m[n];
    double x = std::exp(std::log(-m[n]) - std::log(m[0])) / n;
    x = cauchyrefine(n, m, scratch, x);
    if (!std::isfinite(x))
        x = cauchyrefine(n, m, scratch,
                         std::exp((std::log(-m[n]) - std::log(m[0])) / n));
    bound = x;
}

namespace {

// Owns the ten work arrays of one call.  They are obtained in the order
// polyr, polyi, hpolyr, hpolyi, pquotr, pquoti, hquotr, hquoti, hsaver,
// hsavei and released in the same order when the owner goes out of scope, on
// every return and also when a later allocation throws; the workspace's
// pointers are then null again.
struct Workspace {
    std::unique_ptr<double[]> a[10];

    Workspace() = default;
    ~Workspace() { release(); }
    Workspace(const Workspace &) = delete;
    Workspace &operator=(const Workspace &) = delete;

    void obtain(std::size_t len)
    {
        double **slot[10] = {&vqstate.polyr,  &vqstate.polyi,  &vqstate.hpolyr,
                             &vqstate.hpolyi, &vqstate.pquotr, &vqstate.pquoti,
                             &vqstate.hquotr, &vqstate.hquoti, &vqstate.hsaver,
                             &vqstate.hsavei};
        for (int k = 0; k < 10; k++) {
            a[k].reset(new double[len]);
            *slot[k] = a[k].get();
        }
    }
    void release()
    {
        for (auto &p : a)
            p.reset();
        vqstate.polyr = vqstate.polyi = nullptr;
        vqstate.hpolyr = vqstate.hpolyi = nullptr;
        vqstate.pquotr = vqstate.pquoti = nullptr;
        vqstate.hquotr = vqstate.hquoti = nullptr;
        vqstate.hsaver = vqstate.hsavei = nullptr;
    }
};

} // namespace

int velquorin(const double *opr, const double *opi, int degree,
              double *zeror, double *zeroi)
{
    return vqsolve(opr, opi, degree, zeror, zeroi, &std::cout);
}

int vqsolve(const double *opr, const double *opi, int degree, double *zeror,
            double *zeroi, std::ostream *echo)
{
    SolverState &st = vqstate;

    // Machine constants, error bounds and the start of the rotating direction.
    double smalno, base;
    machconst(st.macheps, st.infin, smalno, base);
    st.adderr = st.macheps;
    st.mulerr = std::sqrt(2.0) * 2.0 * st.macheps;
    double dirr = DIRSTART;
    double diri = -dirr;
    st.ndeg = degree;

    // Quick return: no polynomial, a zero leading coefficient, or a
    // coefficient that is not a finite number (infinite or NaN), for which
    // no zero has a meaning.
    if (degree < 0)
        return VELQUORIN_LEADING_ZERO;
    if (opr[0] == 0 && opi[0] == 0)
        return VELQUORIN_LEADING_ZERO;
    for (long long i = 0; i <= degree; i++)
        if (!std::isfinite(opr[i]) || !std::isfinite(opi[i]))
            return VELQUORIN_LEADING_ZERO;

    // degree + 1 is formed in size_t, and the loops that run to a degree
    // inclusive count in long long: both hold INT_MAX + 1.
    Workspace ws;
    ws.obtain(static_cast<std::size_t>(degree) + 1);

    // Zeros at the origin, one for each trailing zero coefficient.
    while (opr[st.ndeg] == 0 && opi[st.ndeg] == 0) {
        zeror[degree - st.ndeg] = 0;
        zeroi[degree - st.ndeg] = 0;
        st.ndeg--;
    }

    // Copy the rest, echo its real parts, and take the moduli.
    for (long long i = 0; i <= st.ndeg; i++) {
        if (echo)
            *echo << opr[i];
        st.polyr[i] = opr[i];
        st.polyi[i] = opi[i];
        st.hsaver[i] = cplxmod(st.polyr[i], st.polyi[i]);
    }

    // Scale by a power of 2 (exponent only, exact) when the moduli are
    // outside safe limits.
    double bnd = scalefactor(st.ndeg, st.hsaver, st.macheps, st.infin, smalno, base);
    if (bnd != 1) {
        for (long long i = 0; i <= st.ndeg; i++) {
            st.polyr[i] *= bnd;
            st.polyi[i] *= bnd;
        }
    }

    // The search: one zero per working polynomial, then deflation.
    while (st.ndeg > 1) {
        for (long long i = 0; i <= st.ndeg; i++)
            st.hsaver[i] = cplxmod(st.polyr[i], st.polyi[i]);
        cauchybound(st.ndeg, st.hsaver, st.hsavei, bnd);

        int conv = 0;
        for (int attempt = 1; attempt <= ATTEMPTS && !conv; attempt++) {
            noshiftstage(NOSHIFTSTEPS);
            for (int j = 1; j <= SHIFTS; j++) {
                rotatedir(dirr, diri);
                st.shiftr = bnd * dirr;
                st.shifti = bnd * diri;
                double zr, zi;
                fixshiftstage(FIXSTEPSPERSHIFT * j, zr, zi, conv);
                if (conv) {
                    zeror[degree - st.ndeg] = zr;
                    zeroi[degree - st.ndeg] = zi;
                    st.ndeg--;
                    for (int i = 0; i <= st.ndeg; i++) {
                        st.polyr[i] = st.pquotr[i];
                        st.polyi[i] = st.pquoti[i];
                    }
                    break;
                }
            }
        }
        // Both attempts failed: give up with the zeros found so far.
        if (!conv)
            return degree - st.ndeg;
    }

    // The last linear factor.
    if (st.ndeg == 1)
        cplxdiv(-st.polyr[1], -st.polyi[1], st.polyr[0], st.polyi[0],
                zeror[degree - 1], zeroi[degree - 1]);
    return degree;
}
