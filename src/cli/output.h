// The writers of vqroots: the solved polynomials as a table, CSV, JSON,
// plain numbers or an SVG plot, each into a string.
#ifndef VQ_CLI_OUTPUT_H
#define VQ_CLI_OUTPUT_H

#include "readers.h"

#include <velquorin/zeros.h>

#include <optional>
#include <string>
#include <vector>

namespace vqcli {

enum class output_format { table, csv, json, plain };
enum class sort_key { found, modulus, real, imag };

// What the writers show of one polynomial.
struct solved {
    const polynomial *poly;       // the input, with its name and line
    std::string label;            // how the table and the plot call it
    vq::result result;            // from vq::find_zeros
    std::vector<std::size_t> shown; // indices of result.zeros to print, in order
    std::optional<std::string> region; // the --region text, when one was given
};

// shown_clusters (svg.cpp): the indices into result.clusters of the
// clusters with a zero among those shown, increasing.
std::vector<int> shown_clusters(const solved &s);

// parse_region: a region as --region writes it (docs/vqroots.md):
//   real-axis | unit-disk | upper | lower | left | right
//   disk:CX,CY,R | rect:X0,X1,Y0,Y1
// the numbers in C syntax, inf and -inf allowed as rectangle bounds.
//   [in]  text   the option's value
//   [out] out    the region, on success
// Returns "" on success, else what is wrong with text.
std::string parse_region(const std::string &text, vq::region &out);

// The indices of r's zeros to print: all of them, or (real_only) those whose
// disk |z - zero| <= radius meets the real axis, |imag| <= radius; in the
// library's order for modulus and real (vq::order_of: ties by real then
// imaginary part, then by index), by imaginary then real part then index
// for imag, as found for found.
std::vector<std::size_t> select_zeros(const vq::result &r, sort_key key, bool real_only);

// x as text: the shortest form that reads back to the same double
// (digits 0) or digits significant digits; "inf", "-inf", "nan" as such.
std::string format_double(double x, int digits);

// The output a polynomial at a time: output_begin, then output_one for each
// polynomial (number counts from 1, in input order), then output_end; the
// pieces together are write_output's text.  Each zero's radius is printed
// about its parts as printed (decimal.h), rounded up, and it is verified
// only with a finite radius.
std::string output_begin(output_format format);
std::string output_one(const solved &s, std::size_t number, output_format format, int digits);
std::string output_end(output_format format);

// The whole output for all polynomials, in the given format.
std::string write_output(const std::vector<solved> &all, output_format format, int digits);

// A JSON string of s, quotes included; bytes that are not UTF-8 become the
// replacement character.
std::string json_string(const std::string &s);

// s followed by spaces to width characters (s itself when it is as long).
std::string pad(std::string s, std::size_t width);

// An upper bound of the bytes the output of these polynomials takes, in
// any format, from their degrees and names alone (before solving); region
// is the --region text, empty without one.
std::size_t output_bound(const std::vector<polynomial> &polys, const std::vector<std::string> &labels,
                         output_format format, int digits, const std::string &region);

// The bytes a polynomial's region text and counts can add to any format
// (the table's line or JSON's keys; the text escaped at most six to one).
std::size_t region_bound(const std::string &region);

// An SVG drawing of the shown zeros of all polynomials and their disks.
std::string write_svg(const std::vector<solved> &all);

// The line of the table for --region: "region TEXT: K zeros proven inside,
// M undecided (on or near the boundary)", K and M counted with
// multiplicity; the region holds between K and K + M zeros.
std::string region_line(const std::string &region, int inside, int undecided);

// The same for a polynomial's JSON object: `, "region": TEXT,
// "region_inside": K, "region_undecided": M`.
std::string region_keys(const std::string &region, int inside, int undecided);

// The names printed for a status ("verified", ...), a realness ("real",
// "nonreal", "undecided") and a placement ("inside", "undecided").
const char *status_name(vq::status s);
const char *realness_name(vq::realness r);
const char *placement_name(vq::placement p);

} // namespace vqcli

#endif
