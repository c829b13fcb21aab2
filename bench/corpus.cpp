/*
 * Reads a text file of polynomial blocks, each a header line followed by one number pair per line,
 * into benchpoly records. One loop serves both coefficient and reference files. The first
 * malformed block stops the read with a message, and the blocks completed before it stay in out.
 */
#include "corpus.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

int readblocks(const std::string &path, bool zeros, std::vector<benchpoly> &out)
{
    out.clear();
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "%s: cannot open\n", path.c_str());
        return 1;
    }
    std::string line;
    long lineno = 0;
    while (std::getline(in, line)) {
        lineno++;
        // Blank and # lines are skipped only between blocks; inside a block they fail as a missing
        // pair.
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream head(line);
        std::string tag;
        benchpoly p;
        int real = 0;
        if (!(head >> tag >> p.name >> p.family >> p.degree >> real) || tag != "poly" ||
            p.degree < 0) {
            std::fprintf(stderr, "%s:%ld: expected 'poly NAME FAMILY DEGREE REAL'\n",
                         path.c_str(), lineno);
            return 1;
        }
        p.real = real != 0;
        // Degree 3 means 3 lines of zeros but 4 of coefficients.
        int count = zeros ? p.degree : p.degree + 1;
        for (int k = 0; k < count; k++) {
            lineno++;
            std::string a, b;
            if (!std::getline(in, line) || !(std::istringstream(line) >> a >> b)) {
                std::fprintf(stderr, "%s:%ld: expected 're im'\n", path.c_str(), lineno);
                return 1;
            }
            p.cr.push_back(std::strtod(a.c_str(), nullptr));
            p.ci.push_back(std::strtod(b.c_str(), nullptr));
            // Parsed again from the text, because widening the double would not bring back the
            // digits it rounded away.
            p.lr.push_back(std::strtold(a.c_str(), nullptr));
            p.li.push_back(std::strtold(b.c_str(), nullptr));
        }
        out.push_back(std::move(p));
    }
    return 0;
}
