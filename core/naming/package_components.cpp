#include "core/naming/package_components.h"

#include <array>

namespace vesk {

namespace {

// The text up to the next `separator` from `pos` (to the end when there is none); moves pos
// past the separator, or to npos when the text ran out.
std::string_view next_piece(std::string_view text, std::size_t& pos, char separator) {
    const std::size_t end = text.find(separator, pos);
    std::string_view piece = text.substr(pos, end == std::string_view::npos ? text.npos : end - pos);
    pos = end == std::string_view::npos ? std::string_view::npos : end + 1;
    return piece;
}

}  // namespace

std::optional<std::string> PackageComponents::clean_timecode() const {
    if (!timecode) return std::nullopt;
    std::string cleaned;
    cleaned.reserve(timecode->size());
    for (char c : *timecode)
        if (c != 'h' && c != 'm' && c != 's') cleaned.push_back(c);
    return cleaned;
}

std::optional<PackageComponents> parse_package_components_from(std::string_view name) {
    std::array<std::string_view, 4> parts;
    std::size_t pos = 0;
    for (auto& part : parts) {
        if (pos == std::string_view::npos) return std::nullopt;
        part = next_piece(name, pos, '_');
    }
    PackageComponents components{std::string(parts[0]), std::string(parts[1]),
                                 std::string(parts[2]), std::nullopt, std::nullopt};
    std::size_t dash = 0;
    components.timecode = std::string(next_piece(parts[3], dash, '-'));
    if (dash != std::string_view::npos) components.take = std::string(next_piece(parts[3], dash, '-'));
    return components;
}

}  // namespace vesk
