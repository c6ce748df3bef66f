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
// FramesPerSecond. The start counts frames of that rounded base, also for 23.976 and 29.97
// tracks; it is converted only from a track whose edit rate rounds to another number (50p
// picture against 25 fps timecode, audio samples). DropFrame "True" gives drop-frame labels.
// Absent when none does.
std::optional<std::string> find_timecode(const ElementTree& tree, ElementTree::Index root,
                                         std::string_view package_name);

// hours, minutes, seconds, frames, each at least two digits; hours are not wrapped at 24.
std::string format_timecode(std::uint64_t frames, std::uint64_t fps);
// The same digits for a drop-frame count: at base 30 the labels 00 and 01 (at base 60, 00 to
// 03) are skipped at the start of every minute not divisible by ten, so 1800 frames read
// "00010002". Bases that are not a multiple of 30 have no drop-frame labels and read as above.
std::string format_drop_frame_timecode(std::uint64_t frames, std::uint64_t fps);

}  // namespace vesk
