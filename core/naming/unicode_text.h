#pragma once
// Cutting text by characters for naming: package names come from headers and paths from the
// disk, so neither is trusted to be well-formed (an ill-formed subpart counts as one
// character, as everywhere in core/utf8.h).
#include <cstddef>
#include <string>
#include <string_view>

#include "core/utf8.h"

namespace vesk {

// At most the first / last `count` scalar values of the text.
std::string_view first_chars(std::string_view text, std::size_t count);
std::string_view last_chars(std::string_view text, std::size_t count);

}  // namespace vesk
