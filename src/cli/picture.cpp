// The drawing half of --density: the counts in a colour scale, the axes with
// their ticks and labels, and the colour bar, on an RGB raster.
#include "density.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace vqcli {

namespace {

// Layout of the picture around the window (pixels), and the text scale:
// each glyph is 5 x 7 cells of TEXTSCALE pixels, advancing by 6 cells.
constexpr int TEXTSCALE = 2;
constexpr int GLYPHW = 6 * TEXTSCALE, GLYPHH = 7 * TEXTSCALE;
constexpr int LEFT = 100, TOP = 34, BOTTOM = 64, RIGHT = 150;
constexpr int TICK = 6;                 // tick length, outward
constexpr int BARGAP = 20, BARWIDTH = 24; // colour bar: gap to the window, width
constexpr int TICKSWANTED = 6;          // about this many ticks per axis

struct rgb {
    unsigned char r, g, b;
};
const rgb BLACK{0, 0, 0};

// The glyphs of the labels, rows top first, bit 4 the leftmost cell.
struct glyph {
    char c;
    unsigned char rows[7];
};
const glyph FONT[] = {
    {'0', {0x0e, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0e}},
    {'1', {0x04, 0x0c, 0x04, 0x04, 0x04, 0x04, 0x0e}},
    {'2', {0x0e, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1f}},
    {'3', {0x1f, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0e}},
    {'4', {0x02, 0x06, 0x0a, 0x12, 0x1f, 0x02, 0x02}},
    {'5', {0x1f, 0x10, 0x1e, 0x01, 0x01, 0x11, 0x0e}},
    {'6', {0x06, 0x08, 0x10, 0x1e, 0x11, 0x11, 0x0e}},
    {'7', {0x1f, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0e, 0x11, 0x11, 0x0e, 0x11, 0x11, 0x0e}},
    {'9', {0x0e, 0x11, 0x11, 0x0f, 0x01, 0x02, 0x0c}},
    {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0c, 0x0c}},
    {'-', {0x00, 0x00, 0x00, 0x1f, 0x00, 0x00, 0x00}},
    {'+', {0x00, 0x04, 0x04, 0x1f, 0x04, 0x04, 0x00}},
    {'e', {0x00, 0x00, 0x0e, 0x11, 0x1f, 0x10, 0x0e}},
    {'R', {0x1e, 0x11, 0x11, 0x1e, 0x14, 0x12, 0x11}},
    {'I', {0x0e, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0e}},
    {'m', {0x00, 0x00, 0x1a, 0x15, 0x15, 0x11, 0x11}},
    {'z', {0x00, 0x00, 0x1f, 0x02, 0x04, 0x08, 0x1f}},
    {'o', {0x00, 0x00, 0x0e, 0x11, 0x11, 0x11, 0x0e}},
    {'r', {0x00, 0x00, 0x16, 0x19, 0x10, 0x10, 0x10}},
    {'s', {0x00, 0x00, 0x0e, 0x10, 0x0e, 0x01, 0x1e}},
    {'p', {0x00, 0x00, 0x1e, 0x11, 0x1e, 0x10, 0x10}},
    {'i', {0x04, 0x00, 0x0c, 0x04, 0x04, 0x04, 0x0e}},
    {'x', {0x00, 0x00, 0x11, 0x0a, 0x04, 0x0a, 0x11}},
    {'l', {0x0c, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0e}},
};

// The colour scale from t = 0 (no zeros) to 1 (the most), piecewise linear
// through these colours: dark violet through red and orange to pale yellow,
// brightness rising throughout, so that a grey print keeps the order.
const rgb SCALE[] = {{0, 0, 4},      {31, 12, 72},  {85, 15, 109},
                     {136, 34, 106}, {186, 54, 85}, {227, 89, 51},
                     {249, 140, 10}, {249, 201, 50}, {252, 255, 164}};

rgb colour(double t)
{
    const int last = int(sizeof SCALE / sizeof SCALE[0]) - 1;
    t = std::min(1.0, std::max(0.0, t)) * last;
    const int k = std::min(last - 1, int(t));
    const double f = t - k;
    auto mixc = [&](unsigned char a, unsigned char b) {
        return static_cast<unsigned char>(std::lround(a + (b - a) * f));
    };
    return {mixc(SCALE[k].r, SCALE[k + 1].r), mixc(SCALE[k].g, SCALE[k + 1].g),
            mixc(SCALE[k].b, SCALE[k + 1].b)};
}

struct canvas {
    rgb_picture &p;
    void put(int x, int y, rgb c)
    {
        if (x < 0 || y < 0 || x >= p.width || y >= p.height)
            return;
        unsigned char *q = &p.pixels[(std::size_t(y) * std::size_t(p.width) + std::size_t(x)) * 3];
        q[0] = c.r;
        q[1] = c.g;
        q[2] = c.b;
    }
    void box(int x0, int y0, int x1, int y1, rgb c) // filled, inclusive
    {
        for (int y = y0; y <= y1; y++)
            for (int x = x0; x <= x1; x++)
                put(x, y, c);
    }
    // Text with its top left corner at (x, y); characters without a glyph
    // are left blank.
    void text(int x, int y, const std::string &s)
    {
        for (char ch : s) {
            for (const glyph &g : FONT) {
                if (g.c != ch)
                    continue;
                for (int r = 0; r < 7; r++)
                    for (int c = 0; c < 5; c++)
                        if (g.rows[r] & (0x10 >> c))
                            box(x + c * TEXTSCALE, y + r * TEXTSCALE, x + (c + 1) * TEXTSCALE - 1,
                                y + (r + 1) * TEXTSCALE - 1, BLACK);
            }
            x += GLYPHW;
        }
    }
};

int textwidth(const std::string &s) { return int(s.size()) * GLYPHW - TEXTSCALE; }

// Ticks of [lo, hi] along an axis of the given pixels: a step of 1, 2 or 5
// times a power of 10, the one nearest to giving TICKSWANTED of them by
// ratio (a window of side 4 gets 0.5), made larger while two labels would
// come closer than a glyph; labels with the decimals the step needs.
struct tick {
    double value;
    std::string label;
};
std::vector<tick> tickswith(double lo, double hi, double step)
{
    const int decimals = std::max(0, -int(std::floor(std::log10(step) + 1e-9)));
    const bool wide = std::max(std::fabs(lo), std::fabs(hi)) >= 1e5 || decimals > 6;
    std::vector<tick> out;
    for (double k = std::ceil(lo / step); k * step <= hi + step * 1e-9; k++) {
        double v = k * step;
        if (std::fabs(v) < step * 1e-9)
            v = 0;
        char buf[64];
        if (wide)
            std::snprintf(buf, sizeof buf, "%.3g", v);
        else
            std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
        out.push_back({v, buf});
        if (out.size() > 100)
            break;
    }
    return out;
}

std::vector<tick> ticks(double lo, double hi, int pixels, bool across)
{
    const double raw = (hi - lo) / TICKSWANTED;
    double mag = std::pow(10.0, std::floor(std::log10(raw)));
    const double mults[] = {1, 2, 5};
    int m = 0;
    for (int k = 1; k < 3; k++)
        if (std::fabs(std::log(mults[k] * mag / raw)) < std::fabs(std::log(mults[m] * mag / raw)))
            m = k;
    if (std::fabs(std::log(10 * mag / raw)) < std::fabs(std::log(mults[m] * mag / raw))) {
        m = 0;
        mag *= 10;
    }
    for (;;) {
        const double step = mults[m] * mag;
        std::vector<tick> t = tickswith(lo, hi, step);
        int widest = 0;
        for (const tick &x : t)
            widest = std::max(widest, textwidth(x.label));
        // Labels side by side need their width and a glyph between them;
        // one above the other (the vertical axis), their height.
        const int need = across ? widest + GLYPHW : GLYPHH + GLYPHH / 2;
        if (step / (hi - lo) * pixels >= need || t.size() <= 2)
            return t;
        if (++m == 3) {
            m = 0;
            mag *= 10;
        }
    }
}
} // namespace

rgb_picture render_density(const density_counts &d)
{
    const density_frame &f = d.frame;
    rgb_picture p;
    p.width = LEFT + f.width + RIGHT;
    p.height = TOP + f.height + BOTTOM;
    p.pixels.assign(std::size_t(p.width) * std::size_t(p.height) * 3, 255);
    canvas cv{p};
    std::uint64_t most = 0;
    for (std::uint64_t c : d.counts)
        most = std::max(most, c);
    const double top = std::log1p(double(most));
    auto scale = [&](double c) { return most == 0 ? 0.0 : std::log1p(c) / top; };

    // The window, one pixel per count.
    for (int r = 0; r < f.height; r++)
        for (int c = 0; c < f.width; c++)
            cv.put(LEFT + c, TOP + r, colour(scale(double(d.counts[std::size_t(r) * f.width + c]))));
    // Its frame and the ticks, outward.
    cv.box(LEFT - 1, TOP - 1, LEFT + f.width, TOP - 1, BLACK);
    cv.box(LEFT - 1, TOP + f.height, LEFT + f.width, TOP + f.height, BLACK);
    cv.box(LEFT - 1, TOP - 1, LEFT - 1, TOP + f.height, BLACK);
    cv.box(LEFT + f.width, TOP - 1, LEFT + f.width, TOP + f.height, BLACK);
    for (const tick &t : ticks(f.x0, f.x1, f.width, true)) {
        const int x = LEFT + int(std::lround((t.value - f.x0) / (f.x1 - f.x0) * f.width));
        cv.box(x, TOP + f.height + 1, x, TOP + f.height + TICK, BLACK);
        cv.text(x - textwidth(t.label) / 2, TOP + f.height + TICK + 4, t.label);
    }
    for (const tick &t : ticks(f.y0, f.y1, f.height, false)) {
        const int y = TOP + int(std::lround((f.y1 - t.value) / (f.y1 - f.y0) * f.height));
        cv.box(LEFT - 1 - TICK, y, LEFT - 2, y, BLACK);
        cv.text(LEFT - TICK - 6 - textwidth(t.label), y - GLYPHH / 2, t.label);
    }
    cv.text(LEFT + f.width / 2 - textwidth("Re z") / 2, TOP + f.height + TICK + 8 + GLYPHH + 6,
            "Re z");
    cv.text(LEFT - textwidth("Im z") / 2, TOP - GLYPHH - 10, "Im z");

    // The colour bar: the scale from 0 (bottom) to the most (top), ticked at
    // the powers of 10 up to the most.
    const int bx = LEFT + f.width + BARGAP;
    for (int r = 0; r < f.height; r++) {
        const rgb c = colour(1.0 - (r + 0.5) / f.height);
        cv.box(bx, TOP + r, bx + BARWIDTH - 1, TOP + r, c);
    }
    cv.box(bx - 1, TOP - 1, bx + BARWIDTH, TOP - 1, BLACK);
    cv.box(bx - 1, TOP + f.height, bx + BARWIDTH, TOP + f.height, BLACK);
    cv.box(bx - 1, TOP - 1, bx - 1, TOP + f.height, BLACK);
    cv.box(bx + BARWIDTH, TOP - 1, bx + BARWIDTH, TOP + f.height, BLACK);
    cv.text(bx - 4, TOP - GLYPHH - 10, "zeros");
    std::vector<std::pair<double, std::string>> marks{{0.0, "0"}};
    for (int k = 0; double(std::pow(10.0, k)) <= double(most) && k < 20; k++) {
        char buf[32];
        if (k < 5)
            std::snprintf(buf, sizeof buf, "%.0f", std::pow(10.0, k));
        else
            std::snprintf(buf, sizeof buf, "1e%d", k);
        marks.push_back({std::pow(10.0, k), buf});
    }
    int lasty = 1 << 30;
    for (const auto &m : marks) {
        const int y = TOP + f.height - int(std::lround(scale(m.first) * f.height));
        if (lasty - y < GLYPHH + 2 && m.first != 0)
            continue; // too close to the last label drawn
        cv.box(bx + BARWIDTH + 1, y, bx + BARWIDTH + TICK, y, BLACK);
        cv.text(bx + BARWIDTH + TICK + 4, y - GLYPHH / 2, m.second);
        lasty = y;
    }
    return p;
}

} // namespace vqcli
