#include "gui/state/job_title.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "core/utf8.h"

namespace vesk {
namespace {

// exFAT and FAT cards compare names without case, and a card written on another system may
// carry "AVID MEDIAFILES"; the tree is the same.
bool same_ascii_name(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

// The path's real components: "/media/CARD_01/" and "/media/CARD_01/." both end in CARD_01.
std::vector<std::string> components(const std::filesystem::path& folder) {
    std::vector<std::string> parts;
    for (const auto& part : folder) {
        const std::string& bytes = part.native();
        if (bytes.empty() || bytes == "." || bytes == "/") continue;
        parts.push_back(bytes);
    }
    return parts;
}

// Where "Avid MediaFiles" is in `parts` when the folder is that folder or lies beneath it; the
// last such component, so that a tree copied into another card's tree is titled by the inner
// card.
std::optional<std::size_t> media_files_at(const std::vector<std::string>& parts) {
    for (std::size_t i = parts.size(); i-- > 0;)
        if (same_ascii_name(parts[i], "Avid MediaFiles")) return i;
    return std::nullopt;
}

std::string joined(const std::vector<std::string>& parts, std::size_t from, std::string_view separator) {
    std::string text;
    for (std::size_t i = from; i < parts.size(); ++i) {
        if (i > from) text += separator;
        text += parts[i];
    }
    return text;
}

}  // namespace

std::string job_title(const std::filesystem::path& folder) {
    const std::vector<std::string> parts = components(folder);
    if (parts.empty() || parts.back() == "..") return "Job";
    const auto at = media_files_at(parts);
    // Inside the tree, below "Avid MediaFiles": "MXF/1", or "Avid MediaFiles" itself when that is
    // the folder dropped. A ".." anywhere would make the holder a guess, so the plain name stays.
    if (!at || std::ranges::find(parts, std::string("..")) != parts.end())
        return utf8_lossy(parts.back());
    const std::string inner = *at + 1 < parts.size() ? joined(parts, *at + 1, "/") : parts[*at];
    if (*at == 0) return utf8_lossy(inner);  // the tree at the top of a relative path or "/"
    return utf8_lossy(parts[*at - 1] + " \u00b7 " + inner);
}

std::string folder_paths_text(const std::vector<std::filesystem::path>& folders) {
    std::string text;
    for (const auto& folder : folders) {
        if (!text.empty()) text += '\n';
        text += utf8_lossy(folder.native());
    }
    return text;
}

}  // namespace vesk
