#include "core/mxf/regxml_fields.h"

#include <charconv>
#include <cstdlib>
#include <string>
#include <limits>

namespace vesk {

namespace {

// Length of the Unicode White_Space character starting at text[i] (0 when there is none).
std::size_t space_at(std::string_view text, std::size_t i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == ' ' || (c >= '\t' && c <= '\r')) return 1;
    if (c < 0xC2) return 0;
    const auto next = [&](std::size_t k) {
        return i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0u;
    };
    if (c == 0xC2 && (next(1) == 0x85 || next(1) == 0xA0)) return 2;  // NEL, NBSP
    if (c == 0xE1 && next(1) == 0x9A && next(2) == 0x80) return 3;    // U+1680
    if (c == 0xE2 && next(1) == 0x80) {
        const unsigned d = next(2);
        if ((d >= 0x80 && d <= 0x8A) || d == 0xA8 || d == 0xA9 || d == 0xAF) return 3;
    }
    if (c == 0xE2 && next(1) == 0x81 && next(2) == 0x9F) return 3;    // U+205F
    if (c == 0xE3 && next(1) == 0x80 && next(2) == 0x80) return 3;    // U+3000
    return 0;
}

// Length of the White_Space character that ends at text[end - 1] (0 when there is none).
std::size_t space_before(std::string_view text, std::size_t end) {
    for (std::size_t len = 1; len <= 3 && len <= end; ++len)
        if (space_at(text, end - len) == len) return len;
    return 0;
}

}  // namespace

std::string_view trim(std::string_view text) {
    std::size_t begin = 0, end = text.size();
    while (begin < end) {
        const std::size_t n = space_at(text, begin);
        if (n == 0) break;
        begin += n;
    }
    while (end > begin) {
        const std::size_t n = space_before(text, end);
        if (n == 0) break;
        end -= n;
    }
    return text.substr(begin, end - begin);
}

std::string_view local_name(std::string_view name) {
    const auto colon = name.rfind(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

ElementTree::ElementTree(const pugi::xml_node& root) {
    if (root.type() != pugi::node_element) return;
    // Preorder walk without recursion; `open` holds the ancestors of the element being added,
    // and `last_child` the most recent child of each so siblings can be linked.
    std::vector<Index> open, last_child;
    pugi::xml_node node = root;
    while (node) {
        const auto index = static_cast<Index>(elements_.size());
        Element element;
        element.name = local_name(node.name());
        element.value = node.child_value();
        if (!open.empty()) {
            element.parent = open.back();
            Index& previous = last_child.back();
            if (previous == none)
                elements_[open.back()].first_child = index;
            else
                elements_[previous].next_sibling = index;
            previous = index;
        }
        elements_.push_back(element);

        // Descend into the first element child, else move on to the next element sibling of
        // this node or of the nearest ancestor that has one, closing subtrees on the way.
        pugi::xml_node next = node.first_child();
        while (next && next.type() != pugi::node_element) next = next.next_sibling();
        if (next) {
            open.push_back(index);
            last_child.push_back(none);
            node = next;
            continue;
        }
        elements_.back().end = index + 1;
        for (;;) {
            if (node == root) {
                node = {};
                break;
            }
            pugi::xml_node sibling = node.next_sibling();
            while (sibling && sibling.type() != pugi::node_element) sibling = sibling.next_sibling();
            if (sibling) {
                node = sibling;
                break;
            }
            node = node.parent();
            elements_[open.back()].end = static_cast<Index>(elements_.size());
            open.pop_back();
            last_child.pop_back();
        }
    }
}

ElementTree::Index ElementTree::child(Index parent, std::string_view name) const {
    for (Index c = elements_[parent].first_child; c != none; c = elements_[c].next_sibling)
        if (elements_[c].name == name) return c;
    return none;
}

ElementTree::Index ElementTree::descendant(Index ancestor, std::string_view name) const {
    for (Index i = ancestor + 1; i < elements_[ancestor].end; ++i)
        if (elements_[i].name == name) return i;
    return none;
}

std::string_view ElementTree::text(Index i) const { return trim(elements_[i].value); }

std::optional<std::string> child_text(const ElementTree& tree, ElementTree::Index node, std::string_view name) {
    const auto child = tree.child(node, name);
    if (child == ElementTree::none) return std::nullopt;
    const std::string_view text = tree.text(child);
    if (text.empty()) return std::nullopt;
    return std::string(text);
}

std::optional<std::uint64_t> parse_u64(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

std::optional<std::uint32_t> parse_u32(std::string_view text) {
    const auto value = parse_u64(text);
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
        if (text.empty() || text.front() == '+' || text.front() == '-') return std::nullopt;
    }
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value,
                                           std::chars_format::general);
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
    if (slash == std::string_view::npos) return parse_double(trim(text));
    const auto numerator = parse_double(trim(text.substr(0, slash)));
    const auto denominator = parse_double(trim(text.substr(slash + 1)));
    if (!numerator || !denominator || *denominator == 0.0) return std::nullopt;
    return *numerator / *denominator;
}

}  // namespace vesk
