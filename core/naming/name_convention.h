#pragma once
// A show's learned package-name layout: a delimiter and the role of each segment.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace vesk {

class SegmentRole {
public:
    // Order matters: next() cycles through it.
    enum Value : std::uint8_t { Project, Series, Date, Camera, Rx, Timecode, Take, Ignore };

    constexpr SegmentRole(Value v = Ignore) : value_(v) {}
    constexpr operator Value() const { return value_; }

    static SegmentRole guess(std::string_view segment, std::size_t position);
    static SegmentRole next(SegmentRole role);

    // "Project", "Series", … (also the stored text).
    std::string_view name() const;
    static std::optional<SegmentRole> from_name(std::string_view name);

private:
    Value value_;
};

struct NameConvention {
    char32_t delimiter = U'_';  // one Unicode scalar value
    std::vector<SegmentRole> segments;

    static std::optional<NameConvention> from_sample(std::string_view sample,
                                                     std::vector<SegmentRole> segments);

    // Compact JSON: {"delimiter":"_","segments":["Project","Date"]}
    std::string to_json() const;
    // Accepts keys in any order, extra keys, {"Role":null} roles and [delimiter, segments].
    static Result<NameConvention> from_json(std::string_view text);

    bool operator==(const NameConvention&) const = default;
};

struct ConventionComponents {
    std::optional<std::string> project;
    std::optional<std::string> series;
    std::optional<std::string> date;
    std::optional<std::string> camera;
    std::optional<std::string> rx;
    std::optional<std::string> timecode;
    std::optional<std::string> take;

    bool operator==(const ConventionComponents&) const = default;
};

// '-' or '_' (a tie gives '_'), or nothing when the name has neither.
std::optional<char> detect_delimiter(std::string_view name);

std::optional<ConventionComponents> parse_with_convention(std::string_view name,
                                                          const NameConvention& convention);

}  // namespace vesk
