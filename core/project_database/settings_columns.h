#pragma once
// How the structured settings are stored in the TEXT columns of "projects": compact JSON.
// Writing can fail (a text that is not valid UTF-8 has no JSON form); reading never does:
// a NULL column or damaged text reads as absent or empty, and the next save replaces it.
#include <optional>
#include <string>

#include "core/naming/name_convention.h"
#include "core/naming/naming_config.h"
#include "core/result.h"

namespace vesk::settings_columns {

// NULL (absent) or the convention's own JSON form.
std::optional<std::string> encode_convention(const std::optional<NameConvention>& convention);
std::optional<NameConvention> decode_convention(const std::optional<std::string>& column);

// {"camera key":{"A01":"Boom"}}; an empty map is "{}".
Result<std::string> encode_audio_labels(const AudioLabels& labels);
AudioLabels decode_audio_labels(const std::optional<std::string>& column);

// {"camera identifier":"camera key"}; an empty map is "{}".
Result<std::string> encode_audio_camera_keys(const AudioCameraKeys& keys);
AudioCameraKeys decode_audio_camera_keys(const std::optional<std::string>& column);

}  // namespace vesk::settings_columns
