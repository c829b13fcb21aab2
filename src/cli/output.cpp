// Table, CSV, JSON and plain output of the solved polynomials.
#include "output.h"
#include "decimal.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace vqcli {

// The names go into the CSV and JSON unescaped, so a new one must hold no comma, quote or
// backslash. The switch has no default, which lets a compiler warn about an enumerator left out; a
// value outside the enum falls through to "unknown".
const char *status_name(vq::status s)
{
    switch (s) {
    case vq::status::verified: return "verified";
    case vq::status::unverified: return "unverified";
    case vq::status::leading_zero: return "leading_zero";
    case vq::status::not_finite: return "not_finite";
    case vq::status::bad_region: return "bad_region";
    case vq::status::multiple: return "multiple";
    case vq::status::cluster: return "cluster";
    case vq::status::bad_coefficient: return "bad_coefficient";
    }
    return "unknown";
}

const char *realness_name(vq::realness r)
{
    switch (r) {
    case vq::realness::real: return "real";
    case vq::realness::nonreal: return "nonreal";
    case vq::realness::undecided: return "undecided";
    }
    return "undecided";
}

const char *placement_name(vq::placement p)
{
    // Any value other than inside prints as undecided, so a placement added later would need its
    // own case here.
    return p == vq::placement::inside ? "inside" : "undecided";
}

// Returns indices and leaves r as it is, because radius, cluster and the other per-zero arrays are
// looked up by the same index. The order is built for all zeros first and filtered afterwards, so
// real_only never changes the relative order.
std::vector<std::size_t> select_zeros(const vq::result &r, sort_key key, bool real_only)
{
    // The library's orders (the same keys on every build); by imaginary
    // part, which the library has not, here, ties by real part then index.
    std::vector<std::size_t> order;
    if (key == sort_key::modulus || key == sort_key::real) {
        order = vq::order_of(r.zeros, key == sort_key::modulus ? vq::ordering::modulus
                                                               : vq::ordering::real_imag);
    } else {
        order.resize(r.zeros.size());
        for (std::size_t k = 0; k < order.size(); ++k)
            order[k] = k;
        // For sort_key::found the order stays 0, 1, 2 and so on.
        if (key == sort_key::imag)
            std::sort(order.begin(), order.end(), [&r](std::size_t a, std::size_t b) {
                const std::complex<double> za = r.zeros[a], zb = r.zeros[b];
                // The zeros 1+2i, 3-1i, 0+2i come out as 1, 2, 0: -1 is the least imaginary part,
                // then the tie at 2 goes to the smaller real part. The final tie on the index
                // makes the result unique, which std::sort alone, not being stable, would not.
                if (za.imag() != zb.imag())
                    return za.imag() < zb.imag();
                if (za.real() != zb.real())
                    return za.real() < zb.real();
                return a < b;
            });
    }
    std::vector<std::size_t> idx;
    // Compares with the stored radius, not the printed one, so the selection doesn't depend on
    // digits. A zero with an infinite radius passes, since its disk can't rule out the real axis.
    for (std::size_t k : order)
        if (!real_only || std::fabs(r.zeros[k].imag()) <= r.radius[k])
            idx.push_back(k);
    return idx;
}

std::string format_double(double x, int digits)
{
    if (std::isnan(x))
        return "nan";
    if (std::isinf(x))
        return x < 0 ? "-inf" : "inf";
    // The result's error code is not looked at, so the text has to fit: a sign, a point and an
    // exponent such as e-308 add 7 characters to the digits, which allows up to 57 digits.
    char buf[64];
    // std::to_chars ignores the locale, so the decimal mark is a point and can't be taken for a
    // CSV separator. The general format drops trailing zeros: 0.5 with 3 digits is "0.5", while
    // 2.0/3 is "0.667".
    const auto r = digits > 0
                       ? std::to_chars(buf, buf + sizeof buf, x, std::chars_format::general, digits)
                       : std::to_chars(buf, buf + sizeof buf, x);
    return std::string(buf, r.ptr);
}

std::string json_string(const std::string &s)
{
    // -1 keeps the string on one line and false leaves UTF-8 unescaped. The replace handler
    // matters because the default one throws on bytes that are not UTF-8, which a file name may
    // contain.
    return nlohmann::json(s).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Counts bytes, and adds no space to a text that already fills width; columns stay apart only if
// the caller passes more than the widest text needs.
std::string pad(std::string s, std::size_t width)
{
    if (s.size() < width)
        s.append(width - s.size(), ' ');
    return s;
}

namespace {

// A number for JSON, which has no infinity: an infinite radius is null.
std::string json_number(double x, int digits)
{
    // NaN becomes null too.
    return std::isfinite(x) ? format_double(x, digits) : "null";
}

// Zero k is verified: alone in its disk, and the disk bounded (a disk of
// radius +inf is the whole plane, which proves nothing about where it is).
bool verified(const vq::result &r, std::size_t k)
{
    return r.cluster[k] == 1 && std::isfinite(r.radius[k]);
}

// The radius about zero k as printed with digits (decimal.h).
double shown_radius(const vq::result &r, std::size_t k, int digits)
{
    return printed_radius(r.zeros[k], r.radius[k], digits);
}

// The 1-based number of the cluster of zero k, or 0 for none.
int cluster_number(const solved &s, std::size_t k)
{
    // cluster_of holds 0-based indices into clusters, with -1 for none, so adding 1 gives both the
    // printed number and the 0. The size test covers a result whose cluster_of is shorter than its
    // zeros.
    return k < s.result.cluster_of.size() ? s.result.cluster_of[k] + 1 : 0;
}

// The radius of cluster disk d about its centre as printed with digits.
double shown_radius(const vq::cluster_disk &d, int digits)
{
    return printed_radius(d.centre, d.radius, digits);
}

// The five cluster columns of zero k's CSV row: empty for a zero in none.
std::string cluster_fields(const solved &s, std::size_t k, int digits)
{
    int c = cluster_number(s, k);
    // Four commas make five empty fields, which keeps every row as wide as the header.
    if (c == 0)
        return ",,,,";
    const vq::cluster_disk &d = s.result.clusters[static_cast<std::size_t>(c - 1)];
    return std::to_string(c) + "," + std::to_string(d.size) + "," +
           format_double(d.centre.real(), digits) + "," +
           format_double(d.centre.imag(), digits) + "," +
           format_up(shown_radius(d, digits), digits);
}

// Builds the closing lines of a table. The counts run over all zeros, not only the shown ones,
// since the status is about the whole polynomial.
std::string status_line(const solved &s)
{
    const vq::result &r = s.result;
    const std::size_t n = r.zeros.size();
    std::size_t overlapping = 0, unbounded = 0;
    for (std::size_t k = 0; k < n; ++k) {
        // An unbounded disk is counted here only, even if its cluster is larger than 1, so no zero
        // appears under both reasons.
        if (!std::isfinite(r.radius[k]))
            ++unbounded;
        else if (r.cluster[k] != 1)
            ++overlapping;
    }
    std::string line = "status: ";
    line += status_name(r.st);
    if (r.st == vq::status::verified) {
        line += n == 0 ? " (no zeros: a nonzero constant)"
                       : " (each of the " + std::to_string(n) + " zeros in a disk of its own)";
    } else {
        std::string why;
        if (overlapping)
            why = std::to_string(overlapping) + " of " + std::to_string(n) +
                  " zeros in overlapping disks: a multiple zero or a cluster";
        // The separator is written only when the first reason is present: with 5 zeros, 2
        // overlapping and 1 unbounded, the text has "2 of 5", then "; ", then "1 of 5".
        if (unbounded)
            why += (why.empty() ? "" : "; ") + std::to_string(unbounded) + " of " +
                   std::to_string(n) +
                   " zeros with no bounded disk (radius inf): beyond the range of doubles";
        line += " (" + why + ")";
    }
    if (s.shown.size() != n)
        line += "; " + std::to_string(s.shown.size()) + " shown";
    line += "\n";
    if (s.region)
        line += region_line(*s.region, r.region_inside, r.region_undecided);
    return line;
}

// Columns of the table: each zero's parts padded to the widest of the
// polynomial's, at least 8.
void table(std::string &out, const solved &s, std::size_t number, int digits)
{
    std::size_t width = 8;
    for (std::size_t k : s.shown)
        width = std::max({width, format_double(s.result.zeros[k].real(), digits).size(),
                          format_double(s.result.zeros[k].imag(), digits).size()});
    // The 2 extra characters are the gap between columns: if the longest part has 11 characters,
    // each column takes 13.
    width += 2;
    if (number > 1)
        out += "\n";
    out += "polynomial " + std::to_string(number) + " (" + printable(s.label) + "), degree " +
           std::to_string(s.poly->coefficients.size() - 1) + "\n";
    if (!s.shown.empty()) {
        out += "     #  " + pad("real", width) + pad("imag", width) + pad("radius", 11) +
               "cluster  verified  realness\n";
        for (std::size_t k : s.shown) {
            // The widths here match the header: 6 and 2 spaces for "     #  ", 7 and 2 for
            // "cluster  ", and "yes" or "no" filled to the 10 of "verified  ". Change one and the
            // other must follow.
            char num[16];
            std::snprintf(num, sizeof num, "%6zu  ", k + 1);
            char cluster[16];
            std::snprintf(cluster, sizeof cluster, "%7d  ", s.result.cluster[k]);
            // The radius is worked out for the centre at digits and only then cut to 3 digits,
            // upwards, so the short form is still a bound. Passing 3 to shown_radius instead would
            // answer for a centre that isn't the one printed.
            out += num + pad(format_double(s.result.zeros[k].real(), digits), width) +
                   pad(format_double(s.result.zeros[k].imag(), digits), width) +
                   pad(format_up(shown_radius(s.result, k, digits), 3), 11) + cluster +
                   (verified(s.result, k) ? "yes       " : "no        ") +
                   realness_name(s.result.real[k]) + "\n";
        }
    }
    // The clusters with a proven disk: centre, radius and their zeros.
    std::vector<int> cl = shown_clusters(s);
    if (!cl.empty()) {
        // (The headers are wider than the narrowest parts.)
        const std::size_t cw = std::max<std::size_t>(width, 13);
        out += "clusters (each disk |z - centre| <= radius holds exactly size zeros):\n";
        out += "     #  size  " + pad("centre real", cw) + pad("centre imag", cw) +
               pad("radius", 11) + "zeros\n";
        for (int c : cl) {
            const vq::cluster_disk &d = s.result.clusters[static_cast<std::size_t>(c)];
            char head[32];
            std::snprintf(head, sizeof head, "%6d  %4d  ", c + 1, d.size);
            // Lists only shown zeros, in the order of the rows above, so with a filter there can
            // be fewer numbers than size says.
            std::string members;
            for (std::size_t k : s.shown)
                if (cluster_number(s, k) == c + 1)
                    members += (members.empty() ? "" : " ") + std::to_string(k + 1);
            out += head + pad(format_double(d.centre.real(), digits), cw) +
                   pad(format_double(d.centre.imag(), digits), cw) +
                   pad(format_up(shown_radius(d, digits), 3), 11) + members + "\n";
        }
    }
    out += status_line(s);
}

// Writes ten fields and then the five of cluster_fields, in the order of the header from
// output_begin. All are numbers or fixed names, so nothing needs quoting. A polynomial with no
// shown zeros leaves no row at all, and its status doesn't appear.
void csv(std::string &out, const solved &s, std::size_t number, int digits)
{
    for (std::size_t k : s.shown)
        out += std::to_string(number) + "," + std::to_string(k + 1) + "," +
               format_double(s.result.zeros[k].real(), digits) + "," +
               format_double(s.result.zeros[k].imag(), digits) + "," +
               format_up(shown_radius(s.result, k, digits), digits) + "," +
               std::to_string(s.result.cluster[k]) + "," +
               (verified(s.result, k) ? "true" : "false") + "," + status_name(s.result.st) +
               "," + realness_name(s.result.real[k]) + "," +
               placement_name(s.result.in_region[k]) + "," + cluster_fields(s, k, digits) +
               "\n";
}

void json(std::string &out, const solved &s, std::size_t number, int digits)
{
    // The comma goes before an object, not after it, so nobody has to know which is last. This
    // relies on the first polynomial having number 1.
    out += number > 1 ? ",\n " : "\n ";
    out += "{\"polynomial\": " + std::to_string(number) +
           ", \"source\": " + json_string(s.poly->source) +
           ", \"line\": " + std::to_string(s.poly->line) +
           ", \"degree\": " + std::to_string(s.poly->coefficients.size() - 1) +
           ", \"status\": \"" + status_name(s.result.st) + "\"" +
           ", \"sweeps\": " + std::to_string(s.result.sweeps);
    // region_keys begins with its own comma, so the object stays valid with or without it.
    if (s.region)
        out += region_keys(*s.region, s.result.region_inside, s.result.region_undecided);
    out += ",\n  \"zeros\": [";
    for (std::size_t j = 0; j < s.shown.size(); ++j) {
        const std::size_t k = s.shown[j];
        const double radius = shown_radius(s.result, k, digits);
        out += j ? ",\n   " : "\n   ";
        out += "{\"index\": " + std::to_string(k + 1) +
               ", \"re\": " + json_number(s.result.zeros[k].real(), digits) +
               ", \"im\": " + json_number(s.result.zeros[k].imag(), digits) +
               ", \"radius\": " + (std::isfinite(radius) ? format_up(radius, digits) : "null") +
               ", \"cluster\": " + std::to_string(s.result.cluster[k]) +
               ", \"verified\": " + (verified(s.result, k) ? "true" : "false") +
               ", \"real\": \"" + realness_name(s.result.real[k]) + "\"" +
               ", \"region\": \"" + placement_name(s.result.in_region[k]) + "\"" +
               ", \"cluster_id\": " +
               (cluster_number(s, k) ? std::to_string(cluster_number(s, k)) : "null") + "}";
    }
    out += "]";
    // The clusters with a proven disk, numbered as cluster_id counts them.
    out += ",\n  \"clusters\": [";
    std::vector<int> cl = shown_clusters(s);
    // cl holds indices into clusters, so the id is cl[j] + 1, not j + 1; when clusters are
    // filtered out the ids have gaps but still match cluster_id.
    for (std::size_t j = 0; j < cl.size(); ++j) {
        const vq::cluster_disk &d = s.result.clusters[static_cast<std::size_t>(cl[j])];
        const double radius = shown_radius(d, digits);
        out += j ? ",\n   " : "\n   ";
        out += "{\"id\": " + std::to_string(cl[j] + 1) +
               ", \"size\": " + std::to_string(d.size) +
               ", \"re\": " + json_number(d.centre.real(), digits) +
               ", \"im\": " + json_number(d.centre.imag(), digits) +
               ", \"radius\": " + (std::isfinite(radius) ? format_up(radius, digits) : "null") +
               "}";
    }
    out += "]}";
}

// Gives the bare parts, with no radius or status. The blank line between polynomials is written
// even when one has no zeros to show, so their blocks can still be counted.
void plain(std::string &out, const solved &s, std::size_t number, int digits)
{
    if (number > 1)
        out += "\n";
    for (std::size_t k : s.shown)
        out += format_double(s.result.zeros[k].real(), digits) + " " +
               format_double(s.result.zeros[k].imag(), digits) + "\n";
}

} // namespace

std::string region_line(const std::string &region, int inside, int undecided)
{
    return "region " + region + ": " + std::to_string(inside) + " zeros proven inside, " +
           std::to_string(undecided) + " undecided (on or near the boundary)\n";
}

// Starts with a comma because json adds it after the sweeps key. The region text is the user's and
// is escaped, unlike the fixed names.
std::string region_keys(const std::string &region, int inside, int undecided)
{
    return ", \"region\": " + json_string(region) + ", \"region_inside\": " + std::to_string(inside) +
           ", \"region_undecided\": " + std::to_string(undecided);
}

std::string output_begin(output_format format)
{
    switch (format) {
    case output_format::csv:
        // The first line holds the columns csv writes itself, the second those of cluster_fields;
        // a column added to either must be added here at the same place.
        return "polynomial,index,re,im,radius,cluster,verified,status,real,region,"
               "cluster_id,cluster_size,cluster_re,cluster_im,cluster_radius\n";
    case output_format::json: return "[";
    default: return "";
    }
}

// Each call builds a separate string and keeps nothing between calls, so the pieces can be written
// out as the polynomials are solved. Only number tells the writers whether a separator is due.
std::string output_one(const solved &s, std::size_t number, output_format format, int digits)
{
    std::string out;
    switch (format) {
    case output_format::table: table(out, s, number, digits); break;
    case output_format::csv: csv(out, s, number, digits); break;
    case output_format::json: json(out, s, number, digits); break;
    case output_format::plain: plain(out, s, number, digits); break;
    }
    return out;
}

std::string output_end(output_format format)
{
    // With no polynomials the JSON is "[", a line break and "]", still a valid empty array.
    return format == output_format::json ? "\n]\n" : "";
}

// Goes through the same three functions as output a piece at a time, which is what keeps the two
// texts equal.
std::string write_output(const std::vector<solved> &all, output_format format, int digits)
{
    std::string out = output_begin(format);
    for (std::size_t p = 0; p < all.size(); ++p)
        out += output_one(all[p], p + 1, format, digits);
    return out + output_end(format);
}

std::size_t region_bound(const std::string &region)
{
    // "region " TEXT ": K zeros proven inside, M undecided (on or near the
    // boundary)" or ", \"region\": TEXT, \"region_inside\": K,
    // \"region_undecided\": M", with K and M of at most 11 characters.
    return region.empty() ? 0 : 6 * region.size() + 120;
}

// Needs a label for each polynomial, at the same index, and at least one coefficient in each,
// since size() - 1 is unsigned and would wrap. The format and digits don't enter, so one figure
// serves all formats.
std::size_t output_bound(const std::vector<polynomial> &polys, const std::vector<std::string> &labels,
                         output_format, int, const std::string &region)
{
    // A polynomial's lines of text and a zero's row, in the widest format
    // (JSON: a source name and keys; parts of at most 24 characters), with
    // its cluster's columns (CSV: five, 90 characters) and a share of its
    // cluster's row (a cluster has two zeros or more: at most 120 each).
    constexpr std::size_t per_polynomial = 400, per_zero = 260 + 90 + 120;
    std::size_t total = 16;
    // One polynomial of degree 2 with no region and a source and label of 5 bytes each gives 16 +
    // 400 + 4 * 10 + 470 * 2 = 1396.
    for (std::size_t k = 0; k < polys.size(); ++k)
        total += per_polynomial + region_bound(region) + 4 * (polys[k].source.size() + labels[k].size()) +
                 per_zero * (polys[k].coefficients.size() - 1);
    return total;
}

} // namespace vqcli
