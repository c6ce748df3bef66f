#pragma once
// The default reading of a package name laid out as PREFIX_CAMERA_DATE_TIMECODE[-TAKE][_…],
// used whenever no learned convention understands a name.
#include <optional>
#include <string>
#include <string_view>

namespace vesk {

struct PackageComponents {
    std::string prefix;
    std::string camera;
    // Used for {date} only when it is exactly four ASCII digits (MMDD).
    std::string date;
    // Present whenever the record exists, possibly empty.
    std::optional<std::string> timecode;
    std::optional<std::string> take;

    // The timecode without its lower-case 'h', 'm' and 's' ("10h23m12s" -> "102312").
    std::optional<std::string> clean_timecode() const;

    bool operator==(const PackageComponents&) const = default;
};

// Nothing when the name has fewer than four '_'-separated parts (empty parts count).
std::optional<PackageComponents> parse_package_components_from(std::string_view name);

}  // namespace vesk
