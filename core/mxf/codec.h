#pragma once
// Codec family and profile of a picture essence, from its coding label
// ("urn:smpte:ul:060e2b34.0401010a.04010202.71010000") and what else the header says.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/mxf/mxf_metadata.h"

namespace vesk {

// "DNxHD", "DNxHR", "AVC", "ProRes", "Uncompressed", …: from the label's groups when they are
// well-known, else from the registered symbol (`label_symbol`, empty when unregistered), else
// the label text itself.
std::string codec_family(std::string_view coding_label, std::string_view label_symbol);

// "DNxHD 145x", "DNxHR HQ", "ProRes 422 HQ", "AVC-Intra 100", or the family itself.
std::string codec_profile(std::string_view family, std::string_view coding_label,
                          std::optional<std::uint64_t> bit_rate, const std::optional<PictureInfo>& picture);

}  // namespace vesk
