// read_numbers: the banner layout (degree, then the real coefficients) and
// the pairs layout (one "re im" per line, optionally the degree first),
// polynomials separated by blank lines.
#include "reader_support.h"

#include <string>

namespace vqcli {

namespace {

// Holds a view, not a copy, so the characters behind text must outlive the block. The line travels
// with each word because banner joins all lines into one list, and an error still has to point at
// the right place.
struct word {
    std::string_view text;
    int line;
    int column;
};

// The degree written as a whole number, or input_error at it.
int read_degree(const word &w, const std::string &source)
{
    long long n = 0;
    bool digits = !w.text.empty();
    for (char c : w.text) {
        if (c < '0' || c > '9') {
            digits = false;
            break;
        }
        // Once n passes max_degree it stops growing, so a degree of hundreds of digits can't
        // overflow. The loop still runs on, so that a later non-digit gives the "whole number"
        // error and not the limit error.
        if (n <= max_degree)
            n = n * 10 + (c - '0');
    }
    if (!digits)
        throw input_error(source, w.line, w.column,
                          "expected the degree (a whole number), found " + quote(w.text) +
                              (w.text.find_first_of("xz^") != std::string_view::npos
                                   ? " (for a file of expressions, give --layout expr)"
                                   : ""));
    if (n > max_degree)
        throw input_error(source, w.line, w.column,
                          "degree " + quote(w.text) + " is above the limit of " +
                              std::to_string(max_degree));
    return int(n);
}

// Joins the lines first, so the coefficients may wrap freely: "2 1" followed by "-3 2" is degree 2
// with the coefficients 1, -3, 2. The block must hold at least one word, since words[0] is read
// unchecked; finish sees to that.
polynomial banner(const std::vector<std::vector<word>> &lines, const std::string &source,
                  bool exact)
{
    std::vector<word> words;
    for (const auto &l : lines)
        words.insert(words.end(), l.begin(), l.end());
    const int n = read_degree(words[0], source);
    const std::size_t want = std::size_t(n) + 1;
    const std::size_t have = words.size() - 1;
    if (have < want) {
        const word &last = words.back();
        // Points just past the last word, where the next coefficient was due.
        throw input_error(source, last.line, last.column + int(last.text.size()),
                          "degree " + std::to_string(n) + " needs " + std::to_string(want) +
                              " coefficients, found " + std::to_string(have));
    }
    if (have > want) {
        // words[0] is the degree and the coefficients fill words[1] to words[want], so want + 1 is
        // the first surplus one.
        const word &extra = words[want + 1];
        throw input_error(source, extra.line, extra.column,
                          "degree " + std::to_string(n) + " needs " + std::to_string(want) +
                              " coefficients, found " + std::to_string(have) +
                              " (separate polynomials by a blank line)");
    }
    polynomial p{source, words[0].line, {}, {}};
    std::vector<position> at;
    for (std::size_t k = 1; k < words.size(); ++k) {
        const word &w = words[k];
        std::string *text = nullptr;
        // p.exact grows in step with p.coefficients, so index k means the same coefficient in
        // both. The pointer is good only for this pass, as the next emplace_back may move the
        // elements.
        if (exact)
            text = &p.exact.emplace_back().re;
        p.coefficients.emplace_back(
            field_part(w.text, source, w.line, w.column, "a coefficient", text), 0.0);
        at.push_back({w.line, w.column});
    }
    check_polynomial(p, at);
    return p;
}

// Reads one coefficient per line. The degree line is optional and serves only as a check on the
// count.
polynomial pairs(const std::vector<std::vector<word>> &lines, const std::string &source,
                 bool exact)
{
    std::size_t first = 0;
    // read_degree never returns a negative number, so -1 can stand for "not given" in the check
    // after the loop.
    int n = -1; // the degree, when given
    if (lines[0].size() == 1) {
        n = read_degree(lines[0][0], source);
        first = 1;
    }
    polynomial p{source, lines[0][0].line, {}, {}};
    std::vector<position> at;
    for (std::size_t k = first; k < lines.size(); ++k) {
        const auto &l = lines[k];
        if (l.size() != 2) {
            // Blames the third word when there are too many and the lone word when there is one; l
            // is never empty, because blank lines don't enter a block.
            const word &w = l.size() > 2 ? l[2] : l[0];
            throw input_error(source, w.line, w.column,
                              "expected two numbers, re im, on the line, found " +
                                  std::to_string(l.size()));
        }
        exact_text *text = exact ? &p.exact.emplace_back() : nullptr;
        const double re = field_part(l[0].text, source, l[0].line, l[0].column,
                                     "the real part of a coefficient", text ? &text->re : nullptr);
        const double im = field_part(l[1].text, source, l[1].line, l[1].column,
                                     "the imaginary part of a coefficient",
                                     text ? &text->im : nullptr);
        p.coefficients.emplace_back(re, im);
        at.push_back({l[0].line, l[0].column});
    }
    // A degree line with nothing after it also ends here, with 0 lines found.
    if (n >= 0 && p.coefficients.size() != std::size_t(n) + 1) {
        const word &w = lines[0][0];
        throw input_error(source, w.line, w.column,
                          "degree " + std::to_string(n) + " needs " + std::to_string(n + 1) +
                              " coefficient lines, found " +
                              std::to_string(p.coefficients.size()));
    }
    check_polynomial(p, at);
    return p;
}

// Whether a block not forced into a layout is pairs (see readers.h).
bool looks_like_pairs(const std::vector<std::vector<word>> &lines)
{
    std::size_t first = 0;
    if (lines[0].size() == 1) {
        // A lone word goes to banner, which either reports the missing coefficients or rejects the
        // word as a degree.
        if (lines.size() < 2)
            return false;
        const std::string_view d = lines[0][0].text;
        std::size_t n = 0;
        for (char c : d) {
            // Testing n before it is multiplied keeps it small however long the word is. A word
            // that fails here is left to banner, whose read_degree words the error.
            if (c < '0' || c > '9' || n > std::size_t(max_degree))
                return false;
            n = n * 10 + std::size_t(c - '0');
        }
        // "1", "2 3", "4 5" on three lines has n = 1 and 2 lines after it, so it is pairs; "1", "2
        // 3" has only 1, so it is a banner with the coefficients 2 and 3.
        if (lines.size() - 1 != n + 1)
            return false;
        first = 1;
    }
    // With no degree line, two words on every line are enough: "0 5" alone is the coefficient
    // 0+5i, and reading it as a degree and a coefficient takes layout::banner.
    for (std::size_t k = first; k < lines.size(); ++k)
        if (lines[k].size() != 2)
            return false;
    return true;
}

} // namespace

std::vector<polynomial> read_numbers(std::string_view text, const std::string &source,
                                     layout form, bool exact)
{
    std::vector<polynomial> out;
    std::vector<std::vector<word>> block; // the non-empty lines of a block
    // Turns the collected lines into one polynomial and empties the block for the next. An empty
    // block is skipped, so repeated blank lines add nothing.
    auto finish = [&]() {
        if (block.empty())
            return;
        const bool as_pairs = form == layout::pairs ||
                              (form != layout::banner && looks_like_pairs(block));
        out.push_back(as_pairs ? pairs(block, source, exact) : banner(block, source, exact));
        block.clear();
    };
    for (const text_line &line : split_lines(text)) {
        const auto words = split_words(line);
        if (words.empty()) {
            // A blank line ends a block; a line with only a comment does not.
            if (line.text.find('#') == std::string_view::npos)
                finish();
            continue;
        }
        std::vector<word> ws;
        for (const field &f : words)
            ws.push_back({f.text, line.number, f.column});
        block.push_back(std::move(ws));
    }
    // The last block need not be followed by a blank line.
    finish();
    if (out.empty())
        throw input_error(source, 1, 1, "empty input: expected a polynomial");
    return out;
}

} // namespace vqcli
