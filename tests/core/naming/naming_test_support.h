/*
 * Builds MxfFile and FileGroup values in memory, so naming code can be tested without real media.
 * make_file sets the fields that names draw on, and make_group wraps its results into one group.
 */
#pragma once
// Hand-built analysed files for the naming tests.
#include <filesystem>
#include <optional>
#include <string>

#include "core/analysis/file_group.h"
#include "core/mxf/mxf_file.h"
#include "tests/support/mxf_file_maker.h"

namespace vesk::test {

inline MxfFile make_file(const std::filesystem::path& path, std::string package_name,
                         TrackType type = TrackType::Video, std::uint8_t number = 1,
                         std::optional<std::string> last_modified = std::nullopt,
                         std::optional<std::string> timecode = std::nullopt,
                         std::optional<std::string> uuid = std::nullopt) {
    MxfFile file = mxf_file(path, std::move(package_name), type, number);
    file.metadata.last_modified = std::move(last_modified);
    file.metadata.timecode = std::move(timecode);
    file.track.uuid = std::move(uuid);
    return file;
}

// Needs at least one file: front() on an empty vector is undefined. The group's name comes from
// the first file; the others aren't compared with it.
inline FileGroup make_group(std::vector<MxfFile> files, Resolution resolution = Resolution::HiRes) {
    FileGroup group;
    group.package_name = files.front().metadata.package_name;
    group.files.assign(files.begin(), files.end());
    group.resolution = resolution;
    return group;
}

}  // namespace vesk::test
