// Reading the benchmark corpus (bench/corpus/corpus.txt) and its reference
// zeros (bench/corpus/refs.txt).  Both are blocks of the form
//     poly NAME FAMILY DEGREE REAL
// followed by one "re im" line per coefficient (DEGREE + 1 of them, highest
// power first) or per reference zero (DEGREE of them).
#ifndef VELQUORIN_BENCH_CORPUS_H
#define VELQUORIN_BENCH_CORPUS_H

#include <string>
#include <vector>

struct benchpoly {
    std::string name;
    std::string family;
    int degree = 0;
    bool real = false;                // every imaginary part is 0
    std::vector<double> cr, ci;       // coefficients, or zeros in a refs file
    std::vector<long double> lr, li;  // the same values read as long double
};

// readblocks: reads every block of the file at path into out, in file order.
//   [in]  path   file to read
//   [in]  zeros  true for a refs file (DEGREE lines a block), false for a
//                corpus (DEGREE + 1 lines)
//   [out] out    the blocks; cleared first
// Returns 0, or 1 when the file cannot be opened or a block is malformed (a
// message naming the line then goes to standard error).
int readblocks(const std::string &path, bool zeros, std::vector<benchpoly> &out);

#endif
