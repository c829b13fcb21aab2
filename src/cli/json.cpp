// read_json: JSON input, parsed by nlohmann::json's SAX interface into a
// small tree that keeps the position of every value, then read as
//   {"coefficients": [c, ...], "degree": n}   one polynomial ("degree" optional,
//                                              checked against the count)
//   [c, ...]                                  one polynomial
//   [{"coefficients": ...}, ...]              several
// where each c is a number or a pair [re, im], highest power first.
// Numbers are read again from their text with parse_number, so that every
// platform rounds them the same way.  Exact reading keeps the text of every
// number and also takes a string holding a number ("1/3", "1e-999"), read by
// exact_number.
#include "reader_support.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <iterator>
#include <string>

namespace vqcli {

namespace {

// How far the parser has read, and where the last string began: the
// iterator below follows the strings' quotes and escapes as it passes them
// (a '"' outside a string opens one), so that each SAX event knows where
// its value is, in one pass.
struct scan_state {
    const char *read;
    const char *string_start = nullptr;
    bool in_string = false;
    bool escaped = false;
};

// An input iterator over the text that keeps scan_state up to date.
class counting_iterator {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char *;
    using reference = const char &;
    counting_iterator(const char *p, scan_state *state) : p_(p), state_(state) {}
    reference operator*() const { return *p_; }
    counting_iterator &operator++()
    {
        scan_state &s = *state_;
        const char c = *p_;
        if (!s.in_string) {
            if (c == '"') {
                s.in_string = true;
                s.string_start = p_;
            }
        } else if (s.escaped) {
            s.escaped = false;
        } else if (c == '\\') {
            s.escaped = true;
        } else if (c == '"') {
            s.in_string = false;
        }
        s.read = ++p_;
        return *this;
    }
    counting_iterator operator++(int)
    {
        counting_iterator old = *this;
        ++*this;
        return old;
    }
    bool operator==(const counting_iterator &o) const { return p_ == o.p_; }
    bool operator!=(const counting_iterator &o) const { return p_ != o.p_; }

private:
    const char *p_;
    scan_state *state_;
};

struct node {
    enum kind_t { number, array, object, other } kind = other;
    double value = 0;
    bool overflow = false;      // a number beyond the largest double
    bool integer = false;       // written without fraction or exponent
    std::size_t offset = 0;     // where the value starts in the text
    std::size_t length = 0;     // a number's length there
    std::string text;           // exact reading: a number's or a string's text
    const char *what = "";      // "a string", "true", ... for messages
    std::vector<node> items;    // elements, or the values of an object
    std::vector<std::string> keys;
    std::vector<std::size_t> key_offsets;
};

class tree_builder {
public:
    using json = nlohmann::json;
    tree_builder(std::string_view text, const scan_state *scan, bool exact)
        : text_(text), scan_(scan), exact_(exact)
    {
    }

    node root;
    bool failed = false;
    std::size_t error_offset = 0;
    std::string error;

    bool null() { return leaf("null"); }
    bool boolean(bool b) { return leaf(b ? "true" : "false"); }
    bool number_integer(json::number_integer_t v) { return num(double(v), true, digits_of(v)); }
    bool number_unsigned(json::number_unsigned_t v) { return num(double(v), true, digits_of(v)); }
    bool number_float(json::number_float_t, const json::string_t &s)
    {
        // Read the text again: the same rounding everywhere.
        const std::size_t at = start_of(s.size());
        const number_result r = parse_number(s);
        node *n = add(at);
        if (!n)
            return false;
        n->kind = node::number;
        n->length = s.size();
        n->overflow = r.outcome == number_result::overflow;
        n->value = r.value;
        n->integer = s.find_first_of(".eE") == std::string::npos;
        if (exact_)
            n->text = s;
        return true;
    }
    bool string(json::string_t &s)
    {
        if (!leaf("a string", string_offset()))
            return false;
        if (exact_) // the node leaf() just added
            (stack_.empty() ? root : stack_.back()->items.back()).text = s;
        return true;
    }
    bool binary(json::binary_t &) { return leaf("binary data"); }
    bool start_object(std::size_t) { return open(node::object); }
    bool end_object() { return close(); }
    bool start_array(std::size_t) { return open(node::array); }
    bool end_array() { return close(); }
    bool key(json::string_t &k)
    {
        node *o = stack_.back();
        o->keys.push_back(k);
        o->key_offsets.push_back(string_offset());
        return true;
    }
    bool parse_error(std::size_t, const std::string &token, const nlohmann::detail::exception &e)
    {
        failed = true;
        if (e.id == 406) { // a number too large for a double: point at it
            error_offset = start_of(token.size());
            error = "number " + quote(token) + " is beyond the largest double";
            if (exact_)
                error += " (for exact reading, write it as a string: \"" + token + "\")";
            return false;
        }
        error_offset = here() ? here() - 1 : 0;
        // A word JSON lacks but that names an infinite or NaN number
        // (Python's json writes Infinity, -Infinity and NaN): refused as
        // every reader refuses one.
        std::size_t word = std::min(error_offset, text_.size());
        while (word > 0 && (std::isalpha(static_cast<unsigned char>(text_[word - 1])) ||
                            text_[word - 1] == '-' || text_[word - 1] == '+'))
            --word;
        const number_result r = parse_number(text_.substr(word));
        if (r.outcome == number_result::ok && !std::isfinite(r.value) && r.length > 0) {
            error_offset = word;
            error = infinite_message(text_.substr(word, r.length));
            return false;
        }
        // The library's message, without its "[json.exception...] parse
        // error at line L, column C: " prefix (the position is given anew).
        std::string m = e.what();
        const std::size_t at = m.find("parse error at line ");
        const std::size_t colon = m.find(": ", at == std::string::npos ? 0 : at);
        if (at != std::string::npos && colon != std::string::npos)
            m = m.substr(colon + 2);
        else if (m.rfind("[json.exception.", 0) == 0 && m.find("] ") != std::string::npos)
            m = m.substr(m.find("] ") + 2);
        error = "invalid JSON: " + m;
        return false;
    }

private:
    // The length of an integer as written (the parser gives no text for it).
    template <class T> static std::size_t digits_of(T v) { return std::to_string(v).size(); }

    std::size_t here() const { return std::size_t(scan_->read - text_.data()); }
    // Where the string just read began (its opening quote).
    std::size_t string_offset() const
    {
        return scan_->string_start ? std::size_t(scan_->string_start - text_.data()) : 0;
    }
    // The start of a token of len characters just read, which the parser
    // may have followed by one character of look-ahead.
    std::size_t start_of(std::size_t len) const
    {
        const std::size_t end = here();
        if (end >= len + 1 && end - 1 <= text_.size() &&
            !(text_[end - 1] >= '0' && text_[end - 1] <= '9'))
            return end - 1 - len;
        return end >= len ? end - len : 0;
    }

    node *add(std::size_t at)
    {
        if (++values_ > max_json_values) {
            failed = true;
            error_offset = at;
            error = "more than " + std::to_string(max_json_values) + " values in the JSON input";
            return nullptr;
        }
        node *n;
        if (stack_.empty()) {
            n = &root;
        } else {
            stack_.back()->items.emplace_back();
            n = &stack_.back()->items.back();
        }
        n->offset = at;
        return n;
    }
    bool leaf(const char *what) { return leaf(what, here() ? here() - 1 : 0); }
    bool leaf(const char *what, std::size_t at)
    {
        node *n = add(at);
        if (!n)
            return false;
        n->what = what;
        return true;
    }
    bool num(double v, bool integer, std::size_t len)
    {
        std::size_t at = start_of(len);
        // The parser reads "-0" as the integer 0: keep its sign.
        if (v == 0 && at > 0 && at <= text_.size() && text_[at - 1] == '-') {
            v = -0.0;
            --at;
        }
        node *n = add(at);
        if (!n)
            return false;
        n->kind = node::number;
        n->value = v;
        n->integer = integer;
        n->length = std::min(len + (v == 0 && std::signbit(v)), text_.size() - at);
        if (exact_)
            n->text = std::string(text_.substr(at, std::min(len + (v == 0 && std::signbit(v)), text_.size() - at)));
        return true;
    }
    bool open(node::kind_t k)
    {
        if (stack_.size() >= max_json_depth) {
            failed = true;
            error_offset = here() ? here() - 1 : 0;
            error = "JSON nested deeper than " + std::to_string(max_json_depth) + " levels";
            return false;
        }
        node *n = add(here() ? here() - 1 : 0);
        if (!n)
            return false;
        n->kind = k;
        stack_.push_back(n);
        return true;
    }
    bool close()
    {
        stack_.pop_back();
        return true;
    }

    std::string_view text_;
    const scan_state *scan_;
    std::vector<node *> stack_;
    std::size_t values_ = 0;
    bool exact_;
};

class tree_reader {
public:
    tree_reader(std::string_view text, const std::string &source, bool exact)
        : text_(text), lines_(text), source_(source), exact_(exact)
    {
    }

    [[noreturn]] void fail(std::size_t offset, const std::string &what) const
    {
        const position p = lines_.at(offset);
        throw input_error(source_, p.line, p.column, what);
    }

    // A coefficient part: real(), or with exact reading the text of a
    // number or of a string, read by exact_number, into *text.
    double part(const node &n, const char *what, std::string *text) const
    {
        if (!exact_)
            return real(n, what);
        const bool string = n.kind == node::other && std::string_view(n.what) == "a string";
        if (n.kind != node::number && !string)
            fail(n.offset, std::string("expected ") + what + ", found " + describe(n));
        const exact_result r = exact_number(n.text);
        // A string's text starts after its quote.
        const std::size_t at = n.offset + (string ? 1 : 0);
        if (r.outcome == exact_result::bad)
            fail(string ? at + r.length : at, r.error);
        if ((r.outcome != exact_result::ok || r.length != n.text.size()) &&
            names_infinite(n.text))
            fail(at, infinite_message(n.text));
        if (r.outcome != exact_result::ok || r.length != n.text.size())
            fail(at, std::string("expected ") + what + ", found " + quote(n.text) +
                         " (exact reading takes integers, p/q and decimals)");
        *text = r.text;
        return r.value;
    }

    double real(const node &n, const char *what) const
    {
        if (n.kind != node::number)
            fail(n.offset, std::string("expected ") + what + ", found " + describe(n));
        if (n.overflow)
            fail(n.offset, "number beyond the largest double");
        return n.value;
    }

    static std::string describe(const node &n)
    {
        switch (n.kind) {
        case node::number: return "a number";
        case node::array: return "an array";
        case node::object: return "an object";
        default: return n.what;
        }
    }

    polynomial from_array(const node &a) const
    {
        const position start = lines_.at(a.offset);
        polynomial p{source_, start.line, {}, {}};
        if (a.items.empty())
            fail(a.offset, "no coefficients in the array");
        std::vector<position> at;
        for (const node &c : a.items) {
            if (c.kind == node::array) {
                if (c.items.size() != 2)
                    fail(c.offset, "expected a pair [re, im], found an array of " +
                                       std::to_string(c.items.size()));
                exact_text t;
                const double re = part(c.items[0], "a number (the real part)", &t.re);
                const double im = part(c.items[1], "a number (the imaginary part)", &t.im);
                p.coefficients.emplace_back(re, im);
                if (exact_)
                    p.exact.push_back(std::move(t));
            } else {
                exact_text t;
                p.coefficients.emplace_back(part(c, "a number or a pair [re, im]", &t.re), 0.0);
                if (exact_)
                    p.exact.push_back(std::move(t));
            }
            at.push_back(lines_.at(c.offset));
        }
        check_polynomial(p, at);
        return p;
    }

    polynomial from_object(const node &o) const
    {
        const node *coefficients = nullptr;
        const node *degree = nullptr;
        for (std::size_t k = 0; k < o.keys.size(); ++k) {
            const node *v = &o.items[k];
            if (o.keys[k] == "coefficients" && !coefficients)
                coefficients = v;
            else if (o.keys[k] == "degree" && !degree)
                degree = v;
            else if (o.keys[k] == "coefficients" || o.keys[k] == "degree")
                fail(o.key_offsets[k], "key " + quote(o.keys[k]) + " given twice");
            else
                fail(o.key_offsets[k], "unknown key " + quote(o.keys[k]) +
                                           " (expected \"coefficients\" and optionally \"degree\")");
        }
        if (!coefficients)
            fail(o.offset, "expected the key \"coefficients\" in the object");
        if (coefficients->kind != node::array)
            fail(coefficients->offset,
                 "expected an array of coefficients, found " + describe(*coefficients));
        polynomial p = from_array(*coefficients);
        if (degree) {
            const double d = real(*degree, "the degree (a whole number)");
            if (!degree->integer || d < 0)
                fail(degree->offset, "expected the degree as a whole number");
            if (d != double(p.coefficients.size() - 1))
                fail(degree->offset, "degree " +
                                         std::string(text_.substr(degree->offset, degree->length)) +
                                         " disagrees with the " +
                                         std::to_string(p.coefficients.size()) +
                                         " coefficients given");
        }
        p.line = lines_.at(o.offset).line;
        return p;
    }

    std::vector<polynomial> read(const node &root) const
    {
        if (root.kind == node::object)
            return {from_object(root)};
        if (root.kind != node::array)
            fail(root.offset, "expected an object or an array, found " + describe(root));
        if (root.items.empty())
            fail(root.offset, "empty array: expected coefficients or polynomials");
        if (root.items[0].kind != node::object)
            return {from_array(root)};
        std::vector<polynomial> out;
        for (const node &n : root.items) {
            if (n.kind != node::object)
                fail(n.offset, "expected a polynomial {\"coefficients\": ...}, found " + describe(n));
            out.push_back(from_object(n));
        }
        return out;
    }

private:
    std::string_view text_;
    line_index lines_;
    const std::string &source_;
    bool exact_;
};

} // namespace

std::vector<polynomial> read_json(std::string_view text, const std::string &source, bool exact)
{
    scan_state scan{text.data()};
    tree_builder builder(text, &scan, exact);
    counting_iterator first(text.data(), &scan), last(text.data() + text.size(), &scan);
    nlohmann::json::sax_parse(first, last, &builder);
    if (builder.failed) {
        const position p = line_index(text).at(builder.error_offset);
        throw input_error(source, p.line, p.column, builder.error);
    }
    return tree_reader(text, source, exact).read(builder.root);
}

} // namespace vqcli
