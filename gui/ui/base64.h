#pragma once
// Standard Base64 with padding, for the data URLs of the embedded icon and fonts.
#include <string>
#include <string_view>

namespace vesk::ui {

std::string base64_encode(std::string_view bytes);

}  // namespace vesk::ui
