// The noise test of the sweeps from a grid of ptilde (noisetable.h).
//
// nearnoise(n, am, z, mp, e, f) forms x = |z| rounded up (the operations
// repeated here), ptilde by Horner at x as C, rescaling a partial sum past
// RESCALEAT, and answers whether mp 2^e <= T, T = fl(f u^2 C) (f u^2 is
// exact for f in [1, 2^900]).  Here C is bounded from the grid instead.
//
// Let x_j <= x <= x_{j+1} be grid points, s_j and s_{j+1} Horner's values
// of ptilde there, top_{j+1} the largest partial sum at x_{j+1}, X an
// integer with max(1, x_{j+1}^n) <= 2^X (X = ceil((j + 1) / B) + 1: exp2's
// relative error, under 2^-52, moves x_{j+1}^n by less than a factor 2 for
// n < 2^31), and ask that s_j, s_{j+1} >= 2^(X - 800) and
// top_{j+1} <= 2^400.
//   No rescaling: a partial sum of Horner on the nonnegative am at x is
//   within gamma_2n (relative, 2.01 n u for n u < 2^-20) and A = 2^(X - 1042)
//   (absolute: each rounding below the normal range is at most 2^-1075,
//   carried by at most max(1, x^n) <= 2^X, (n + 1) of them, n < 2^31) of
//   the exact one, which grows with x; so each of nearnoise's partial sums
//   is at most top_{j+1} (1 + 5 n u) + 2A < 2^500 = RESCALEAT, and C is
//   plain Horner at x.
//   Bounds: ptilde grows with x, so
//     C >= (1 - gamma) ptilde(x_j) - A >= s_j (1 - gamma) / (1 + gamma) - 2A
//       >= s_j (1 - 8 (n + 1) u)      (2A <= 2^-241 s_j),
//     C <= s_{j+1} (1 + 8 (n + 1) u).
//   L = fl(s_j fl(1 - 16 (n + 1) u)) is below the first (the two roundings
//   take 2u of the 8 (n + 1) u left) and H = fl(s_{j+1} fl(1 + 16 (n + 1) u))
//   above the second; rounding is monotone, so
//   fl(f u^2 L) <= T <= fl(f u^2 H), all three normal.
// So mp 2^e <= fl(f u^2 L) answers true and mp 2^e > fl(f u^2 H) false,
// each exactly what nearnoise answers (which compares the same two numbers
// through their exponents, its clamp at 3000 not reached for |e| <= 2000
// and a normal mp); between the two, and wherever a condition fails,
// nearnoise itself answers (so for mp = 0, true, though the sweeps stop on
// it before asking).
//
// The grid point of x comes from the library's log2 and exp2, whose last
// bits may differ between C libraries: that moves only which questions the
// grid decides, never an answer, since x_j <= x <= x_{j+1} is checked on
// the doubles themselves.
#include "noisetable.h"
#include "zeros_internal.h"
#include "eft.h"

#include <cfloat>
#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

namespace vq {
namespace detail {

namespace {

// mp 2^e <= v, for mp and v positive normal doubles: exact, through the
// exponents.
bool atmost(double mp, int e, double v)
{
    int a, b;
    double m = std::frexp(mp, &a), w = std::frexp(v, &b);
    long long la = static_cast<long long>(a) + e;
    return la < b || (la == b && m <= w);
}

} // namespace

noisetable::noisetable(int n, const double *am) : n_(n), am_(am) {}

noisetable::entry noisetable::form(long long j) const
{
    entry en;
    en.x = std::exp2(static_cast<double>(j) / (static_cast<double>(n_) * NOISEGRID));
    double s = am_[0], top = s;
    for (int k = 1; k <= n_; k++) {
        s = s * en.x + am_[k];
        top = s > top ? s : top;
    }
    en.s = std::isfinite(top) ? s : NAN;
    en.top = top;
    return en;
}

noisetable::entry noisetable::at(long long j) const
{
    // The entries prepare formed are only read here; one it did not (a
    // point that reached the compensated phase during the sweep) is formed
    // now and kept apart, under the lock, until the next prepare takes it
    // in.  Two threads may both form such an entry, with the same bits.
    auto it = grid_.find(j);
    if (it != grid_.end())
        return it->second;
    {
        std::lock_guard<std::mutex> g(latelock_);
        auto lt = late_.find(j);
        if (lt != late_.end())
            return lt->second;
    }
    entry en = form(j);
    formed_.fetch_add(1, std::memory_order_relaxed);
    std::lock_guard<std::mutex> g(latelock_);
    return late_.emplace(j, en).first->second;
}

bool noisetable::cell(double zr, double zi, double &x, long long &j) const
{
    int ez;
    x = cmodx(zr, zi, ez);
    x = scale2(x, ez) * (1 + 0x1p-50);
    const double steps = static_cast<double>(n_) * NOISEGRID;
    double lx = std::log2(x) * steps;
    // (Past 2^20 steps x^n is beyond 2^(2^17): no bound below could hold.)
    if (!(x > 0 && lx >= -0x1p50 && lx <= 0x1p20))
        return false;
    j = static_cast<long long>(std::floor(lx));
    return true;
}

void noisetable::prepare(const double *xr, const double *xi, const int *list, int m,
                         unsigned threads)
{
    grid_.insert(late_.begin(), late_.end());
    late_.clear();
    // The two entries around each point, sorted, each missing one once
    // (neighbours share them).
    std::vector<long long> make;
    make.reserve(2 * static_cast<std::size_t>(m));
    for (int t = 0; t < m; t++) {
        double x;
        long long j;
        if (cell(xr[list[t]], xi[list[t]], x, j)) {
            for (long long k : {j, j + 1})
                if (grid_.find(k) == grid_.end())
                    make.push_back(k);
        }
    }
    std::sort(make.begin(), make.end());
    make.erase(std::unique(make.begin(), make.end()), make.end());
    // Formed on the threads (n terms each), stored in increasing j here.
    std::vector<entry> made(make.size());
    const int cnt = static_cast<int>(make.size());
    // One thread per THREADWORK terms, as a sweep takes them.
    const double work = static_cast<double>(cnt) * n_ / THREADWORK;
    const unsigned use = work < threads ? static_cast<unsigned>(work) : threads;
    if (use <= 1) {
        for (int k = 0; k < cnt; k++)
            made[k] = form(make[k]);
    } else {
        parallelchunks(use, cnt, std::max(1, cnt / static_cast<int>(4 * use)),
                       [&](unsigned, int lo, int hi) {
                           for (int k = lo; k < hi; k++)
                               made[k] = form(make[k]);
                       });
    }
    for (int k = 0; k < cnt; k++)
        grid_.emplace(make[k], made[k]);
    formed_.fetch_add(cnt, std::memory_order_relaxed);
}

bool noisetable::test(double zr, double zi, double mp, int e, double f) const
{
    double x;
    long long j;
    if (mp >= DBL_MIN && mp < HUGE_VAL && e >= -2000 && e <= 2000 && f >= 1 &&
        f <= 0x1p900 && cell(zr, zi, x, j)) {
        entry lo = at(j), hi = at(j + 1);
        int X = std::max(0, static_cast<int>(std::ceil(static_cast<double>(j + 1) / NOISEGRID)) + 1);
        const double least = X <= 1800 ? std::ldexp(1.0, X - 800) : HUGE_VAL;
        if (lo.x <= x && x <= hi.x && lo.s >= least && hi.s >= least && hi.top <= 0x1p400) {
            const double slack = 16.0 * (static_cast<double>(n_) + 1) * UNIT;
            double l = lo.s * (1 - slack), h = hi.s * (1 + slack);
            if (atmost(mp, e, f * UNIT * UNIT * l)) {
                decided_.fetch_add(1, std::memory_order_relaxed);
                return true;
            }
            if (!atmost(mp, e, f * UNIT * UNIT * h)) {
                decided_.fetch_add(1, std::memory_order_relaxed);
                return false;
            }
        }
    }
    passed_.fetch_add(1, std::memory_order_relaxed);
    return nearnoise(n_, am_, zr, zi, mp, e, f);
}

long long noisetable::decided() const { return decided_.load(); }
long long noisetable::passed() const { return passed_.load(); }
long long noisetable::formed() const { return formed_.load(); }

} // namespace detail
} // namespace vq
