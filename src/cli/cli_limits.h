// The limits and timings of vqroots, in one place (not "limits.h", which
// would stand in for the C library's header in every file of this folder).
#ifndef VQ_CLI_CLI_LIMITS_H
#define VQ_CLI_CLI_LIMITS_H

#include <chrono>
#include <cstddef>

namespace vqcli {

// The largest degree any reader accepts (an exponent in an expression
// included); beyond it an input is rejected rather than allocated.  A
// million is far beyond what the solver finishes in reasonable time, and
// its coefficients take 16 MB.
constexpr int max_degree = 1000000;

// JSON nested deeper than this is bad input: no polynomial needs more than
// three levels, and the reader's tree stays shallow.
constexpr std::size_t max_json_depth = 64;

// At most this many values (numbers, arrays, ...) in one JSON input: room
// for a polynomial of max_degree in pairs, and a bound on the memory its
// tree takes (about 100 bytes a value).
constexpr std::size_t max_json_values = 3 * (std::size_t(max_degree) + 1);

// A piece of input quoted in a message is cut to this many characters.
constexpr std::size_t max_quoted = 24;

// Inputs with errors reported one by one before the rest are only counted.
constexpr int max_reported_errors = 20;

// The most bytes read from all inputs of a run, and the most bytes of
// output, unless --max-input / --max-output say otherwise: room for a
// polynomial of max_degree in any form (pairs of 17-digit numbers take
// about 40 MB) many times over, and a stop before an endless input
// (/dev/zero) or an output nobody meant (a thousand zeros to a hundred
// thousand digits) fills the memory or the disk.
constexpr std::size_t default_max_input = std::size_t(1) << 30;  // 1 GiB
constexpr std::size_t default_max_output = std::size_t(1) << 30; // 1 GiB

// Polynomials are solved and written this many per thread at a time: enough
// that every thread stays busy to the end of a group, few enough that the
// results waiting to be written take little memory and progress moves.
constexpr std::size_t polynomials_per_thread = 16;

// Progress appears once the solving has taken this long (and standard
// error is a terminal), and is then updated this often.
constexpr auto progress_delay = std::chrono::milliseconds(500);
constexpr auto progress_period = std::chrono::milliseconds(200);

// Expanding an expression exactly (products and powers of polynomials with
// rational coefficients) stops with an error beyond these: the word
// multiplications of all its products (a tenth of a second of work, 0.7 s
// under AddressSanitizer), the bits of
// one number (a decimal exponent near 150,000), the degree of anything
// multiplied out.
constexpr unsigned long long max_expansion_work = 40000000ULL;
constexpr std::size_t max_exact_bits = std::size_t(1) << 19;
constexpr int max_expanded_degree = 100000;

} // namespace vqcli

#endif
