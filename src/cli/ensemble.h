// Generated ensembles of polynomials for vqroots --density: every Littlewood
// polynomial of a degree, or random ones (Gaussian, Kac, Weyl), each
// polynomial a function of its index and the seed alone, so that any split
// of the indices over threads gives the same polynomials.
#ifndef VQ_CLI_ENSEMBLE_H
#define VQ_CLI_ENSEMBLE_H

#include <complex>
#include <cstdint>
#include <string>

namespace vqcli {

struct ensemble {
    enum class family { littlewood, gauss, kac, weyl };
    family kind = family::littlewood;
    int degree = 0;
    std::uint64_t count = 0; // polynomials in the ensemble
    std::uint64_t seed = 0;  // for the random families
};

// The largest degrees: Littlewood polynomials of degree n number 2^n; a Weyl
// polynomial's coefficients 1/sqrt(k!) span more than the doubles hold
// beyond this degree (with the common factor of make_row, e^±(ln 300!)/4,
// about 1e±153, at the limit).
constexpr int max_littlewood_degree = 40;
constexpr int max_weyl_degree = 300;
// Polynomials drawn from a random family unless --count says otherwise.
constexpr std::uint64_t default_random_count = 100000;

// parse_ensemble: "littlewood:N", "gauss:N", "kac:N" or "weyl:N".
//   [in]  text   the option's value
//   [in]  count  polynomials of a random family (0: default_random_count);
//                must be 0 for littlewood, which has 2^N
//   [in]  seed   the random families' seed
//   [out] e      the ensemble
// Returns "" or what is wrong with text or count.
std::string parse_ensemble(const std::string &text, std::uint64_t count, std::uint64_t seed,
                           ensemble &e);

// make_row: the coefficients of polynomial index of e, highest power first.
//   [in]  e      the ensemble
//   [in]  index  0 <= index < e.count
//   [out] out    e.degree + 1 coefficients:
//     littlewood  1, then -1 for each set bit of index, +1 for each clear
//                 one (bit j for the coefficient of z^(n-1-j)): every sign
//                 pattern once, up to the sign of the whole (p and -p have
//                 the same zeros)
//     gauss       real and imaginary parts independent standard normals
//     kac         real standard normals
//     weyl        as gauss, the coefficient of z^k divided by sqrt(k!)
//                 (times a common factor that keeps them in range): zeros
//                 spread evenly over the disk of radius sqrt(n)
// The normals come from Box-Muller on a 64-bit counter-based generator
// seeded with (seed, index): the same on every build and thread count
// (log, sqrt, cos and sin are the C library's).
void make_row(const ensemble &e, std::uint64_t index, std::complex<double> *out);

} // namespace vqcli

#endif
