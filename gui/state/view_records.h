#pragma once
// Read-only records computed for display; never stored in AppState except EssenceGapView, which
// a job keeps from its last analysis.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/analysis/file_group.h"

namespace vesk {

struct PlanItemView {
    std::string track;          // "V01", "A02"
    std::string original_name;  // the file's current name
    std::string new_name;       // file-name part of the planned target
    bool conflict = false;
    // Why the file's end does not hold what its header promises (a copy that stopped half-way);
    // absent for a complete file. Such a file is still planned and renamed as any other.
    std::optional<std::string> incomplete;

    bool operator==(const PlanItemView&) const = default;
};

struct GroupView {
    std::string package_name;
    std::string resolution;        // "HiRes", "LoRes", "UnknownRes"
    std::string resolution_class;  // "hires", "lores", "unknown"
    std::optional<std::string> codec;
    std::optional<std::string> sound;    // "48 kHz 24-bit": the sound format of its audio files
    std::optional<std::string> missing;  // "2 of 3 essences missing"
    std::vector<PlanItemView> items;

    bool operator==(const GroupView&) const = default;
};

struct PlanView {
    std::vector<GroupView> groups;
    std::vector<std::string> conflicts;
    std::vector<std::string> errors;  // "{path}: {error text}"
    // Copy and move write the copies and the journal there: a destination that takes no new file
    // is said before Process. "/mnt/RAID cannot be written: Read-only file system"
    std::optional<std::string> unwritable_destination;

    bool operator==(const PlanView&) const = default;
};

struct EssenceGapView {
    std::string package_name;
    std::string resolution;
    std::uint64_t missing_count = 0;
    std::uint64_t expected = 0;

    static EssenceGapView from(const EssenceGap& gap);

    bool operator==(const EssenceGapView&) const = default;
};

}  // namespace vesk
