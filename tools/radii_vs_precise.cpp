// radii_vs_precise: an independent check of the front end's disks on the
// hard families: every zero the precise component proves (Arb balls, 30
// digits, on the same doubles taken exactly) must lie in a disk of
// vq::find_zeros.  One line per polynomial; reads the lines of
// tools/hard_families.py (name, degree, then the parts of each coefficient,
// highest power first).  Not part of the build; it needs the precise
// component (libflint-arb-dev, libflint-dev, libmpfr-dev) and a built tree:
//
//   cmake -S . -B build && cmake --build build --parallel
//   g++ -O2 -std=c++17 -Isrc/zeros/include -Isrc/precise/include -Ibuild/include
//       tools/radii_vs_precise.cpp build/src/precise/libprecise.a
//       build/src/zeros/libzeros.a build/src/zerofinder/libzerofinder.a
//       -lflint-arb -lflint -lmpfr -lgmp -pthread -o build/radii_vs_precise
//   /usr/bin/python3 tools/hard_families.py | build/radii_vs_precise
//
// A proven zero counts as inside when its centre lies within the double
// disk's radius (times 1 + 1e-12, for the rounding of the distance) plus
// its own radius.
#include <velquorin/precise.h>
#include <velquorin/zeros.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

int main()
{
    std::string line;
    int bad = 0;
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
        vq::result r = vq::find_zeros(a);
        vq::precise_options po;
        po.digits = 30;
        vq::precise_result p = vq::find_zeros_precise(a, po);
        int outside = 0, total = 0;
        for (const vq::precise_zero &z : p.zeros) {
            total += z.multiplicity;
            bool inside = false;
            for (std::size_t k = 0; k < r.zeros.size() && !inside; k++)
                inside = std::abs(z.value - r.zeros[k]) <=
                         r.radius[k] * (1 + 1e-12) + z.radius_d;
            outside += !inside;
        }
        std::printf("%s: status %d, precise status %d, %zu proven disks holding %d "
                    "zeros, %d outside every disk of find_zeros\n",
                    name.c_str(), static_cast<int>(r.st), static_cast<int>(p.st),
                    p.zeros.size(), total, outside);
        bad += outside > 0 || total != n;
    }
    return bad ? 1 : 0;
}
