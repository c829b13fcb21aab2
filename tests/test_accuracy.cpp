// Full accuracy of vq::find_zeros wherever the condition allows it: the
// classical orthogonal polynomials in the monomial basis (coefficients
// rounded once to doubles) and products of distinct integer factors, zero by
// zero against the references of tests/family_reference.inc (mpmath at 80
// digits on the same doubles, tools/family_reference.py).
//
// Every zero of relative condition below 1e15 must come back within 16
// units of 2^-53 (relative), and every reference zero, however ill
// conditioned, must lie in a disk of the result (the radii stay proven
// after the accuracy stage has moved a zero).  Before the stall rule
// handed such zeros to a compensated derivative, Legendre 56, 64 and 72
// had zeros of condition near 9e14 stopped 1e4 units off.
#include "family.h"

#include <velquorin/zeros.h>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

// Relative error allowed for a zero of condition below 1e15, in units.
constexpr double UNITS = 16;

TEST(Accuracy, ClassicalFamiliesZeroByZero)
{
    for (const FamilyCase *c : family_cases) {
        SCOPED_TRACE(c->name);
        std::vector<std::complex<double>> a;
        for (double x : c->coeffs)
            a.emplace_back(x, 0.0);
        vq::result r = vq::find_zeros(a);
        ASSERT_EQ(r.zeros.size(), c->coeffs.size() - 1);
        for (const FamilyZero &z : c->zeros) {
            if (z.cond < 1e15) {
                double e = familyerror(r.zeros, z);
                EXPECT_LE(e, UNITS) << "zero " << std::hexfloat << z.rehi << " + "
                                    << z.imhi << "i, condition " << std::defaultfloat
                                    << z.cond;
            }
            // In some disk: |z_k - ref| <= radius_k for some k.
            bool held = false;
            for (std::size_t k = 0; k < r.zeros.size() && !held; k++) {
                double dr = (r.zeros[k].real() - z.rehi) - z.relo;
                double di = (r.zeros[k].imag() - z.imhi) - z.imlo;
                held = std::hypot(dr, di) <= r.radius[k] * (1 + 0x1p-40);
            }
            EXPECT_TRUE(held) << "zero " << std::hexfloat << z.rehi << " + " << z.imhi
                              << "i in no disk";
        }
    }
}

} // namespace
