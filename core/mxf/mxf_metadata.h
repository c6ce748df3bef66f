#pragma once
// What one OP-Atom file's header metadata says. Absent optionals mean the header did not say.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/mxf/package_id.h"

namespace vesk {

struct PictureInfo {
    std::optional<double> sample_rate;
    std::optional<std::uint32_t> width;
    // Lines of the whole frame: a descriptor whose frame layout is two fields (separate or
    // segmented) states the height of one field, and this is twice that.
    std::optional<std::uint32_t> height;
    std::optional<std::uint32_t> component_depth;
    // The descriptor's FrameLayout as written: "FullFrame", "SeparateFields", "OneField",
    // "MixedFields", "SegmentedFrame".
    std::optional<std::string> frame_layout;

    bool operator==(const PictureInfo&) const = default;
};

struct MxfMetadata {
    // Every distinct PackageName of the material and source packages, joined with " / ".
    std::string package_name;
    // "OP-Atom", "OP1a", …, a label symbol, "Unknown", or empty when the header names none.
    std::string operational_pattern;
    std::optional<std::uint64_t> bit_rate;
    std::optional<std::uint64_t> audio_bit_rate;
    std::optional<PictureInfo> picture;
    std::optional<std::string> codec;
    // "2024-03-14 10:22:33.000"
    std::optional<std::string> last_modified;
    // "10002312": hours, minutes, seconds, frames, two digits each.
    std::optional<std::string> timecode;
    std::optional<PackageId> material_package_id;
    std::vector<PackageId> source_package_ids;
    std::optional<PackageId> file_package_id;
    std::vector<PackageId> referenced_package_ids;
    // Sound files only (no picture coding): the sound descriptor's AudioSampleRate in hertz
    // (48000.0, or 47952.047… for pulled-down NTSC sound) and QuantizationBits (16, 24).
    std::optional<double> audio_sample_rate;
    std::optional<std::uint32_t> audio_quantization_bits;
    // The essence's duration in seconds as the header states it: the descriptor's EssenceLength
    // over its sample rate, else the first material track's length over its edit rate.
    std::optional<double> essence_duration;

    bool operator==(const MxfMetadata&) const = default;
};

}  // namespace vesk
