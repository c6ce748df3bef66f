#pragma once
// Element tree to HTML. Text and attribute values are always escaped; the tags and attribute
// names come from view code and are checked, so a malformed one is dropped rather than written.
#include <string>
#include <string_view>

#include "gui/ui/node.h"

namespace vesk::ui {

std::string render_html(const Node& node);
void render_html(const Node& node, std::string& out);

// &, <, >, " and ' as character references.
std::string escape_html(std::string_view text);
void append_escaped(std::string& out, std::string_view text);

}  // namespace vesk::ui
