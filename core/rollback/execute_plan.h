#pragma once
// Carrying out a checked rename plan: the run is journalled before any file is touched, the
// files are moved or copied one after the other with progress after each, the outcomes are
// saved and the disk is checked against the journal. The journal's lock is held from before the
// run is recorded until its outcomes are saved, and the room for that save is reserved before
// the first file is touched (see journal_lock.h, journal_reservation.h).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/naming/naming_modes.h"
#include "core/naming/plan_item.h"
#include "core/result.h"
#include "core/rollback/journal_lock.h"

namespace vesk {

struct FileProgress {
    std::filesystem::path source;
    std::filesystem::path target;
    std::optional<std::string> error;  // absent on success
    std::size_t done = 0;              // the file's position in the plan, from 1
    std::size_t total = 0;             // the number of plan items
    // A large file being copied (a copy, or a move to another file system) is also reported
    // while it is copied, after every chunk: then `copying` is set, `done` counts only the files
    // finished before it, `error` is absent, and the bytes tell how far its copy has got.
    bool copying = false;
    std::uint64_t bytes_copied = 0;
    std::uint64_t bytes_total = 0;
};

struct ExecutionReport {
    std::filesystem::path rollback_path;
    Operation operation = Operation::Move;
    std::vector<std::pair<std::filesystem::path, std::filesystem::path>> succeeded;  // (source, target)
    std::vector<std::pair<std::filesystem::path, std::string>> failed;  // (source, error text)
    std::vector<std::string> verification;  // where the disk disagrees with the saved run
    // The display text of the error when the final save of the outcomes failed: the files were
    // processed as listed, and the journal still shows the run as Planned.
    std::optional<std::string> journal_error;
    // Why the run stopped before its last file: a folder it works in was unmounted, renamed or
    // replaced ("the destination … is no longer the folder the run started with"). The files
    // from there on are in `failed` with that text, untouched.
    std::optional<std::string> stopped;
};

using ProgressCallback = std::function<void(const FileProgress&)>;

// Runs the plan, moving or copying each file, journalled in the rollback file of `folder` with
// absolute paths. A per-file failure is recorded and the run goes on. An error is returned, and
// nothing is touched, when the journal cannot be locked (another run is using it), read,
// reserved or written before the run; a failed final save is reported in journal_error.
Result<ExecutionReport> execute_plan(const std::vector<PlanItem>& plan, Operation operation,
                                     const std::filesystem::path& folder,
                                     const ProgressCallback& progress);

// The same under a lock of the journal in `folder` that the caller took before it built the
// plan: a run that had to wait for another one then plans the folder as that one left it,
// instead of carrying out a plan of names that are gone.
Result<ExecutionReport> execute_plan(const std::vector<PlanItem>& plan, Operation operation,
                                     const std::filesystem::path& folder, const ProgressCallback& progress,
                                     const rollback::JournalLock& held);

}  // namespace vesk
