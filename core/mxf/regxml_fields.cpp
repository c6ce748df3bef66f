#include "core/mxf/regxml_fields.h"

#include "core/mxf/regxml/xml_text.h"
#include "core/utf8.h"

#include <charconv>
#include <cstdlib>
#include <string>
#include <limits>

namespace vesk {

std::optional<std::string> child_text(const ElementTree& tree, ElementTree::Index node, std::string_view name) {
    const auto child = tree.child(node, name);
    if (child == ElementTree::none) return std::nullopt;
    const std::string_view text = tree.text(child);
    if (text.empty()) return std::nullopt;
    // A value XML could not hold as it is (control characters) is read as what it stands for,
    // so an ESC in a package name reaches the naming rules as ESC, not as its escape text.
    if (tree[child].escaped) return regxml::unescape_xml_text(text);
    return std::string(text);
}

std::optional<std::uint64_t> parse_u64(std::string_view text) {
    // Just one '+' is dropped; a second fails the digit test, and a lone "+" leaves nothing to
    // parse.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // Tests before multiplying, as unsigned arithmetic would wrap silently. With value
        // 1844674407370955161 a next digit of 5 reaches the maximum and passes; a 6 lowers the
        // limit to 1844674407370955160 and is refused.
        if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

std::optional<std::uint32_t> parse_u32(std::string_view text) {
    const auto value = parse_u64(text);
    // 4294967296 is refused here instead of being cut to 0 by the cast.
    if (!value || *value > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    return static_cast<std::uint32_t>(*value);
}

std::optional<std::uint32_t> parse_u32_field(const ElementTree& tree, ElementTree::Index node, std::string_view name) {
    const auto text = child_text(tree, node, name);
    return text ? parse_u32(*text) : std::nullopt;
}

std::optional<std::uint64_t> parse_u64_field(const ElementTree& tree, ElementTree::Index node, std::string_view name) {
    const auto text = child_text(tree, node, name);
    return text ? parse_u64(*text) : std::nullopt;
}

namespace {

// A decimal floating-point number, the whole text: optional sign, digits with an optional
// point and exponent, or inf/infinity/nan in any case. No hexadecimal forms.
std::optional<double> parse_double(std::string_view text) {
    if (text.empty()) return std::nullopt;
    bool negate = false;
    if (text.front() == '+' || text.front() == '-') {
        negate = text.front() == '-';
        text.remove_prefix(1);
        // from_chars takes a '-' itself, so without this check "+-5" would pass as a number.
        if (text.empty() || text.front() == '+' || text.front() == '-') return std::nullopt;
    }
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value,
                                           std::chars_format::general);
    // Comes before the range check because from_chars also sets the end for out-of-range numbers:
    // "1e999x" is refused here, while "1e999" goes on to strtod.
    if (end != text.data() + text.size()) return std::nullopt;
    // Out of range: the text is a valid number all the same; strtod rounds it to infinity or
    // to zero the way every decimal parser does.
    if (ec == std::errc::result_out_of_range)
        value = std::strtod(std::string(text).c_str(), nullptr);
    else if (ec != std::errc{})
        return std::nullopt;
    return negate ? -value : value;
}

}  // namespace

std::optional<double> parse_rational(std::string_view text) {
    const auto slash = text.find('/');
    if (slash == std::string_view::npos) return parse_double(trim_unicode_white_space(text));
    const auto numerator = parse_double(trim_unicode_white_space(text.substr(0, slash)));
    // Everything after the first slash must be one number, so "1/2/3" fails on "2/3".
    const auto denominator = parse_double(trim_unicode_white_space(text.substr(slash + 1)));
    if (!numerator || !denominator || *denominator == 0.0) return std::nullopt;
    return *numerator / *denominator;
}

}  // namespace vesk
