#pragma once
// A long file name cut in the middle: its start and its end stay in view, the ellipsis goes
// between them. The end of a media file name is what tells its files apart (the track, the
// extension: "…_V01.mxf", "….A02.DF338FB9.mxf"), so it is never the part that is cut. The full
// name is the element's text (what is copied and what tests read) and its hover text.
#include <string>
#include <string_view>

#include "gui/ui/node.h"

namespace vesk::components {

// Code points kept whole at the end: "V01.DF338FB9.mxf", an editing system's track and id.
inline constexpr std::size_t kKeptEndCodePoints = 16;

// A span of class `css_class` showing `text`, cut in the middle where it does not fit.
ui::Node middle_cut(std::string css_class, const std::string& text);

// Where the kept end of `text` begins: the byte offset of its last kKeptEndCodePoints code
// points (0 for shorter texts). Never inside a UTF-8 sequence.
std::size_t kept_end_offset(std::string_view text);

}  // namespace vesk::components
