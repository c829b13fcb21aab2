// libFuzzer target for the readers of vqroots: any bytes, read as one of
// the input forms, give polynomials or an input_error, and never a crash,
// a hang or a sanitizer report.
//
// Input layout: the first byte picks the reader (modulo 6): the expression
// parser, read_input with automatic, banner, pairs, csv or json layout, and
// (its next bit, (byte / 6) % 2) whether to read exactly, and (the bit
// after, (byte / 12) % 2) the .pol reader instead of those; the rest is the
// text.
//
// What must hold:
//   - a result has at least one polynomial, each with coefficients, a
//     nonzero leading coefficient, only finite parts, a degree within
//     max_degree, and a starting line inside the input;
//   - read exactly, every coefficient also has its text, each part "" (0)
//     or a number in exact_number's normal form (read again, the same text
//     and all of it), zero exactly when its double is 0;
//   - an input_error names the source given, a line inside the input and a
//     column inside that line or just past its end, and a message;
//   - nothing else is thrown (std::bad_alloc would be a finding too: no
//     reader may allocate beyond what max_degree allows).
#include "readers.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

[[noreturn]] void broken(const char *what)
{
    std::fprintf(stderr, "contract broken: %s\n", what);
    std::abort();
}

// The lengths of the lines of text, as the readers count them (a "\r" before
// "\n" is part of no line, but a column may point at it).
std::vector<std::size_t> line_lengths(std::string_view text)
{
    std::vector<std::size_t> lengths;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            lengths.push_back(text.size() - start);
            return lengths;
        }
        lengths.push_back(end - start);
        start = end + 1;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const int which = (data[0] / 12) % 2 == 1 ? 6 : data[0] % 6;
    const bool exact = (data[0] / 6) % 2 == 1;
    const std::string text(reinterpret_cast<const char *>(data) + 1, size - 1);
    static const vqcli::layout forms[] = {vqcli::layout::automatic, vqcli::layout::banner,
                                          vqcli::layout::pairs,     vqcli::layout::csv,
                                          vqcli::layout::json,      vqcli::layout::expression,
                                          vqcli::layout::pol};
    const std::string source = "fuzz";
    const std::vector<std::size_t> lengths = line_lengths(text);
    try {
        std::vector<vqcli::polynomial> polys;
        if (which == 5)
            polys.push_back(vqcli::read_expression(text, source, 1, exact));
        else
            polys = vqcli::read_input(text, source, forms[which], exact);
        if (polys.empty())
            broken("no polynomial and no error");
        for (const auto &p : polys) {
            if (p.coefficients.empty() || p.coefficients.size() > std::size_t(vqcli::max_degree) + 1)
                broken("degree out of range");
            if (p.coefficients[0] == std::complex<double>(0, 0))
                broken("leading coefficient zero");
            for (const auto &c : p.coefficients)
                if (!std::isfinite(c.real()) || !std::isfinite(c.imag()))
                    broken("coefficient not finite");
            if (p.source != source || p.line < 1 || std::size_t(p.line) > lengths.size())
                broken("polynomial's line outside the input");
            if (p.exact.size() != (exact ? p.coefficients.size() : 0))
                broken("exact texts missing or left over");
            for (std::size_t k = 0; k < p.exact.size(); ++k) {
                const double parts[2] = {p.coefficients[k].real(), p.coefficients[k].imag()};
                const std::string *texts[2] = {&p.exact[k].re, &p.exact[k].im};
                for (int j = 0; j < 2; ++j) {
                    if (texts[j]->empty()) {
                        if (parts[j] != 0)
                            broken("a part without text is not 0");
                        continue;
                    }
                    const vqcli::exact_result r = vqcli::exact_number(*texts[j]);
                    if (r.outcome != vqcli::exact_result::ok || r.length != texts[j]->size() ||
                        r.text != *texts[j])
                        broken("exact text not in normal form");
                    if (r.zero != (parts[j] == 0))
                        broken("exact text and its double disagree on zero");
                }
            }
        }
    } catch (const vqcli::input_error &e) {
        if (e.source != source)
            broken("error names another source");
        if (e.line < 1 || std::size_t(e.line) > lengths.size())
            broken("error line outside the input");
        if (e.column < 1 || std::size_t(e.column) > lengths[std::size_t(e.line) - 1] + 1)
            broken("error column outside its line");
        if (std::string(e.what()).empty())
            broken("error without a message");
    }
    return 0;
}
