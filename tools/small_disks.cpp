// small_disks: the disks and the accuracy of vq::find_zeros on many random
// small polynomials (tools/small_families.py), against the zeros the
// precise component proves on the same doubles (Arb balls, 30 digits).  Per
// family: polynomials, how many verified, proven zeros lying in no disk
// (must be 0), and the relative error of the nearest returned zero to each
// proven simple zero in units of 2^-53 (and how many are not the double
// nearest to the proven centre): the largest where the condition
// kappa = sum |a_k| |r|^k / (|r| |p'(r)|) is below 1e3, and the largest of
// error / kappa over all (rounding gives about n units of kappa at most).
// Not part of the build; it needs the precise component and a built tree:
//
//   g++ -O2 -std=c++17 -Isrc/zeros/include -Isrc/precise/include -Ibuild/include
//       tools/small_disks.cpp build/src/precise/libprecise.a
//       build/src/zeros/libzeros.a build/src/zerofinder/libzerofinder.a
//       -lflint-arb -lflint -lmpfr -lgmp -pthread -o build/small_disks
//   /usr/bin/python3 tools/small_families.py | build/small_disks
//
// A proven zero counts as inside when its centre lies within the disk's
// radius (times 1 + 1e-12, for the rounding of the distance) plus its own
// radius.  Exit status 1 when any proven zero lies outside every disk.
#include <velquorin/precise.h>
#include <velquorin/zeros.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <sstream>
#include <string>

namespace {

struct tally {
    int polys = 0, verified = 0, zeros = 0, outside = 0, missing = 0, offround = 0;
    double worstwell = 0, worstratio = 0;
};

// kappa(r) for coefficients a (highest power first), in long double.
long double condition(const std::vector<std::complex<double>> &a, std::complex<double> r)
{
    std::complex<long double> z(r.real(), r.imag()), p = 0, d = 0;
    long double m = 0, az = std::abs(z);
    for (const auto &c : a) {
        d = d * z + p;
        p = p * z + std::complex<long double>(c.real(), c.imag());
        m = m * az + std::abs(std::complex<long double>(c.real(), c.imag()));
    }
    long double den = az * std::abs(d);
    return den > 0 ? m / den : HUGE_VALL;
}

} // namespace

int main()
{
    std::map<std::string, tally> fam;
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream in(line);
        std::string name;
        int n;
        if (!(in >> name >> n))
            continue;
        std::vector<std::complex<double>> a(static_cast<std::size_t>(n) + 1);
        for (auto &c : a) {
            std::string re, im;
            in >> re >> im;
            c = {std::strtod(re.c_str(), nullptr), std::strtod(im.c_str(), nullptr)};
        }
        tally &t = fam[name];
        vq::result r = vq::find_zeros(a);
        vq::precise_options po;
        po.digits = 30;
        vq::precise_result p = vq::find_zeros_precise(a, po);
        t.polys++;
        t.verified += r.st == vq::status::verified;
        int total = 0;
        for (const vq::precise_zero &z : p.zeros) {
            total += z.multiplicity;
            bool inside = false;
            double best = HUGE_VAL;
            for (std::size_t k = 0; k < r.zeros.size(); k++) {
                double d = std::abs(z.value - r.zeros[k]);
                best = std::min(best, d);
                inside = inside || d <= r.radius[k] * (1 + 1e-12) + z.radius_d;
            }
            t.outside += !inside;
            if (!inside)
                std::printf("outside: %s degree %d zero (%a, %a)\n", name.c_str(), n,
                            z.value.real(), z.value.imag());
            if (z.multiplicity != 1 || std::abs(z.value) == 0)
                continue;
            t.offround += best > 0;
            double units = best / std::abs(z.value) / 0x1p-53;
            double kappa = static_cast<double>(condition(a, z.value));
            if (kappa < 1e3)
                t.worstwell = std::max(t.worstwell, units);
            t.worstratio = std::max(t.worstratio, units / std::max(kappa, 1.0));
        }
        t.zeros += total;
        t.missing += total != n;
    }
    int bad = 0;
    std::printf("family\tpolys\tverified\tproven_zeros\toutside\tprecise_incomplete\t"
                "not_nearest\tmax_units_kappa<1e3\tmax_units/kappa\n");
    for (const auto &f : fam) {
        const tally &t = f.second;
        std::printf("%s\t%d\t%d\t%d\t%d\t%d\t%d\t%.2f\t%.3f\n", f.first.c_str(), t.polys,
                    t.verified, t.zeros, t.outside, t.missing, t.offround, t.worstwell,
                    t.worstratio);
        bad += t.outside;
    }
    return bad ? 1 : 0;
}
