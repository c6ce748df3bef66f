#pragma once
// Paths as they appear inside messages: their full text, invalid UTF-8 replaced by U+FFFD.
#include <filesystem>
#include <string>

#include "core/utf8.h"

namespace vesk {

inline std::string path_text(const std::filesystem::path& p) { return utf8_lossy(p.native()); }

}  // namespace vesk
