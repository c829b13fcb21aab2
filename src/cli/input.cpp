// read_input: picks the reader for a text and runs it.
#include "reader_support.h"

namespace vqcli {

bool parse_layout(std::string_view name, layout &out)
{
    static const struct {
        const char *name;
        layout form;
    } names[] = {
        {"auto", layout::automatic}, {"banner", layout::banner}, {"pairs", layout::pairs},
        {"csv", layout::csv},        {"json", layout::json},     {"expr", layout::expression},
        {"pol", layout::pol},
    };
    for (const auto &n : names)
        if (name == n.name) {
            out = n.form;
            return true;
        }
    return false;
}

layout detect_layout(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(" \t\r\n\v\f");
    if (first != std::string_view::npos && (text[first] == '{' || text[first] == '['))
        return layout::json;
    for (const text_line &line : split_lines(text)) {
        const std::size_t hash = line.text.find('#');
        if (line.text.substr(0, hash).find(',') != std::string_view::npos)
            return layout::csv;
    }
    return layout::banner; // read_numbers tells banner from pairs per block
}

std::vector<polynomial> read_input(std::string_view text, const std::string &source,
                                   layout form, bool exact)
{
    // A UTF-8 byte-order mark, which some editors write first, is no part of
    // the text (columns on the first line count from after it).
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    // No form has a NUL byte: say so rather than read past it.
    const std::size_t nul = text.find('\0');
    if (nul != std::string_view::npos) {
        const position at = line_index(text).at(nul);
        throw input_error(source, at.line, at.column,
                          "a NUL byte: this input is not text (a binary file?)");
    }
    if (form == layout::automatic) {
        form = detect_layout(text);
        if (form == layout::banner)
            form = layout::automatic; // per block, see read_numbers
    }
    switch (form) {
    case layout::json: return read_json(text, source, exact);
    case layout::csv: return read_csv(text, source, exact);
    case layout::expression: return read_expressions(text, source, exact);
    case layout::pol: return read_pol(text, source, exact);
    default: return read_numbers(text, source, form, exact);
    }
}

} // namespace vqcli
