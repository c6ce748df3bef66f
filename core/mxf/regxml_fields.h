#pragma once
// Reading properties out of a RegXML document, flattened once into an ElementTree. Elements
// are matched by local name (the namespace prefix is ignored; every RegXML writer picks its
// own), exactly and case-sensitively.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/mxf/regxml/element_tree.h"

namespace vesk {

// The trimmed text of the first child named `name`; absent when there is no such child or its
// text is empty. Later children of the same name are never looked at.
std::optional<std::string> child_text(const ElementTree& tree, ElementTree::Index node, std::string_view name);

// Decimal numbers as RegXML writes integers: an optional '+', then digits only. A sign '-',
// any other character or overflow makes the value absent.
std::optional<std::uint64_t> parse_u64(std::string_view text);
std::optional<std::uint32_t> parse_u32(std::string_view text);

std::optional<std::uint32_t> parse_u32_field(const ElementTree& tree, ElementTree::Index node, std::string_view name);
std::optional<std::uint64_t> parse_u64_field(const ElementTree& tree, ElementTree::Index node, std::string_view name);

// "25/1" -> 25.0, "30000/1001" -> 29.97…, "50" -> 50.0; absent when a part is not a number or
// the denominator is zero.
std::optional<double> parse_rational(std::string_view text);

}  // namespace vesk
