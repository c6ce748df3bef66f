#pragma once
// Text that must be valid UTF-8 (JSON, messages, the page) made from bytes that may not be:
// file names and paths come from the disk as they are.
#include <string>
#include <string_view>

namespace vesk {

// The bytes with every ill-formed UTF-8 sequence replaced by U+FFFD (one per maximal bad prefix).
std::string utf8_lossy(std::string_view bytes);
bool is_valid_utf8(std::string_view bytes);

}  // namespace vesk
