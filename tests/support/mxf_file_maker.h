#pragma once
// Analysed files made by hand, as the header reader gives them, for tests that need media
// records without reading media: every record gets its path, its file name (the path's last
// part, as the reader sets it), its package name and its track the same way.
#include <cstdint>
#include <filesystem>
#include <string>

#include "core/mxf/mxf_file.h"

namespace vesk::test {

inline MxfFile mxf_file(const std::filesystem::path& path, std::string package_name,
                        TrackType type = TrackType::Video, std::uint8_t number = 1) {
    MxfFile file;
    file.path = path;
    file.file_name = path.filename().string();
    file.metadata.package_name = std::move(package_name);
    file.track.track_type = type;
    file.track.track_number = number;
    return file;
}

}  // namespace vesk::test
