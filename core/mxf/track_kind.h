#pragma once
// Whether the track a file's name announces is the kind of essence its header describes. A
// video file named "…_v01.mxf" under a camera card name "A001C003…" reads as A00 from its
// name; named as audio it would be lost among its clip's sound files.
#include <optional>

#include "core/mxf/mxf_metadata.h"
#include "core/mxf/track_info.h"
#include "core/result.h"

namespace vesk {

enum class EssenceKind { Picture, Sound };

// Picture when the descriptor states a picture coding; sound when it states what only sound
// descriptors hold (audio sampling rate, quantization); nothing when it says neither.
std::optional<EssenceKind> essence_kind(const MxfMetadata& metadata);

// Fails with MetadataParse "the name reads A00 but the file holds picture essence" when the
// track letter contradicts the header; a header that does not say passes.
Result<void> check_track_kind(const TrackInfo& track, const MxfMetadata& metadata);

}  // namespace vesk
