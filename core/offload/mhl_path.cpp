/*
 * Checks paths as text, one component at a time, without asking the disk; mhl_path_text adds the
 * encoding and control character checks before a path is written.
 */
#include "core/offload/mhl_path.h"

#include "core/utf8.h"

namespace vesk::offload {

bool is_safe_mhl_path(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.find('\0') != std::string_view::npos) return false;
    while (true) {
        // "Clips//A" yields "Clips" and then an empty component, and "Clips/" ends in one, so both
        // are refused.
        const std::size_t slash = path.find('/');
        const std::string_view component = path.substr(0, slash);
        if (component.empty() || component == "." || component == "..") return false;
        if (slash == std::string_view::npos) return true;
        path.remove_prefix(slash + 1);
    }
}

std::optional<std::string> mhl_path_text(const std::filesystem::path& relative) {
    std::string text = relative.generic_string();
    if (!is_safe_mhl_path(text) || !is_utf8(text)) return std::nullopt;
    // unsigned char keeps UTF-8 bytes from 0x80 up from comparing as negative, and so as control
    // characters.
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7f) return std::nullopt;
    return text;
}

}  // namespace vesk::offload
