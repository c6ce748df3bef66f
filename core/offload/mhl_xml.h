#pragma once
// Reading the XML of ASC MHL files: elements are matched by their local names, whatever prefix
// the namespace was bound to.
#include <pugixml.hpp>

#include <filesystem>
#include <string>
#include <string_view>

#include "core/result.h"

namespace vesk::offload {

// The element's name without its namespace prefix.
std::string_view local_name(const pugi::xml_node& node);

// The first child element of that local name; an empty node when there is none.
pugi::xml_node child_named(const pugi::xml_node& parent, std::string_view name);

// The whole of a regular file (links followed); anything else is refused with an I/O error.
Result<std::string> read_text_file(const std::filesystem::path& path);

// Parses the document; failure: "Failed to parse metadata: <shown>: <what> at byte <n>".
Result<void> load_xml(pugi::xml_document& document, std::string_view xml, const std::filesystem::path& shown);

}  // namespace vesk::offload
