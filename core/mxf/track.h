#pragma once
// Track identification from OP-Atom file names: "A001C003_240314_R1AB.V01.5A3C1B2D.mxf" holds
// video track 1 of its clip, with the recorder's identifier 5A3C1B2D.
#include <string_view>

#include "core/mxf/track_info.h"
#include "core/result.h"

namespace vesk {

// A run of 8 to 11 hexadecimal digits right before a final ".mxf" (case-sensitive) gives the
// uuid; the last "V" or "A" followed by two digits that begins before that identifier gives the
// track. The last, because camera clip names start with the camera letter and reel number
// ("A001C003…" holds "A00"); before the identifier, because its digits may hold the same shape
// ("…V01.5A12BC3D.mxf"). Fails with MetadataParse "Cannot parse track info from filename: NAME"
// when there is no such track letter and number.
Result<TrackInfo> parse_track_from_filename(std::string_view file_name);

}  // namespace vesk
