// write_svg: the zeros in the complex plane, each with its disk, on equal
// scales for both axes, with a grid, axis labels and a legend.
#include "output.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vqcli {

std::vector<int> shown_clusters(const solved &s)
{
    std::vector<char> seen(s.result.clusters.size(), 0);
    for (std::size_t k : s.shown) {
        int c = k < s.result.cluster_of.size() ? s.result.cluster_of[k] : -1;
        if (c >= 0)
            seen[static_cast<std::size_t>(c)] = 1;
    }
    std::vector<int> out;
    for (std::size_t c = 0; c < seen.size(); c++)
        if (seen[c])
            out.push_back(static_cast<int>(c));
    return out;
}

namespace {

// Page geometry, in SVG user units (pixels).
constexpr double plot_size = 560;  // the square plot area
constexpr double margin_left = 80; // room for the imaginary-axis labels
constexpr double margin_top = 50;  // room for the title
constexpr double margin_bottom = 110; // axis labels and the legend
constexpr double margin_right = 30;
// A disk is drawn to scale when its radius is at least this many pixels, and
// marked otherwise: a smaller circle could not be seen.
constexpr double smallest_disk = 1.5;
// A disk wider than this many plot sizes says nothing useful at this scale:
// it is drawn dashed, clipped, and its zero marked.
constexpr double largest_disk = 1.0;

std::string num(double x)
{
    char b[32];
    std::snprintf(b, sizeof b, "%.2f", x);
    return b;
}

std::string xml(const std::string &s)
{
    std::string out;
    for (char c : s) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else if (c == '"') out += "&quot;";
        else if (u < 0x20 || u >= 0x7f) out += '?';
        else out += c;
    }
    return out;
}

// A tick step of 1, 2 or 5 times a power of ten, about span / 6.
double tick_step(double span)
{
    const double raw = span / 6;
    const double p = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0})
        if (m * p >= raw)
            return m * p;
    return 10 * p;
}

// The label of the tick at v: enough significant digits that ticks step
// apart differ (1.0000000002 beside 1.0000000004), at least 6, at most 17.
std::string tick_label(double v, double step)
{
    if (std::fabs(v) < step * 1e-6)
        v = 0;
    int digits = 6;
    if (v != 0)
        digits = std::max(digits, static_cast<int>(std::ceil(std::log10(std::fabs(v) / step))) + 2);
    digits = std::min(digits, 17);
    char b[40];
    std::snprintf(b, sizeof b, "%.*g", digits, v);
    return b;
}

} // namespace

std::string write_svg(const std::vector<solved> &all)
{
    // The view: every shown zero, and its disk where that is not too large
    // (an unbounded disk would shrink everything else to a point).
    double x0 = INFINITY, x1 = -INFINITY, y0 = INFINITY, y1 = -INFINITY;
    std::size_t count = 0;
    for (const solved &s : all)
        for (std::size_t k : s.shown) {
            const auto z = s.result.zeros[k];
            x0 = std::min(x0, z.real()); x1 = std::max(x1, z.real());
            y0 = std::min(y0, z.imag()); y1 = std::max(y1, z.imag());
            ++count;
        }
    if (count == 0) {
        x0 = y0 = -1;
        x1 = y1 = 1;
    }
    // A disk joins the view unless it is a thousand times wider than the
    // zeros are spread (or than a thousandth of their size, for zeros on
    // one spot): so a cluster is shown with its disks, and an unbounded or
    // huge disk does not shrink everything else to a point.
    double span = std::max(x1 - x0, y1 - y0);
    const double size = std::max({std::fabs(x0), std::fabs(x1), std::fabs(y0), std::fabs(y1)});
    const double widest = 1e3 * std::max(span, 1e-3 * size);
    for (const solved &s : all)
        for (std::size_t k : s.shown) {
            const double r = s.result.radius[k];
            const auto z = s.result.zeros[k];
            if (std::isfinite(r) && r <= widest) {
                x0 = std::min(x0, z.real() - r); x1 = std::max(x1, z.real() + r);
                y0 = std::min(y0, z.imag() - r); y1 = std::max(y1, z.imag() + r);
            }
        }
    // The clusters' proven disks join the view as the zeros' disks do.
    for (const solved &s : all)
        for (int c : shown_clusters(s)) {
            const vq::cluster_disk &d = s.result.clusters[static_cast<std::size_t>(c)];
            if (std::isfinite(d.radius) && d.radius <= widest) {
                x0 = std::min(x0, d.centre.real() - d.radius);
                x1 = std::max(x1, d.centre.real() + d.radius);
                y0 = std::min(y0, d.centre.imag() - d.radius);
                y1 = std::max(y1, d.centre.imag() + d.radius);
            }
        }
    span = std::max(x1 - x0, y1 - y0);
    if (!(span > 0) || !std::isfinite(span)) // one point, or overflow
        span = std::isfinite(span) ? std::max(1.0, std::fabs(x0) + std::fabs(y0)) : 1.0;
    const double cx = 0.5 * x0 + 0.5 * x1, cy = 0.5 * y0 + 0.5 * y1;
    // Below about 1e-12 of the position the labels could not tell the ticks
    // apart, and below 1e-300 the scale would overflow.
    span = std::max({span, 1e-12 * std::max(std::fabs(cx), std::fabs(cy)), 1e-300});
    const double half = 0.55 * span; // 10% room on each side
    const double vx0 = cx - half, vy0 = cy - half, vspan = 2 * half;
    const double scale = plot_size / vspan;
    auto px = [&](double x) { return margin_left + (x - vx0) * scale; };
    auto py = [&](double y) { return margin_top + plot_size - (y - vy0) * scale; };

    const double width = margin_left + plot_size + margin_right;
    const double height = margin_top + plot_size + margin_bottom;
    std::string o;
    o += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    o += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + num(width) + "\" height=\"" +
         num(height) + "\" viewBox=\"0 0 " + num(width) + " " + num(height) +
         "\" font-family=\"sans-serif\" font-size=\"13\">\n";
    o += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    std::string title;
    if (all.size() == 1)
        title = "Zeros of " + all[0].label;
    else
        title = "Zeros of " + std::to_string(all.size()) + " polynomials";
    o += "<text x=\"" + num(margin_left + plot_size / 2) + "\" y=\"30\" text-anchor=\"middle\" "
         "font-size=\"16\">" + xml(title) + "</text>\n";
    o += "<clipPath id=\"plot\"><rect x=\"" + num(margin_left) + "\" y=\"" + num(margin_top) +
         "\" width=\"" + num(plot_size) + "\" height=\"" + num(plot_size) + "\"/></clipPath>\n";
    o += "<rect x=\"" + num(margin_left) + "\" y=\"" + num(margin_top) + "\" width=\"" +
         num(plot_size) + "\" height=\"" + num(plot_size) +
         "\" fill=\"none\" stroke=\"#444\"/>\n";

    // Grid and tick labels.
    const double step = tick_step(vspan);
    o += "<g stroke=\"#ddd\" stroke-width=\"1\">\n";
    std::string labels;
    // At most a dozen ticks: counted, so that a step below the spacing of
    // the doubles there cannot loop for ever.
    const double first_x = std::ceil(vx0 / step), first_y = std::ceil(vy0 / step);
    for (int n = 0; n < 12; ++n) {
        const double t = (first_x + n) * step;
        if (t > vx0 + vspan)
            break;
        const double x = px(t);
        o += "<line x1=\"" + num(x) + "\" y1=\"" + num(margin_top) + "\" x2=\"" + num(x) +
             "\" y2=\"" + num(margin_top + plot_size) + "\"/>\n";
        labels += "<text x=\"" + num(x) + "\" y=\"" + num(margin_top + plot_size + 18) +
                  "\" text-anchor=\"middle\">" + tick_label(t, step) + "</text>\n";
    }
    for (int n = 0; n < 12; ++n) {
        const double t = (first_y + n) * step;
        if (t > vy0 + vspan)
            break;
        const double y = py(t);
        o += "<line x1=\"" + num(margin_left) + "\" y1=\"" + num(y) + "\" x2=\"" +
             num(margin_left + plot_size) + "\" y2=\"" + num(y) + "\"/>\n";
        labels += "<text x=\"" + num(margin_left - 6) + "\" y=\"" + num(y + 4) +
                  "\" text-anchor=\"end\">" + tick_label(t, step) + "</text>\n";
    }
    o += "</g>\n" + labels;
    // The axes themselves, where they are in view.
    o += "<g stroke=\"#888\" stroke-width=\"1.5\">\n";
    if (vx0 <= 0 && 0 <= vx0 + vspan)
        o += "<line x1=\"" + num(px(0)) + "\" y1=\"" + num(margin_top) + "\" x2=\"" + num(px(0)) +
             "\" y2=\"" + num(margin_top + plot_size) + "\"/>\n";
    if (vy0 <= 0 && 0 <= vy0 + vspan)
        o += "<line x1=\"" + num(margin_left) + "\" y1=\"" + num(py(0)) + "\" x2=\"" +
             num(margin_left + plot_size) + "\" y2=\"" + num(py(0)) + "\"/>\n";
    o += "</g>\n";
    o += "<text x=\"" + num(margin_left + plot_size / 2) + "\" y=\"" +
         num(margin_top + plot_size + 40) + "\" text-anchor=\"middle\">real part</text>\n";
    o += "<text transform=\"translate(18 " + num(margin_top + plot_size / 2) +
         ") rotate(-90)\" text-anchor=\"middle\">imaginary part</text>\n";

    // Disks first, then the zeros on top of them.
    const char *blue = "#1f5fa8", *red = "#c0392b";
    std::string disks, marks;
    std::size_t tiny = 0, huge = 0;
    for (const solved &s : all)
        for (std::size_t k : s.shown) {
            const auto z = s.result.zeros[k];
            const double r = s.result.radius[k] * scale;
            // Verified: alone and bounded (an unbounded disk proves nothing).
            const bool verified = s.result.cluster[k] == 1 && std::isfinite(s.result.radius[k]);
            const char *colour = verified ? blue : red;
            const std::string x = num(px(z.real())), y = num(py(z.imag()));
            if (std::isfinite(r) && r >= smallest_disk && r <= largest_disk * plot_size) {
                disks += "<circle cx=\"" + x + "\" cy=\"" + y + "\" r=\"" + num(r) +
                         "\" fill=\"" + colour + "\" fill-opacity=\"0.15\" stroke=\"" + colour +
                         "\"/>\n";
                marks += "<circle cx=\"" + x + "\" cy=\"" + y + "\" r=\"2.5\" fill=\"" + colour +
                         "\"/>\n";
            } else if (std::isfinite(r) && r < smallest_disk) {
                // Too small to see: a cross marks the zero.
                ++tiny;
                marks += "<path d=\"M" + num(px(z.real()) - 5) + " " + y + "h10M" + x + " " +
                         num(py(z.imag()) - 5) + "v10\" stroke=\"" + colour +
                         "\" stroke-width=\"2\"/>\n";
            } else {
                // Larger than the view (or unbounded): a hollow square.
                ++huge;
                if (std::isfinite(r))
                    disks += "<circle cx=\"" + x + "\" cy=\"" + y + "\" r=\"" + num(r) +
                             "\" fill=\"none\" stroke=\"" + colour +
                             "\" stroke-dasharray=\"6 4\"/>\n";
                marks += "<rect x=\"" + num(px(z.real()) - 4) + "\" y=\"" +
                         num(py(z.imag()) - 4) + "\" width=\"8\" height=\"8\" fill=\"white\" "
                         "stroke=\"" + colour + "\" stroke-width=\"2\"/>\n";
            }
        }
    // Each cluster's proven disk, dashed, and its centre (a diamond); a disk
    // under a pixel shows the diamond alone.
    const char *green = "#1e8449";
    std::size_t nclusters = 0;
    for (const solved &s : all)
        for (int c : shown_clusters(s)) {
            const vq::cluster_disk &d = s.result.clusters[static_cast<std::size_t>(c)];
            const double r = d.radius * scale;
            const double x = px(d.centre.real()), y = py(d.centre.imag());
            ++nclusters;
            if (std::isfinite(r) && r >= smallest_disk && r <= largest_disk * plot_size)
                marks += "<circle cx=\"" + num(x) + "\" cy=\"" + num(y) + "\" r=\"" + num(r) +
                         "\" fill=\"none\" stroke=\"" + green +
                         "\" stroke-width=\"1.5\" stroke-dasharray=\"5 3\"/>\n";
            marks += "<path d=\"M" + num(x) + " " + num(y - 5) + "l5 5l-5 5l-5 -5z\" fill=\"none\" "
                     "stroke=\"" + green + "\" stroke-width=\"1.5\"/>\n";
        }
    o += "<g clip-path=\"url(#plot)\">\n" + disks + marks + "</g>\n";

    // Legend.
    const double ly = margin_top + plot_size + 66;
    const double lx = margin_left;
    o += "<circle cx=\"" + num(lx + 6) + "\" cy=\"" + num(ly - 4) + "\" r=\"6\" fill=\"" + blue +
         "\" fill-opacity=\"0.15\" stroke=\"" + blue + "\"/>\n";
    o += "<text x=\"" + num(lx + 18) + "\" y=\"" + num(ly) +
         "\">verified: a disk holding exactly one zero</text>\n";
    o += "<circle cx=\"" + num(lx + 306) + "\" cy=\"" + num(ly - 4) + "\" r=\"6\" fill=\"" + red +
         "\" fill-opacity=\"0.15\" stroke=\"" + red + "\"/>\n";
    o += "<text x=\"" + num(lx + 318) + "\" y=\"" + num(ly) + "\">in a cluster of disks</text>\n";
    double noteat = ly + 22;
    if (nclusters) {
        o += "<path d=\"M" + num(lx + 6) + " " + num(ly + 11) + "l5 5l-5 5l-5 -5z\" fill=\"none\" "
             "stroke=\"" + green + "\" stroke-width=\"1.5\"/>\n";
        o += "<text x=\"" + num(lx + 18) + "\" y=\"" + num(ly + 20) +
             "\">a cluster's centre, and its disk (dashed) proven to hold exactly its "
             "zeros</text>\n";
        noteat = ly + 40;
    }
    std::string note = "Disks to scale; " + std::to_string(count) + " zeros";
    if (nclusters)
        note += ", " + std::to_string(nclusters) + " clusters with a disk each";
    if (tiny)
        note += ", " + std::to_string(tiny) + " with disks under a pixel (+)";
    if (huge)
        note += ", " + std::to_string(huge) + " with disks larger than the view (square)";
    o += "<text x=\"" + num(lx) + "\" y=\"" + num(noteat) + "\" fill=\"#444\">" + xml(note) +
         "</text>\n";
    o += "</svg>\n";
    return o;
}

} // namespace vqcli
