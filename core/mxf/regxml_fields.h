#pragma once
// Reading properties out of a RegXML element tree. Elements are matched by local name (the
// namespace prefix is ignored; every RegXML writer picks its own), exactly and case-sensitively.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <pugixml.hpp>

namespace vesk {

// "r1:PackageName" -> "PackageName"
std::string_view local_name(const pugi::xml_node& node);

// The first child element with that local name (null node when none).
pugi::xml_node child_element(const pugi::xml_node& node, std::string_view name);

// The first element child, whatever its name (null node when none).
pugi::xml_node first_child_element(const pugi::xml_node& node);

// Walking the descendants of `root` in document order, elements only:
//   for (auto n = first_child_element(root); n; n = next_element(n, root)) …
pugi::xml_node next_element(const pugi::xml_node& node, const pugi::xml_node& root);
// Skips the subtree of `node`: the next element after it that is not one of its descendants.
pugi::xml_node next_element_after(const pugi::xml_node& node, const pugi::xml_node& root);

// The first descendant of root (in document order) with that local name.
pugi::xml_node find_descendant(const pugi::xml_node& root, std::string_view name);

// The element's own text (its character data, CDATA included), trimmed of white space.
std::string_view element_text(const pugi::xml_node& node);

// The trimmed text of the first child named `name`; absent when there is no such child or its
// text is empty. Later children of the same name are never looked at.
std::optional<std::string> child_text(const pugi::xml_node& node, std::string_view name);

// Decimal numbers as RegXML writes integers: an optional '+', then digits only. A sign '-',
// any other character or overflow makes the value absent.
std::optional<std::uint64_t> parse_u64(std::string_view text);
std::optional<std::uint32_t> parse_u32(std::string_view text);

std::optional<std::uint32_t> parse_u32_field(const pugi::xml_node& node, std::string_view name);
std::optional<std::uint64_t> parse_u64_field(const pugi::xml_node& node, std::string_view name);

// "25/1" -> 25.0, "30000/1001" -> 29.97…, "50" -> 50.0; absent when a part is not a number or
// the denominator is zero.
std::optional<double> parse_rational(std::string_view text);

// White space as XML and the RegXML writer produce it.
std::string_view trim(std::string_view text);

}  // namespace vesk
