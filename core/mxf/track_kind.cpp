/*
 * Weighs the essence kind taken from the header metadata against the one the track letter
 * announces, and fails only when both are known and differ.
 */
#include "core/mxf/track_kind.h"

#include <string>

namespace vesk {

std::optional<EssenceKind> essence_kind(const MxfMetadata& metadata) {
    // Picture is tested first, so metadata that also carries audio fields still counts as picture.
    if (metadata.picture) return EssenceKind::Picture;
    if (metadata.audio_sample_rate || metadata.audio_quantization_bits) return EssenceKind::Sound;
    return std::nullopt;
}

Result<void> check_track_kind(const TrackInfo& track, const MxfMetadata& metadata) {
    const auto kind = essence_kind(metadata);
    if (!kind) return {};
    const EssenceKind named = track.track_type == TrackType::Video ? EssenceKind::Picture : EssenceKind::Sound;
    if (named == *kind) return {};
    return fail(Error::metadata_parse("the name reads " + track.track_identifier() + " but the file holds " +
                                      (*kind == EssenceKind::Picture ? "picture" : "sound") + " essence"));
}

}  // namespace vesk
