// Solves z^2 - 3z + 2 through the installed library; exits 0 when it finds
// the two zeros 1 and 2.
#include <velquorin.h>

#include <cmath>
#include <iostream>

int main()
{
    double opr[] = {1, -3, 2}, opi[] = {0, 0, 0};
    double zr[2], zi[2];
    std::cout.setstate(std::ios::badbit);  // no echo
    int n = velquorin(opr, opi, 2, zr, zi);
    bool ok = n == 2 && std::fabs(zr[0] * zr[1] - 2) < 1e-14 &&
              std::fabs(zr[0] + zr[1] - 3) < 1e-14 && std::fabs(zi[0]) < 1e-14 &&
              std::fabs(zi[1]) < 1e-14;
    return ok ? 0 : 1;
}
