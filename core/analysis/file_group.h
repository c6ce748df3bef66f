#pragma once
// The files of one package and resolution class, and the packages whose essence is missing.
#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/analysis/file_record.h"
#include "core/analysis/resolution.h"
#include "core/mxf/mxf_file.h"

namespace vesk {

struct FileGroup {
    std::string package_name;
    std::vector<FileRecord> files;  // never empty, input order; shared with the analysis and plans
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

// The bit-rate threshold (megabits per second) between high and low resolution that every
// grouping of the window and of vesk-cli uses.
inline constexpr std::uint64_t kGroupingThresholdMbps = 100;

// Classifies one file from its parent folder ("." when none), codec and bit rate.
Resolution file_resolution(const MxfFile& file, std::uint64_t threshold_mbps);

// Groups files by (package name, resolution), audio inheriting its clip's video class; sorted
// by package name bytes, then resolution display text. Each file is taken over into a record
// of its own.
std::vector<FileGroup> group_files(std::vector<MxfFile> files, std::uint64_t threshold_mbps);

// The same for records the caller keeps too: the groups hold those records.
std::vector<FileGroup> group_records(std::vector<FileRecord> records, std::uint64_t threshold_mbps);
template <std::same_as<FileRecord> Record>
std::vector<FileGroup> group_files(std::vector<Record> records, std::uint64_t threshold_mbps) {
    return group_records(std::move(records), threshold_mbps);
}

// Packages whose headers reference essence that no complete analysed file provides (an
// incomplete file's essence is counted as missing).
std::vector<EssenceGap> missing_essences(const std::vector<FileGroup>& groups,
                                         const std::vector<MxfFile>& all_files);
std::vector<EssenceGap> missing_record_essences(const std::vector<FileGroup>& groups,
                                                const std::vector<FileRecord>& all_files);
template <std::same_as<FileRecord> Record>
std::vector<EssenceGap> missing_essences(const std::vector<FileGroup>& groups, const std::vector<Record>& all_files) {
    return missing_record_essences(groups, all_files);
}

}  // namespace vesk
