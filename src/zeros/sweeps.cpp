// The Aberth-Ehrlich sweeps: plain double evaluations while the corrections
// are large, the compensated evaluation for the last sweeps; the Aberth sums
// four differences at a time; the zeros of a sweep split over threads.
#include "zeros_internal.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace vq {
namespace detail {

namespace {

// Four doubles processed together.  Every operation on them is the IEEE
// operation on each element, so that a build with 256-bit registers, one
// with 128-bit ones and one that splits them into scalars give the same bits.
typedef double v4 __attribute__((vector_size(32)));
typedef long long v4i __attribute__((vector_size(32)));
// (No helpers take or return these: a call that is not inlined would pass
// them differently in the two builds.)

// A sweep's view of the zeros and what it writes back.
struct sweepdata {
    int n;
    const double *ar, *ai;   // coefficients, highest power first
    const double *rr, *ri;   // reversed: rr[k] = ar[n - k]
    const double *am, *rm;   // |a_k| (l1 of the parts), forward and reversed
    double *yr, *yi;         // the zeros at the start of the sweep, padded
                             // to a multiple of 4
    bool seidel;             // write each move into yr/yi at once
    int np;                  // padded length
    const int *list;         // the zeros of this sweep
    char *phase;             // per zero: PLAIN, COMPENSATED or DONE
    double *prev;            // per zero: size of its last correction
    double *zr, *zi;         // the zeros, written for the listed ones
};

enum : char { PLAIN = 0, COMPENSATED = 1, DONE = 2 };

// plain4: plain Horner at four points of modulus at most about 1.
//   [in]  n, cr, ci  degree and n + 1 coefficients, highest power first
//   [in]  cm         n + 1 moduli |c_k| (any consistent measure)
//   [in]  xr, xi     four points; mx their moduli
//   [out] p, d       p(x) and p'(x); e the sum of |c_k| |x|^k, the scale of
//                    the rounding error of p(x)
// Each of the four lanes sees the operations of a scalar Horner loop.
VQ_CLONES void plain4(int n, const double *cr, const double *ci,
                      const double *cm, const double *xr, const double *xi,
                      const double *mx, double *pr, double *pi, double *dr,
                      double *di, double *e)
{
    v4 zr, zi, mz;
    std::memcpy(&zr, xr, sizeof zr);
    std::memcpy(&zi, xi, sizeof zi);
    std::memcpy(&mz, mx, sizeof mz);
    v4 sr = {cr[0], cr[0], cr[0], cr[0]}, si = {ci[0], ci[0], ci[0], ci[0]};
    v4 b = {cm[0], cm[0], cm[0], cm[0]};
    v4 qr = {0, 0, 0, 0}, qi = qr;
    for (int k = 1; k <= n; k++) {
        v4 nqr = (qr * zr - qi * zi) + sr;
        qi = (qr * zi + qi * zr) + si;
        qr = nqr;
        v4 akr = {cr[k], cr[k], cr[k], cr[k]}, aki = {ci[k], ci[k], ci[k], ci[k]};
        v4 akm = {cm[k], cm[k], cm[k], cm[k]};
        v4 nsr = (sr * zr - si * zi) + akr;
        si = (sr * zi + si * zr) + aki;
        sr = nsr;
        b = b * mz + akm;
    }
    std::memcpy(pr, &sr, sizeof sr);
    std::memcpy(pi, &si, sizeof si);
    std::memcpy(dr, &qr, sizeof qr);
    std::memcpy(di, &qi, sizeof qi);
    std::memcpy(e, &b, sizeof b);
}

// aberthsumt: S = sum over j < n of 1 / (x - y_j), leaving out every y_j
// equal to x.
//   [in]  n       the points; yr, yi hold np of them, np a multiple of 4, the
//                 ones past n padding
//   [out] sr, si  S
//   [out] near    with Near, the least |x - y_j|^2 of the terms kept (+inf
//                 if none, 0 below 2^-1000); else untouched
// Each term is conj(u) / |u|^2, u = x - y_j.  When some |u|^2 leaves
// [2^-1000, 2^1000], the sum is formed again with every u whose larger part
// is above 2^500 or below 2^-500 first scaled by 2^-600 or 2^600, exactly,
// and its term scaled back, so that no approximation, however far or near,
// drops out of the sums or makes them overflow.
// Element w of the accumulators takes j = w mod 4; they are added as
// (s0 + s1) + (s2 + s3), the same order in every build.
template <bool Near, bool Scaled>
VQ_INLINE bool aberthloop(int n, int np, const double *yr, const double *yi,
                          double xr, double xi, double &sr, double &si,
                          double &near)
{
    const v4 x = {xr, xr, xr, xr}, y = {xi, xi, xi, xi}, zero = {0, 0, 0, 0};
    const v4 one = {1, 1, 1, 1};
    const v4 hi = {0x1p500, 0x1p500, 0x1p500, 0x1p500};
    const v4 lo = {0x1p-500, 0x1p-500, 0x1p-500, 0x1p-500};
    const v4 far = {0x1p1000, 0x1p1000, 0x1p1000, 0x1p1000};
    const v4 close = {0x1p-1000, 0x1p-1000, 0x1p-1000, 0x1p-1000};
    const v4 down = {0x1p-600, 0x1p-600, 0x1p-600, 0x1p-600};
    const v4 up = {0x1p600, 0x1p600, 0x1p600, 0x1p600};
    const v4 inf = {HUGE_VAL, HUGE_VAL, HUGE_VAL, HUGE_VAL};
    const v4 last = {static_cast<double>(n), static_cast<double>(n),
                     static_cast<double>(n), static_cast<double>(n)};
    const v4 four = {4, 4, 4, 4};
    const v4i sign = (v4i)(v4){-0.0, -0.0, -0.0, -0.0};
    v4 jv = {0, 1, 2, 3};
    v4 ar = zero, ai = zero, qmin = inf;
    v4i out = (v4i)zero;
    for (int j = 0; j < np; j += 4, jv = jv + four) {
        v4 pr, pi;
        std::memcpy(&pr, yr + j, sizeof pr);
        std::memcpy(&pi, yi + j, sizeof pi);
        v4 ur = x - pr, ui = y - pi;
        v4 sc = one;
        if (Scaled) {
            v4 au = (v4)((v4i)ur & ~sign), av = (v4)((v4i)ui & ~sign);
            v4i ularger = (v4i)(au > av);
            v4 t = (v4)(((v4i)au & ularger) | ((v4i)av & ~ularger));
            v4i isbig = (v4i)(t > hi), issmall = (v4i)(t < lo);
            sc = (v4)(((v4i)down & isbig) | ((v4i)up & issmall) |
                      ((v4i)one & ~(isbig | issmall)));
            // Exact: a power of 2 that brings the larger part into range.
            ur = ur * sc;
            ui = ui * sc;
        }
        v4 q = ur * ur + ui * ui;
        v4i use = (v4i)(q != zero) & (v4i)(jv < last);
        if (!Scaled)
            out = out | (use & ((v4i)(q > far) | (v4i)(q < close)));
        v4 inv = one / q;
        if (Scaled) {
            ar = ar + (v4)((v4i)((ur * inv) * sc) & use);
            ai = ai - (v4)((v4i)((ui * inv) * sc) & use);
        } else {
            ar = ar + (v4)((v4i)(ur * inv) & use);
            ai = ai - (v4)((v4i)(ui * inv) & use);
        }
        if (Near) {
            // |u|^2 = q / sc^2: +inf for the far ones, 0 for the near ones.
            v4 qt = Scaled ? (q / sc) / sc : q;
            v4 qk = (v4)(((v4i)qt & use) | ((v4i)inf & ~use));
            v4i less = (v4i)(qk < qmin);
            qmin = (v4)(((v4i)qk & less) | ((v4i)qmin & ~less));
        }
    }
    if (!Scaled && (out[0] | out[1] | out[2] | out[3]) != 0)
        return false;
    sr = (ar[0] + ar[1]) + (ar[2] + ar[3]);
    si = (ai[0] + ai[1]) + (ai[2] + ai[3]);
    if (Near)
        near = std::min(std::min(qmin[0], qmin[1]), std::min(qmin[2], qmin[3]));
    return true;
}

template <bool Near>
VQ_INLINE void aberthsumt(int n, int np, const double *yr, const double *yi,
                          double xr, double xi, double &sr, double &si,
                          double &near)
{
    // Almost always every |u|^2 lies in [2^-1000, 2^1000] and the plain
    // loop is the answer; else the scaled one is.
    if (!aberthloop<Near, false>(n, np, yr, yi, xr, xi, sr, si, near))
        aberthloop<Near, true>(n, np, yr, yi, xr, xi, sr, si, near);
}

// aberthsumt without and with the nearest distance, one clone set each
// (clang++ makes no clones of a template).
VQ_CLONES void aberthsum(int n, int np, const double *yr, const double *yi,
                         double xr, double xi, double &sr, double &si)
{
    double unused;
    aberthsumt<false>(n, np, yr, yi, xr, xi, sr, si, unused);
}

VQ_CLONES void aberthsumnear(int n, int np, const double *yr, const double *yi,
                             double xr, double xi, double &sr, double &si,
                             double &near)
{
    aberthsumt<true>(n, np, yr, yi, xr, xi, sr, si, near);
}

// Applies the Aberth correction of zero i from its Newton quotient (nr, ni)
// and the rules of aberth's contract; writes zr/zi[i], phase[i], prev[i].
// mp 2^e is |p| (l1 of the parts) of the compensated evaluation, used by its
// stopping rules only.
void correct(const sweepdata &s, int i, double nr, double ni, double mp = 0,
             int e = 0)
{
    double xr = s.yr[i], xi = s.yi[i];
    // The distance to the nearest other zero is needed by the stall rule
    // of the compensated sweeps only.
    double sr, si, near = HUGE_VAL;
    if (s.phase[i] == PLAIN)
        aberthsum(s.n, s.np, s.yr, s.yi, xr, xi, sr, si);
    else
        aberthsumnear(s.n, s.np, s.yr, s.yi, xr, xi, sr, si, near);
    // Correction N / (1 - N S).
    double gr = 1 - (nr * sr - ni * si);
    double gi = -(nr * si + ni * sr);
    if (gr == 0 && gi == 0)
        return;
    double cr, ci;
    smithdiv(nr, ni, gr, gi, cr, ci);
    if (!std::isfinite(cr) || !std::isfinite(ci))
        return;
    double mc = std::fabs(cr) + std::fabs(ci);
    double mx = std::fabs(xr) + std::fabs(xi);
    if (s.phase[i] == PLAIN) {
        // A plain correction that has stopped shrinking while it is small is
        // made of rounding: the compensated evaluation takes over.
        if (mc >= s.prev[i] && mc <= PLAINSTALL * mx) {
            s.phase[i] = COMPENSATED;
            s.prev[i] = HUGE_VAL;
            return;
        }
    } else if (mc >= s.prev[i] && mc <= STALLREL * mx && mc * mc <= STALLNEAR * near &&
               nearnoise(s.n, s.am, xr, xi, mp, e,
                         NOISESTALL * static_cast<double>(s.n) * s.n)) {
        // A small correction that no longer shrinks is rounding: stop
        // without taking it.  Not so when it is not small beside the
        // distance to the nearest other zero: two approximations that
        // have come upon the same zero push each other off at this pace,
        // and one of them still has its way to go; nor while the value is
        // above the level of its rounding (the correction is then still
        // made of distance, and the fall-back stage takes it on).
        s.phase[i] = DONE;
        return;
    }
    double yr = xr - cr, yi = xi - ci;
    if (!std::isfinite(yr) || !std::isfinite(yi))
        return;
    s.prev[i] = mc;
    s.zr[i] = yr;
    s.zi[i] = yi;
    if (s.seidel) {
        s.yr[i] = yr;
        s.yi[i] = yi;
    }
    if (s.phase[i] == PLAIN) {
        if (mc <= PLAINREL * (std::fabs(yr) + std::fabs(yi))) {
            s.phase[i] = COMPENSATED;
            s.prev[i] = HUGE_VAL;
        }
    } else if (mc <= CONVULPS * UNIT * (std::fabs(yr) + std::fabs(yi)) ||
               (mc <= NOISENEAR * mx && nearnoise(s.n, s.am, xr, xi, mp, e, NOISESTOP))) {
        // Converged, or as close as the evaluation can tell.
        s.phase[i] = DONE;
    }
}

// The lists of one range of a sweep: plain inside and outside the unit
// disk, compensated.
struct scratch {
    std::vector<int> plain[2], comp;
};

// One sweep over list[lo..hi-1]: first the plain evaluations (a zero whose
// value is within the reach of rounding goes on to the compensated one),
// then the compensated evaluations, four points at a time; each followed by
// the zero's correction.

void sweeprange(const sweepdata &s, int lo, int hi, scratch &w)
{
    const int n = s.n;
    std::vector<int>(&plain)[2] = w.plain;
    std::vector<int> &comp = w.comp;
    plain[0].clear();
    plain[1].clear();
    comp.clear();
    for (int t = lo; t < hi; t++) {
        int i = s.list[t];
        if (s.phase[i] == PLAIN) {
            double m = s.yr[i] * s.yr[i] + s.yi[i] * s.yi[i];
            plain[m > 1 ? 1 : 0].push_back(i);
        } else {
            comp.push_back(i);
        }
    }
    // Plain: inside the unit disk Horner on p; outside it Horner on the
    // reversed polynomial q(w) = w^n p(1/w) at w = 1/z, and
    //   p / p' = z q(w) / (n q(w) - w q'(w)).
    for (int side = 0; side < 2; side++) {
        const std::vector<int> &l = plain[side];
        for (std::size_t t = 0; t < l.size(); t += 4) {
            double xr[4], xi[4], mx[4], pr[4], pi[4], dr[4], di[4], e[4];
            std::size_t cnt = std::min<std::size_t>(4, l.size() - t);
            for (std::size_t w = 0; w < 4; w++) {
                int i = l[t + std::min(w, cnt - 1)];
                double zr = s.yr[i], zi = s.yi[i];
                if (side == 1)
                    smithdiv(1.0, 0.0, zr, zi, zr, zi);
                xr[w] = zr;
                xi[w] = zi;
                mx[w] = std::sqrt(zr * zr + zi * zi);
            }
            if (side == 0)
                plain4(n, s.ar, s.ai, s.am, xr, xi, mx, pr, pi, dr, di, e);
            else
                plain4(n, s.rr, s.ri, s.rm, xr, xi, mx, pr, pi, dr, di, e);
            for (std::size_t w = 0; w < cnt; w++) {
                int i = l[t + w];
                double mp = std::fabs(pr[w]) + std::fabs(pi[w]);
                double nr, ni;
                if (side == 0) {
                    nr = pr[w];
                    ni = pi[w];
                } else {
                    // numerator z q(w), denominator n q(w) - w q'(w)
                    nr = s.yr[i] * pr[w] - s.yi[i] * pi[w];
                    ni = s.yr[i] * pi[w] + s.yi[i] * pr[w];
                    double wdr = xr[w] * dr[w] - xi[w] * di[w];
                    double wdi = xr[w] * di[w] + xi[w] * dr[w];
                    dr[w] = n * pr[w] - wdr;
                    di[w] = n * pi[w] - wdi;
                }
                // The rounding error of plain Horner is at most about
                // 2 gamma_(2n) e; a value below PLAINNOISE times that says
                // nothing more about the zero.  A value that overflowed
                // (coefficients left unscaled, see find_zeros) goes to the
                // compensated evaluation too, which rescales.
                if (!(mp > PLAINNOISE * n * UNIT * e[w]) || !(e[w] <= DBL_MAX) ||
                    (dr[w] == 0 && di[w] == 0) || !std::isfinite(dr[w] + di[w])) {
                    s.phase[i] = COMPENSATED;
                    s.prev[i] = HUGE_VAL;
                    comp.push_back(i);
                    continue;
                }
                double qr, qi;
                smithdiv(nr, ni, dr[w], di[w], qr, qi);
                correct(s, i, qr, qi);
            }
        }
    }
    for (std::size_t t = 0; t < comp.size(); t += 4) {
        double xr[4], xi[4], vr[4], vi[4], wr[4], wi[4];
        int ve[4], vbad[4];
        // A short last group repeats its last point: the lanes do not
        // mix, and four cost little more than one.
        std::size_t cnt = std::min<std::size_t>(4, comp.size() - t);
        for (std::size_t w = 0; w < 4; w++) {
            int i = comp[t + std::min(w, cnt - 1)];
            xr[w] = s.yr[i];
            xi[w] = s.yi[i];
        }
        ceval4(n, s.ar, s.ai, xr, xi, vr, vi, wr, wi, ve, vbad);
        for (std::size_t w = 0; w < cnt; w++) {
            int i = comp[t + w];
            if (vbad[w] != 0)
                continue;
            if (vr[w] == 0 && vi[w] == 0) {
                s.phase[i] = DONE;
                continue;
            }
            // Newton quotient p/p' (the scale 2^-e cancels); a zero
            // derivative leaves the zero for this sweep.
            if (wr[w] == 0 && wi[w] == 0)
                continue;
            double qr, qi;
            smithdiv(vr[w], vi[w], wr[w], wi[w], qr, qi);
            correct(s, i, qr, qi, std::fabs(vr[w]) + std::fabs(vi[w]), ve[w]);
        }
    }
}

} // namespace

void parallelfor(unsigned threads, int m, const std::function<void(int, int)> &fn)
{
    unsigned use = std::max(1u, std::min(threads, static_cast<unsigned>(std::max(m, 1))));
    auto bound = [&](unsigned t) {
        return static_cast<int>(static_cast<long long>(m) * t / use);
    };
    // An exception (a failed allocation) in any range is passed on once
    // every thread has ended; the first one wins.
    std::exception_ptr failure;
    std::mutex lock;
    auto run = [&](int lo, int hi) {
        try {
            fn(lo, hi);
        } catch (...) {
            std::lock_guard<std::mutex> g(lock);
            if (!failure)
                failure = std::current_exception();
        }
    };
    std::vector<std::thread> pool;
    unsigned t = 1;
    for (; t < use; t++) {
        try {
            pool.emplace_back(run, bound(t), bound(t + 1));
        } catch (const std::system_error &) {
            break;
        }
    }
    run(0, bound(1));
    if (t < use)
        run(bound(t), m);
    for (auto &th : pool)
        th.join();
    if (failure)
        std::rethrow_exception(failure);
}

int aberth(int n, const double *ar, const double *ai, double *zr, double *zi,
           int maxsweeps, unsigned threads)
{
    const std::size_t sz = static_cast<std::size_t>(n);
    const int np = (n + 3) / 4 * 4;
    const std::size_t snp = static_cast<std::size_t>(np);
    // One block for the reversed coefficients, the moduli, the zeros of the
    // sweep and the last corrections.
    std::vector<double> block(4 * (sz + 1) + 2 * snp + sz);
    double *rr = block.data(), *ri = rr + sz + 1, *am = ri + sz + 1, *rm = am + sz + 1;
    double *yr = rm + sz + 1, *yi = yr + snp, *prev = yi + snp;
    for (int k = 0; k <= n; k++) {
        rr[k] = ar[n - k];
        ri[k] = ai[n - k];
        am[k] = std::fabs(ar[k]) + std::fabs(ai[k]);
    }
    for (int k = 0; k <= n; k++)
        rm[k] = am[n - k];
    // Padding (left out of the sums by its index).
    std::fill(yr + n, yr + np, 0.0);
    std::fill(yi + n, yi + np, 0.0);
    std::fill(prev, prev + n, HUGE_VAL);
    std::vector<char> phase(sz, PLAIN);
    std::vector<int> list;

    sweepdata s;
    s.n = n;
    s.ar = ar;
    s.ai = ai;
    s.rr = rr;
    s.ri = ri;
    s.am = am;
    s.rm = rm;
    s.yr = yr;
    s.yi = yi;
    s.np = np;
    s.phase = phase.data();
    s.prev = prev;
    s.zr = zr;
    s.zi = zi;

    // Below THREADMIN the sweeps are Gauss-Seidel, each zero seeing the ones
    // already moved, which takes fewer sweeps.
    unsigned nt = n >= THREADMIN ? std::max(threads, 1u) : 1u;
    s.seidel = n < THREADMIN;
    scratch work;
    list.reserve(sz);
    for (std::vector<int> &v : work.plain)
        v.reserve(sz);
    work.comp.reserve(sz);
    int sweep = 0;
    for (; sweep < maxsweeps; sweep++) {
        list.clear();
        for (int i = 0; i < n; i++)
            if (phase[i] != DONE)
                list.push_back(i);
        if (list.empty())
            break;
        std::copy(zr, zr + n, yr);
        std::copy(zi, zi + n, yi);
        s.list = list.data();
        int m = static_cast<int>(list.size());
        double pairs = static_cast<double>(m) * n / THREADWORK;
        unsigned use = pairs < nt ? static_cast<unsigned>(pairs) : nt;
        if (use <= 1) {
            sweeprange(s, 0, m, work);
            continue;
        }
        // Every correction depends on the zeros at the start of the sweep
        // only, so the split does not change a bit.
        parallelfor(use, m, [&](int lo, int hi) {
            scratch own;
            sweeprange(s, lo, hi, own);
        });
    }
    return sweep;
}

} // namespace detail
} // namespace vq
