#pragma once
// Checking a finished run against the disk, and undoing runs: renamed files go back under their
// earlier names, copies are deleted, and every file's outcome is kept in the history.
//
// Undo acts only on media: both paths of an entry must name .mxf files (any case), the file it
// renames back or deletes must be a regular file (a symbolic link is not followed), and a copy is
// deleted only while its content is byte for byte that of the file at the original path, so that
// neither a journal edited by hand (or travelling with media from another machine) nor a card
// reformatted since the copy can make undo delete the only instance of a file. Which paths an
// entry names, for a journal that moved with its media, is entry_paths.h.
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
//
// An undo killed part-way is finished the same way: an entry whose file is already back under
// its earlier name counts as undone, also when an older run's undo took the file further back
// to the name before that run.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/result.h"
#include "core/rollback/rollback_record.h"

namespace vesk::rollback {

// One attempted undo: the entry as it is afterwards, and whether the file went back (a policy
// refusal is of kind Refused, a failed system call of kind Io; entry.error holds its display text).
struct UndoOutcome {
    RollbackEntry entry;
    Result<void> outcome;
};

// How far an undo has got. Reported after every file, and while a copy is compared with its
// original before it is deleted (large camera files take seconds each), after every chunk.
struct UndoProgress {
    std::size_t done = 0;   // files handled so far
    std::size_t total = 0;  // the files of the runs undone that are still Done or Planned
    // Set while a copy is being compared: how many of its bytes, of how many.
    bool comparing = false;
    std::uint64_t bytes_compared = 0;
    std::uint64_t bytes_total = 0;
};

// What an undo tells its caller while it works, on the undo's thread. Either may be empty.
struct UndoEvents {
    std::function<void(const UndoProgress&)> progress;
    // How the journal was read, for the user: "rollback.vesk records … in …; it is now in …".
    std::function<void(const std::string&)> note;
    // For execute_from and execute: when set, each file's outcome comes here as soon as it is
    // final (in the order of the result) instead of into the result, which is then empty; for
    // the undo of a journal of hundreds of thousands of files, that keeps memory at one run.
    std::function<void(UndoOutcome&&)> outcome;
};

// Where the disk disagrees with the run; empty when it matches. An entry still Planned (the run
// ended before its statuses were saved) is reported as moved or as never processed, as the disk
// shows it.
std::vector<std::string> verify(const RollbackRecord& run);

// Undoes the runs from the newest down to the rename point `point` (inclusive), each run's
// entries last first, so a file renamed by several runs walks back through every name. Done
// entries are attempted, Planned ones reconciled; one outcome per entry attempted. Paths resolve
// against `journal_folder` (absolute; empty: only absolute entries are undone), as entry_paths.h
// says. Nothing is done when the point is not below the number of runs.
std::vector<UndoOutcome> undo_runs(std::vector<RollbackRecord>& runs, std::size_t point,
                                   const std::filesystem::path& journal_folder = {}, const UndoEvents& events = {});

// The outcomes of undo_runs with one outcome per file instead of per entry: a file that runs
// renamed x -> y -> z and that went back z -> y -> x is listed once, as x <- z, with its final
// outcome (the first failure on its way back, when there was one). Attempt order is kept.
std::vector<UndoOutcome> outcomes_per_file(std::vector<UndoOutcome> outcomes);

// Undoes the folder's runs back to the point and saves the history, holding the journal's lock
// throughout and with the room for the save reserved before the first file is touched (or, on a
// full drive, as soon as the copies the undo deletes have freed it). Outcomes per file
// (outcomes_per_file). Errors: the point is not a run of the history (nothing is written), or the
// history cannot be locked, read, reserved or written. No outcome at all means nothing was left
// to undo from that point (callers say so: nothing_to_undo_text), never that a file went back.
Result<std::vector<UndoOutcome>> execute_from(const std::filesystem::path& folder, std::size_t point,
                                              const UndoEvents& events = {});

// Undoes every run recorded in that one history file (either layout) and writes it back there,
// under the same lock and reservation as execute_from, with the same errors (a file with no runs
// has no point 0).
Result<std::vector<UndoOutcome>> execute(const std::filesystem::path& path, const UndoEvents& events = {});

// "nothing to undo in <journal> from rename point N: no file of those runs is still renamed or
// copied": what an undo that found nothing to do tells the user.
std::string nothing_to_undo_text(const std::filesystem::path& journal, std::size_t point);

}  // namespace vesk::rollback
