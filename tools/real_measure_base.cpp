// The baseline half of real_measure: compiled with -Dvq=vqbase against the
// front end sources of an earlier revision (see real_measure.sh).
#include <velquorin/zeros.h>

#include <complex>
#include <vector>

int basesolve(const std::vector<std::complex<double>> &p,
              std::vector<std::complex<double>> &z, std::vector<double> &rad)
{
    vqbase::result r = vqbase::find_zeros(p);
    z = r.zeros;
    rad = r.radius;
    return static_cast<int>(r.st);
}
