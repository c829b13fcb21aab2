// zeros_digest: one line that fingerprints, bit for bit, what the zero
// finder and vq::find_zeros return on a fixed corpus.  CI prints it from
// several builds (Debug, Release, g++, clang++, without the FMA clones) and
// with several thread counts (zeros_digest T sets options::threads to T,
// default 1), and requires the same line from all.
#include "solver_internal.h"
#include <velquorin/zeros.h>

#include <complex>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

namespace {

using cd = std::complex<double>;

// FNV-1a over bytes.
struct digest {
    std::uint64_t h = 14695981039346656037ull;
    void add(const void *p, std::size_t n)
    {
        const unsigned char *b = static_cast<const unsigned char *>(p);
        for (std::size_t i = 0; i < n; i++) {
            h ^= b[i];
            h *= 1099511628211ull;
        }
    }
};

std::vector<cd> randompoly(int n, bool real, std::uint64_t seed)
{
    std::mt19937_64 g(seed);
    auto uni = [&] { return std::ldexp(static_cast<double>(g() >> 11), -52) - 1; };
    std::vector<cd> c(static_cast<std::size_t>(n) + 1);
    for (cd &x : c) {
        double re = uni();
        double im = real ? 0.0 : uni();
        x = cd(re, im);
    }
    return c;
}

} // namespace

int main(int argc, char **argv)
{
    vq::options opt;
    opt.threads = argc > 1 ? static_cast<unsigned>(std::atoi(argv[1])) : 1;
    std::vector<std::vector<cd>> corpus;
    // 1100: Jacobi sweeps; 4100: split over up to four threads; 20500: the
    // evaluation on circles, the multipole sums and the tree radii.
    for (int n : {2, 5, 20, 100, 300, 1100, 4100, 20500})
        corpus.push_back(randompoly(n, false, 7 + n));
    corpus.push_back(randompoly(200, true, 3));
    for (int n : {7, 60, 1000})
        corpus.push_back(randompoly(n, true, 40 + n));
    // Degree 1000, seed 1: with the C library's cos and sin in its starts,
    // WebAssembly's zeros took 16 sweeps and glibc's 15.
    corpus.push_back(randompoly(1000, false, 1));
    std::vector<cd> unity(513);
    unity[0] = 1;
    unity[512] = -1;
    corpus.push_back(unity);
    corpus.push_back({1, -6, 15, -20, 15, -6, 1}); // (z - 1)^6
    std::vector<cd> small{1, cd(0, -3), 0x1p-300, 0, 0};
    corpus.push_back(small);
    // z^8 = 2^1000: the partial sums of Horner's scheme pass 2^500 and are
    // rescaled, where the vector evaluation hands over to the scalar one.
    std::vector<cd> big(9);
    big[0] = 1;
    big[8] = cd(-0x1p1000, 0x1p999);
    corpus.push_back(big);
    // Zeros near 4e-150 and 6e201: the scaled pair terms of the Aberth sum.
    corpus.push_back({cd(-0x1.15aef1fdfb5ap-328, -0x1.6b4cb5aa843ap-325),
                      cd(-0x1.0269660b45018p-88, 0x1.b2773a6d580a6p+345),
                      cd(-0x1.9deeffea2284ap-217, 0x1.7da1650b757cap-151)});
    // Zeros from 2^-500 to 2^500, multiplied out: distances between the
    // points outside [2^-480, 2^480], where the radii's products of
    // distances scale them (two at a time in WebAssembly's SIMD, which hands
    // such pairs to the scalar route).
    std::vector<cd> wide{1};
    for (double r : {1.0, 2.0, 3.0, 0x1p-500, 0x1p-499, 0x1p500, -0x1p499}) {
        wide.push_back(0);
        for (std::size_t k = wide.size() - 1; k > 0; k--)
            wide[k] -= r * wide[k - 1];
    }
    corpus.push_back(wide);
    // Zeros near 2^-400 and 2^-300 among ones near 1: partial sums of
    // Horner's scheme with a nonzero part below 2^-480 at the points there,
    // where WebAssembly's vector evaluation leaves the whole evaluation to
    // the scalar steps.
    std::vector<cd> tiny{1};
    for (cd r : {cd(0x1p-400, 0x1p-401), cd(0x1p-300), cd(1), cd(0.5, 0.5), cd(3, -0.5),
                 cd(2, 1), cd(-1, 0.25), cd(-1, -0.25), cd(0, 1)}) {
        tiny.push_back(0);
        for (std::size_t k = tiny.size() - 1; k > 0; k--)
            tiny[k] -= r * tiny[k - 1];
    }
    corpus.push_back(tiny);

    digest solver, front;
    for (const auto &p : corpus) {
        int n = static_cast<int>(p.size()) - 1;
        std::vector<double> ar(p.size()), ai(p.size()), zr(n), zi(n);
        for (std::size_t k = 0; k < p.size(); k++) {
            ar[k] = p[k].real();
            ai[k] = p[k].imag();
        }
        int k = vqsolve(ar.data(), ai.data(), n, zr.data(), zi.data(), nullptr);
        solver.add(&k, sizeof k);
        if (k > 0) {
            solver.add(zr.data(), sizeof(double) * k);
            solver.add(zi.data(), sizeof(double) * k);
        }
        vq::result r = vq::find_zeros(p, opt);
        int st = static_cast<int>(r.st);
        front.add(&st, sizeof st);
        front.add(&r.sweeps, sizeof r.sweeps);
        front.add(r.zeros.data(), sizeof(cd) * r.zeros.size());
        front.add(r.radius.data(), sizeof(double) * r.radius.size());
        front.add(r.cluster.data(), sizeof(int) * r.cluster.size());
        front.add(r.real.data(), sizeof(vq::realness) * r.real.size());
        front.add(r.cluster_of.data(), sizeof(int) * r.cluster_of.size());
        for (const vq::cluster_disk &c : r.clusters) {
            front.add(&c.size, sizeof c.size);
            front.add(&c.centre, sizeof c.centre);
            front.add(&c.radius, sizeof c.radius);
        }
        // The same zeros in a region, sorted.
        vq::options opt;
        opt.where = vq::region::disk(std::complex<double>(0.25, 0.5), 1);
        opt.order = vq::ordering::modulus;
        vq::result q = vq::find_zeros(p, opt);
        front.add(q.zeros.data(), sizeof(cd) * q.zeros.size());
        front.add(q.radius.data(), sizeof(double) * q.radius.size());
        front.add(q.in_region.data(), sizeof(vq::placement) * q.in_region.size());
        front.add(&q.region_inside, sizeof q.region_inside);
        front.add(&q.region_undecided, sizeof q.region_undecided);
    }
    std::printf("solver %016llx front %016llx\n",
                static_cast<unsigned long long>(solver.h),
                static_cast<unsigned long long>(front.h));
}
