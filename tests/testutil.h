// Helpers shared by the tests: a workspace for calling the internal routines
// directly, exact bit comparison, and capture of the solver's echo.
#ifndef VELQUORIN_TESTUTIL_H
#define VELQUORIN_TESTUTIL_H

#include "solver_internal.h"
#include <velquorin/velquorin.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

inline std::uint64_t bits(double x)
{
    std::uint64_t u;
    std::memcpy(&u, &x, sizeof u);
    return u;
}

// Gives vqstate ten arrays of len doubles (filled with a marker value) and
// the constants the entry would set, for tests of single routines.
struct TestWorkspace {
    std::vector<double> a[10];
    explicit TestWorkspace(int len, double fill = -12345.0)
    {
        double **slot[10] = {&vqstate.polyr,  &vqstate.polyi,  &vqstate.hpolyr,
                             &vqstate.hpolyi, &vqstate.pquotr, &vqstate.pquoti,
                             &vqstate.hquotr, &vqstate.hquoti, &vqstate.hsaver,
                             &vqstate.hsavei};
        for (int k = 0; k < 10; k++) {
            a[k].assign(len, fill);
            *slot[k] = a[k].data();
        }
        double smalno, base;
        machconst(vqstate.macheps, vqstate.infin, smalno, base);
        vqstate.adderr = vqstate.macheps;
        vqstate.mulerr = std::sqrt(2.0) * 2.0 * vqstate.macheps;
    }
    ~TestWorkspace()
    {
        vqstate.polyr = vqstate.polyi = vqstate.hpolyr = vqstate.hpolyi = nullptr;
        vqstate.pquotr = vqstate.pquoti = vqstate.hquotr = vqstate.hquoti = nullptr;
        vqstate.hsaver = vqstate.hsavei = nullptr;
    }
    // Sets the working polynomial and its degree.
    void setpoly(const std::vector<double> &re, const std::vector<double> &im)
    {
        vqstate.ndeg = static_cast<int>(re.size()) - 1;
        for (std::size_t k = 0; k < re.size(); k++) {
            vqstate.polyr[k] = re[k];
            vqstate.polyi[k] = im[k];
        }
    }
};

// Runs velquorin() with std::cout captured; returns its result, the echo in
// *echo.  The zero arrays are sized degree (at least 1) and prefilled with a
// marker so that untouched entries can be told apart.
struct Solved {
    int result;
    std::string echo;
    std::vector<double> zr, zi;
};
constexpr double UNTOUCHED = -7777.0;

inline Solved solve(const std::vector<double> &re, const std::vector<double> &im)
{
    Solved s;
    int degree = static_cast<int>(re.size()) - 1;
    s.zr.assign(degree > 0 ? degree : 1, UNTOUCHED);
    s.zi.assign(degree > 0 ? degree : 1, UNTOUCHED);
    std::ostringstream out;
    std::streambuf *old = std::cout.rdbuf(out.rdbuf());
    s.result = velquorin(re.data(), im.data(), degree, s.zr.data(), s.zi.data());
    std::cout.rdbuf(old);
    s.echo = out.str();
    return s;
}

#endif
