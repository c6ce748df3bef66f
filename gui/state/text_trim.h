#pragma once
// Trimming typed names: white space (every Unicode White_Space character, so a pasted
// no-break space counts too) removed from both ends of a UTF-8 text.
#include <string>
#include <string_view>

namespace vesk {

std::string trim_white_space(std::string_view text);

}  // namespace vesk
