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
#include "circleeval.h"
#include "zeros_internal.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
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
constexpr double SMAX = 1.9;
// A circle is used for at least CIRCLEPOINTS log2 N points (measured: one
// FFT of length N = 2n costs about as much as 2 log2 N Horner evaluations
// of four points at a time).
constexpr int CIRCLEPOINTS = 64;
// The most bytes of FFT buffers at once (one per thread): 256 MB, eight
// threads' worth at degree 10^6 (N = 2^21).
constexpr std::size_t FFTBYTES = std::size_t(1) << 28;
// Butterfly stages up to this length run block by block (2 x 64 kB of
// doubles, within a core's L2).
constexpr std::size_t FFTBLOCK = 8192;
// The error scale of a value from a circle: the FFT of x rounds each output
// by a few units of log2 N ||x||_2 (its typical error; the worst case is
// sqrt N times that), and the Taylor sum weighs the M FFTs, of 2-norms at
// most ||b||_2 / m!, by |s|^m, in all at most e^1.87 < 8.
constexpr double TAYLORWEIGHT = 8.0;

// The FFT of length N = 2^bits, F[j] = sum_k x_k omega^(jk), in place, by
// decimation in frequency (radix 2): the input in natural order, F[j] left
// at position bitreverse(j), so that no permutation pass is made (the
// caller reads the few entries it needs there).  tr/ti[k] = omega^k for
// k < N/2.  The stages longer than FFTBLOCK pass over the whole array, the
// shorter ones run block by block while the block is in cache: only the
// order of independent butterflies depends on that, each butterfly is the
// same operations on the same inputs, so the result has the same bits on
// every build.
void stage(std::size_t N, std::size_t len, std::size_t from, std::size_t to,
           std::vector<double> &xr, std::vector<double> &xi,
           const std::vector<double> &tr, const std::vector<double> &ti)
{
    const std::size_t half = len >> 1, step = N / len;
    for (std::size_t i = from; i < to; i += len) {
        double *ar = &xr[i], *ai = &xi[i], *br = &xr[i + half], *bi = &xi[i + half];
        for (std::size_t k = 0; k < half; k++) {
            double wr = tr[k * step], wi = ti[k * step];
            double ur = ar[k], ui = ai[k], vr = br[k], vi = bi[k];
            ar[k] = ur + vr;
            ai[k] = ui + vi;
            double dr = ur - vr, di = ui - vi;
            br[k] = dr * wr - di * wi;
            bi[k] = dr * wi + di * wr;
        }
    }
}

void fft(int bits, std::vector<double> &xr, std::vector<double> &xi,
         const std::vector<double> &tr, const std::vector<double> &ti)
{
    const std::size_t N = std::size_t(1) << bits;
    const std::size_t block = std::min(N, FFTBLOCK);
    for (std::size_t len = N; len > block; len >>= 1)
        stage(N, len, 0, N, xr, xi, tr, ti);
    for (std::size_t b = 0; b < N; b += block)
        for (std::size_t len = block; len >= 2; len >>= 1)
            stage(N, len, b, b + block, xr, xi, tr, ti);
}

// The position of F[j] after fft: j with its low `bits` bits reversed.
std::size_t bitreverse(std::size_t j, int bits)
{
    std::size_t r = 0;
    for (int b = 0; b < bits; b++, j >>= 1)
        r = (r << 1) | (j & 1);
    return r;
}

// A circle in use: its index c, its points [from, to) of the sorted list,
// its scaled coefficients and their error scale.
struct circle {
    int c;
    int from, to;
    std::vector<double> br, bi;
    double scale;
    bool usable;
};

} // namespace

void evalcircles(int n, const double *ar, const double *ai, const double *zr,
                 const double *zi, const int *list, int m, double *pr,
                 double *pi, double *dr, double *di, double *e, char *ok,
                 unsigned threads)
{
    int bits = 1;
    while ((std::size_t(1) << bits) < 2 * static_cast<std::size_t>(n))
        bits++;
    const std::size_t N = std::size_t(1) << bits;
    // Each listed point: its circle (or none), sorted by circle then index.
    struct place {
        int c, i;
    };
    std::vector<place> pts;
    pts.reserve(static_cast<std::size_t>(m));
    for (int t = 0; t < m; t++) {
        int i = list[t];
        ok[i] = 0;
        double mod = std::sqrt(zr[i] * zr[i] + zi[i] * zi[i]);
        if (!(mod > 0 && mod <= DBL_MAX))
            continue;
        double g = n * std::log(mod) / DELTA;
        if (!(std::fabs(g) <= CMAX))
            continue;
        pts.push_back({static_cast<int>(std::lround(g)), i});
    }
    std::sort(pts.begin(), pts.end(),
              [](const place &a, const place &b) { return a.c < b.c || (a.c == b.c && a.i < b.i); });
    std::vector<circle> circles;
    for (int t = 0; t < static_cast<int>(pts.size()); t++) {
        if (circles.empty() || circles.back().c != pts[t].c)
            circles.push_back({pts[t].c, t, t, {}, {}, 0, false});
        circles.back().to = t + 1;
    }
    // A circle's M FFTs cost about as much as Horner at CIRCLEPOINTS bits
    // points: one with fewer points is left to Horner.
    circles.erase(std::remove_if(circles.begin(), circles.end(),
                                 [&](const circle &cc) { return cc.to - cc.from < CIRCLEPOINTS * bits; }),
                  circles.end());
    // The twiddles omega^k, k < N/2.
    std::vector<double> tr(N / 2), ti(N / 2);
    const double twopi = 6.283185307179586;
    for (std::size_t k = 0; k < N / 2; k++) {
        double a = twopi * static_cast<double>(k) / static_cast<double>(N);
        tr[k] = std::cos(a);
        ti[k] = std::sin(a);
    }
    // Scaled coefficients b_k = c_k rho^k, rho^k = exp(k c DELTA / n).
    for (circle &cc : circles) {
        cc.br.resize(static_cast<std::size_t>(n) + 1);
        cc.bi.resize(cc.br.size());
        double t = cc.c * DELTA / n, big = 0;
        for (int k = 0; k <= n; k++) {
            double f = std::exp(k * t);
            cc.br[k] = ar[n - k] * f;
            cc.bi[k] = ai[n - k] * f;
            big = std::max({big, std::fabs(cc.br[k]), std::fabs(cc.bi[k])});
        }
        cc.usable = big > 0 && big <= 0x1p900;
        if (!cc.usable)
            continue;
        double sq = 0;
        for (int k = 0; k <= n; k++) {
            double x = cc.br[k] / big, y = cc.bi[k] / big;
            sq += x * x + y * y;
        }
        // scale = TAYLORWEIGHT log2 N ||b||_2 / n, so that the sweeps' plain
        // noise level n u scale is that many units of the FFT's error.
        cc.scale = TAYLORWEIGHT * bits * big * std::sqrt(sq) / n;
    }
    // Per point: the grid point j, s, and n / w_j.
    const std::size_t np = pts.size();
    std::vector<long long> gj(np);
    std::vector<std::size_t> gpos(np); // where F[j] lies after fft
    std::vector<double> sr(np), si(np), fr(np), fi(np);
    std::vector<char> inside(np, 0);
    for (const circle &cc : circles) {
        if (!cc.usable)
            continue;
        double rho = std::exp(cc.c * DELTA / n);
        for (int t = cc.from; t < cc.to; t++) {
            int i = pts[t].i;
            double ang = std::atan2(zi[i], zr[i]);
            if (ang < 0)
                ang += twopi;
            long long j = std::llround(ang * static_cast<double>(N) / twopi) %
                          static_cast<long long>(N);
            double wr, wi; // omega^j
            if (static_cast<std::size_t>(j) < N / 2) {
                wr = tr[j];
                wi = ti[j];
            } else {
                wr = -tr[j - N / 2];
                wi = -ti[j - N / 2];
            }
            // z / w_j = z conj(omega^j) / rho;  s = n (z / w_j - 1).
            double qr = (zr[i] * wr + zi[i] * wi) / rho;
            double qi = (zi[i] * wr - zr[i] * wi) / rho;
            double s_r = n * (qr - 1), s_i = n * qi;
            if (!(std::fabs(s_r) + std::fabs(s_i) <= SMAX * 1.4143))
                continue;
            if (s_r * s_r + s_i * s_i > SMAX * SMAX)
                continue;
            gj[t] = j;
            gpos[t] = bitreverse(static_cast<std::size_t>(j), bits);
            sr[t] = s_r;
            si[t] = s_i;
            // n / w_j = n conj(omega^j) / rho.
            fr[t] = n * wr / rho;
            fi[t] = -(n * wi / rho);
            inside[t] = 1;
        }
    }
    // The tasks: (circle, m), each one FFT; G[m][t] = F_m[j_t].
    std::vector<int> tc;
    for (int k = 0; k < static_cast<int>(circles.size()); k++)
        if (circles[k].usable)
            tc.push_back(k);
    const int tasks = static_cast<int>(tc.size()) * M;
    std::vector<double> gr(static_cast<std::size_t>(M) * np), gi(gr.size());
    // 1 / ((l + 1) n), rounded once each.
    double inv[M];
    for (int l = 0; l < M; l++)
        inv[l] = 1 / (static_cast<double>(l + 1) * n);
    auto run = [&](int lo, int hi) {
        std::vector<double> xr(N), xi(N);
        for (int task = lo; task < hi; task++) {
            const circle &cc = circles[tc[task / M]];
            const int mm = task % M;
            std::fill(xr.begin(), xr.end(), 0.0);
            std::fill(xi.begin(), xi.end(), 0.0);
            // x_k = b_k C(k, mm) n^-mm, the factor formed as
            // prod_{l < mm} (k - l) inv[l] in increasing l.
            for (int k = 0; k <= n; k++) {
                double f = 1;
                for (int l = 0; l < mm; l++)
                    f *= static_cast<double>(k - l) * inv[l];
                xr[k] = cc.br[k] * f;
                xi[k] = cc.bi[k] * f;
            }
            fft(bits, xr, xi, tr, ti);
            for (int t = cc.from; t < cc.to; t++) {
                if (!inside[t])
                    continue;
                std::size_t at = static_cast<std::size_t>(mm) * np + static_cast<std::size_t>(t);
                gr[at] = xr[gpos[t]];
                gi[at] = xi[gpos[t]];
            }
        }
    };
    // Each thread holds one FFT buffer of 16 N bytes: no more threads than
    // FFTBYTES of buffers allow, so that memory stays O(n) whatever the
    // thread count.
    unsigned room = static_cast<unsigned>(std::max<std::size_t>(1, FFTBYTES / (16 * N)));
    unsigned use = std::min<unsigned>({std::max(threads, 1u), room,
                                       static_cast<unsigned>(std::max(tasks, 1))});
    if (use <= 1)
        run(0, tasks);
    else
        parallelfor(use, tasks, run);
    // The Taylor sums, by Horner in s from m = M - 1 down.
    for (const circle &cc : circles) {
        for (int t = cc.from; t < cc.to; t++) {
            if (!inside[t])
                continue;
            int i = pts[t].i;
            double vr = 0, vi = 0, wr = 0, wi = 0;
            for (int mm = M - 1; mm >= 0; mm--) {
                std::size_t at = static_cast<std::size_t>(mm) * np + static_cast<std::size_t>(t);
                if (mm > 0) {
                    // derivative: sum m F_m s^(m-1)
                    double nwr = (wr * sr[t] - wi * si[t]) + mm * gr[at];
                    wi = (wr * si[t] + wi * sr[t]) + mm * gi[at];
                    wr = nwr;
                }
                double nvr = (vr * sr[t] - vi * si[t]) + gr[at];
                vi = (vr * si[t] + vi * sr[t]) + gi[at];
                vr = nvr;
            }
            pr[i] = vr;
            pi[i] = vi;
            dr[i] = wr * fr[t] - wi * fi[t];
            di[i] = wr * fi[t] + wi * fr[t];
            e[i] = cc.scale;
            ok[i] = 1;
        }
    }
}

} // namespace detail
} // namespace vq
