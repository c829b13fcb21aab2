// Test helper: reads standard input with read_input (the layout named by the
// first argument, as --layout names it, else automatic) and
// prints each coefficient's real and imaginary part as hexadecimal doubles,
// one coefficient per line, a blank line between polynomials; an input
// error is printed as "error LINE COLUMN MESSAGE".
#include "readers.h"

#include <charconv>
#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

static std::string hex(double x)
{
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::hex);
    return std::string(buf, r.ptr);
}

int main(int argc, char **argv)
{
    vqcli::layout form = vqcli::layout::automatic;
    if (argc > 1 && !vqcli::parse_layout(argv[1], form)) {
        std::fprintf(stderr, "unknown layout %s\n", argv[1]);
        return 2;
    }
#ifdef _WIN32
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    const std::string text((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
    try {
        const auto polys = vqcli::read_input(text, "in", form);
        for (std::size_t k = 0; k < polys.size(); ++k) {
            if (k)
                std::printf("\n");
            for (const auto &c : polys[k].coefficients)
                std::printf("%s %s\n", hex(c.real()).c_str(), hex(c.imag()).c_str());
        }
    } catch (const vqcli::input_error &e) {
        std::printf("error %d %d %s\n", e.line, e.column, e.what());
    }
    return 0;
}
