#pragma once
// Track identification from OP-Atom file names: "A001C003_V01.5A3C1B2D.mxf" holds video track 1
// of its clip, with the recorder's identifier 5A3C1B2D.
#include <string_view>

#include "core/mxf/track_info.h"
#include "core/result.h"

namespace vesk {

// The leftmost "V" or "A" followed by two digits gives the track; a run of 8 to 11 hexadecimal
// digits right before a final ".mxf" (case-sensitive) gives the uuid. Fails with MetadataParse
// "Cannot parse track info from filename: NAME" when there is no track letter and number.
Result<TrackInfo> parse_track_from_filename(std::string_view file_name);

}  // namespace vesk
