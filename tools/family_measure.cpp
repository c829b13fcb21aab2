// family_measure: vq::find_zeros on the cases of tests/family_reference.inc,
// one table row per polynomial: the zeros of condition below 1e15, the worst
// error among them in units of 2^-53, the worst among all zeros, the status
// and the time per call (the least of five).  Not part of the build:
//
//   g++ -O2 -ffp-contract=off -Isrc/zeros/include -Ibuild/include -Itests
//       tools/family_measure.cpp build/src/zeros/libzeros.a
//       build/src/zerofinder/libzerofinder.a -lpthread -o build/family_measure
//   build/family_measure
#include "family.h"

#include <velquorin/zeros.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

int main()
{
    std::printf("| polynomial | n | cond<1e15 | worst units (cond<1e15) | worst units (all) | status | sweeps | us |\n");
    std::printf("|---|---|---|---|---|---|---|---|\n");
    for (const FamilyCase *c : family_cases) {
        std::vector<std::complex<double>> a;
        for (double x : c->coeffs)
            a.emplace_back(x, 0.0);
        vq::result r;
        double best = HUGE_VAL;
        for (int t = 0; t < 5; t++) {
            auto t0 = std::chrono::steady_clock::now();
            r = vq::find_zeros(a);
            auto t1 = std::chrono::steady_clock::now();
            best = std::min(best, std::chrono::duration<double>(t1 - t0).count());
        }
        int count = 0;
        double worst = 0, worstall = 0;
        for (const FamilyZero &z : c->zeros) {
            double e = familyerror(r.zeros, z);
            worstall = std::max(worstall, e);
            if (z.cond < 1e15) {
                count++;
                worst = std::max(worst, e);
            }
        }
        std::printf("| %s | %zu | %d | %.3g | %.3g | %d | %d | %.1f |\n", c->name,
                    c->coeffs.size() - 1, count, worst, worstall,
                    static_cast<int>(r.st), r.sweeps, best * 1e6);
    }
}
