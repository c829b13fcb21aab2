// The writers of vqroots for zeros to more digits than a double holds
// (--digits above 17, --exact): the results of the precise component as a
// table, CSV, JSON or plain numbers.  Built only with that component.
#ifndef VQ_CLI_PRECISE_OUTPUT_H
#define VQ_CLI_PRECISE_OUTPUT_H

#include "output.h"

#include <velquorin/precise.h>

#include <optional>
#include <string>
#include <vector>

namespace vqcli {

// What the writers show of one polynomial solved by the precise component.
struct solved_precise {
    const polynomial *poly;    // the input, with its name and line
    std::string label;         // how the table calls it
    vq::precise_result result; // from vq::find_zeros_precise or find_zeros_exact
    std::vector<std::size_t> shown; // indices of result.zeros to print, in order
    std::optional<std::string> region; // the --region text, when one was given
};

// The indices of r's zeros in the order key asks, compared on each zero's
// nearest double (precise_zero::value) as select_zeros compares; equal
// doubles keep the found order.
std::vector<std::size_t> order_precise(const vq::precise_result &r, sort_key key);

const char *zero_kind_name(vq::zero_kind k);

// A zero as printed: its parts, and the radius of the disk about them that
// holds the zero (the component's radius about its own centre, plus the
// rounding of each part to the digits, rounded up to three digits).  A
// part much smaller than the zero's modulus keeps only the digits above
// that radius, and one the disk reaches across 0 from is printed 0; what
// either change moves the part is added to the radius too.
struct shown_zero {
    std::string re, im, radius;
};
shown_zero shown_precise(const vq::precise_zero &z, int digits);
// shown_precise for every zero of s, in the result's order; with real
// coefficients, two rows printed as mirror images both take the larger
// radius, so that conjugate pairs print symmetrically.
std::vector<shown_zero> shown_all(const solved_precise &s, int digits);

// The output a polynomial at a time, as output_begin, output_one and
// output_end in output.h; digits is the number of digits asked.  With a
// region (--region) the table has the region's line, CSV a last column
// region, and JSON the keys region, region_inside and region_undecided of
// the polynomial and region of each zero, as for doubles; without one the
// output has none of them.
std::string precise_output_begin(output_format format, bool region);
std::string precise_output_one(const solved_precise &s, std::size_t number, output_format format,
                               int digits);
std::string precise_output_end(output_format format);

// An upper bound of the bytes of the output, from the degrees and the
// --region text alone (region empty without one).
std::size_t precise_output_bound(const std::vector<polynomial> &polys, output_format format,
                                 int digits, const std::string &region);

// The whole output for all polynomials, in the given format; digits is the
// number of digits asked (printed in the table header and in JSON); the
// CSV header has the region column when the first polynomial has a region.
std::string write_precise_output(const std::vector<solved_precise> &all, output_format format,
                                 int digits);

} // namespace vqcli

#endif
