#pragma once
// Full-quality camera media versus proxies, decided from the folder name, the codec and the
// bit rate, in that order of trust.
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

namespace vesk {

class Resolution {
public:
    enum Value : std::uint8_t { HiRes, LoRes, UnknownRes };

    constexpr Resolution(Value v = UnknownRes) : value_(v) {}
    constexpr operator Value() const { return value_; }

    // folder: the folder holding the file; codec: MxfMetadata::codec; bit_rate in bits per
    // second; threshold in megabits per second (the application always passes kGroupingThresholdMbps).
    static Resolution detect(const std::filesystem::path& folder,
                             const std::optional<std::string>& codec,
                             std::optional<std::uint64_t> bit_rate, std::uint64_t threshold_mbps);
    // The same from the folder path's text, for callers that hold it without a path object.
    static Resolution detect_in(std::string_view folder_text, const std::optional<std::string>& codec,
                             std::optional<std::uint64_t> bit_rate, std::uint64_t threshold_mbps);

    // "HiRes", "LoRes", "UnknownRes"
    std::string_view display() const;

private:
    Value value_;
};

// Writes the display text.
std::ostream& operator<<(std::ostream& out, Resolution resolution);

}  // namespace vesk
