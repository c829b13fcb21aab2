// Solves z^2 - 3z + 2 through the installed libraries, with the solver entry
// and with the front end; exits 0 when both find the zeros 1 and 2.  It does
// not compile when the headers' version is not the installed package's.
#include <velquorin/velquorin.h>
#include <velquorin/zeros.h>

#include <velquorin/version.h>

#include <cmath>
#include <complex>
#include <iostream>

static_assert(VELQUORIN_VERSION_MAJOR == PACKAGE_MAJOR &&
                  VELQUORIN_VERSION_MINOR == PACKAGE_MINOR &&
                  VELQUORIN_VERSION_PATCH == PACKAGE_PATCH,
              "version.h disagrees with the CMake package");

int main()
{
    double opr[] = {1, -3, 2}, opi[] = {0, 0, 0};
    double zr[2], zi[2];
    std::cout.setstate(std::ios::badbit);  // no echo
    int n = velquorin(opr, opi, 2, zr, zi);
    bool ok = n == 2 && std::fabs(zr[0] * zr[1] - 2) < 1e-14 &&
              std::fabs(zr[0] + zr[1] - 3) < 1e-14 && std::fabs(zi[0]) < 1e-14 &&
              std::fabs(zi[1]) < 1e-14;

    const std::complex<double> a[] = {1, -3, 2};
    vq::result r = vq::find_zeros(a, 3);
    ok = ok && r.st == vq::status::verified && r.zeros.size() == 2 &&
         std::abs(r.zeros[0] + r.zeros[1] - 3.0) < 1e-15 &&
         std::abs(r.zeros[0] * r.zeros[1] - 2.0) < 1e-15;
    return ok ? 0 : 1;
}
