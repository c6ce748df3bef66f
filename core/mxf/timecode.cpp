#include "core/mxf/timecode.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "core/mxf/regxml_fields.h"

namespace vesk {

namespace {

// The EditRate of the nearest enclosing track (element name ending in "Track").
std::optional<double> enclosing_edit_rate(const ElementTree& tree, ElementTree::Index timecode) {
    for (auto i = timecode; i != ElementTree::none; i = tree[i].parent) {
        if (tree[i].name.ends_with("Track")) {
            const auto text = child_text(tree, i, "EditRate");
            return text ? parse_rational(*text) : std::nullopt;
        }
    }
    return std::nullopt;
}

std::uint64_t round_saturating(double value) {
    const double rounded = std::round(value);  // half away from zero
    if (!(rounded > 0)) return 0;
    if (rounded >= 18446744073709551616.0) return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(rounded);
}

std::optional<std::string> timecode_of(const ElementTree& tree, ElementTree::Index component) {
    const auto start = parse_u64_field(tree, component, "StartTimecode");
    const auto fps = parse_u64_field(tree, component, "FramesPerSecond");
    if (!start || !fps || *fps == 0) return std::nullopt;
    const double fps_value = static_cast<double>(*fps);
    const double edit_rate = enclosing_edit_rate(tree, component).value_or(fps_value);
    std::uint64_t frames = *start;
    // A timecode track may count in edit units of another rate (50p picture, 25 fps timecode).
    if (edit_rate > 0 && std::abs(edit_rate - fps_value) > std::numeric_limits<double>::epsilon())
        frames = round_saturating(static_cast<double>(*start) / edit_rate * fps_value);
    return format_timecode(frames, *fps);
}

}  // namespace

std::string format_timecode(std::uint64_t frames, std::uint64_t fps) {
    const std::uint64_t seconds = frames / fps;
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "%02llu%02llu%02llu%02llu",
                  static_cast<unsigned long long>(seconds / 3600),
                  static_cast<unsigned long long>((seconds / 60) % 60),
                  static_cast<unsigned long long>(seconds % 60),
                  static_cast<unsigned long long>(frames % fps));
    return buffer;
}

std::optional<std::string> find_timecode(const ElementTree& tree, ElementTree::Index root,
                                         std::string_view package_name) {
    for (auto package = root + 1; package < tree[root].end; ++package) {
        if (tree[package].name != package_name) continue;
        for (auto i = package + 1; i < tree[package].end; ++i)
            if (tree[i].name == "Timecode")
                if (auto timecode = timecode_of(tree, i)) return timecode;
    }
    return std::nullopt;
}

}  // namespace vesk
