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

bool is_whole(double value) { return std::abs(value - std::round(value)) < 1e-9; }

// StartTimecode counts frames of the rounded base (FramesPerSecond) whenever the track runs at
// that base, NTSC rates included: a 24000/1001 track with base 24 counts 86400 for one hour.
// Only a track counted in other units (50p picture against 25 fps timecode, audio samples) is
// converted, through seconds, to frames of the timecode's real rate: 1000/1001 of the base for
// NTSC material (drop-frame timecode, or a track whose rate is not a whole number).
std::uint64_t timecode_frames(std::uint64_t start, std::uint64_t fps, double edit_rate, bool drop_frame) {
    const double base = static_cast<double>(fps);
    if (!(edit_rate > 0) || std::round(edit_rate) == base) return start;
    const bool ntsc = drop_frame || !is_whole(edit_rate);
    const double frame_rate = ntsc ? base * 1000.0 / 1001.0 : base;
    return round_saturating(static_cast<double>(start) / edit_rate * frame_rate);
}

std::optional<std::string> timecode_of(const ElementTree& tree, ElementTree::Index component) {
    const auto start = parse_u64_field(tree, component, "StartTimecode");
    const auto fps = parse_u64_field(tree, component, "FramesPerSecond");
    if (!start || !fps || *fps == 0) return std::nullopt;
    const bool drop_frame = child_text(tree, component, "DropFrame") == "True";
    const double edit_rate = enclosing_edit_rate(tree, component).value_or(static_cast<double>(*fps));
    const std::uint64_t frames = timecode_frames(*start, *fps, edit_rate, drop_frame);
    return drop_frame ? format_drop_frame_timecode(frames, *fps) : format_timecode(frames, *fps);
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

std::string format_drop_frame_timecode(std::uint64_t frames, std::uint64_t fps) {
    // Two frame numbers per 30 of base are left out at the start of every minute but each
    // tenth: 2 at base 30, 4 at base 60. Other bases have no drop-frame counting.
    if (fps % 30 != 0) return format_timecode(frames, fps);
    const std::uint64_t dropped = fps / 15;
    const std::uint64_t per_minute = fps * 60 - dropped;  // a minute that drops
    const std::uint64_t per_ten_minutes = fps * 600 - 9 * dropped;
    const std::uint64_t tens = frames / per_ten_minutes, rest = frames % per_ten_minutes;
    std::uint64_t skipped = 9 * dropped * tens;
    if (rest >= dropped) skipped += dropped * ((rest - dropped) / per_minute);
    std::uint64_t label = 0;
    if (__builtin_add_overflow(frames, skipped, &label)) label = std::numeric_limits<std::uint64_t>::max();
    return format_timecode(label, fps);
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
