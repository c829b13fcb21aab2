// Real zeros of real polynomials: when the radii prove a zero real, its
// imaginary part is dropped, as an eigenvalue routine on a real companion
// matrix reports real eigenvalues with imaginary part exactly 0.
#include "realzeros.h"

#include <cmath>

namespace vqpy {

namespace {

// Relative slack on the separation test below; see snap_real_zeros.
constexpr double SEPARATION_SLACK = 0x1p-40;
// Absolute slack, far above any error of hypot() on subnormal arguments.
constexpr double SEPARATION_FLOOR = 0x1p-1000;

} // namespace

bool all_real(const std::complex<double> *a, std::size_t size)
{
    for (std::size_t k = 0; k < size; k++)
        if (a[k].imag() != 0)
            return false;
    return true;
}

// Why a zero is proven real.  Let D = {|w - c| <= r} be the disk of zeros[k]
// = c = x + iy, with cluster[k] == 1: D is a component of the union of the
// disks on its own, so it holds exactly one zero z of p, and every zero of p
// lies in some disk.  Let S = {|w - x| <= rho}, rho = r + |y|, so D lies in
// S.  If S meets no other disk E = {|w - c_j| <= r_j}, that is
// |c_j - x| > rho + r_j for all j != k, then the zeros of p in S are those in
// D: exactly one.  S is symmetric about the real axis and the zeros of a real
// polynomial come in conjugate pairs, so that one zero is real, and for a
// real z, |x - z| <= |c - z| <= r: x is as close to z as c was, and the disk
// of radius r about x still holds z and still lies in S, apart from the
// others.  (y > r puts no real point in D; such zeros are left alone.)
//
// Rounding: |c_j - x| is computed as hypot(fl(re c_j - x), im c_j): the
// subtraction and hypot each err by at most one unit of the last place, so
// the computed value is at least (1 - 4u) times the true one (u = 2^-53),
// unless it is subnormal, which the absolute floor 2^-1000 covers.
// rho + r_j is formed with two additions, at most (1 + u)^2 times too small
// in reverse.  Asking for the computed distance to exceed
// (rho + r_j)(1 + 2^-40) + 2^-1000 leaves a margin of about 2^-40 over these
// errors of a few u, so the test never holds when the true separation fails.
// An infinite radius anywhere makes the test fail.
void snap_real_zeros(vq::result &res)
{
    if (res.st != vq::status::verified && res.st != vq::status::unverified)
        return;
    const std::size_t n = res.zeros.size();
    for (std::size_t k = 0; k < n; k++) {
        double x = res.zeros[k].real(), y = std::fabs(res.zeros[k].imag());
        double r = res.radius[k];
        if (y == 0 || res.cluster[k] != 1 || !std::isfinite(r) || y > r)
            continue;
        double rho = r + y;
        bool apart = true;
        for (std::size_t j = 0; j < n && apart; j++) {
            if (j == k)
                continue;
            double d = std::hypot(res.zeros[j].real() - x, res.zeros[j].imag());
            double need = (rho + res.radius[j]) * (1 + SEPARATION_SLACK) + SEPARATION_FLOOR;
            apart = d > need;
        }
        if (apart)
            res.zeros[k] = std::complex<double>(x, 0.0);
    }
}

} // namespace vqpy
