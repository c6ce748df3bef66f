#pragma once
// The start timecode of a clip from the timecode components of its packages.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/mxf/regxml_fields.h"

namespace vesk {

// The start timecode ("10223300" is 10:22:33:00) of the first element named `package_name`
// below root whose "Timecode" components give one: StartTimecode and a non-zero
// FramesPerSecond, with the start converted from the enclosing track's edit units to
// timecode frames when the two rates differ. Absent when none does.
std::optional<std::string> find_timecode(const ElementTree& tree, ElementTree::Index root,
                                         std::string_view package_name);

// hours, minutes, seconds, frames, each at least two digits; hours are not wrapped at 24.
std::string format_timecode(std::uint64_t frames, std::uint64_t fps);

}  // namespace vesk
