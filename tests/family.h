// The cases of tests/family_reference.inc (written by
// tools/family_reference.py) and the error of a set of zeros against them,
// shared by the accuracy test and tools/family_measure.cpp.
#ifndef VQ_TESTS_FAMILY_H
#define VQ_TESTS_FAMILY_H

#include <cmath>
#include <complex>
#include <vector>

struct FamilyZero {
    double rehi, relo, imhi, imlo; // the zero, hi + lo per part
    double cond;                   // its relative condition number
};

struct FamilyCase {
    const char *name;
    std::vector<double> coeffs; // index 0 the highest power, real
    std::vector<FamilyZero> zeros;
};

#include "family_reference.inc"

// The relative error of the computed zero nearest to r, in units of 2^-53:
// |z - r| / |r|, the differences formed against hi first (exact for z near
// it), then lo.
inline double familyerror(const std::vector<std::complex<double>> &got,
                          const FamilyZero &r)
{
    double best = HUGE_VAL;
    for (const std::complex<double> &z : got) {
        double dr = (z.real() - r.rehi) - r.relo;
        double di = (z.imag() - r.imhi) - r.imlo;
        best = std::fmin(best, std::hypot(dr, di));
    }
    return best / std::hypot(r.rehi, r.imhi) / 0x1p-53;
}

#endif
