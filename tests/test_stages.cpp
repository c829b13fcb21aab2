// Stages 2 and 3 on small working polynomials set up by hand.
#include "testutil.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A start that already is a zero converges at the first iterate, before any
// H step: zr/zi keep their values, H and its partial sums are not touched.
TEST(Varshiftstage, StartAtAZeroConvergesAtOnce)
{
    TestWorkspace ws(3);
    ws.setpoly({1, -3, 2}, {0, 0, 0});
    double zr = 1, zi = 0;
    int conv = -1;
    varshiftstage(VARLIM, zr, zi, conv);
    EXPECT_EQ(conv, 1);
    EXPECT_EQ(zr, 1.0);
    EXPECT_EQ(zi, 0.0);
    EXPECT_EQ(vqstate.hpolyr[0], -12345.0);
    EXPECT_EQ(vqstate.hquotr[0], -12345.0);
    // The partial sums are those of p at the zero: the deflated z - 2.
    EXPECT_EQ(vqstate.pquotr[0], 1.0);
    EXPECT_EQ(vqstate.pquotr[1], -2.0);
}

// With H identically 0, H(s) is tiny at every iterate: no step is ever taken
// and there is no relative step.  That counts as not stalled (no cluster
// escape, which would move s); the run ends after varlim iterations without
// convergence and leaves zr/zi as they came in.
TEST(Varshiftstage, NoStepTakenIsNotAStall)
{
    TestWorkspace ws(3);
    ws.setpoly({1, 0, 1}, {0, 0, 0});
    for (int k = 0; k < 2; k++)
        vqstate.hpolyr[k] = vqstate.hpolyi[k] = 0;
    double zr = 0.5, zi = 0.25;
    int conv = -1;
    varshiftstage(VARLIM, zr, zi, conv);
    EXPECT_EQ(conv, 0);
    EXPECT_EQ(zr, 0.5);
    EXPECT_EQ(zi, 0.25);
    EXPECT_EQ(vqstate.shiftr, 0.5);
    EXPECT_EQ(vqstate.shifti, 0.25);
}

// Stage 3 that gives up leaves zr/zi as they came in, though it has moved s.
TEST(Varshiftstage, GivingUpLeavesStartUntouched)
{
    TestWorkspace ws(4);
    // p = z^3 - 1 with H = 1e-3: the first steps run far from every zero.
    ws.setpoly({1, 0, 0, -1}, {0, 0, 0, 0});
    vqstate.hpolyr[0] = 0;
    vqstate.hpolyr[1] = 0;
    vqstate.hpolyr[2] = 1e-3;
    vqstate.hpolyi[0] = vqstate.hpolyi[1] = vqstate.hpolyi[2] = 0;
    double zr = 0.1, zi = 0.1;
    int conv = -1;
    varshiftstage(VARLIM, zr, zi, conv);
    ASSERT_EQ(conv, 0);
    EXPECT_EQ(zr, 0.1);
    EXPECT_EQ(zi, 0.1);
    EXPECT_GT(std::hypot(vqstate.shiftr - 0.1, vqstate.shifti - 0.1), 1.0);
}

// Stage 2 on the test polynomial from the first shift of the entry: stage 3
// is reached and converges to the zero with the negative imaginary part; s is
// the zero and the partial sums hold the deflated polynomial.
TEST(Fixshiftstage, TestPolynomialFirstShift)
{
    TestWorkspace ws(3);
    ws.setpoly({4, 2, 4}, {0, 0, 0});
    for (int i = 0; i <= 2; i++)
        vqstate.hsaver[i] = cplxmod(vqstate.polyr[i], vqstate.polyi[i]);
    double bnd;
    cauchybound(2, vqstate.hsaver, vqstate.hsavei, bnd);
    noshiftstage(NOSHIFTSTEPS);
    double dirr = DIRSTART, diri = -DIRSTART;
    rotatedir(dirr, diri);
    vqstate.shiftr = bnd * dirr;
    vqstate.shifti = bnd * diri;
    double zr, zi;
    int conv = -1;
    fixshiftstage(FIXSTEPSPERSHIFT, zr, zi, conv);
    ASSERT_EQ(conv, 1);
    EXPECT_NEAR(zr, -0.25, 1e-15);
    EXPECT_NEAR(zi, -std::sqrt(15.0) / 4, 1e-15);
    EXPECT_EQ(zr, vqstate.shiftr);
    EXPECT_EQ(zi, vqstate.shifti);
    // Quotient 4z + (2 + 4 zero): its zero is the conjugate.
    EXPECT_EQ(vqstate.pquotr[0], 4.0);
    EXPECT_NEAR(-vqstate.pquotr[1] / 4, -0.25, 1e-15);
    EXPECT_NEAR(-vqstate.pquoti[1] / 4, std::sqrt(15.0) / 4, 1e-15);
}

} // namespace
