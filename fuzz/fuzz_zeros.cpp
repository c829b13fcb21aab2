// libFuzzer target: any bytes become a polynomial of degree 0 to 256 and the
// options of a call, and vq::find_zeros and vq::find_zeros_batch must keep
// their contract on it.
//
// Input layout:
//   bytes 0-1  degree, little end first, modulo 257;
//   byte 2     bits 0-1: threads of the batch call minus 1 (1 to 4);
//              bits 2-4: max_sweeps, from SWEEPS below;
//              bit 5:    the compact form of the coefficients;
//   the rest   the coefficients, index 0 the highest power, real part then
//              imaginary part: as raw little-endian doubles (16 bytes each),
//              or in the compact form as two bytes per part, a signed
//              mantissa m and a signed exponent e giving m 2^(9e), which
//              reaches zeros, subnormals, huge values and infinities at once.
// The degree is lowered to what the bytes can fill; no whole coefficient
// gives the empty polynomial.
//
// What must hold for every call:
//   - the status matches the input: not_finite when a part is infinite or
//     NaN, else leading_zero when there is no coefficient or the first is
//     0 + 0i, else verified or unverified with degree zeros, radii and
//     cluster sizes (and nothing at all for the other two);
//   - every zero is finite, a 0 for each trailing zero coefficient first;
//   - every radius is non-negative or +inf, never NaN;
//   - cluster[k] is the number of disks in the component of disk k, computed
//     here independently in long double (which cannot overflow on these
//     distances); pairs within 2^-40 of touching may go either way;
//   - verified exactly when every cluster is 1 and every radius finite;
//   - with one zero apart from the origin, -a1/a0 (in long double) lies in
//     its disk;
//   - a second call gives the same bits;
//   - the batch call on {p, q, p, q}, q being p without its first
//     coefficient (p itself when it has one or none), gives the bits of the
//     single calls, and q's own result keeps all of the above.
#include <velquorin/zeros.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using cd = std::complex<double>;
using poly = std::vector<cd>;

constexpr std::size_t MAXDEGREE = 256;
constexpr int SWEEPS[8] = {100, 0, 1, 2, 5, 20, 60, 100};

[[noreturn]] void fail(const char *what, std::size_t size, const vq::result &r)
{
    std::fprintf(stderr, "contract broken: %s (size %zu, status %d, %zu zeros)\n",
                 what, size, static_cast<int>(r.st), r.zeros.size());
    std::abort();
}

bool samebits(const vq::result &a, const vq::result &b)
{
    return a.st == b.st && a.zeros.size() == b.zeros.size() &&
           a.radius.size() == b.radius.size() && a.cluster == b.cluster &&
           a.sweeps == b.sweeps && a.solver_found == b.solver_found &&
           (a.zeros.empty() ||
            std::memcmp(a.zeros.data(), b.zeros.data(), a.zeros.size() * sizeof(cd)) == 0) &&
           (a.radius.empty() ||
            std::memcmp(a.radius.data(), b.radius.data(), a.radius.size() * sizeof(double)) == 0);
}

int root(std::vector<int> &parent, int i)
{
    while (parent[i] != i)
        i = parent[i] = parent[parent[i]];
    return i;
}

// Component sizes of the disks, joining pairs whose centres are at most
// (r_i + r_j) f apart.  long double has the range for every difference and
// sum of doubles, and its rounding is far inside the 2^-40 of the callers.
std::vector<int> componentsizes(const vq::result &r, long double f)
{
    int n = static_cast<int>(r.zeros.size());
    std::vector<int> parent(n);
    for (int i = 0; i < n; i++)
        parent[i] = i;
    for (int i = 0; i < n; i++)
        for (int j = i + 1; j < n; j++) {
            long double dx = static_cast<long double>(r.zeros[i].real()) - r.zeros[j].real();
            long double dy = static_cast<long double>(r.zeros[i].imag()) - r.zeros[j].imag();
            long double sum = static_cast<long double>(r.radius[i]) + r.radius[j];
            if (std::sqrt(dx * dx + dy * dy) <= sum * f)
                parent[root(parent, j)] = root(parent, i);
        }
    std::vector<int> count(n, 0), size(n);
    for (int i = 0; i < n; i++)
        count[root(parent, i)]++;
    for (int i = 0; i < n; i++)
        size[i] = count[root(parent, i)];
    return size;
}

// Everything one result must satisfy for the polynomial p.
void check(const poly &p, const vq::result &r)
{
    std::size_t size = p.size();
    bool finite = true;
    for (const cd &c : p)
        finite = finite && std::isfinite(c.real()) && std::isfinite(c.imag());
    vq::status want = !finite ? vq::status::not_finite
                      : size == 0 || p[0] == cd(0, 0) ? vq::status::leading_zero
                                                      : vq::status::verified;
    if (want != vq::status::verified) {
        if (r.st != want)
            fail(want == vq::status::not_finite ? "not_finite expected" : "leading_zero expected",
                 size, r);
        if (!r.zeros.empty() || !r.radius.empty() || !r.cluster.empty())
            fail("zeros returned for rejected input", size, r);
        return;
    }
    if (r.st != vq::status::verified && r.st != vq::status::unverified)
        fail("good input rejected", size, r);
    std::size_t n = size - 1;
    if (r.zeros.size() != n || r.radius.size() != n || r.cluster.size() != n)
        fail("not one zero, radius and cluster per degree", size, r);
    std::size_t origin = 0;
    while (origin < n && p[n - origin] == cd(0, 0))
        origin++;
    bool allone = true;
    for (std::size_t k = 0; k < n; k++) {
        if (!std::isfinite(r.zeros[k].real()) || !std::isfinite(r.zeros[k].imag()))
            fail("zero not finite", size, r);
        if (k < origin && r.zeros[k] != cd(0, 0))
            fail("origin zero not 0", size, r);
        if (!(r.radius[k] >= 0))
            fail("radius negative or NaN", size, r);
        if (r.cluster[k] < 1 || static_cast<std::size_t>(r.cluster[k]) > n)
            fail("cluster size out of range", size, r);
        allone = allone && r.cluster[k] == 1 && r.radius[k] < HUGE_VAL;
    }
    if ((r.st == vq::status::verified) != allone)
        fail(allone ? "unverified with every disk alone and finite"
                    : "verified with a shared or infinite disk",
             size, r);
    // With one zero apart from the origin, p = z^m (a0 z + a1) and that zero
    // is -a1/a0: formed here in long double, whose range holds any ratio of
    // doubles and whose rounding (a few units of 2^-64 of its modulus) is
    // inside the slack, it must lie in its disk.
    if (n - origin == 1) {
        long double ar = p[0].real(), ai = p[0].imag();
        long double br = p[1].real(), bi = p[1].imag();
        long double d = ar * ar + ai * ai;
        long double zr = -(br * ar + bi * ai) / d, zi = -(bi * ar - br * ai) / d;
        long double dx = zr - r.zeros[n - 1].real(), dy = zi - r.zeros[n - 1].imag();
        long double m = std::sqrt(zr * zr + zi * zi);
        if (!(std::sqrt(dx * dx + dy * dy) <= r.radius[n - 1] + 0x1p-58L * m))
            fail("the zero -a1/a0 lies outside its disk", size, r);
    }
    std::vector<int> tight = componentsizes(r, 1 - 0x1p-40L);
    std::vector<int> loose = componentsizes(r, 1 + 0x1p-40L);
    for (std::size_t k = 0; k < n; k++)
        if (r.cluster[k] < tight[k] || r.cluster[k] > loose[k])
            fail("cluster size differs from the component of the disks", size, r);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 3)
        return 0;
    std::size_t want = (data[0] | static_cast<std::size_t>(data[1]) << 8) % (MAXDEGREE + 1);
    unsigned threads = (data[2] & 3u) + 1;
    int sweeps = SWEEPS[(data[2] >> 2) & 7u];
    bool compact = (data[2] >> 5) & 1u;
    const std::uint8_t *in = data + 3;
    std::size_t per = compact ? 4 : 16;
    std::size_t avail = (size - 3) / per;
    std::size_t len = avail == 0 ? 0 : (want + 1 < avail ? want + 1 : avail);

    poly p(len);
    for (std::size_t k = 0; k < len; k++) {
        double re, im;
        if (compact) {
            const std::int8_t *b = reinterpret_cast<const std::int8_t *>(in + 4 * k);
            re = std::ldexp(static_cast<double>(b[0]), 9 * b[1]);
            im = std::ldexp(static_cast<double>(b[2]), 9 * b[3]);
        } else {
            std::memcpy(&re, in + 16 * k, sizeof re);
            std::memcpy(&im, in + 16 * k + 8, sizeof im);
        }
        p[k] = cd(re, im);
    }
    poly q(p.size() > 1 ? p.begin() + 1 : p.begin(), p.end());

    vq::options opt;
    opt.max_sweeps = sweeps;
    opt.threads = threads;
    vq::result a = vq::find_zeros(p.data(), p.size(), opt);
    check(p, a);
    vq::result again = vq::find_zeros(p.data(), p.size(), opt);
    if (!samebits(a, again))
        fail("second call differs", p.size(), a);
    vq::result b = vq::find_zeros(q.data(), q.size(), opt);
    check(q, b);

    std::vector<poly> set{p, q, p, q};
    std::vector<vq::result> batch = vq::find_zeros_batch(set, opt);
    if (batch.size() != set.size())
        fail("batch gave the wrong number of results", p.size(), a);
    for (std::size_t k = 0; k < set.size(); k++)
        if (!samebits(batch[k], k % 2 == 0 ? a : b))
            fail("batch differs from single calls", set[k].size(), batch[k]);
    return 0;
}
