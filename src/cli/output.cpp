// Table, CSV, JSON and plain output of the solved polynomials.
#include "output.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace vqcli {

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
    return p == vq::placement::inside ? "inside" : "undecided";
}

std::vector<std::size_t> select_zeros(const vq::result &r, sort_key key, bool real_only)
{
    std::vector<std::size_t> idx;
    for (std::size_t k = 0; k < r.zeros.size(); ++k)
        if (!real_only || std::fabs(r.zeros[k].imag()) <= r.radius[k])
            idx.push_back(k);
    auto by = [&](auto first, auto second) {
        return [&r, first, second](std::size_t a, std::size_t b) {
            const double fa = first(r.zeros[a]), fb = first(r.zeros[b]);
            if (fa != fb)
                return fa < fb;
            const double sa = second(r.zeros[a]), sb = second(r.zeros[b]);
            if (sa != sb)
                return sa < sb;
            return a < b;
        };
    };
    auto re = [](std::complex<double> z) { return z.real(); };
    auto im = [](std::complex<double> z) { return z.imag(); };
    auto mod = [](std::complex<double> z) { return std::hypot(z.real(), z.imag()); };
    switch (key) {
    case sort_key::found: break;
    case sort_key::modulus:
        // Ties in modulus: by real part, then by imaginary part.
        std::stable_sort(idx.begin(), idx.end(), [&](std::size_t a, std::size_t b) {
            const double ma = mod(r.zeros[a]), mb = mod(r.zeros[b]);
            if (ma != mb)
                return ma < mb;
            return by(re, im)(a, b);
        });
        break;
    case sort_key::real: std::stable_sort(idx.begin(), idx.end(), by(re, im)); break;
    case sort_key::imag: std::stable_sort(idx.begin(), idx.end(), by(im, re)); break;
    }
    return idx;
}

std::string format_double(double x, int digits)
{
    if (std::isnan(x))
        return "nan";
    if (std::isinf(x))
        return x < 0 ? "-inf" : "inf";
    char buf[64];
    const auto r = digits > 0
                       ? std::to_chars(buf, buf + sizeof buf, x, std::chars_format::general, digits)
                       : std::to_chars(buf, buf + sizeof buf, x);
    return std::string(buf, r.ptr);
}

namespace {

std::string json_string(const std::string &s)
{
    return nlohmann::json(s).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// A number for JSON, which has no infinity: an infinite radius is null.
std::string json_number(double x, int digits)
{
    return std::isfinite(x) ? format_double(x, digits) : "null";
}

std::string pad(std::string s, std::size_t width)
{
    if (s.size() < width)
        s.append(width - s.size(), ' ');
    return s;
}

std::string status_line(const solved &s)
{
    const vq::result &r = s.result;
    const std::size_t n = r.zeros.size();
    std::size_t alone = 0;
    for (int c : r.cluster)
        alone += c == 1;
    std::string line = "status: ";
    line += status_name(r.st);
    if (r.st == vq::status::verified)
        line += n == 0 ? " (no zeros: a nonzero constant)"
                       : " (each of the " + std::to_string(n) + " zeros in a disk of its own)";
    else
        line += " (" + std::to_string(n - alone) + " of " + std::to_string(n) +
                " zeros in overlapping disks: a multiple zero or a cluster)";
    if (s.shown.size() != n)
        line += "; " + std::to_string(s.shown.size()) + " shown";
    line += "\n";
    if (s.region) {
        // At least region_inside zeros lie in the region, at most that plus
        // region_undecided (counted with multiplicity).
        line += "region " + *s.region + ": " + std::to_string(r.region_inside) +
                " zeros proven inside, " + std::to_string(r.region_undecided) +
                " undecided (on or near the boundary)\n";
    }
    return line;
}

void table(std::string &out, const std::vector<solved> &all, int digits)
{
    std::size_t width = 8;
    for (const solved &s : all)
        for (std::size_t k : s.shown)
            width = std::max({width, format_double(s.result.zeros[k].real(), digits).size(),
                              format_double(s.result.zeros[k].imag(), digits).size()});
    width += 2;
    for (std::size_t p = 0; p < all.size(); ++p) {
        const solved &s = all[p];
        if (p)
            out += "\n";
        out += "polynomial " + std::to_string(p + 1) + " (" + s.label + "), degree " +
               std::to_string(s.poly->coefficients.size() - 1) + "\n";
        if (!s.shown.empty()) {
            out += "     #  " + pad("real", width) + pad("imag", width) +
                   pad("radius", 11) + "cluster  verified  realness\n";
            for (std::size_t k : s.shown) {
                char num[16];
                std::snprintf(num, sizeof num, "%6zu  ", k + 1);
                char radius[32];
                std::snprintf(radius, sizeof radius, "%.3g", s.result.radius[k]);
                char cluster[16];
                std::snprintf(cluster, sizeof cluster, "%7d  ", s.result.cluster[k]);
                out += num + pad(format_double(s.result.zeros[k].real(), digits), width) +
                       pad(format_double(s.result.zeros[k].imag(), digits), width) +
                       pad(radius, 11) + cluster + (s.result.cluster[k] == 1 ? "yes       " : "no        ") +
                       realness_name(s.result.real[k]) + "\n";
            }
        }
        out += status_line(s);
    }
}

void csv(std::string &out, const std::vector<solved> &all, int digits)
{
    out += "polynomial,index,re,im,radius,cluster,verified,status,real,region\n";
    for (std::size_t p = 0; p < all.size(); ++p) {
        const solved &s = all[p];
        for (std::size_t k : s.shown)
            out += std::to_string(p + 1) + "," + std::to_string(k + 1) + "," +
                   format_double(s.result.zeros[k].real(), digits) + "," +
                   format_double(s.result.zeros[k].imag(), digits) + "," +
                   format_double(s.result.radius[k], digits) + "," +
                   std::to_string(s.result.cluster[k]) + "," +
                   (s.result.cluster[k] == 1 ? "true" : "false") + "," +
                   status_name(s.result.st) + "," + realness_name(s.result.real[k]) + "," +
                   placement_name(s.result.in_region[k]) + "\n";
    }
}

void json(std::string &out, const std::vector<solved> &all, int digits)
{
    out += "[";
    for (std::size_t p = 0; p < all.size(); ++p) {
        const solved &s = all[p];
        out += p ? ",\n " : "\n ";
        out += "{\"polynomial\": " + std::to_string(p + 1) +
               ", \"source\": " + json_string(s.poly->source) +
               ", \"line\": " + std::to_string(s.poly->line) +
               ", \"degree\": " + std::to_string(s.poly->coefficients.size() - 1) +
               ", \"status\": \"" + status_name(s.result.st) + "\"" +
               ", \"sweeps\": " + std::to_string(s.result.sweeps);
        if (s.region)
            out += ", \"region\": " + json_string(*s.region) +
                   ", \"region_inside\": " + std::to_string(s.result.region_inside) +
                   ", \"region_undecided\": " + std::to_string(s.result.region_undecided);
        out += ",\n  \"zeros\": [";
        for (std::size_t j = 0; j < s.shown.size(); ++j) {
            const std::size_t k = s.shown[j];
            out += j ? ",\n   " : "\n   ";
            out += "{\"index\": " + std::to_string(k + 1) +
                   ", \"re\": " + json_number(s.result.zeros[k].real(), digits) +
                   ", \"im\": " + json_number(s.result.zeros[k].imag(), digits) +
                   ", \"radius\": " + json_number(s.result.radius[k], digits) +
                   ", \"cluster\": " + std::to_string(s.result.cluster[k]) +
                   ", \"verified\": " + (s.result.cluster[k] == 1 ? "true" : "false") +
                   ", \"real\": \"" + realness_name(s.result.real[k]) + "\"" +
                   ", \"region\": \"" + placement_name(s.result.in_region[k]) + "\"}";
        }
        out += s.shown.empty() ? "]}" : "]}";
    }
    out += "\n]\n";
}

void plain(std::string &out, const std::vector<solved> &all, int digits)
{
    for (std::size_t p = 0; p < all.size(); ++p) {
        if (p)
            out += "\n";
        for (std::size_t k : all[p].shown)
            out += format_double(all[p].result.zeros[k].real(), digits) + " " +
                   format_double(all[p].result.zeros[k].imag(), digits) + "\n";
    }
}

} // namespace

std::string write_output(const std::vector<solved> &all, output_format format, int digits)
{
    std::string out;
    switch (format) {
    case output_format::table: table(out, all, digits); break;
    case output_format::csv: csv(out, all, digits); break;
    case output_format::json: json(out, all, digits); break;
    case output_format::plain: plain(out, all, digits); break;
    }
    return out;
}

} // namespace vqcli
