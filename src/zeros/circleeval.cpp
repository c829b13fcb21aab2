// Evaluation on circles (circleeval.h).
//
// On the circle of radius rho, with b_k = c_k rho^k (c_k the coefficient of
// z^k) and the grid points w_j = rho omega^j, omega = exp(2 pi i / N), a
// point z = w_j (1 + s / n) has
//   p(z) = sum_k b_k omega^(jk) (1 + s/n)^k = sum_m F_m[j] s^m,
//   F_m[j] = sum_k b_k C(k, m) n^-m omega^(jk),
// one FFT of length N per m, and p'(z) = (n / w_j) sum_m m F_m[j] s^(m-1).
// Since C(k, m) n^-m <= 1 / m!, |F_m| <= sum |b_k| / m!.  N is at least 2n
// and the circles are DELTA / n apart in log |z|, so the nearest grid point
// of the nearest circle has |s| <= sqrt((pi/2)^2 + (DELTA/2)^2) < 1.87:
// the M = 24 terms leave out less than 1.87^24 / 24! < 2^-60 of sum |b_k|.
//
// The bound.  rho is a double, the twiddles omega^k and the powers rho^k
// are formed in double words (error below 2^-80 of their size, from chains
// of at most 2^12 products of about 16 u^2 each), so that the grid point
// w_j = rho omega^j is exact in the argument below and s is formed from it
// in double words too.  With u = 2^-53:
//  (1) scaled coefficients: b^_k = fl(c_k R_k), R_k the double word of
//      rho^k, one rounding per part: |b^_k - b_k| <= u |b^_k| + 2^-88 |b_k|.
//  (2) FFT inputs x_k = b^_k f_k, f_k = prod_{l < m} (k - l) fl(1/((l+1)n))
//      with the product rounded: 3 roundings of relative u per factor and
//      one for x_k (none for m = 0, where f_k = 1), with (1) 3m + 2 in all,
//      so |x^_k - b_k C(k,m) n^-m| <= (3m + 2) u |x^_k| (first order; the
//      factor TAYLORSLACK below covers the second), and their transform
//      errs by at most (3m + 2) u A_m, A_m = sum |x^_k|.
//  (3) the FFT: a butterfly (a, b) -> (a + b, (a - b) w^) with |w^ - w| <=
//      mu = u (1 + 2^-27) errs, against the same operation done exactly with
//      the exact twiddle w on the computed inputs, by at most
//      kappa (|a^| + |b^|) in each output, kappa = u + (1 + u) mu +
//      sqrt 2 gamma_2 (1 + u)(1 + mu) < 4.84 u (a complex product rounded
//      part by part errs by at most sqrt 2 gamma_2 |x| |y|).  The errors
//      carried in from the inputs pass to the outputs as e_a + e_b and
//      (e_a - e_b) w, |w| = 1.  A stage of length len maps each block of len
//      nodes to two blocks of len / 2, and each node of the block enters one
//      butterfly: so the sum of the errors over a child block is at most
//      that over its parent plus kappa S, S the sum of the computed
//      magnitudes of the parent's nodes.  The last block is one output, and
//      |F^_m[j] - (exact transform of x^)[j]| <= kappa sum over the stages
//      of S of the block that holds j's position: with no second-order
//      term, as the S are of the computed nodes.  The stages form these
//      sums as they go (in bound mode), in l1 norms (at least the moduli),
//      each within (1 + N u) of its exact value; the stages within a block
//      of FFTBLOCK take the block's sum at its first stage (see fft).  For
//      random coefficients the first stages' S are about A_m and the later
//      ones fall by about sqrt 2 a stage: some 5 to 7 A_m in all at degrees
//      10^5 to 10^6, against the log2 N A_m of the a priori bound.
//  (4) s^ from the double words: |s^ - s| <= ds = 2u |s^| + n 2^-77, and
//      sum_m |F_m| |s^m - s^^m| <= ds sum_m m (|F^_m| + err_m) sig^(m-1),
//      sig = |s^| + ds (|x^m - y^m| <= m max(|x|,|y|)^(m-1) |x - y|).
//  (5) the terms m >= M: at most sum |b_k| sig^M / M! / (1 - sig/(M+1)).
//  (6) Horner in s^ on the F^_m: each step multiplies the terms before it
//      by (1 + e), |e| <= 4u, so it errs by at most ((1 + 4u)^(2M) - 1)
//      sum |F^_m| |s^|^m <= 9 M u sum |F^_m| sig^m.
//  (7) underflow: every rounding that underflows errs by at most 2^-1075,
//      fewer than 2^50 of them reach one value: 2^-1000 covers them.
// The bound sums (3)-(7) over m, each magnitude as the l1 norm of the parts
// (at least the modulus), and the whole times 1 + 2^-40 for the roundings
// of the bound's own few hundred operations.
#include "circleeval.h"
#include "startmath.h"
#include "eft.h"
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

// Circles at log |z| = c DELTA / n, |c| <= CMAX (rho^n = e^(c DELTA) stays
// far inside the doubles' range); M Taylor terms; a point is taken only
// with |s| <= SMAX (by the construction it always is, up to rounding).
constexpr double DELTA = 2.0;
constexpr int CMAX = 250;
constexpr int M = 24;
static_assert(sizeof(circlecache::entry::a1) == M * sizeof(double), "one A_m per Taylor term");
constexpr double SMAX = 1.9;
// A circle runs its FFTs for at least CIRCLEPOINTS log2 N points (one FFT
// of length N = 2n costs about as much as 2 log2 N Horner evaluations of
// four points at a time; with the values kept from sweep to sweep a
// circle's FFTs are paid about once a run and Horner at every sweep:
// measured at degree 10^5 on 4 threads, load 34, in turns, 14.4 and 16.6 s
// against 15.5 and 18.3 s for 64).
constexpr int CIRCLEPOINTS = 16;
// The most bytes of FFT buffers at once (one per thread, 18 N bytes with
// the bound's sums): 384 MB, ten threads' worth at degree 10^6 (N = 2^21);
// the fresh circles' scaled coefficients held at once take at most a sixth
// of it (four circles at degree 10^6), so that the circles' phase holds at
// most about 450 MB beside what it keeps.
constexpr std::size_t FFTBYTES = std::size_t(3) << 27;
// The cache of the circles' values also keeps the neighbouring grid point
// of a point within NEARJ of the edge of its cell (in units of the grid's
// spacing; the cell is [-1/2, 1/2]): measured at degree 10^5, a fifth of the
// compensated points had crossed into a cell not kept.
constexpr double NEARJ = 0.3;
// Butterfly stages up to this length run block by block (2 x 64 kB of
// doubles, within a core's L2).
constexpr std::size_t FFTBLOCK = 8192;
// The stages from this length down run on one piece of the array at a time
// while it is in cache (2 x 256 kB of doubles, a core's L2): those longer
// than FFTBLOCK among them still write their sums as the stages over the
// whole array do, so the pieces change the order of the butterflies only.
constexpr std::size_t FFTPIECE = 32768;
static_assert(FFTPIECE >= 2 * FFTBLOCK, "a piece holds the stages above a block two at a time");
// The error scale of a value from a circle: the FFT of x rounds each output
// by a few units of log2 N ||x||_2 (its typical error; the worst case is
// sqrt N times that), and the Taylor sum weighs the M FFTs, of 2-norms at
// most ||b||_2 / m!, by |s|^m, in all at most e^1.87 < 8.
constexpr double TAYLORWEIGHT = 8.0;
// The constants of the bound (derived at the top of the file): kappa of
// one butterfly in units of u (4.83 and a little), the factor covering the
// bound's own roundings, and the floor for underflows.
constexpr double KAPPA = 4.85;
constexpr double TAYLORSLACK = 1 + 0x1p-40;
constexpr double UNDERFLOOR = 0x1p-1000;

// Double words: x = h + l with |l| <= u |h| (the sums and products of the
// algorithms of Joldes, Muller and Popescu, relative errors at most 3u^2 for
// the sum and 7u^2 for the product; fastsum needs |a| >= |b| or a = 0).
struct dw {
    double h, l;
};
dw fastsum(double a, double b)
{
    double s = a + b;
    return {s, b - (s - a)};
}
dw dwadd(dw a, dw b)
{
    double s, e, t, f;
    twosum(a.h, b.h, s, e);
    twosum(a.l, b.l, t, f);
    dw v = fastsum(s, e + t);
    return fastsum(v.h, f + v.l);
}
dw dwmul(dw a, dw b)
{
    double p, e;
    twoprod(a.h, b.h, p, e);
    return fastsum(p, e + (a.h * b.l + a.l * b.h));
}
dw dwmuld(dw a, double b)
{
    double p, e;
    twoprod(a.h, b, p, e);
    return fastsum(p, e + a.l * b);
}
dw dwdivd(dw a, double b)
{
    double q = a.h / b, p, e;
    twoprod(q, b, p, e);
    return fastsum(q, (((a.h - p) - e) + a.l) / b);
}
dw neg(dw a) { return {-a.h, -a.l}; }
// Complex double words: the product errs by at most 16 u^2 |x| |y|
// (each real product within 7 u^2 of itself, the sums within 3 u^2).
struct cdw {
    dw r, i;
};
cdw cmul(const cdw &a, const cdw &b)
{
    return {dwadd(dwmul(a.r, b.r), neg(dwmul(a.i, b.i))),
            dwadd(dwmul(a.r, b.i), dwmul(a.i, b.r))};
}

// omega = exp(2 pi i / N) in double words, from the Taylor series of cos
// and sin at theta = 2 pi / N <= pi (terms to below 2^-120; about 100 u^2
// in all).
cdw rootofunity(int bits)
{
    const double scale = std::ldexp(1.0, -bits);
    const dw theta{0x1.921fb54442d18p+2 * scale, 0x1.1a62633145c07p-52 * scale};
    const dw t2 = dwmul(theta, theta);
    dw c{1, 0}, sn = theta, tc{1, 0}, ts = theta;
    for (int k = 1; k <= 40; k++) {
        tc = neg(dwdivd(dwmul(tc, t2), static_cast<double>((2 * k - 1) * (2 * k))));
        ts = neg(dwdivd(dwmul(ts, t2), static_cast<double>((2 * k) * (2 * k + 1))));
        c = dwadd(c, tc);
        sn = dwadd(sn, ts);
    }
    return {c, sn};
}

// The powers x^k, 0 <= k < count, of a double word as a product of two
// tables (lo[k mod B] hi[k / B], B = 2^half), each a chain of at most 2^12
// products: within 2^-80 of x^k (relative) for |x| = 1 chains of 16 u^2 a
// step, for real x of 7 u^2.
template <class T, class Mul>
struct powertable {
    std::vector<T> lo, hi;
    int half = 0;
    void build(const T &one, const T &x, std::size_t count, Mul mul)
    {
        int bits = 0;
        while ((std::size_t(1) << bits) < count)
            bits++;
        half = (bits + 1) / 2;
        const std::size_t B = std::size_t(1) << half;
        lo.assign(B, one);
        for (std::size_t a = 1; a < B; a++)
            lo[a] = mul(lo[a - 1], x);
        const T xb = mul(lo[B - 1], x);
        hi.assign((count + B - 1) / B + 1, one);
        for (std::size_t b = 1; b < hi.size(); b++)
            hi[b] = mul(hi[b - 1], xb);
    }
    T at(std::size_t k, Mul mul) const
    {
        return mul(lo[k & ((std::size_t(1) << half) - 1)], hi[k >> half]);
    }
};

// The twiddles of the FFT: omega^k for k < N/2 (r, i), read with a stride
// by the stages longer than FFTPIECE, and for each shorter stage of length
// len its own copy of omega^(k N / len), k < len / 2, at offset len / 2 - 1
// of (sr, si), so that the stages run in cache read them in order.  The
// copies are the same doubles.
struct twiddles {
    bigvec<double> r, i, sr, si;
};

// Four doubles taken together: every operation on them is the IEEE
// operation on each element (one AVX register in the FMA clone, two SSE2
// registers in the default one, scalars elsewhere), so a butterfly done four
// at a time gives the bits of the same butterfly done alone.
typedef double f4 __attribute__((vector_size(32)));
typedef long long f4i __attribute__((vector_size(32)));

// The FFT of length N = 2^bits, F[j] = sum_k x_k omega^(jk), in place, by
// decimation in frequency (radix 2): the input in natural order, F[j] left
// at position bitreverse(j), so that no permutation pass is made (the
// caller reads the few entries it needs there).  The stages longer than
// FFTBLOCK pass over the whole array, the shorter ones run block by block
// while the block is in cache: only the order of independent butterflies
// depends on that, each butterfly is the same operations on the same inputs,
// so the result has the same bits on every build.  Four neighbouring
// butterflies of a stage run as one in vectors (elementwise the same
// operations).
//
// With sums (the bound), the stage also writes, for each block [i, i + len)
// it transforms, the sum of the l1 magnitudes of the block's inputs into
// sums[N / len - 1 + i / len] (the term kappa S of (3)), added in increasing
// k whether the butterflies run alone or four at a time.
template <bool SUMS>
VQ_INLINE void stage(std::size_t N, std::size_t len, std::size_t from, std::size_t to,
                     double *xr, double *xi, const twiddles &tw, double *sums)
{
    const std::size_t half = len >> 1, step = N / len;
    const bool own = len <= FFTPIECE;
    const double *tr = own ? &tw.sr[half - 1] : tw.r.data();
    const double *ti = own ? &tw.si[half - 1] : tw.i.data();
    const std::size_t ts = own ? 1 : step;
    for (std::size_t i = from; i < to; i += len) {
        double *ar = xr + i, *ai = xi + i, *br = xr + i + half, *bi = xi + i + half;
        double mag = 0;
        std::size_t k = 0;
        if (half >= 4) {
            for (; k < half; k += 4) {
                f4 wr, wi, ur, ui, vr, vi;
                if (ts == 1) {
                    std::memcpy(&wr, tr + k, sizeof wr);
                    std::memcpy(&wi, ti + k, sizeof wi);
                } else {
                    wr = (f4){tr[k * ts], tr[(k + 1) * ts], tr[(k + 2) * ts], tr[(k + 3) * ts]};
                    wi = (f4){ti[k * ts], ti[(k + 1) * ts], ti[(k + 2) * ts], ti[(k + 3) * ts]};
                }
                std::memcpy(&ur, ar + k, sizeof ur);
                std::memcpy(&ui, ai + k, sizeof ui);
                std::memcpy(&vr, br + k, sizeof vr);
                std::memcpy(&vi, bi + k, sizeof vi);
                if (SUMS) {
                    // |x| by clearing the sign bits, as fabs does.
                    const f4i sign = (f4i)(f4){-0.0, -0.0, -0.0, -0.0};
                    const f4 t = ((f4)((f4i)ur & ~sign) + (f4)((f4i)ui & ~sign)) +
                                 ((f4)((f4i)vr & ~sign) + (f4)((f4i)vi & ~sign));
                    mag += t[0];
                    mag += t[1];
                    mag += t[2];
                    mag += t[3];
                }
                const f4 sr = ur + vr, si = ui + vi, dr = ur - vr, di = ui - vi;
                const f4 pr = dr * wr - di * wi, pi = dr * wi + di * wr;
                std::memcpy(ar + k, &sr, sizeof sr);
                std::memcpy(ai + k, &si, sizeof si);
                std::memcpy(br + k, &pr, sizeof pr);
                std::memcpy(bi + k, &pi, sizeof pi);
            }
        }
        for (; k < half; k++) {
            double wr = tr[k * ts], wi = ti[k * ts];
            double ur = ar[k], ui = ai[k], vr = br[k], vi = bi[k];
            if (SUMS)
                mag += (std::fabs(ur) + std::fabs(ui)) + (std::fabs(vr) + std::fabs(vi));
            ar[k] = ur + vr;
            ai[k] = ui + vi;
            double dr = ur - vr, di = ui - vi;
            br[k] = dr * wr - di * wi;
            bi[k] = dr * wi + di * wr;
        }
        if (SUMS)
            sums[N / len - 1 + i / len] = mag;
    }
}

// Two long stages, of lengths len and len / 2, in one pass over the array:
// each group of four nodes (k, k + q, k + 2q, k + 3q) of a block, q = len / 4,
// takes its two butterflies of the first stage and then its two of the
// second, the same operations on the same inputs as when the stages run one
// after the other, so the same bits, with half the traffic to memory.  With
// SUMS the sums of both stages' blocks are added in the order stage() adds
// them: the first stage's terms of k >= q wait in tmp (q doubles) until
// those of k < q are in.
template <bool SUMS>
VQ_INLINE void stagepair(std::size_t N, std::size_t len, std::size_t from, std::size_t to,
                         double *xr, double *xi, const twiddles &tw, double *sums, double *tmp)
{
    const std::size_t half = len >> 1, q = len >> 2, step = N / len;
    const double *tr = tw.r.data(), *ti = tw.i.data();
    // In a piece, the stages' own copies of their twiddles (see stage).
    const bool own = len <= FFTPIECE;
    const f4i sign = (f4i)(f4){-0.0, -0.0, -0.0, -0.0};
    for (std::size_t i = from; i < to; i += len) {
        double *r0 = xr + i, *i0 = xi + i, *r1 = r0 + q, *i1 = i0 + q;
        double *r2 = r0 + half, *i2 = i0 + half, *r3 = r2 + q, *i3 = i2 + q;
        double ma = 0, mb0 = 0, mb1 = 0;
        for (std::size_t k = 0; k < q; k += 4) {
            f4 w0r, w0i, w1r, w1i, w2r, w2i;
            if (own) {
                std::memcpy(&w0r, &tw.sr[half - 1 + k], sizeof w0r);
                std::memcpy(&w0i, &tw.si[half - 1 + k], sizeof w0i);
                std::memcpy(&w1r, &tw.sr[half - 1 + k + q], sizeof w1r);
                std::memcpy(&w1i, &tw.si[half - 1 + k + q], sizeof w1i);
                std::memcpy(&w2r, &tw.sr[q - 1 + k], sizeof w2r);
                std::memcpy(&w2i, &tw.si[q - 1 + k], sizeof w2i);
            } else {
                for (int e = 0; e < 4; e++) {
                    w0r[e] = tr[(k + e) * step];
                    w0i[e] = ti[(k + e) * step];
                    w1r[e] = tr[(k + q + e) * step];
                    w1i[e] = ti[(k + q + e) * step];
                    w2r[e] = tr[(k + e) * 2 * step];
                    w2i[e] = ti[(k + e) * 2 * step];
                }
            }
            f4 ar0, ai0, ar1, ai1, ar2, ai2, ar3, ai3;
            std::memcpy(&ar0, r0 + k, sizeof ar0);
            std::memcpy(&ai0, i0 + k, sizeof ai0);
            std::memcpy(&ar1, r1 + k, sizeof ar1);
            std::memcpy(&ai1, i1 + k, sizeof ai1);
            std::memcpy(&ar2, r2 + k, sizeof ar2);
            std::memcpy(&ai2, i2 + k, sizeof ai2);
            std::memcpy(&ar3, r3 + k, sizeof ar3);
            std::memcpy(&ai3, i3 + k, sizeof ai3);
            if (SUMS) {
                const f4 t0 = ((f4)((f4i)ar0 & ~sign) + (f4)((f4i)ai0 & ~sign)) +
                              ((f4)((f4i)ar2 & ~sign) + (f4)((f4i)ai2 & ~sign));
                const f4 t1 = ((f4)((f4i)ar1 & ~sign) + (f4)((f4i)ai1 & ~sign)) +
                              ((f4)((f4i)ar3 & ~sign) + (f4)((f4i)ai3 & ~sign));
                ma += t0[0];
                ma += t0[1];
                ma += t0[2];
                ma += t0[3];
                std::memcpy(tmp + k, &t1, sizeof t1);
            }
            // The first stage: (0, 2) with omega^(k step), (1, 3) with
            // omega^((k + q) step).
            const f4 br0 = ar0 + ar2, bi0 = ai0 + ai2, dr0 = ar0 - ar2, di0 = ai0 - ai2;
            const f4 br2 = dr0 * w0r - di0 * w0i, bi2 = dr0 * w0i + di0 * w0r;
            const f4 br1 = ar1 + ar3, bi1 = ai1 + ai3, dr1 = ar1 - ar3, di1 = ai1 - ai3;
            const f4 br3 = dr1 * w1r - di1 * w1i, bi3 = dr1 * w1i + di1 * w1r;
            if (SUMS) {
                const f4 t0 = ((f4)((f4i)br0 & ~sign) + (f4)((f4i)bi0 & ~sign)) +
                              ((f4)((f4i)br1 & ~sign) + (f4)((f4i)bi1 & ~sign));
                const f4 t1 = ((f4)((f4i)br2 & ~sign) + (f4)((f4i)bi2 & ~sign)) +
                              ((f4)((f4i)br3 & ~sign) + (f4)((f4i)bi3 & ~sign));
                mb0 += t0[0];
                mb0 += t0[1];
                mb0 += t0[2];
                mb0 += t0[3];
                mb1 += t1[0];
                mb1 += t1[1];
                mb1 += t1[2];
                mb1 += t1[3];
            }
            // The second: (0, 1) and (2, 3), each with omega^(2 k step).
            const f4 cr0 = br0 + br1, ci0 = bi0 + bi1, er0 = br0 - br1, ei0 = bi0 - bi1;
            const f4 cr1 = er0 * w2r - ei0 * w2i, ci1 = er0 * w2i + ei0 * w2r;
            const f4 cr2 = br2 + br3, ci2 = bi2 + bi3, er2 = br2 - br3, ei2 = bi2 - bi3;
            const f4 cr3 = er2 * w2r - ei2 * w2i, ci3 = er2 * w2i + ei2 * w2r;
            std::memcpy(r0 + k, &cr0, sizeof cr0);
            std::memcpy(i0 + k, &ci0, sizeof ci0);
            std::memcpy(r1 + k, &cr1, sizeof cr1);
            std::memcpy(i1 + k, &ci1, sizeof ci1);
            std::memcpy(r2 + k, &cr2, sizeof cr2);
            std::memcpy(i2 + k, &ci2, sizeof ci2);
            std::memcpy(r3 + k, &cr3, sizeof cr3);
            std::memcpy(i3 + k, &ci3, sizeof ci3);
        }
        if (SUMS) {
            for (std::size_t k = 0; k < q; k++)
                ma += tmp[k];
            sums[N / len - 1 + i / len] = ma;
            sums[2 * N / len - 1 + 2 * i / len] = mb0;
            sums[2 * N / len - 1 + 2 * i / len + 1] = mb1;
        }
    }
}

// With SUMS the stages longer than the block (which pass over the whole
// array, bound by memory, where the sums cost little) and the first stage
// of each block write their sums; the later stages of a block do not: the
// sum over a child block is at most (1 + kappa) times that over its parent
// (|a + b|, |(a - b) w| <= (|a| + |b|) (1 + kappa)), so the block's sum at
// its first stage, times (1 + kappa)^s, stands for the s-th stage after it.
// The long stages run two at a time (stagepair; tmp holds N / 4 doubles with
// SUMS), the last alone where their number is odd.
static_assert(FFTBLOCK >= 16 && (FFTBLOCK & (FFTBLOCK - 1)) == 0,
              "stagepair runs its groups of four nodes four at a time");
template <bool SUMS>
VQ_INLINE void fftstages(int bits, double *xr, double *xi, const twiddles &tw, double *sums,
                         double *tmp)
{
    const std::size_t N = std::size_t(1) << bits;
    const std::size_t block = std::min(N, FFTBLOCK), piece = std::min(N, FFTPIECE);
    std::size_t len = N;
    for (; len / 2 > piece; len >>= 2)
        stagepair<SUMS>(N, len, 0, N, xr, xi, tw, sums, tmp);
    for (; len > piece; len >>= 1)
        stage<SUMS>(N, len, 0, N, xr, xi, tw, sums);
    for (std::size_t c = 0; c < N; c += piece) {
        std::size_t l = piece;
        for (; l / 2 > block; l >>= 2)
            stagepair<SUMS>(N, l, c, c + piece, xr, xi, tw, sums, tmp);
        for (; l > block; l >>= 1)
            stage<SUMS>(N, l, c, c + piece, xr, xi, tw, sums);
        for (std::size_t b = c; b < c + piece; b += block) {
            stage<SUMS>(N, block, b, b + block, xr, xi, tw, sums);
            // The block's later stages (no sums) two at a time while a
            // group of four nodes spans four lanes, then one at a time.
            std::size_t len = block / 2;
            for (; len >= 16; len >>= 2)
                stagepair<false>(N, len, b, b + block, xr, xi, tw, nullptr, nullptr);
            for (; len >= 2; len >>= 1)
                stage<false>(N, len, b, b + block, xr, xi, tw, nullptr);
        }
    }
}

// fftstages without and with the bound's sums, each in an FMA clone and a
// default one (no vector type crosses the call).
VQ_CLONES void fftplain(int bits, double *xr, double *xi, const twiddles &tw)
{
    fftstages<false>(bits, xr, xi, tw, nullptr, nullptr);
}
VQ_CLONES void fftsums(int bits, double *xr, double *xi, const twiddles &tw, double *sums,
                       double *tmp)
{
    fftstages<true>(bits, xr, xi, tw, sums, tmp);
}

// taylorinputs: the inputs of the mm-th FFT, x_k = b_k C(k, mm) n^-mm for
// k <= n, the factor formed as prod_{l < mm} (k - l) inv[l] in increasing l
// (inv[l] = fl(1 / ((l + 1) n))), into xr, xi; returns sum_k |Re x_k| +
// |Im x_k| added in increasing k.  Four k at a time in vectors, each element
// the same operations as alone (k - l is exact), so the same bits.
VQ_CLONES double taylorinputs(int n, int mm, const double *inv, const double *cr,
                              const double *ci, double *xr, double *xi)
{
    double sum = 0;
    int kk = 0;
    for (; kk + 3 <= n; kk += 4) {
        const double k0 = kk;
        const f4 kv = {k0, k0 + 1, k0 + 2, k0 + 3};
        f4 f = {1, 1, 1, 1}, br, bi;
        for (int l = 0; l < mm; l++)
            f *= (kv - static_cast<double>(l)) * inv[l];
        std::memcpy(&br, cr + kk, sizeof br);
        std::memcpy(&bi, ci + kk, sizeof bi);
        const f4 vr = br * f, vi = bi * f;
        std::memcpy(xr + kk, &vr, sizeof vr);
        std::memcpy(xi + kk, &vi, sizeof vi);
        const f4i sign = (f4i)(f4){-0.0, -0.0, -0.0, -0.0};
        const f4 t = (f4)((f4i)vr & ~sign) + (f4)((f4i)vi & ~sign);
        sum += t[0];
        sum += t[1];
        sum += t[2];
        sum += t[3];
    }
    for (; kk <= n; kk++) {
        double f = 1;
        for (int l = 0; l < mm; l++)
            f *= static_cast<double>(kk - l) * inv[l];
        xr[kk] = cr[kk] * f;
        xi[kk] = ci[kk] * f;
        sum += std::fabs(xr[kk]) + std::fabs(xi[kk]);
    }
    return sum;
}

// The position of F[j] after fft: j with its low `bits` bits reversed.
std::size_t bitreverse(std::size_t j, int bits)
{
    std::size_t r = 0;
    for (int b = 0; b < bits; b++, j >>= 1)
        r = (r << 1) | (j & 1);
    return r;
}

// A circle of this call: its index c, its points [from, to) of the sorted
// list, its entry in the cache (-1 for none), and whether its FFTs are run.
struct circle {
    int c;
    int from, to;
    int entry;
    bool fresh;
};

auto cdwmul = [](const cdw &a, const cdw &b) { return cmul(a, b); };
auto dwmulf = [](const dw &a, const dw &b) { return dwmul(a, b); };

// The scaled coefficients b_k = c_k rho^k, rho = exp(c DELTA / n) a
// double (startmath's exp, within a few units: the same rho on every
// build; the bound takes rho as it is), rho^k in double words, each part
// rounded once; and the circle's constants in en (rho, b1, scale, usable).
void scalecircle(int n, const double *ar, const double *ai, int bits, circlecache::entry &en,
                 bigvec<double> &br, bigvec<double> &bi)
{
    en.rho = startmath::exp(en.c * DELTA / n);
    powertable<dw, decltype(dwmulf)> pw;
    pw.build({1, 0}, {en.rho, 0}, static_cast<std::size_t>(n) + 1, dwmulf);
    br.resize(static_cast<std::size_t>(n) + 1);
    bi.resize(br.size());
    double big = 0, b1 = 0;
    for (int k = 0; k <= n; k++) {
        dw f = pw.at(static_cast<std::size_t>(k), dwmulf);
        double p, q;
        twoprod(ar[n - k], f.h, p, q);
        br[k] = p + (q + ar[n - k] * f.l);
        twoprod(ai[n - k], f.h, p, q);
        bi[k] = p + (q + ai[n - k] * f.l);
        big = std::max({big, std::fabs(br[k]), std::fabs(bi[k])});
        b1 += std::fabs(br[k]) + std::fabs(bi[k]);
    }
    en.usable = big > 0 && big <= 0x1p900;
    if (!en.usable)
        return;
    // The true sum of |b_k|: the n + 1 additions and the rounding of each
    // b_k, (1 + 2(n + 2) u) over.
    en.b1 = b1 * (1 + 2 * (n + 2.0) * UNIT);
    double sq = 0;
    for (int k = 0; k <= n; k++) {
        double x = br[k] / big, y = bi[k] / big;
        sq += x * x + y * y;
    }
    // scale = TAYLORWEIGHT log2 N ||b||_2 / n, so that the sweeps' plain
    // noise level n u scale is that many units of the FFT's error.
    en.scale = TAYLORWEIGHT * bits * big * std::sqrt(sq) / n;
}

} // namespace

void evalcircles(int n, const double *ar, const double *ai, const double *zr,
                 const double *zi, const int *list, int m, const circleout &out,
                 unsigned threads, circlecache *cache, unsigned fftroom,
                 const circleaside *aside)
{
    double *pr = out.pr, *pi = out.pi, *dr = out.dr, *di = out.di, *e = out.e;
    double *bound = out.bound;
    char *ok = out.ok;
    circlecache own;
    circlecache &cch = cache ? *cache : own;
    int bits = 1;
    while ((std::size_t(1) << bits) < 2 * static_cast<std::size_t>(n))
        bits++;
    const std::size_t N = std::size_t(1) << bits;
    if (cch.n != n || cch.bits != bits) {
        cch.entries.clear();
        cch.n = n;
        cch.bits = bits;
    }
    const double twopi = 6.283185307179586;
    // Each listed point: its circle (or none) and grid point j, sorted by
    // circle then index.
    struct place {
        int c, i;
        long long j, jn; // grid point, and the neighbour it lies near (or j)
    };
    // Each point placed on its own (side by side at high degree; c past
    // CMAX marks a point no circle can take).
    // (The arrays of a call of high degree are bigvec, their memory given
    // back to the system as the call ends: see bigmem.h.)
    bigvec<place> all(static_cast<std::size_t>(m));
    auto placeall = [&](int lo, int hi) {
    for (int t = lo; t < hi; t++) {
        int i = list[t];
        ok[i] = 0;
        all[t] = {CMAX + 1, i, 0, 0};
        double mod = std::sqrt(zr[i] * zr[i] + zi[i] * zi[i]);
        if (!(mod > 0 && mod <= DBL_MAX))
            continue;
        // The circle and the grid point come from startmath's log and
        // atan2, the same on every build: they pick the expansion, and so
        // the bits of p(z).  Their few units of error move |s| by far less
        // than SMAX leaves above 1.87.
        double g = n * startmath::log(mod) / DELTA;
        if (!(std::fabs(g) <= CMAX))
            continue;
        double ang = startmath::atan2(zi[i], zr[i]);
        if (ang < 0)
            ang += twopi;
        const double at = ang * static_cast<double>(N) / twopi;
        const long long jr = std::llround(at);
        const long long j = jr % static_cast<long long>(N);
        // A point within NEARJ of the edge of its grid point's cell may
        // cross it in the next sweep: the cache keeps the neighbour too.
        long long jn = j;
        if (at - static_cast<double>(jr) > NEARJ)
            jn = (j + 1) % static_cast<long long>(N);
        else if (at - static_cast<double>(jr) < -NEARJ)
            jn = (j + static_cast<long long>(N) - 1) % static_cast<long long>(N);
        all[t] = {static_cast<int>(std::lround(g)), i, j, jn};
    }
    };
    const unsigned pth = std::min<unsigned>(std::max(threads, 1u),
                                            static_cast<unsigned>(std::max(m / 16384, 1)));
    if (pth <= 1)
        placeall(0, m);
    else
        parallelfor(pth, m, placeall);
    // The placed points sorted by circle, then index: by counting, which
    // keeps the list's order within a circle, where the list is increasing
    // (the callers' lists are); by sorting otherwise.
    bigvec<place> pts;
    if (std::is_sorted(list, list + m)) {
        std::vector<int> at(2 * CMAX + 2, 0);
        for (const place &q : all)
            if (q.c <= CMAX)
                at[static_cast<std::size_t>(q.c + CMAX + 1)]++;
        for (std::size_t b = 1; b < at.size(); b++)
            at[b] += at[b - 1];
        pts.resize(static_cast<std::size_t>(at.back()));
        for (const place &q : all)
            if (q.c <= CMAX)
                pts[static_cast<std::size_t>(at[static_cast<std::size_t>(q.c + CMAX)]++)] = q;
    } else {
        for (const place &q : all)
            if (q.c <= CMAX)
                pts.push_back(q);
        std::sort(pts.begin(), pts.end(), [](const place &a, const place &b) {
            return a.c < b.c || (a.c == b.c && a.i < b.i);
        });
    }
    // The points no circle can take, for the work beside the FFTs.
    std::vector<int> left;
    const bool beside = aside && aside->known && aside->work && threads > 1;
    if (beside)
        for (const place &q : all)
            if (q.c > CMAX)
                left.push_back(q.i);
    release(all);
    std::vector<circle> circles;
    for (int t = 0; t < static_cast<int>(pts.size()); t++) {
        if (circles.empty() || circles.back().c != pts[t].c)
            circles.push_back({pts[t].c, t, t, -1, false});
        circles.back().to = t + 1;
    }
    // Where each point's Taylor coefficients come from: the cache entry of
    // its circle and the index of its grid point there (-1: none).
    const std::size_t np = pts.size();
    bigvec<int> slot(np, -1);
    auto lookup = [&](const circlecache::entry &en, long long j) {
        auto it = std::lower_bound(en.js.begin(), en.js.end(), j);
        return it != en.js.end() && *it == j ? static_cast<int>(it - en.js.begin()) : -1;
    };
    // A circle's M FFTs cost about as much as Horner at CIRCLEPOINTS bits
    // points: a circle runs them when at least that many of its points are
    // not in the cache (with a bound where one is asked for); the others are
    // served from the cache where it has them, or left to Horner.
    const int worth = CIRCLEPOINTS * bits;
    bigvec<int> circleof(np, -1);
    for (int k = 0; k < static_cast<int>(circles.size()); k++) {
        for (int e = 0; e < static_cast<int>(cch.entries.size()); e++)
            if (cch.entries[e].c == circles[k].c)
                circles[k].entry = e;
        for (int t = circles[k].from; t < circles[k].to; t++)
            circleof[t] = k;
    }
    // The kept grid points looked up side by side (each point its own slot).
    auto lookups = [&](int lo, int hi) {
        for (int t = lo; t < hi; t++) {
            const circle &cc = circles[circleof[t]];
            if (cc.entry >= 0 && (!bound || cch.entries[cc.entry].bound))
                slot[t] = lookup(cch.entries[cc.entry], pts[t].j);
        }
    };
    const unsigned lth = std::min<unsigned>(std::max(threads, 1u),
                                            static_cast<unsigned>(std::max<std::size_t>(np / 16384, 1)));
    if (lth <= 1)
        lookups(0, static_cast<int>(np));
    else
        parallelfor(lth, static_cast<int>(np), lookups);
    for (circle &cc : circles) {
        int missing = 0;
        for (int t = cc.from; t < cc.to; t++)
            missing += slot[t] < 0;
        if (missing >= worth) {
            cc.fresh = true;
            if (cc.entry < 0) {
                cc.entry = static_cast<int>(cch.entries.size());
                cch.entries.emplace_back();
            }
            circlecache::entry &en = cch.entries[cc.entry];
            en.c = cc.c;
            en.bound = bound != nullptr;
            // The kept values are formed again below: their memory goes now,
            // before the FFTs' buffers and the new values are made, and the
            // new arrays take no more than they hold.
            release(en.fr);
            release(en.fi);
            release(en.fs);
            release(en.js);
            bigvec<long long> js;
            js.reserve(2 * static_cast<std::size_t>(cc.to - cc.from));
            for (int t = cc.from; t < cc.to; t++) {
                js.push_back(pts[t].j);
                if (pts[t].jn != pts[t].j)
                    js.push_back(pts[t].jn);
            }
            std::sort(js.begin(), js.end());
            js.erase(std::unique(js.begin(), js.end()), js.end());
            en.js.assign(js.begin(), js.end());
            for (int t = cc.from; t < cc.to; t++)
                slot[t] = lookup(en, pts[t].j);
        }
    }
    // Every point's grid point is settled: those without one are left to
    // the caller, who may work on them beside the FFTs.
    bool sidework = false;
    if (beside) {
        for (std::size_t t = 0; t < np; t++)
            if (slot[t] < 0)
                left.push_back(pts[t].i);
        std::sort(left.begin(), left.end());
        sidework = aside->known(left.data(), static_cast<int>(left.size()));
    }
    // The twiddles omega^k in double words (for the grid points and, rounded,
    // for the FFT, k < N/2).
    powertable<cdw, decltype(cdwmul)> omega;
    omega.build({{1, 0}, {0, 0}}, rootofunity(bits), N, cdwmul);
    std::vector<int> tc;
    for (int k = 0; k < static_cast<int>(circles.size()); k++)
        if (circles[k].fresh)
            tc.push_back(k);
    twiddles tw;
    if (!tc.empty()) {
        tw.r.resize(N / 2);
        tw.i.resize(N / 2);
        // Each twiddle on its own (the same bits on any split).
        auto twid = [&](int lo, int hi) {
            for (std::size_t k = static_cast<std::size_t>(lo); k < static_cast<std::size_t>(hi); k++) {
                cdw w = omega.at(k, cdwmul);
                tw.r[k] = w.r.h;
                tw.i[k] = w.i.h;
            }
        };
        const unsigned tt = std::min<unsigned>(std::max(threads, 1u),
                                               static_cast<unsigned>(std::max<std::size_t>(N / 65536, 1)));
        if (tt <= 1)
            twid(0, static_cast<int>(N / 2));
        else
            parallelfor(tt, static_cast<int>(N / 2), twid);
        const std::size_t piece = std::min(N, FFTPIECE);
        tw.sr.resize(piece - 1);
        tw.si.resize(piece - 1);
        for (std::size_t len = piece; len >= 2; len >>= 1)
            for (std::size_t k = 0; k < len / 2; k++) {
                tw.sr[len / 2 - 1 + k] = tw.r[k * (N / len)];
                tw.si[len / 2 - 1 + k] = tw.i[k * (N / len)];
            }
    }
    // The fresh circles in batches whose scaled coefficients (16 n bytes
    // each) take at most FFTBYTES / 6 together (four circles at degree
    // 10^6: their 96 FFTs keep ten threads busy, taken one by one).
    const std::size_t batch =
        std::max<std::size_t>(1, FFTBYTES / 6 / (16 * (static_cast<std::size_t>(n) + 1)));
    // Each FFT thread's buffers, made at its first task and kept over the
    // batches (see perthread below).
    struct fftbuf {
        bigvec<double> xr, xi, sums, tmp;
    };
    std::vector<fftbuf> bufs;
    // Each thread holds one FFT buffer of 16 N bytes (and 2 N + 16 N /
    // block more with the bound): no more threads than FFTBYTES of
    // buffers allow, so that memory stays O(n) whatever the thread count.
    const std::size_t block = std::min(N, FFTBLOCK);
    const std::size_t perthread = 16 * N + (bound ? 2 * N + 16 * N / block : 0);
    const unsigned room = static_cast<unsigned>(
        std::max<std::size_t>(1, std::max(fftroom, 1u) * FFTBYTES / perthread));
    // The threads the buffers leave idle run the caller's work beside the
    // FFTs (it touches only the points without a grid point) until the
    // FFTs are done; a failure there is passed on after them.  They take
    // one FFT thread's place as well: the long stages are bound by memory,
    // so the FFTs lose little by it, and its buffer pays for what the work
    // beside holds (measured at degree 10^6: the peak otherwise some 20 to
    // 60 MB above the FFTs alone).
    unsigned fftthreads = room;
    std::atomic<bool> stop{false};
    std::exception_ptr sidefailure;
    std::mutex sidelock;
    std::vector<std::thread> side;
    if (sidework && !tc.empty() && room < threads) {
        fftthreads = std::max(room, 2u) - 1;
        auto runside = [&](unsigned slot) {
            try {
                aside->work(slot, stop);
            } catch (...) {
                std::lock_guard<std::mutex> g(sidelock);
                if (!sidefailure)
                    sidefailure = std::current_exception();
            }
        };
        for (unsigned t = 0; t < threads - fftthreads; t++) {
            try {
                side.emplace_back(runside, t);
            } catch (const std::system_error &) {
                break;
            }
        }
    }
    auto endside = [&]() {
        stop.store(true, std::memory_order_relaxed);
        for (std::thread &th : side)
            th.join();
        side.clear();
    };
    struct sidejoin {
        const decltype(endside) &end;
        ~sidejoin() { end(); }
    } joinonexit{endside};
    for (std::size_t b0 = 0; b0 < tc.size(); b0 += batch) {
        const std::size_t b1 = std::min(tc.size(), b0 + batch);
        // The fresh circles' scaled coefficients (16 n bytes each) and their
        // FFTs: tasks (circle, m), each one FFT, writing F_m[j] of the circle's
        // grid points, the block sums of the bound and A_m, the l1 sum of the
        // FFT's inputs, into the circle's entry.
        std::vector<bigvec<double>> br(tc.size()), bi(tc.size());
        std::vector<bigvec<std::size_t>> gpos(tc.size()); // F[j] after fft
        std::vector<int> use;                                   // usable ones
        // The circles' scalings side by side (each its own entry and arrays).
        auto scale = [&](int lo, int hi) {
            for (int u = lo; u < hi; u++)
                scalecircle(n, ar, ai, bits, cch.entries[circles[tc[b0 + u]].entry], br[b0 + u],
                            bi[b0 + u]);
        };
        const int nb = static_cast<int>(b1 - b0);
        const unsigned st = std::min<unsigned>(std::max(threads, 1u), static_cast<unsigned>(nb));
        if (st <= 1 || n < 65536)
            scale(0, nb);
        else
            parallelfor(st, nb, scale);
        for (std::size_t u = b0; u < b1; u++) {
            circlecache::entry &en = cch.entries[circles[tc[u]].entry];
            if (!en.usable) {
                release(en.js);
                release(br[u]);
                release(bi[u]);
                continue;
            }
            const std::size_t nj = en.js.size();
            en.fr.assign(nj * M, 0.0);
            en.fi.assign(nj * M, 0.0);
            en.fs.assign(bound ? nj * M : 0, 0.0f);
            gpos[u].resize(nj);
            for (std::size_t q = 0; q < nj; q++)
                gpos[u][q] = bitreverse(static_cast<std::size_t>(en.js[q]), bits);
            use.push_back(static_cast<int>(u));
        }
        // 1 / ((l + 1) n), rounded once each.
        double inv[M];
        for (int l = 0; l < M; l++)
            inv[l] = 1 / (static_cast<double>(l + 1) * n);
        int later = 0;
        for (std::size_t len = block; len >= 2; len >>= 1)
            later++;
        const int tasks = static_cast<int>(use.size()) * M;
        auto run = [&](unsigned slot, int lo, int hi) {
            // The block sums of the stages down to the block's first
            // (N / len - 1 + i / len < 2 N / block) and stagepair's terms.
            fftbuf &fb = bufs[slot];
            if (fb.xr.empty()) {
                fb.xr.resize(N);
                fb.xi.resize(N);
                fb.sums.resize(bound ? 2 * N / block : 0);
                fb.tmp.resize(bound ? N / 4 : 0);
            }
            bigvec<double> &xr = fb.xr, &xi = fb.xi, &sums = fb.sums, &tmp = fb.tmp;
            for (int task = lo; task < hi; task++) {
                const int u = use[task / M], mm = task % M;
                circlecache::entry &en = cch.entries[circles[tc[u]].entry];
                const bigvec<double> &cr = br[u], &ci = bi[u];
                // Entries n + 1 to N - 1 are zero (the FFT leaves them
                // anything); taylorinputs writes the others.
                std::fill(xr.begin() + n + 1, xr.end(), 0.0);
                std::fill(xi.begin() + n + 1, xi.end(), 0.0);
                const double sum = taylorinputs(n, mm, inv, cr.data(), ci.data(), xr.data(),
                                                xi.data());
                en.a1[mm] = sum * (1 + 2 * (n + 2.0) * UNIT);
                if (bound)
                    fftsums(bits, xr.data(), xi.data(), tw, sums.data(), tmp.data());
                else
                    fftplain(bits, xr.data(), xi.data(), tw);
                const bigvec<std::size_t> &gp = gpos[u];
                for (std::size_t q = 0; q < gp.size(); q++) {
                    std::size_t at = q * M + static_cast<std::size_t>(mm);
                    en.fr[at] = xr[gp[q]];
                    en.fi[at] = xi[gp[q]];
                    if (bound) {
                        // The blocks holding position gp[q], from the whole
                        // array (len = N) down to the FFT's block, and that
                        // block's sum for each later stage.
                        double ssum = 0;
                        for (std::size_t len = N; len > block; len >>= 1)
                            ssum += sums[N / len - 1 + gp[q] / len];
                        // Kept as a float rounded up (a bound may only grow).
                        double v = ssum + later * sums[N / block - 1 + gp[q] / block];
                        float f = static_cast<float>(v);
                        if (static_cast<double>(f) < v)
                            f = std::nextafter(f, HUGE_VALF);
                        en.fs[at] = f;
                    }
                }
            }
        };
        unsigned nth = std::min<unsigned>({std::max(threads, 1u), fftthreads,
                                           static_cast<unsigned>(std::max(tasks, 1))});
        if (bufs.size() < nth)
            bufs.resize(nth);
        // Tasks one by one to whichever thread is free: each writes its own
        // F_m, so the split changes no bit.
        if (nth <= 1)
            run(0, 0, tasks);
        else
            parallelchunks(nth, tasks, 1, run);
        br.clear();
        bi.clear();
    }
    endside();
    if (sidefailure)
        std::rethrow_exception(sidefailure);
    // 1 / M!, rounded up by 2^-40 (the terms (5) of the bound).
    double invfact = 1;
    for (int l = 2; l <= M; l++)
        invfact /= l;
    invfact *= 1 + 0x1p-40;
    // The sums of magnitudes are rounded: each within (1 + N u) of its
    // exact value, and so is their sum over the stages; the (1 + kappa)^s,
    // s < 64, of the stages within a block are below 1 + 2^-40, inside
    // TAYLORSLACK's second factor.
    const double kap = KAPPA * UNIT * (1 + 2 * static_cast<double>(N) * UNIT) * (1 + 0x1p-40);
    // Per point: s from the double words of omega^j and 1 / rho, so that
    // w_j is exact (the bound's (4)); then the Taylor sums, by Horner in s
    // from m = M - 1 down, and the bound.
    auto taylor = [&](int lo, int hi) {
        for (int t = lo; t < hi; t++) {
            if (slot[t] < 0 || circleof[t] < 0 || circles[circleof[t]].entry < 0)
                continue;
            const circlecache::entry &en = cch.entries[circles[circleof[t]].entry];
            if (!en.usable || (bound && !en.bound))
                continue;
            const int i = pts[t].i;
            const dw rinv = dwdivd({1, 0}, en.rho);
            cdw w = omega.at(static_cast<std::size_t>(pts[t].j), cdwmul);
            // q = z conj(omega^j) / rho, s = n (q - 1).
            dw qr = dwadd(dwmuld(w.r, zr[i]), dwmuld(w.i, zi[i]));
            dw qi = dwadd(dwmuld(w.r, zi[i]), neg(dwmuld(w.i, zr[i])));
            qr = dwmul(qr, rinv);
            qi = dwmul(qi, rinv);
            dw s_r = dwmuld(dwadd(qr, {-1, 0}), static_cast<double>(n));
            dw s_i = dwmuld(qi, static_cast<double>(n));
            const double sr = s_r.h + s_r.l, si = s_i.h + s_i.l;
            if (!(std::fabs(sr) + std::fabs(si) <= SMAX * 1.4143))
                continue;
            if (sr * sr + si * si > SMAX * SMAX)
                continue;
            // n / w_j = n conj(omega^j) / rho.
            const double fr = n * w.r.h / en.rho, fi = -(n * w.i.h / en.rho);
            const double *gr = &en.fr[static_cast<std::size_t>(slot[t]) * M];
            const double *gi = &en.fi[static_cast<std::size_t>(slot[t]) * M];
            const double *am = en.a1;
            double vr = 0, vi = 0, wr = 0, wi = 0;
            for (int mm = M - 1; mm >= 0; mm--) {
                if (mm > 0) {
                    // derivative: sum m F_m s^(m-1)
                    double nwr = (wr * sr - wi * si) + mm * gr[mm];
                    wi = (wr * si + wi * sr) + mm * gi[mm];
                    wr = nwr;
                }
                double nvr = (vr * sr - vi * si) + gr[mm];
                vi = (vr * si + vi * sr) + gi[mm];
                vr = nvr;
            }
            pr[i] = vr;
            pi[i] = vi;
            dr[i] = wr * fr - wi * fi;
            di[i] = wr * fi + wi * fr;
            e[i] = en.scale;
            ok[i] = 1;
            if (!bound)
                continue;
            // The bound's terms (3), (4) and (6), by Horner in sig on
            // magnitudes, from m = M - 1 down.
            const float *gs = &en.fs[static_cast<std::size_t>(slot[t]) * M];
            const double sabs = std::fabs(sr) + std::fabs(si);
            const double ds = 2 * UNIT * sabs + n * 0x1p-77;
            const double sig = sabs * (1 + 2 * UNIT) + ds;
            double e3 = 0, e4 = 0, e6 = 0;
            for (int mm = M - 1; mm >= 0; mm--) {
                double errm = kap * gs[mm] + (3 * mm + 2) * UNIT * am[mm];
                double fm = std::fabs(gr[mm]) + std::fabs(gi[mm]);
                if (mm > 0)
                    e4 = e4 * sig + mm * (fm + errm);
                e3 = e3 * sig + errm;
                e6 = e6 * sig + fm;
            }
            // (5): sum |b_k| sig^M / M! / (1 - sig / (M + 1)).
            double sm = 1;
            for (int l = 0; l < M; l++)
                sm *= sig;
            double e5 = en.b1 * sm * invfact / (1 - sig / (M + 1));
            bound[i] = (e3 + ds * e4 + e5 + 9 * M * UNIT * e6) * TAYLORSLACK + UNDERFLOOR;
        }
    };
    const unsigned tuse = std::min<unsigned>(std::max(threads, 1u),
                                             static_cast<unsigned>(std::max<std::size_t>(np / 4096, 1)));
    if (tuse <= 1)
        taylor(0, static_cast<int>(np));
    else
        parallelfor(tuse, static_cast<int>(np), taylor);
}

} // namespace detail
} // namespace vq
