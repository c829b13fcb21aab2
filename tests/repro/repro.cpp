// Runs every polynomial of a corpus file through velquorin() and prints what
// came back as IEEE bit patterns, so that two builds can be compared bit for
// bit with a plain diff.
//
// Corpus file: lines starting with '#' and empty lines are ignored; each
// polynomial is a line "poly NAME DEGREE" followed by DEGREE + 1 lines
// "RE IM", the bit patterns of the real and imaginary parts in 16 hex digits,
// index 0 the highest power.
//
// Output, per polynomial:
//   poly NAME DEGREE result K
//   echo TEXT                  what the call wrote to std::cout
//   zero J RE IM               for J = 0..K-1, bit patterns
//   untouched yes|no           the entries from K on kept their marker
//   inputs unchanged|changed   the coefficient arrays after the call
//
// Usage: velquorin_repro CORPUS   (results to standard output; exit code 1
// when the corpus cannot be read)
#include <velquorin/velquorin.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

static std::uint64_t tobits(double x)
{
    std::uint64_t u;
    std::memcpy(&u, &x, sizeof u);
    return u;
}

static double frombits(std::uint64_t u)
{
    double x;
    std::memcpy(&x, &u, sizeof x);
    return x;
}

static bool readhex(std::istream &in, std::uint64_t &u)
{
    std::string tok;
    if (!(in >> tok) || tok.size() != 16)
        return false;
    u = 0;
    for (char c : tok) {
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else
            return false;
        u = u * 16 + static_cast<std::uint64_t>(d);
    }
    return true;
}

// A marker for the zero entries that the call must leave alone.
static const std::uint64_t MARKER = 0x7ff8dead0000beefull;  // a NaN with a payload

static void run(const std::string &name, int degree, const std::vector<double> &re,
                const std::vector<double> &im)
{
    std::vector<double> opr(re), opi(im);
    std::size_t nz = degree > 0 ? static_cast<std::size_t>(degree) : 1;
    std::vector<double> zr(nz, frombits(MARKER)), zi(nz, frombits(MARKER));

    std::ostringstream echo;
    std::streambuf *old = std::cout.rdbuf(echo.rdbuf());
    int k = velquorin(opr.data(), opi.data(), degree, zr.data(), zi.data());
    std::cout.rdbuf(old);

    std::printf("poly %s %d result %d\n", name.c_str(), degree, k);
    std::printf("echo %s\n", echo.str().c_str());
    for (int j = 0; j < k; j++)
        std::printf("zero %d %016" PRIx64 " %016" PRIx64 "\n", j, tobits(zr[j]), tobits(zi[j]));
    bool untouched = true;
    for (std::size_t j = k > 0 ? static_cast<std::size_t>(k) : 0; j < nz; j++)
        if (tobits(zr[j]) != MARKER || tobits(zi[j]) != MARKER)
            untouched = false;
    std::printf("untouched %s\n", untouched ? "yes" : "no");
    bool same = std::memcmp(opr.data(), re.data(), re.size() * sizeof(double)) == 0 &&
                std::memcmp(opi.data(), im.data(), im.size() * sizeof(double)) == 0;
    std::printf("inputs %s\n", same ? "unchanged" : "changed");
}

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: velquorin_repro CORPUS\n");
        return 1;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "velquorin_repro: cannot read %s\n", argv[1]);
        return 1;
    }
    std::string line;
    int lineno = 0;
    int count = 0;
    while (std::getline(in, line)) {
        lineno++;
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream head(line);
        std::string word, name;
        int degree;
        if (!(head >> word >> name >> degree) || word != "poly" || degree < 0) {
            std::fprintf(stderr, "velquorin_repro: %s:%d: expected \"poly NAME DEGREE\"\n",
                         argv[1], lineno);
            return 1;
        }
        std::vector<double> re(static_cast<std::size_t>(degree) + 1);
        std::vector<double> im(re.size());
        for (std::size_t j = 0; j < re.size(); j++) {
            std::uint64_t ur, ui;
            if (!std::getline(in, line)) {
                std::fprintf(stderr, "velquorin_repro: %s: %s ends early\n", argv[1],
                             name.c_str());
                return 1;
            }
            lineno++;
            std::istringstream cl(line);
            if (!readhex(cl, ur) || !readhex(cl, ui)) {
                std::fprintf(stderr, "velquorin_repro: %s:%d: expected two bit patterns\n",
                             argv[1], lineno);
                return 1;
            }
            re[j] = frombits(ur);
            im[j] = frombits(ui);
        }
        run(name, degree, re, im);
        count++;
    }
    if (count == 0) {
        std::fprintf(stderr, "velquorin_repro: %s holds no polynomial\n", argv[1]);
        return 1;
    }
    return 0;
}
