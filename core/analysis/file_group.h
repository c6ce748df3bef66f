#pragma once
// The files of one package and resolution class, and the packages whose essence is missing.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/analysis/resolution.h"
#include "core/mxf/mxf_file.h"

namespace vesk {

struct FileGroup {
    std::string package_name;
    std::vector<MxfFile> files;  // never empty, input order
    Resolution resolution;

    // The first Video file, or nullptr when the group holds only audio.
    const MxfFile* video_file() const;
};

struct EssenceGap {
    std::string package_name;
    std::vector<std::string> missing;  // first-reference order
    std::uint64_t expected = 0;
    std::uint64_t present = 0;
    Resolution resolution;
};

// Classifies one file from its parent folder ("." when none), codec and bit rate.
Resolution file_resolution(const MxfFile& file, std::uint64_t threshold_mbps);

// Groups files by (package name, resolution), audio inheriting its clip's video class; sorted
// by package name bytes, then resolution display text.
std::vector<FileGroup> group_files(std::vector<MxfFile> files, std::uint64_t threshold_mbps);

// Packages whose headers reference essence that no analysed file provides.
std::vector<EssenceGap> missing_essences(const std::vector<FileGroup>& groups,
                                         const std::vector<MxfFile>& all_files);

}  // namespace vesk
