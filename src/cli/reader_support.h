// What the readers share: splitting text into lines and fields, quoting bits
// of input in messages, and the checks every polynomial must pass.
#ifndef VQ_CLI_READER_SUPPORT_H
#define VQ_CLI_READER_SUPPORT_H

#include "readers.h"

#include <string>
#include <string_view>
#include <vector>

namespace vqcli {

// One line of an input: its text without the line end ("\n" or "\r\n"),
// its number (from 1) and its offset in the input.
struct text_line {
    std::string_view text;
    int number;
    std::size_t offset;
};
std::vector<text_line> split_lines(std::string_view text);

// A part of a line and its column (from 1).
struct field {
    std::string_view text;
    int column;
};
// The white-space separated words of a line, up to a '#' that starts a
// comment.
std::vector<field> split_words(const text_line &line);

// s for a message: in single quotes, at most 24 characters, bytes outside
// printable ASCII as \xNN.
std::string quote(std::string_view s);

// Whether the whole of s is a number that parse_number reads as infinite or
// NaN ("inf", "-Infinity", "nan(1)"): refused as such by every reader, in
// exact reading too, with the message infinite_message gives.
bool names_infinite(std::string_view s);
std::string infinite_message(std::string_view s);

// A whole field as a number, or input_error at it: what must be there is
// named by `what` ("a coefficient", ...).
double field_number(std::string_view s, const std::string &source, int line, int column,
                    const char *what);

// field_number, or with text given (exact reading) the whole field as
// exact_number reads it, its normal form stored in *text; the result is the
// nearest double, clamped as polynomial::exact says.
double field_part(std::string_view s, const std::string &source, int line, int column,
                  const char *what, std::string *text);

// Rejects a polynomial with an infinite or NaN coefficient or a leading
// coefficient 0 + 0i.  at[k] is the position of coefficient k (line, column).
struct position {
    int line;
    int column;
};
void check_polynomial(const polynomial &p, const std::vector<position> &at);

// Line and column (from 1) of byte offsets in one text: one pass over the
// text to build, then O(log lines) a look-up, so that a reader may ask for
// every value's position in linear time overall.  An offset past the end is
// the end.
class line_index {
public:
    explicit line_index(std::string_view text);
    position at(std::size_t offset) const;

private:
    std::vector<std::size_t> starts_; // offset of each line's first byte
    std::size_t size_;
};

} // namespace vqcli

#endif
