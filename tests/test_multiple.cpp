// Multiple zeros: products of exact factors (z - r)^m, r integer,
// half-integer or Gaussian, with and without simple zeros, real and complex
// coefficients, degrees up to 50 and multiplicities up to 8.  The known
// zeros are the oracle: every distinct zero of multiplicity m must be the
// nearest of exactly m approximations, its cluster must carry a proven disk
// holding it and no other zero, the disks must keep their promise for the
// exact zeros, and distinct multiple zeros must lie in separate components.
#include <velquorin/zeros.h>

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using cd = std::complex<double>;

struct factor {
    double re, im; // a multiple of 1/2 in each part
    int m;
};

struct product {
    const char *name;
    std::vector<factor> zeros;
};

// Whether fl(a b) is a b exactly: with a = ma 2^ea, b = mb 2^eb and ma, mb
// odd, the product is a double exactly when ma mb < 2^53.
bool exactproduct(double a, double b)
{
    if (a == 0 || b == 0)
        return true;
    auto odd = [](double x) {
        int e;
        unsigned long long m =
            static_cast<unsigned long long>(std::ldexp(std::frexp(std::fabs(x), &e), 53));
        while (m % 2 == 0)
            m /= 2;
        return m;
    };
    unsigned long long p;
    return !__builtin_mul_overflow(odd(a), odd(b), &p) && p < (1ULL << 53);
}

// Whether fl(a + b) is a + b exactly (Knuth's two-sum leaves no error).
bool exactsum(double a, double b)
{
    double s = a + b, bb = s - a;
    return (a - (s - bb)) + (b - bb) == 0;
}

// The coefficients of prod (z - r)^m, highest power first, each operation
// checked to be exact (the test fails otherwise), so that the zeros of the
// doubles are exactly the r with their multiplicities.
std::vector<cd> exactcoeffs(const std::vector<factor> &zeros)
{
    std::vector<double> cr{1}, ci{0};
    bool exact = true;
    for (const factor &f : zeros) {
        for (int t = 0; t < f.m; t++) {
            std::vector<double> nr(cr.size() + 1, 0), ni(cr.size() + 1, 0);
            for (std::size_t k = 0; k < cr.size(); k++) {
                // n_k += c_k, n_(k+1) -= c_k r.
                double p[4] = {cr[k] * f.re, ci[k] * f.im, cr[k] * f.im, ci[k] * f.re};
                exact = exact && exactproduct(cr[k], f.re) && exactproduct(ci[k], f.im) &&
                        exactproduct(cr[k], f.im) && exactproduct(ci[k], f.re) &&
                        exactsum(p[0], -p[1]) && exactsum(p[2], p[3]) &&
                        exactsum(nr[k], cr[k]) && exactsum(ni[k], ci[k]) &&
                        exactsum(nr[k + 1], -(p[0] - p[1])) &&
                        exactsum(ni[k + 1], -(p[2] + p[3]));
                nr[k] += cr[k];
                ni[k] += ci[k];
                nr[k + 1] -= p[0] - p[1];
                ni[k + 1] -= p[2] + p[3];
            }
            cr = nr;
            ci = ni;
        }
    }
    EXPECT_TRUE(exact) << "a coefficient is not a double";
    std::vector<cd> c;
    for (std::size_t k = 0; k < cr.size(); k++)
        c.emplace_back(cr[k], ci[k]);
    return c;
}

// The products of the table.  "rotated" cases are others turned by i.
const product PRODUCTS[] = {
    {"(z-1)^3 (z+1)^3", {{1, 0, 3}, {-1, 0, 3}}},
    {"(z-1/2)^5 (z+2)^3 (z-3)", {{0.5, 0, 5}, {-2, 0, 3}, {3, 0, 1}}},
    {"(z-1)^4 (z+1)^4 (z-1/2)^4 (z+1/2)^4", {{1, 0, 4}, {-1, 0, 4}, {0.5, 0, 4}, {-0.5, 0, 4}}},
    {"(z-1)^8 (z+1/2)^7", {{1, 0, 8}, {-0.5, 0, 7}}},
    // Three where pairing the points above the axis in their order moves a
    // point from one cluster to the next.
    {"(z+1)^7 (z-1)^6 (z-2)", {{-1, 0, 7}, {1, 0, 6}, {2, 0, 1}}},
    {"(z+3/2)^6 (z+1/2)^7", {{-1.5, 0, 6}, {-0.5, 0, 7}}},
    {"(z+1)^7 (z+1/2)^6 (z-1)^4 (z-3/2)", {{-1, 0, 7}, {-0.5, 0, 6}, {1, 0, 4}, {1.5, 0, 1}}},
    {"(z^2-2z+2)^3 (z-2)^2", {{1, 1, 3}, {1, -1, 3}, {2, 0, 2}}},
    {"(z-i)^4 (z-1-i)^3 (z+2)^2 (z-1)", {{0, 1, 4}, {1, 1, 3}, {-2, 0, 2}, {1, 0, 1}}},
    // The origin's zeros are exact, a cluster of radius 0.
    {"z^3 (z-1)^4 (z+1/2)", {{0, 0, 3}, {1, 0, 4}, {-0.5, 0, 1}}},
    // Both points of the double zero stop on it to the bit.
    {"(z+1-i)^2 (z-1+2i)^3", {{-1, 1, 2}, {1, -2, 3}}},
    {"rotated (z-i/2)^5 (z+2i)^3 (z-3i)", {{0, 0.5, 5}, {0, -2, 3}, {0, 3, 1}}},
    {"rotated (z-i)^8 (z-i/2)^7", {{0, 1, 8}, {0, 0.5, 7}}},
    {"degree 50, real", {{1, 0, 8}, {-1, 0, 8}, {0.5, 0, 8}, {-0.5, 0, 8}, {0, 1, 6}, {0, -1, 6},
                         {1.5, 0, 3}, {-2, 0, 1}, {2, 0, 1}, {-1.5, 0, 1}}},
    {"degree 50, complex", {{0, 1, 8}, {1, 0, 8}, {-1, -1, 7}, {0.5, 0.5, 6}, {-1, 0, 5},
                            {0, -1, 4}, {2, 1, 3}, {-0.5, 1, 3}, {1, -1, 2}, {-2, 0, 1},
                            {1.5, 0, 1}, {0, 2, 1}, {1, 1, 1}}},
};

int nearest(const std::vector<factor> &zeros, cd z)
{
    int best = 0;
    for (std::size_t j = 1; j < zeros.size(); j++)
        if (std::abs(z - cd(zeros[j].re, zeros[j].im)) <
            std::abs(z - cd(zeros[best].re, zeros[best].im)))
            best = static_cast<int>(j);
    return best;
}

// Checks r against the known zeros of the product p.
void checkmultiple(const product &p, const vq::result &r)
{
    const double u = 0x1p-53;
    int n = 0;
    for (const factor &f : p.zeros)
        n += f.m;
    ASSERT_EQ(r.zeros.size(), static_cast<std::size_t>(n));
    ASSERT_EQ(r.cluster_of.size(), r.zeros.size());
    EXPECT_EQ(r.st, vq::status::unverified);

    // The count of each distinct zero, and the components of its
    // approximations: all of the same size m, one cluster.
    std::vector<int> count(p.zeros.size(), 0), group(p.zeros.size(), -2);
    for (std::size_t k = 0; k < r.zeros.size(); k++) {
        int j = nearest(p.zeros, r.zeros[k]);
        count[j]++;
        EXPECT_EQ(r.cluster[k], p.zeros[j].m) << "zero " << k << " near zero " << j;
        if (p.zeros[j].m > 1) {
            EXPECT_GE(r.cluster_of[k], 0);
            if (group[j] == -2)
                group[j] = r.cluster_of[k];
            EXPECT_EQ(r.cluster_of[k], group[j]) << "one cluster per multiple zero";
        }
    }
    for (std::size_t j = 0; j < p.zeros.size(); j++)
        EXPECT_EQ(count[j], p.zeros[j].m) << "zero " << j;

    // Each multiple zero: its cluster's size, a disk holding it and no
    // other zero, a centre near full accuracy and a radius of the size the
    // perturbation theory gives, (n u)^(1/m) times a small factor.
    std::vector<char> seen(r.clusters.size(), 0);
    for (std::size_t j = 0; j < p.zeros.size(); j++) {
        if (p.zeros[j].m < 2 || group[j] < 0)
            continue;
        const vq::cluster_disk &c = r.clusters[static_cast<std::size_t>(group[j])];
        seen[static_cast<std::size_t>(group[j])] = 1;
        cd z(p.zeros[j].re, p.zeros[j].im);
        EXPECT_EQ(c.size, p.zeros[j].m);
        for (std::size_t i = 0; i < p.zeros.size(); i++) {
            bool in = std::abs(cd(p.zeros[i].re, p.zeros[i].im) - c.centre) <= c.radius;
            EXPECT_EQ(in, i == j) << "zero " << i << " against the disk of zero " << j;
        }
        EXPECT_LE(std::abs(c.centre - z), 1e-13 * std::max(1.0, std::abs(z)));
        EXPECT_LE(c.radius, std::pow(n * u, 1.0 / p.zeros[j].m) * std::max(1.0, std::abs(z)));
    }
    for (char s : seen)
        EXPECT_TRUE(s) << "a cluster of no multiple zero";

    // The disks' promise for the exact zeros: each in the union, and a
    // component of k disks holding k of them, counted with multiplicity.
    std::vector<int> label(r.zeros.size());
    for (std::size_t k = 0; k < label.size(); k++)
        label[k] = static_cast<int>(k);
    for (bool changed = true; changed;) {
        changed = false;
        for (std::size_t a = 0; a < label.size(); a++)
            for (std::size_t b = 0; b < label.size(); b++)
                if (label[b] < label[a] &&
                    std::abs(r.zeros[a] - r.zeros[b]) <= r.radius[a] + r.radius[b]) {
                    label[a] = label[b];
                    changed = true;
                }
    }
    std::vector<int> disks(label.size(), 0), held(label.size(), 0);
    for (int g : label)
        disks[static_cast<std::size_t>(g)]++;
    for (const factor &f : p.zeros) {
        int in = -1;
        for (std::size_t k = 0; k < r.zeros.size(); k++)
            if (std::abs(r.zeros[k] - cd(f.re, f.im)) <= r.radius[k])
                in = label[k];
        ASSERT_GE(in, 0) << "a zero outside every disk";
        held[static_cast<std::size_t>(in)] += f.m;
    }
    EXPECT_EQ(disks, held);
}

TEST(MultipleZeros, RightCountsProvenClustersOnProducts)
{
    for (const product &p : PRODUCTS) {
        SCOPED_TRACE(p.name);
        std::vector<cd> a = exactcoeffs(p.zeros);
        checkmultiple(p, vq::find_zeros(a));
        // Ordered, the clusters follow their zeros.
        vq::options opt;
        opt.order = vq::ordering::modulus;
        checkmultiple(p, vq::find_zeros(a, opt));
    }
}

// A region that keeps one multiple zero of two keeps its cluster alone,
// renumbered.
TEST(MultipleZeros, RegionKeepsClustersWhole)
{
    std::vector<cd> a = exactcoeffs({{1, 0, 3}, {-1, 0, 3}});
    vq::options opt;
    opt.where = vq::region::re_at_least(0);
    vq::result r = vq::find_zeros(a, opt);
    ASSERT_EQ(r.zeros.size(), 3u);
    ASSERT_EQ(r.clusters.size(), 1u);
    EXPECT_EQ(r.clusters[0].size, 3);
    EXPECT_EQ(r.clusters[0].centre, cd(1, 0));
    for (std::size_t k = 0; k < 3; k++)
        EXPECT_EQ(r.cluster_of[k], 0);
    EXPECT_EQ(r.region_inside, 3);
}

// Simple zeros have no cluster, and their results are as before: every
// cluster_of entry -1, no clusters.
TEST(MultipleZeros, SimpleZerosHaveNoClusters)
{
    std::vector<cd> a = exactcoeffs({{1, 0, 1}, {-1, 0, 1}, {0.5, 1, 1}, {2, -1, 1}});
    vq::result r = vq::find_zeros(a);
    EXPECT_EQ(r.st, vq::status::verified);
    EXPECT_TRUE(r.clusters.empty());
    for (int c : r.cluster_of)
        EXPECT_EQ(c, -1);
}

} // namespace
