// platform_zeros: prints the zeros of a fixed corpus of polynomials as the
// bit patterns of their doubles, so that builds for different platforms
// (Linux, 64-bit and 32-bit Windows) can be compared bit for bit with diff.
//
// Every coefficient is made without the math library: integers, sums and
// products that are exact in double, powers of two, and a 64-bit generator
// of our own (splitmix64) from fixed seeds, since the standard library's
// distributions and its sin/cos need not give the same bits everywhere.
//
// Output, one line per polynomial, then one line per zero found:
//     <name> degree <n> result <k>
//       <hex bits of the real part> <hex bits of the imaginary part>
// and a last line "<p> polynomials, <z> zeros".  The solver's echo of the
// coefficients is suppressed: its number format is the C library's choice.
// Exit code 0; 1 if a result is outside -1..degree.
#include <velquorin/velquorin.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

namespace {

// splitmix64: one step of the generator, [in,out] state.
std::uint64_t nextbits(std::uint64_t &state)
{
    std::uint64_t z = (state += 0x9e3779b97f4a7c15u);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
    return z ^ (z >> 31);
}

// uniform: a double in [-1, 1) with 53 random bits; every step is exact.
double uniform(std::uint64_t &state)
{
    return static_cast<double>(nextbits(state) >> 11) * 0x1p-52 - 1.0;
}

// hexbits: the 64 bits of x as 16 lower-case hex digits, sign bit first
// (no printf conversion, whose forms differ between C libraries).
std::string hexbits(double x)
{
    std::uint64_t u;
    std::memcpy(&u, &x, sizeof u);
    char s[17];
    for (int k = 15; k >= 0; k--, u >>= 4)
        s[k] = "0123456789abcdef"[u & 15];
    s[16] = '\0';
    return s;
}

// scale2: x * 2^e by multiplications with powers of two, each rounded by
// the hardware (exact unless the result leaves the normal range).
double scale2(double x, int e)
{
    for (; e > 60; e -= 60)
        x *= 0x1p60;
    for (; e < -60; e += 60)
        x *= 0x1p-60;
    double f = 1.0;
    for (; e > 0; e--)
        f *= 2.0;
    for (; e < 0; e++)
        f *= 0.5;
    return x * f;
}

struct Poly {
    std::string name;
    std::vector<double> re, im;  // index 0 the highest power
};

int polys = 0, zeros = 0, bad = 0;

// solve: runs the zero finder on p with its echo switched off and prints the
// result and the bits of every zero found.
void solve(const Poly &p)
{
    int n = static_cast<int>(p.re.size()) - 1;
    std::vector<double> zr(n > 0 ? n : 1), zi(n > 0 ? n : 1);
    std::cout.setstate(std::ios::badbit);
    int k = velquorin(p.re.data(), p.im.data(), n, zr.data(), zi.data());
    std::cout.clear();
    std::printf("%s degree %d result %d\n", p.name.c_str(), n, k);
    if (k < -1 || k > n) {
        bad++;
        k = 0;
    }
    for (int j = 0; j < k; j++)
        std::printf("  %s %s\n", hexbits(zr[j]).c_str(), hexbits(zi[j]).c_str());
    polys++;
    zeros += k > 0 ? k : 0;
}

// fromzeros: the monic polynomial with the given real integer zeros, its
// coefficients formed in double (exact while they stay below 2^53).
Poly fromzeros(const std::string &name, const std::vector<double> &z)
{
    Poly p{name, {1.0}, {0.0}};
    for (double r : z) {
        p.re.push_back(0.0);
        for (std::size_t j = p.re.size() - 1; j > 0; j--)
            p.re[j] -= r * p.re[j - 1];
    }
    p.im.assign(p.re.size(), 0.0);
    return p;
}

// randpoly: degree n, each coefficient drawn from seed; spread > 0 multiplies
// the parts by 2^e with e uniform in [-spread, spread] (exact).
Poly randpoly(const std::string &kind, int n, std::uint64_t seed, int spread, bool real)
{
    Poly p{kind + "-" + std::to_string(n) + "-" + std::to_string(seed), {}, {}};
    std::uint64_t st = seed;
    for (int j = 0; j <= n; j++) {
        double r = uniform(st), i = real ? 0.0 : uniform(st);
        if (spread > 0) {
            int e = static_cast<int>(nextbits(st) % (2 * spread + 1)) - spread;
            r = scale2(r, e);
            i = scale2(i, e);
        }
        p.re.push_back(r);
        p.im.push_back(i);
    }
    if (p.re[0] == 0.0 && p.im[0] == 0.0)
        p.re[0] = 1.0;
    return p;
}

Poly scaledby(Poly p, int e)
{
    p.name += "-x2^" + std::to_string(e);
    for (std::size_t j = 0; j < p.re.size(); j++) {
        p.re[j] = scale2(p.re[j], e);
        p.im[j] = scale2(p.im[j], e);
    }
    return p;
}

}  // namespace

int main()
{
    // Dense random polynomials, complex and real, of every degree to 40.
    for (int n = 1; n <= 40; n++)
        solve(randpoly("complex", n, 1000 + n, 0, false));
    for (int n = 2; n <= 30; n++)
        solve(randpoly("real", n, 2000 + n, 0, true));

    // Coefficient moduli spread over 2^-60 .. 2^60: the Cauchy bound and the
    // shifts land far from 1.
    for (int n = 3; n <= 30; n += 3)
        solve(randpoly("spread", n, 3000 + n, 60, false));

    // Moduli near the ends of the double range (some subnormal, none
    // infinite): the coefficients get scaled.
    for (int e : {-1060, -900, -400, 400, 900, 1000})
        solve(scaledby(randpoly("complex", 8, 4000, 0, false), e));
    for (int e : {-1000, -900, -400, 400, 900, 990})
        solve(scaledby(randpoly("spread", 12, 4001, 30, false), e));

    // Trailing zero coefficients: zeros at the origin come first.
    for (int m = 1; m <= 4; m++) {
        Poly p = randpoly("origin" + std::to_string(m), 10, 5000 + m, 0, false);
        for (int j = 0; j < m; j++) {
            p.re.push_back(0.0);
            p.im.push_back(0.0);
        }
        solve(p);
    }

    // Integer zeros 1..n (Wilkinson's family) and a cluster of integers.
    for (int n : {5, 10, 15, 20}) {
        std::vector<double> z;
        for (int k = 1; k <= n; k++)
            z.push_back(k);
        solve(fromzeros("wilkinson-" + std::to_string(n), z));
    }
    solve(fromzeros("repeated-2x3-5x2", {2, 2, 2, 5, 5, -1}));

    // z^n - 1 and z^n + 1: all zeros of one modulus, where the later zeros
    // depend on every rounding of the deflations before them.
    for (int n : {5, 12, 33, 60, 64}) {
        for (double c : {-1.0, 1.0}) {
            Poly p{std::string(c < 0 ? "unity-" : "antiunity-") + std::to_string(n),
                   std::vector<double>(n + 1, 0.0), std::vector<double>(n + 1, 0.0)};
            p.re[0] = 1.0;
            p.re[n] = c;
            solve(p);
        }
    }

    // Chebyshev polynomials T_n by the recurrence T_{k+1} = 2z T_k - T_{k-1}
    // (integer coefficients, exact in double up to this degree).
    for (int n : {10, 20, 40}) {
        std::vector<double> a{1.0}, b{1.0, 0.0};  // T_0, T_1, highest power first
        for (int k = 1; k < n; k++) {
            std::vector<double> c(b.size() + 1, 0.0);
            for (std::size_t j = 0; j < b.size(); j++)
                c[j] = 2.0 * b[j];
            for (std::size_t j = 0; j < a.size(); j++)
                c[c.size() - a.size() + j] -= a[j];
            a = b;
            b = c;
        }
        solve(Poly{"chebyshev-" + std::to_string(n), b, std::vector<double>(b.size(), 0.0)});
    }

    // Edge inputs: degree 0, a zero leading coefficient, a pure imaginary
    // linear factor.
    solve(Poly{"constant", {3.0}, {0.0}});
    solve(Poly{"leading-zero", {0.0, 1.0, 2.0}, {0.0, 0.0, 0.0}});
    solve(Poly{"linear", {0.0, 1.0}, {2.0, -3.0}});

    std::printf("%d polynomials, %d zeros\n", polys, zeros);
    return bad ? 1 : 0;
}
