#pragma once
// The processed history of a project: every recorded run of every folder the project has
// touched, newest first. Built on the history thread, shown by the Processed column.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vesk {

// One recorded run of one folder.
struct ProcessedHistoryEntry {
    std::filesystem::path folder;
    std::string created_utc;  // as the rollback file has it
    std::string operation;
    std::string status;  // "RolledBack", "Failed" or "Done"
    std::size_t entry_count = 0;
    std::size_t done_count = 0;
    std::size_t failed_count = 0;

    bool operator==(const ProcessedHistoryEntry&) const = default;
};

// The history last loaded, and the project it belongs to.
struct ProjectHistory {
    std::string project;
    std::vector<ProcessedHistoryEntry> entries;  // newest first
    std::optional<std::string> error;            // why the project's folders could not be read

    bool operator==(const ProjectHistory&) const = default;
};

}  // namespace vesk
