// Polynomial kernels and stage 1, on worked values small enough to check by
// hand.
#include "testutil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

namespace {

using cd = std::complex<double>;

struct EvalCase {
    const char *name;
    std::vector<double> cr, ci;
    double wr, wi;
    std::vector<cd> q;  // expected partial sums; the last is the value
};

TEST(Evalquot, WorkedValues)
{
    const EvalCase rows[] = {
        {"z^2 - 3z + 2 at 1", {1, -3, 2}, {0, 0, 0}, 1, 0, {1, -2, 0}},
        {"z^2 + 1 at i", {1, 0, 1}, {0, 0, 0}, 0, 1, {1, cd(0, 1), 0}},
        {"(1+i) z^2 + 2 z - i at 1 - i", {1, 2, 0}, {1, 0, -1}, 1, -1,
         {cd(1, 1), cd(4, 0), cd(4, -5)}},
    };
    for (const auto &r : rows) {
        int n = static_cast<int>(r.cr.size()) - 1;
        std::vector<double> qr(n + 1, -1), qi(n + 1, -1);
        double vr = -1, vi = -1;
        evalquot(n, r.wr, r.wi, r.cr.data(), r.ci.data(), qr.data(), qi.data(), &vr, &vi);
        for (int k = 0; k <= n; k++) {
            EXPECT_EQ(qr[k], r.q[k].real()) << r.name << " q[" << k << "]";
            EXPECT_EQ(qi[k], r.q[k].imag()) << r.name << " q[" << k << "]";
        }
        EXPECT_EQ(vr, r.q[n].real()) << r.name;
        EXPECT_EQ(vi, r.q[n].imag()) << r.name;
    }
}

TEST(Evalquot, DegreeZeroWritesOnlyItsOnePartialSum)
{
    double cr[] = {2.5}, ci[] = {-1};
    double qr[] = {-1, -1}, qi[] = {-1, -1};
    double vr = 0, vi = 0;
    evalquot(0, 3, 4, cr, ci, qr, qi, &vr, &vi);
    EXPECT_EQ(qr[0], 2.5);
    EXPECT_EQ(qi[0], -1);
    EXPECT_EQ(vr, 2.5);
    EXPECT_EQ(vi, -1);
    EXPECT_EQ(qr[1], -1);  // untouched
    EXPECT_EQ(qi[1], -1);
}

// The leading partial sum counts twice, in the start value and in the loop
// from index 0: (2eps) * (1/2 + 1 + 0) = 3eps.  A loop from 1 would give eps.
TEST(Errbound, LeadingPartialSumCountsTwice)
{
    double eps = std::numeric_limits<double>::epsilon();
    double qr[] = {1, 0}, qi[] = {0, 0};
    EXPECT_EQ(errbound(1, qr, qi, 1, 0, eps, eps), 3 * eps);
}

// H(z) = h0 z + 1 at s = 1 on p of degree 2: H(s) = h0 + 1.  The flag is set
// when |H(s)| <= 10 adderr |H[n-1]|, a tie included.
TEST(Calcstep, SmallnessTestIsNonStrict)
{
    double eps = std::numeric_limits<double>::epsilon();
    struct {
        const char *name;
        double h0;
        int bol;
    } const rows[] = {
        {"H(s) exactly 0", -1, 1},
        {"|H(s)| equal to the limit", -1 + 10 * eps, 1},
        {"|H(s)| just above the limit", -1 + 12 * eps, 0},
    };
    for (const auto &r : rows) {
        TestWorkspace ws(3);
        ws.setpoly({1, 0, -1}, {0, 0, 0});
        vqstate.hpolyr[0] = r.h0;
        vqstate.hpolyr[1] = 1;
        vqstate.hpolyi[0] = vqstate.hpolyi[1] = 0;
        vqstate.shiftr = 1;
        vqstate.shifti = 0;
        vqstate.pvalr = 3;
        vqstate.pvali = -2;
        vqstate.stepr = vqstate.stepi = 99;
        int bol = -1;
        calcstep(&bol);
        EXPECT_EQ(bol, r.bol) << r.name;
        EXPECT_EQ(vqstate.hquotr[0], r.h0) << r.name;
        EXPECT_EQ(vqstate.hquotr[1], r.h0 + 1) << r.name;  // H(s)
        if (r.bol) {
            EXPECT_EQ(bits(vqstate.stepr), bits(0.0)) << r.name;
            EXPECT_EQ(bits(vqstate.stepi), bits(0.0)) << r.name;
        } else {
            double tr, ti;
            cplxdiv(-3, 2, r.h0 + 1, 0, tr, ti);
            EXPECT_EQ(vqstate.stepr, tr) << r.name;
            EXPECT_EQ(vqstate.stepi, ti) << r.name;
        }
    }
}

// A NaN in H makes the test false: no flag, and the division is made.
TEST(Calcstep, NanModulusTakesTheDivision)
{
    TestWorkspace ws(3);
    ws.setpoly({1, 0, -1}, {0, 0, 0});
    vqstate.hpolyr[0] = NAN;
    vqstate.hpolyr[1] = 1;
    vqstate.hpolyi[0] = vqstate.hpolyi[1] = 0;
    vqstate.shiftr = 1;
    vqstate.shifti = 0;
    vqstate.pvalr = 1;
    vqstate.pvali = 0;
    int bol = -1;
    calcstep(&bol);
    EXPECT_EQ(bol, 0);
    EXPECT_TRUE(std::isnan(vqstate.stepr));
}

TEST(Nexthpoly, BothForms)
{
    TestWorkspace ws(4);
    vqstate.ndeg = 3;
    // Partial sums of H (degree 2) and of p (degree 3) at some shift.
    double hqr[] = {1, 0, 7}, hqi[] = {0, 2, 7};
    double pqr[] = {3, 4, 5, 9}, pqi[] = {0, 0, 0, 9};
    for (int k = 0; k < 3; k++) {
        vqstate.hquotr[k] = hqr[k];
        vqstate.hquoti[k] = hqi[k];
    }
    for (int k = 0; k < 4; k++) {
        vqstate.pquotr[k] = pqr[k];
        vqstate.pquoti[k] = pqi[k];
    }
    vqstate.stepr = 2;
    vqstate.stepi = 1;

    // Flag 0: h[j] = t hq[j-1] + pq[j], h[0] = pq[0], with t = 2 + i:
    // h[1] = (2+i) 1 + 4 = 6 + i, h[2] = (2+i) 2i + 5 = 3 + 4i.
    nexthpoly(0);
    EXPECT_EQ(cd(vqstate.hpolyr[0], vqstate.hpolyi[0]), cd(3, 0));
    EXPECT_EQ(cd(vqstate.hpolyr[1], vqstate.hpolyi[1]), cd(6, 1));
    EXPECT_EQ(cd(vqstate.hpolyr[2], vqstate.hpolyi[2]), cd(3, 4));
    EXPECT_EQ(vqstate.hpolyr[3], -12345.0);  // only 0..n-1 are written

    // Flag 1: H = (0, hq[0], hq[1]).
    nexthpoly(1);
    EXPECT_EQ(cd(vqstate.hpolyr[0], vqstate.hpolyi[0]), cd(0, 0));
    EXPECT_EQ(cd(vqstate.hpolyr[1], vqstate.hpolyi[1]), cd(1, 0));
    EXPECT_EQ(cd(vqstate.hpolyr[2], vqstate.hpolyi[2]), cd(0, 2));
}

// Stage 1 on the test polynomial 4z^2 + 2z + 4: H starts as p'/2 = (4, 1);
// each of the five steps takes the step branch, with t = -4, 2/7, -14/11,
// 22/17, -34/61, and H ends at (4, -14/61).
TEST(Noshiftstage, TestPolynomial)
{
    const double t[] = {-4.0, 2.0 / 7, -14.0 / 11, 22.0 / 17, -34.0 / 61};
    for (int steps = 0; steps <= 5; steps++) {
        TestWorkspace ws(3);
        ws.setpoly({4, 2, 4}, {0, 0, 0});
        vqstate.stepr = vqstate.stepi = 99;
        noshiftstage(steps);
        EXPECT_EQ(vqstate.hpolyr[0], 4.0) << steps;
        EXPECT_EQ(vqstate.hpolyi[0], 0.0) << steps;
        if (steps == 0) {
            EXPECT_EQ(vqstate.hpolyr[1], 1.0);
            EXPECT_EQ(vqstate.stepr, 99.0);  // no step taken, none written
        } else {
            EXPECT_NEAR(vqstate.stepr, t[steps - 1], 4e-16) << steps;
            EXPECT_EQ(vqstate.stepi, 0.0) << steps;
        }
        if (steps == 5) {
            EXPECT_NEAR(vqstate.hpolyr[1], -14.0 / 61, 4e-16);
        }
    }
}

// z^2 - 1: H = (1, 0) starts with H(0) = 0 against the linear coefficient 0,
// not strictly greater, so a plain shift; then it alternates with steps t = 1.
TEST(Noshiftstage, PlainShiftOnTie)
{
    const double h0[] = {1, 0, 1, 0, 1, 0};
    const double h1[] = {0, 1, 0, 1, 0, 1};
    for (int steps = 0; steps <= 5; steps++) {
        TestWorkspace ws(3);
        ws.setpoly({1, 0, -1}, {0, 0, 0});
        vqstate.stepr = vqstate.stepi = 99;
        noshiftstage(steps);
        EXPECT_EQ(vqstate.hpolyr[0], h0[steps]) << steps;
        EXPECT_EQ(vqstate.hpolyr[1], h1[steps]) << steps;
        EXPECT_EQ(vqstate.stepr, steps >= 2 ? 1.0 : 99.0) << steps;
    }
}

// A NaN in H(0) makes the comparison false: the plain shift is taken.
TEST(Noshiftstage, NanTakesPlainShift)
{
    TestWorkspace ws(3);
    ws.setpoly({1, NAN, 1}, {0, 0, 0});
    vqstate.stepr = 99;
    noshiftstage(1);
    EXPECT_EQ(vqstate.hpolyr[0], 0.0);
    EXPECT_EQ(vqstate.hpolyr[1], 1.0);
    EXPECT_EQ(vqstate.stepr, 99.0);
}

} // namespace
