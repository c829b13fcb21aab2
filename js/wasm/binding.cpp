// The WebAssembly module's entry points, called from js/src/core.js: the
// front end vq::find_zeros and the readers of vqroots, over plain numbers
// and pointers into the module's memory.
//
// One module instance serves one JavaScript thread, so each call's results
// stay in a static slot until the next call of the same kind; the caller
// copies them out at once.  Coefficients and zeros are pairs of doubles, real
// part first, highest power first (std::complex<double> has that layout).
#include "reader_support.h"

#include <velquorin/zeros.h>

#include <emscripten/emscripten.h>

#include <complex>
#include <cstddef>
#include <exception>
#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The inputs a caller writes before a call (coefficients, or the text to
// read), grown as asked; doubles, so that coefficients are aligned.
std::vector<double> scratch;

vq::result found;

struct parsed {
    std::vector<vqcli::polynomial> polys;
    std::string error; // what was wrong, when the reading failed
    int line = 0, column = 0;
} reading;

// Whether a line of text, outside its comment, holds a comma: vqroots then
// reads it as CSV (vqcli::detect_layout, which lives beside the JSON reader
// this module leaves to JavaScript).
bool has_comma(std::string_view text)
{
    for (const vqcli::text_line &line : vqcli::split_lines(text))
        if (line.text.substr(0, line.text.find('#')).find(',') != std::string_view::npos)
            return true;
    return false;
}

} // namespace

extern "C" {

// vqjs_scratch: a buffer of at least bytes bytes for the next call's input,
// or null when memory runs out.  Valid until the next vqjs_scratch.
EMSCRIPTEN_KEEPALIVE void *vqjs_scratch(int bytes)
{
    try {
        const std::size_t doubles = std::size_t(bytes) / sizeof(double) + 1;
        if (scratch.size() < doubles)
            scratch.resize(doubles);
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
    return scratch.data();
}

// vqjs_find_zeros: vq::find_zeros on one thread.
//   [in] size       coefficients in the scratch buffer (size pairs)
//   [in] max_sweeps options::max_sweeps
//   [in] order      vq::ordering as an int
//   [in] shape      vq::region::shape as an int; p0..p3 its numbers: disk
//                   centre re, im and radius; rectangle re_min, re_max,
//                   im_min, im_max
// Returns the status as an int, or -1 when memory ran out; the rest of the
// result through the accessors below.
EMSCRIPTEN_KEEPALIVE int vqjs_find_zeros(int size, int max_sweeps, int order, int shape,
                                         double p0, double p1, double p2, double p3)
{
    vq::options opt;
    opt.threads = 1;
    opt.max_sweeps = max_sweeps;
    opt.order = static_cast<vq::ordering>(order);
    switch (static_cast<vq::region::shape>(shape)) {
    case vq::region::shape::real_axis: opt.where = vq::region::real_axis(); break;
    case vq::region::shape::disk: opt.where = vq::region::disk({p0, p1}, p2); break;
    case vq::region::shape::rectangle: opt.where = vq::region::rectangle(p0, p1, p2, p3); break;
    default: break;
    }
    const auto *a = reinterpret_cast<const std::complex<double> *>(scratch.data());
    try {
        found = vq::result();
        found = vq::find_zeros(a, std::size_t(size), opt);
    } catch (const std::bad_alloc &) {
        found = vq::result();
        return -1;
    }
    return static_cast<int>(found.st);
}

// The last result of vqjs_find_zeros: its number of zeros, and pointers to
// its arrays of that length (zeros as pairs).
EMSCRIPTEN_KEEPALIVE int vqjs_count() { return int(found.zeros.size()); }
EMSCRIPTEN_KEEPALIVE const std::complex<double> *vqjs_zeros() { return found.zeros.data(); }
EMSCRIPTEN_KEEPALIVE const double *vqjs_radius() { return found.radius.data(); }
EMSCRIPTEN_KEEPALIVE const int *vqjs_cluster() { return found.cluster.data(); }
EMSCRIPTEN_KEEPALIVE const vq::realness *vqjs_real() { return found.real.data(); }
EMSCRIPTEN_KEEPALIVE const vq::placement *vqjs_in_region() { return found.in_region.data(); }
// Its counts: 0 region_inside, 1 region_undecided, 2 solver_found, 3 sweeps.
EMSCRIPTEN_KEEPALIVE int vqjs_counts(int which)
{
    switch (which) {
    case 0: return found.region_inside;
    case 1: return found.region_undecided;
    case 2: return found.solver_found;
    default: return found.sweeps;
    }
}

// vqjs_parse: the polynomials of the text in the scratch buffer (bytes
// bytes of UTF-8), read as vqroots reads a file in the given layout.
//   [in] layout  0 automatic (banner, pairs or CSV, told apart as vqroots
//                does, JSON left to the caller), 1 banner, 2 pairs, 3 CSV,
//                4 expressions (one per line), 5 one expression (as -p),
//                6 an MPSolve .pol file
// Returns the number of polynomials, 0 with the reading's error (message,
// line and column from vqjs_error*), or -1 when memory ran out.
EMSCRIPTEN_KEEPALIVE int vqjs_parse(int bytes, int layout)
{
    static const vqcli::layout forms[] = {vqcli::layout::automatic, vqcli::layout::banner,
                                          vqcli::layout::pairs, vqcli::layout::csv,
                                          vqcli::layout::expression};
    reading = parsed();
    const std::string_view text(reinterpret_cast<const char *>(scratch.data()),
                                std::size_t(bytes));
    try {
        const vqcli::layout form = layout >= 0 && layout <= 4 ? forms[layout] : forms[0];
        if (layout == 5)
            reading.polys.push_back(vqcli::read_expression(text, "input"));
        else if (layout == 6)
            reading.polys = vqcli::read_pol(text, "input");
        else if (form == vqcli::layout::expression)
            reading.polys = vqcli::read_expressions(text, "input");
        else if (form == vqcli::layout::csv ||
                 (form == vqcli::layout::automatic && has_comma(text)))
            reading.polys = vqcli::read_csv(text, "input");
        else
            reading.polys = vqcli::read_numbers(text, "input", form);
    } catch (const vqcli::input_error &e) {
        reading.polys.clear();
        reading.error = e.what();
        reading.line = e.line;
        reading.column = e.column;
        return 0;
    } catch (const std::bad_alloc &) {
        reading = parsed();
        return -1;
    }
    return int(reading.polys.size());
}

// The last reading: polynomial k's number of coefficients, the pairs, and
// the line it starts on; the error's message (NUL-terminated), line and
// column (from 1, columns in bytes).
EMSCRIPTEN_KEEPALIVE int vqjs_poly_size(int k) { return int(reading.polys[k].coefficients.size()); }
EMSCRIPTEN_KEEPALIVE const std::complex<double> *vqjs_poly(int k)
{
    return reading.polys[k].coefficients.data();
}
EMSCRIPTEN_KEEPALIVE int vqjs_poly_line(int k) { return reading.polys[k].line; }
EMSCRIPTEN_KEEPALIVE const char *vqjs_error() { return reading.error.c_str(); }
EMSCRIPTEN_KEEPALIVE int vqjs_error_line() { return reading.line; }
EMSCRIPTEN_KEEPALIVE int vqjs_error_column() { return reading.column; }

} // extern "C"
