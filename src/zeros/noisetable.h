// The noise test of the sweeps at high degree: nearnoise's answer without
// its sum of n terms at every question, from bounds on ptilde kept on a
// grid of |z|, so that a sweep's noise tests cost O(1) each instead of O(n).
#ifndef VQ_NOISETABLE_H
#define VQ_NOISETABLE_H

#include <atomic>
#include <shared_mutex>
#include <unordered_map>

namespace vq {
namespace detail {

// A table of ptilde(x) = sum am[k] x^(n-k) on the grid x_j = 2^(j / (n B))
// (B = NOISEGRID steps per factor 2 of x^n), each value formed when first
// needed.  Ask from any number of threads at once.
class noisetable {
public:
    // n and am as for nearnoise; am must outlive the table.
    noisetable(int n, const double *am);

    // test: exactly nearnoise(n, am, zr, zi, mp, e, f), for f in
    // [1, 2^900]: decided from the grid where the bounds leave no doubt,
    // else by nearnoise itself (the derivation is in noisetable.cpp).
    bool test(double zr, double zi, double mp, int e, double f) const;

    // How many questions the grid decided and how many went to nearnoise
    // (for the tests and the benchmarks).
    long long decided() const;
    long long passed() const;

private:
    struct entry {
        double s;   // ptilde(x_j) formed by Horner, or NaN where unusable
        double top; // the largest of Horner's partial sums
        double x;   // x_j
    };
    int n_;
    const double *am_;
    mutable std::shared_mutex lock_;
    mutable std::unordered_map<long long, entry> grid_;
    mutable std::atomic<long long> decided_{0}, passed_{0};

    entry at(long long j) const;
};

} // namespace detail
} // namespace vq

#endif
