// The secular equation of a set of points, solved in double precision: new
// approximations of the zeros from one multiprecision evaluation per point.
#include "precise_internal.h"

#include <cmath>

namespace vq {
namespace pdetail {

namespace {

using cd = std::complex<double>;

// 1 / z by Smith's scaling, so that neither |z|^2 nor its inverse need be
// representable: the parts here range down to 2^-1000 and up to 2^1000.
cd inv(cd z)
{
    double a = z.real(), b = z.imag();
    if (std::fabs(a) >= std::fabs(b)) {
        double r = b / a, den = a + b * r;
        return {1 / den, -r / den};
    }
    double r = a / b, den = a * r + b;
    return {r / den, -1 / den};
}

} // namespace

// For points z_1..z_n (distinct) and the Weierstrass corrections
// W_j = p(z_j) / (p_n prod_{k != j} (z_j - z_k)), Lagrange's interpolation
// of p at the points gives
//   p(x) / p_n = prod_j (x - z_j) (1 + sum_j W_j / (x - z_j)),
// so the zeros of p are the roots of the secular function
// S(x) = 1 + sum_j W_j / (x - z_j), and q = p / p_n has, at y = z_i + delta,
//   q'/q (y) = (1 + R - delta R2) / (delta + W_i + delta R) + T,
//   R = sum_{j != i} W_j / (y - z_j),  R2 = sum_{j != i} W_j / (y - z_j)^2,
//   T = sum_{j != i} 1 / (y - z_j)
// (multiply S by delta; the poles at z_i cancel, so delta = 0 is allowed).
// Aberth's step for the approximations y_k = z_k + delta_k of the zeros is
//   y_i <- y_i - 1 / (q'/q (y_i) - sum_{k != i} 1 / (y_i - y_k)),
// where the terms of T and of the pair sum cancel for every point held
// fixed (delta_k = 0).  Everything is in doubles: y_i - z_j = D_ij + delta_i
// with D_ij = z_i - z_j to about 2^-53 of itself (the caller's diff), so the
// corrections delta_i come with a relative error near 2^-50 of themselves
// whatever the precision of the z_i: the points improve by about that factor
// per call once they are near the zeros, and the iteration itself costs no
// multiprecision operation.
void secular_solve(const std::vector<cd> &W, const std::vector<char> &moving,
                   const std::vector<char> &onaxis, const SecularDiff &diff,
                   std::vector<cd> &delta, std::vector<char> &failed)
{
    const std::size_t n = W.size();
    delta.assign(n, cd(0, 0));
    failed.assign(n, 0);
    std::vector<char> conv(n, 0);
    std::vector<std::size_t> movers;
    for (std::size_t i = 0; i < n; i++)
        if (moving[i])
            movers.push_back(i);
    for (int sweep = 0; sweep < SECULAR_SWEEPS; sweep++) {
        bool left = false;
        for (std::size_t i : movers) {
            if (conv[i])
                continue;
            const cd di = delta[i];
            cd R = 0, R2 = 0, TA = 0;
            double absR = 0; // sum |W_j / (y_i - z_j)|, for the rounding bound
            for (std::size_t j = 0; j < n; j++) {
                if (j == i)
                    continue;
                cd y = diff(i, j) + di;   // y_i - z_j
                cd u = inv(y);
                cd wu = W[j] * u;
                R += wu;
                absR += norm1(wu);
                R2 += wu * u;
                if (moving[j] && delta[j] != 0.0)
                    TA += u - inv(y - delta[j]); // 1/(y_i - z_j) - 1/(y_i - y_j)
            }
            // delta S(y_i) = delta + W_i + delta R, whose rounding errors
            // add up to a few 2^-53 of the sum of the sizes of its terms:
            // a value below SECULAR_NOISE of that is rounding, and y_i is a
            // root of S as far as doubles can tell.
            cd den = di + W[i] + di * R;
            double size = norm1(di) + norm1(W[i]) + norm1(di) * absR;
            if (norm1(den) <= SECULAR_NOISE * size) {
                conv[i] = 1;
                continue;
            }
            cd F = (1.0 + R - di * R2) * inv(den) + TA;
            cd step = inv(F);
            if (onaxis[i])
                step = {step.real(), 0};
            cd nd = di - step;
            if (F == 0.0 || !std::isfinite(norm1(F)) || !std::isfinite(norm1(nd))) {
                // No step from here (a centre equal to another, or a value
                // beyond the doubles): this root is left to the caller.
                failed[i] = 1;
                conv[i] = 1;
                delta[i] = 0;
                continue;
            }
            delta[i] = nd;
            if (norm1(step) <= SECULAR_CONVERGED * norm1(nd))
                conv[i] = 1;
            else
                left = true;
        }
        if (!left)
            break;
    }
}

} // namespace pdetail
} // namespace vq
