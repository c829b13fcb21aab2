// Generated ensembles: the Littlewood sign patterns and the random families.
#include "ensemble.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace vqcli {

namespace {

// splitmix64: one step of the generator, a bijective mix of a 64-bit
// counter (its output is a fixed function of the state, the same everywhere).
std::uint64_t mix(std::uint64_t &state)
{
    std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

// Two independent standard normals by Box-Muller from two uniforms, the
// first in (0, 1] so that its logarithm is finite.
void normals(std::uint64_t &state, double &x, double &y)
{
    const double u1 = static_cast<double>((mix(state) >> 11) + 1) * 0x1p-53;
    const double u2 = static_cast<double>(mix(state) >> 11) * 0x1p-53;
    const double r = std::sqrt(-2.0 * std::log(u1));
    const double a = 6.283185307179586 * u2;
    x = r * std::cos(a);
    y = r * std::sin(a);
}

} // namespace

std::string parse_ensemble(const std::string &text, std::uint64_t count, std::uint64_t seed,
                           ensemble &e)
{
    const std::size_t colon = text.find(':');
    const std::string name = text.substr(0, colon);
    ensemble out;
    if (name == "littlewood")
        out.kind = ensemble::family::littlewood;
    else if (name == "gauss")
        out.kind = ensemble::family::gauss;
    else if (name == "kac")
        out.kind = ensemble::family::kac;
    else if (name == "weyl")
        out.kind = ensemble::family::weyl;
    else
        return "unknown ensemble '" + name + "': littlewood:N, gauss:N, kac:N or weyl:N";
    if (colon == std::string::npos || colon + 1 == text.size())
        return "the ensemble needs its degree, e.g. " + name + ":20";
    const std::string digits = text.substr(colon + 1);
    for (char c : digits)
        if (c < '0' || c > '9')
            return "the degree of the ensemble must be a whole number, not '" + digits + "'";
    const int top = out.kind == ensemble::family::littlewood ? max_littlewood_degree
                    : out.kind == ensemble::family::weyl     ? max_weyl_degree
                                                             : 100000;
    if (digits.size() > 6 || std::atoi(digits.c_str()) < 1 || std::atoi(digits.c_str()) > top)
        return "the degree of " + name + " must be from 1 to " + std::to_string(top);
    out.degree = std::atoi(digits.c_str());
    out.seed = seed;
    if (out.kind == ensemble::family::littlewood) {
        if (count != 0)
            return "--count does not apply to littlewood, which has all 2^N polynomials";
        out.count = std::uint64_t(1) << out.degree;
    } else {
        out.count = count ? count : default_random_count;
    }
    e = out;
    return "";
}

void make_row(const ensemble &e, std::uint64_t index, std::complex<double> *out)
{
    const int n = e.degree;
    if (e.kind == ensemble::family::littlewood) {
        out[0] = 1.0;
        for (int j = 0; j < n; j++)
            out[j + 1] = (index >> j) & 1 ? -1.0 : 1.0;
        return;
    }
    // The stream of polynomial index: the seed and the index mixed, so that
    // neighbouring indices and seeds start far apart.
    std::uint64_t state = e.seed * 0xd1342543de82ef95ULL;
    state = mix(state) ^ index;
    state = mix(state);
    if (e.kind == ensemble::family::kac) {
        for (int k = 0; k <= n; k += 2) {
            double x, y;
            normals(state, x, y);
            out[k] = x;
            if (k + 1 <= n)
                out[k + 1] = y;
        }
        return;
    }
    const double half = e.kind == ensemble::family::weyl ? std::lgamma(n + 1.0) / 4 : 0.0;
    for (int k = 0; k <= n; k++) {
        double x, y;
        normals(state, x, y);
        // out[k] multiplies z^(n - k).
        const double s = e.kind == ensemble::family::weyl
                             ? std::exp(half - std::lgamma(n - k + 1.0) / 2)
                             : 1.0;
        out[k] = std::complex<double>(x * s, y * s);
    }
}

} // namespace vqcli
