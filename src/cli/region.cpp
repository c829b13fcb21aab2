// parse_region: the --region option's text as a vq::region.
#include "output.h"

#include <cmath>

namespace vqcli {

namespace {

// The comma-separated numbers of s, exactly `count` of them, into v; ""
// on success, else what is wrong.
std::string numbers(std::string_view s, std::size_t count, double *v)
{
    // k counts the numbers stored so far; v must have room for count of them.
    std::size_t k = 0, start = 0;
    for (;;) {
        const std::size_t comma = s.find(',', start);
        const std::string_view f =
            s.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        // Tested before the field is parsed or stored, so v[count] is never written; with count 3,
        // "1,2,3," already fails here for its empty fourth field.
        if (k == count)
            return "expected " + std::to_string(count) + " numbers, found more";
        const number_result r = parse_number(f);
        // The whole field must be a number, so an empty one is refused. NaN is refused too, but
        // infinities pass and are left to the caller.
        if (r.outcome != number_result::ok || r.length != f.size() || std::isnan(r.value))
            return "expected a number, found '" + std::string(f) + "'";
        v[k++] = r.value;
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
    }
    if (k != count)
        return "expected " + std::to_string(count) + " numbers, found " + std::to_string(k);
    return "";
}

} // namespace

// Returns "" on success, else a message for the user; out is assigned only on success. Names must
// match exactly, including case.
std::string parse_region(const std::string &text, vq::region &out)
{
    if (text == "real-axis") {
        out = vq::region::real_axis();
        return "";
    }
    if (text == "unit-disk") {
        out = vq::region::unit_disk();
        return "";
    }
    // The closed half-planes Im z >= 0, Im z <= 0, Re z <= 0, Re z >= 0.
    if (text == "upper" || text == "lower" || text == "left" || text == "right") {
        out = text == "upper"  ? vq::region::im_at_least(0)
              : text == "lower" ? vq::region::im_at_most(0)
              : text == "left"  ? vq::region::re_at_most(0)
                                : vq::region::re_at_least(0);
        return "";
    }
    const std::string_view s(text);
    // rfind from position 0 can match only at the start, so this is a prefix test; substr(5) then
    // drops "disk:".
    if (s.rfind("disk:", 0) == 0) {
        double v[3];
        const std::string e = numbers(s.substr(5), 3, v);
        if (!e.empty())
            return "disk:CX,CY,R: " + e;
        // Needed because numbers() lets infinities through.
        if (!std::isfinite(v[0]) || !std::isfinite(v[1]))
            return "disk:CX,CY,R: the centre must be finite";
        if (!(v[2] >= 0) || !std::isfinite(v[2]))
            return "disk:CX,CY,R: the radius must be finite and at least 0";
        out = vq::region::disk({v[0], v[1]}, v[2]);
        return "";
    }
    if (s.rfind("rect:", 0) == 0) {
        double v[4];
        const std::string e = numbers(s.substr(5), 4, v);
        if (!e.empty())
            return "rect:X0,X1,Y0,Y1: " + e;
        // Equal bounds pass, and so do infinite ones: "rect:0,inf,-1,1" is accepted as a
        // half-strip. NaN, which would slip past these comparisons, was refused in numbers().
        if (v[0] > v[1] || v[2] > v[3])
            return "rect:X0,X1,Y0,Y1: need X0 <= X1 and Y0 <= Y1";
        out = vq::region::rectangle(v[0], v[1], v[2], v[3]);
        return "";
    }
    return "expected real-axis, unit-disk, upper, lower, left, right, disk:CX,CY,R or "
           "rect:X0,X1,Y0,Y1, found '" + text + "'";
}

} // namespace vqcli
