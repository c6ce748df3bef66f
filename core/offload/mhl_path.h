#pragma once
// Paths inside an ASC MHL history: relative to the folder the history belongs to, with '/'
// between components. A path read from a manifest comes from outside and must never lead out
// of that folder, so only plain relative paths are taken.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vesk::offload {

// Whether `path` names something inside the history's folder: not empty, not absolute, no ""
// (a doubled or trailing '/'), "." or ".." component, no NUL byte.
bool is_safe_mhl_path(std::string_view path);

// The text a manifest records for `relative` (a path relative to the history's folder), or
// nullopt when it cannot be recorded faithfully: not a safe path as above, not UTF-8, or holding
// characters XML 1.0 cannot carry (control characters, which also include a carriage return
// that readers would turn into a line feed).
std::optional<std::string> mhl_path_text(const std::filesystem::path& relative);

}  // namespace vesk::offload
