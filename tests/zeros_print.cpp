// zeros_print: vq::find_zeros on polynomials read from standard input, its
// results written to standard output, all numbers as C99 hexadecimal floats
// (exact both ways), for checks written in other languages.
//
// Input, one polynomial per line:
//   sweeps size re_0 im_0 re_1 im_1 ... re_(size-1) im_(size-1)
// with index 0 the highest power and sweeps the max_sweeps option.
// Output, for each polynomial:
//   status count
//   then count lines: re im radius cluster
//   then "clusters" k, and k lines: size centre_re centre_im radius (the
//   cluster disks)
// Exits 1 on a line it cannot read.
#include <velquorin/zeros.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

int main()
{
    std::string line;
    int lineno = 0;
    while (std::getline(std::cin, line)) {
        lineno++;
        if (line.empty())
            continue;
        std::istringstream in(line);
        int sweeps = 0;
        std::size_t size = 0;
        if (!(in >> sweeps >> size)) {
            std::fprintf(stderr, "zeros_print: line %d: expected sweeps and size\n", lineno);
            return 1;
        }
        std::vector<std::complex<double>> a(size);
        for (std::size_t k = 0; k < size; k++) {
            std::string re, im;
            if (!(in >> re >> im)) {
                std::fprintf(stderr, "zeros_print: line %d: coefficient %zu missing\n",
                             lineno, k);
                return 1;
            }
            a[k] = {std::strtod(re.c_str(), nullptr), std::strtod(im.c_str(), nullptr)};
        }
        vq::options opt;
        opt.max_sweeps = sweeps;
        vq::result r = vq::find_zeros(a, opt);
        std::printf("%d %zu\n", static_cast<int>(r.st), r.zeros.size());
        for (std::size_t k = 0; k < r.zeros.size(); k++)
            std::printf("%a %a %a %d\n", r.zeros[k].real(), r.zeros[k].imag(),
                        r.radius[k], r.cluster[k]);
        std::printf("clusters %zu\n", r.clusters.size());
        for (const vq::cluster_disk &c : r.clusters)
            std::printf("%d %a %a %a\n", c.size, c.centre.real(), c.centre.imag(), c.radius);
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
