#pragma once
// Which track of its clip a file holds, read from the file name ("…V01.5A3C1B2D.mxf").
#include <cstdint>
#include <optional>
#include <string>

namespace vesk {

enum class TrackType : std::uint8_t { Video = 0, Audio = 1 };

struct TrackInfo {
    TrackType track_type = TrackType::Video;
    std::uint8_t track_number = 0;
    // The 8 to 11 hexadecimal digits before ".mxf", case as written; the {uuid} variable.
    std::optional<std::string> uuid;

    // "V01", "A02", "A12": letter and at least two digits.
    std::string track_identifier() const;

    bool operator==(const TrackInfo&) const = default;
};

}  // namespace vesk
