// The noise test of the sweeps at high degree: nearnoise's answer without
// its sum of n terms at every question, from bounds on ptilde kept on a
// grid of |z|, so that a sweep's noise tests cost O(1) each instead of O(n).
#ifndef VQ_NOISETABLE_H
#define VQ_NOISETABLE_H

#include <atomic>
#include <mutex>
#include <unordered_map>

namespace vq {
namespace detail {

// A table of ptilde(x) = sum am[k] x^(n-k) on the grid x_j = 2^(j / (n B))
// (B = NOISEGRID steps per factor 2 of x^n).  Its entries are formed ahead,
// by prepare, for the questions a sweep is about to ask, in parallel and
// each once; an entry a question needs that prepare did not form (a point
// that reached the compensated phase during the sweep) is formed then,
// under a lock, and taken in by the next prepare.  test may be asked from
// any number of threads at once, but not while prepare runs.
class noisetable {
public:
    // n and am as for nearnoise; am must outlive the table.
    noisetable(int n, const double *am);

    // prepare: the entries that the questions at the m points (xr[i],
    // xi[i]), i in list[0 .. m), will need and the table lacks, formed on
    // up to `threads` threads, each once; the same entries for any thread
    // count.
    void prepare(const double *xr, const double *xi, const int *list, int m, unsigned threads);

    // test: exactly nearnoise(n, am, zr, zi, mp, e, f), for f in
    // [1, 2^900]: decided from the grid where it holds the two entries
    // around |z| and their bounds leave no doubt, else by nearnoise itself
    // (the derivation is in noisetable.cpp).
    bool test(double zr, double zi, double mp, int e, double f) const;

    // How many questions the grid decided, how many went to nearnoise, and
    // how many entries were formed (for the tests and the benchmarks).
    long long decided() const;
    long long passed() const;
    long long formed() const;

private:
    struct entry {
        double s;   // ptilde(x_j) formed by Horner, or NaN where unusable
        double top; // the largest of Horner's partial sums
        double x;   // x_j
    };
    int n_;
    const double *am_;
    std::unordered_map<long long, entry> grid_;
    mutable std::mutex latelock_;
    mutable std::unordered_map<long long, entry> late_;
    mutable std::atomic<long long> decided_{0}, passed_{0};
    mutable std::atomic<long long> formed_{0};

    // cell: x = |z| rounded up as nearnoise forms it, and j with x_j <= x
    // < x_{j+1} as far as log2 tells; false where no bound could serve.
    bool cell(double zr, double zi, double &x, long long &j) const;
    entry form(long long j) const;
    entry at(long long j) const;
};

} // namespace detail
} // namespace vq

#endif
