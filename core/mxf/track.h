#pragma once
// Track identification from OP-Atom file names: "A001C003_240314_R1AB.V01.5A3C1B2D.mxf" holds
// video track 1 of its clip, with the recorder's identifier 5A3C1B2D.
#include <string_view>

#include "core/mxf/track_info.h"
#include "core/result.h"

namespace vesk {

// Two shapes of name end in an identifier:
// - camera and recorder names, "….V01.5A3C1B2D.mxf": a run of 8 to 11 hexadecimal digits
//   right before a final ".mxf" (case-sensitive) is the uuid, and the track is the last "V" or
//   "A" followed by two digits that begins before it. The last, because camera clip names
//   start with the camera letter and reel number ("A001C003…" holds "A00"); before the
//   identifier, because its digits may hold the same shape ("…V01.5A12BC3D.mxf");
// - editing-system names, "…R1ABV01.DF338FB9_1F15001F15094V.mxf": "." + 8 hex digits + "_" +
//   hex digits + an optional V or A; the track is the last token before the block's dot (in
//   practice the one ending right there) and the uuid the block's first 8 digits. Nothing
//   inside the block is ever a track, however many "A12"s its digits hold.
// Fails with MetadataParse "Cannot parse track info from filename: NAME" when there is no
// such track letter and number.
Result<TrackInfo> parse_track_from_filename(std::string_view file_name);

}  // namespace vesk
