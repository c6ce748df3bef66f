#pragma once
// Checking a finished run against the disk, and undoing runs: renamed files go back under their
// earlier names, copies are deleted, and every file's outcome is kept in the history.
#include <cstddef>
#include <expected>
#include <filesystem>
#include <string>
#include <vector>

#include "core/result.h"
#include "core/rollback/rollback_record.h"

namespace vesk::rollback {

// One attempted undo: the entry as it is afterwards, and whether the file went back.
struct UndoOutcome {
    RollbackEntry entry;
    std::expected<void, std::string> outcome;
};

// Where the disk disagrees with the run; empty when it matches.
std::vector<std::string> verify(const RollbackRecord& run);

// Undoes the runs from the newest down to the rename point `point` (inclusive), each run's
// entries last first, so a file renamed by several runs walks back through every name. Only
// Done entries are attempted. Nothing is done when the point is not below the number of runs.
std::vector<UndoOutcome> undo_runs(std::vector<RollbackRecord>& runs, std::size_t point);

// Undoes the folder's runs back to the point and saves the history.
Result<std::vector<UndoOutcome>> execute_from(const std::filesystem::path& folder, std::size_t point);

// Undoes every run recorded in that one history file (either layout) and writes it back there.
Result<std::vector<UndoOutcome>> execute(const std::filesystem::path& path);

}  // namespace vesk::rollback
