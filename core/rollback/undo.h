#pragma once
// Checking a finished run against the disk, and undoing runs: renamed files go back under their
// earlier names, copies are deleted, and every file's outcome is kept in the history.
//
// Undo acts only on media: both paths of an entry must name .mxf files (any case), the file it
// renames back or deletes must be a regular file (a symbolic link is not followed), and a copy is
// deleted only while its content is byte for byte that of the file at the original path, so that
// neither a journal edited by hand (or travelling with media from another machine) nor a card
// reformatted since the copy can make undo delete the only instance of a file.
//
// A run killed part-way leaves its entries Planned: the statuses reach the journal in one save
// after the last file. Undo reconciles such entries against the disk instead of skipping them:
// a file found under its planned name whose original name is free, and which is the file the
// run recorded (same size, and the same inode or modification time), is renamed back; a copy
// found under its planned name is deleted under the copy rule above; an entry whose file is still
// under its original name was never reached and is only marked RolledBack. So one undo restores
// every file a killed run moved and touches nothing it did not. Reconciling at undo rather than
// recording progress per file keeps the run free of a synced write per file, and also covers
// what a power cut leaves, where the disk itself may have lost the last renames.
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

// Where the disk disagrees with the run; empty when it matches. An entry still Planned (the run
// ended before its statuses were saved) is reported as moved or as never processed, as the disk
// shows it.
std::vector<std::string> verify(const RollbackRecord& run);

// Undoes the runs from the newest down to the rename point `point` (inclusive), each run's
// entries last first, so a file renamed by several runs walks back through every name. Done
// entries are attempted, Planned ones reconciled; relative paths resolve inside
// `journal_folder` (absolute; empty: only absolute entries are undone). Nothing is done when the
// point is not below the number of runs.
std::vector<UndoOutcome> undo_runs(std::vector<RollbackRecord>& runs, std::size_t point,
                                   const std::filesystem::path& journal_folder = {});

// Undoes the folder's runs back to the point and saves the history, holding the journal's lock
// throughout and with the room for the save reserved before the first file is touched. Errors:
// the point is not a run of the history (nothing is written), or the history cannot be locked,
// read, reserved or written. No outcome at all means nothing was left to undo from that point
// (callers say so: nothing_to_undo_text), never that a file went back.
Result<std::vector<UndoOutcome>> execute_from(const std::filesystem::path& folder, std::size_t point);

// Undoes every run recorded in that one history file (either layout) and writes it back there,
// under the same lock and reservation as execute_from, with the same errors (a file with no runs
// has no point 0).
Result<std::vector<UndoOutcome>> execute(const std::filesystem::path& path);

// "nothing to undo in <journal> from rename point N: no file of those runs is still renamed or
// copied": what an undo that found nothing to do tells the user.
std::string nothing_to_undo_text(const std::filesystem::path& journal, std::size_t point);

}  // namespace vesk::rollback
