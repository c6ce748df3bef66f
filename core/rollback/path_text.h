#pragma once
// Paths as they appear inside messages: their full text, invalid UTF-8 replaced by U+FFFD.
#include <filesystem>
#include <string>
#include <string_view>

namespace vesk {

// The bytes with every ill-formed UTF-8 sequence replaced by U+FFFD (one per maximal bad prefix).
std::string utf8_lossy(std::string_view bytes);
bool is_valid_utf8(std::string_view bytes);

inline std::string path_text(const std::filesystem::path& p) { return utf8_lossy(p.native()); }

}  // namespace vesk
