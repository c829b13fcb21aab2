// precise_digest: one line that fingerprints what vq::find_zeros_precise and
// vq::find_zeros_exact return (strings, doubles, multiplicities, statuses) on
// a fixed set of polynomials.  CI prints it from several builds (Debug,
// Release, g++, clang++) and requires the same line from all.
#include <velquorin/precise.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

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
    void add(const std::string &s) { add(s.data(), s.size() + 1); }
    void add(const vq::precise_result &r)
    {
        int st = static_cast<int>(r.st);
        add(&st, sizeof st);
        for (const vq::precise_zero &z : r.zeros) {
            add(z.re);
            add(z.im);
            add(z.radius);
            add(&z.value, sizeof z.value);
            add(&z.radius_d, sizeof z.radius_d);
            add(&z.multiplicity, sizeof z.multiplicity);
        }
    }
};

} // namespace

int main()
{
    digest d;
    std::mt19937_64 rng(20261222);
    std::uniform_real_distribution<double> u(-1, 1);
    int count = 0;
    for (int n : {5, 30, 90})
        for (int digits : {20, 60}) {
            std::vector<std::complex<double>> a;
            for (int k = 0; k <= n; k++)
                a.push_back({u(rng), k % 3 ? u(rng) : 0.0}); // some real parts only
            vq::precise_options o;
            o.digits = digits;
            d.add(vq::find_zeros_precise(a, o));
            count++;
            std::vector<std::complex<double>> r(a.size());
            for (std::size_t k = 0; k < a.size(); k++)
                r[k] = a[k].real(); // a real polynomial: real zeros on the axis
            d.add(vq::find_zeros_precise(r, o));
            count++;
        }
    // Exact input: a multiple zero, a cluster, a close pair, huge coefficients.
    const std::vector<std::vector<vq::exact_coefficient>> exact = {
        {{"1", ""}, {"-1", ""}, {"-3", ""}, {"5", ""}, {"-2", ""}},
        {{"1", ""}, {"1", "-2"}, {"-1", "-2"}, {"-1", ""}},
        {{"1", ""}, {"-2", ""}, {"0.9999999999999999999999999999999999999999", ""}},
        {{"1e-400", ""}, {"3/7", "1e300"}, {"-1", ""}},
    };
    for (const auto &e : exact) {
        d.add(vq::find_zeros_exact(e));
        count++;
    }
    std::printf("%d polynomials, digest %016llx\n", count, static_cast<unsigned long long>(d.h));
    return 0;
}
