// Table, CSV, JSON and plain output of zeros from the precise component.
// The parts of each zero are the component's correctly rounded decimal
// strings, printed as they are (JSON: as strings, which keep every digit).
#include "precise_output.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace vqcli {

const char *zero_kind_name(vq::zero_kind k)
{
    switch (k) {
    case vq::zero_kind::simple: return "simple";
    case vq::zero_kind::multiple: return "multiple";
    case vq::zero_kind::cluster: return "cluster";
    }
    return "unknown";
}

std::vector<std::size_t> order_precise(const vq::precise_result &r, sort_key key)
{
    // select_zeros on the nearest doubles, radius 0 (nothing is filtered).
    vq::result d;
    for (const vq::precise_zero &z : r.zeros) {
        d.zeros.push_back(z.value);
        d.radius.push_back(0);
    }
    return select_zeros(d, key, false);
}

namespace {

std::string json_string(const std::string &s)
{
    return nlohmann::json(s).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string pad(std::string s, std::size_t width)
{
    if (s.size() < width)
        s.append(width - s.size(), ' ');
    return s;
}

std::string status_line(const vq::precise_result &r, int digits)
{
    std::string line = "status: ";
    line += status_name(r.st);
    switch (r.st) {
    case vq::status::verified:
        line += r.zeros.empty() ? " (no zeros: a nonzero constant)"
                                : " (each of the " + std::to_string(r.zeros.size()) +
                                      " zeros simple, in a disk of its own, to " +
                                      std::to_string(digits) + " digits)";
        break;
    case vq::status::multiple:
        line += " (some zeros multiple, each one entry of proven multiplicity)";
        break;
    case vq::status::cluster:
        line += " (some zeros not told apart or not narrowed to the digits: see kind)";
        break;
    default: break;
    }
    return line + "\n";
}

void table(std::string &out, const std::vector<solved_precise> &all, int digits)
{
    std::size_t width = 8;
    for (const solved_precise &s : all)
        for (const vq::precise_zero &z : s.result.zeros)
            width = std::max({width, z.re.size(), z.im.size()});
    width += 2;
    for (std::size_t p = 0; p < all.size(); ++p) {
        const solved_precise &s = all[p];
        if (p)
            out += "\n";
        out += "polynomial " + std::to_string(p + 1) + " (" + s.label + "), degree " +
               std::to_string(s.result.degree) + ", " + std::to_string(digits) + " digits\n";
        if (!s.shown.empty()) {
            out += "     #  " + pad("real", width) + pad("imag", width) + pad("radius", 11) +
                   "multiplicity  kind\n";
            for (std::size_t k : s.shown) {
                const vq::precise_zero &z = s.result.zeros[k];
                char num[32];
                std::snprintf(num, sizeof num, "%6zu  ", k + 1);
                char mult[24];
                std::snprintf(mult, sizeof mult, "%12d  ", z.multiplicity);
                out += num + pad(z.re, width) + pad(z.im, width) + pad(z.radius, 11) + mult +
                       zero_kind_name(z.kind) + "\n";
            }
        }
        out += status_line(s.result, digits);
    }
}

void csv(std::string &out, const std::vector<solved_precise> &all)
{
    out += "polynomial,index,re,im,radius,multiplicity,kind,meets_digits,status\n";
    for (std::size_t p = 0; p < all.size(); ++p) {
        const vq::precise_result &r = all[p].result;
        for (std::size_t k : all[p].shown) {
            const vq::precise_zero &z = r.zeros[k];
            out += std::to_string(p + 1) + "," + std::to_string(k + 1) + "," + z.re + "," + z.im +
                   "," + z.radius + "," + std::to_string(z.multiplicity) + "," +
                   zero_kind_name(z.kind) + "," + (z.meets_digits ? "true" : "false") + "," +
                   status_name(r.st) + "\n";
        }
    }
}

void json(std::string &out, const std::vector<solved_precise> &all, int digits)
{
    out += "[";
    for (std::size_t p = 0; p < all.size(); ++p) {
        const solved_precise &s = all[p];
        out += p ? ",\n " : "\n ";
        out += "{\"polynomial\": " + std::to_string(p + 1) +
               ", \"source\": " + json_string(s.poly->source) +
               ", \"line\": " + std::to_string(s.poly->line) +
               ", \"degree\": " + std::to_string(s.result.degree) +
               ", \"digits\": " + std::to_string(digits) + ", \"status\": \"" +
               status_name(s.result.st) + "\"" +
               ", \"max_bits\": " + std::to_string(s.result.max_bits_used) + ",\n  \"zeros\": [";
        for (std::size_t j = 0; j < s.shown.size(); ++j) {
            const std::size_t k = s.shown[j];
            const vq::precise_zero &z = s.result.zeros[k];
            out += j ? ",\n   " : "\n   ";
            out += "{\"index\": " + std::to_string(k + 1) + ", \"re\": " + json_string(z.re) +
                   ", \"im\": " + json_string(z.im) + ", \"radius\": " + json_string(z.radius) +
                   ", \"multiplicity\": " + std::to_string(z.multiplicity) + ", \"kind\": \"" +
                   zero_kind_name(z.kind) + "\", \"meets_digits\": " +
                   (z.meets_digits ? "true" : "false") + "}";
        }
        out += "]}";
    }
    out += "\n]\n";
}

void plain(std::string &out, const std::vector<solved_precise> &all)
{
    for (std::size_t p = 0; p < all.size(); ++p) {
        if (p)
            out += "\n";
        for (std::size_t k : all[p].shown)
            out += all[p].result.zeros[k].re + " " + all[p].result.zeros[k].im + "\n";
    }
}

} // namespace

std::string write_precise_output(const std::vector<solved_precise> &all, output_format format,
                                 int digits)
{
    std::string out;
    switch (format) {
    case output_format::table: table(out, all, digits); break;
    case output_format::csv: csv(out, all); break;
    case output_format::json: json(out, all, digits); break;
    case output_format::plain: plain(out, all); break;
    }
    return out;
}

} // namespace vqcli
