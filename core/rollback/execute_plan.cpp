#include "core/rollback/execute_plan.h"

#include "core/rollback/file_operation.h"
#include "core/rollback/history_file.h"
#include "core/rollback/history_json.h"
#include "core/rollback/journal_lock.h"
#include "core/rollback/journal_reservation.h"
#include "core/rollback/partial_files.h"
#include "core/rollback/path_text.h"
#include "core/rollback/test_pause.h"
#include "core/rollback/undo.h"

namespace vesk {

namespace {

// The outcomes of the run written into the reserved room; the text of the error, if any.
std::optional<std::string> save_outcomes(rollback::JournalReservation& reservation,
                                         const std::filesystem::path& folder, const RollbackHistory& history) {
    const auto journal = folder / rollback::history_file_name;
    // The lambda gives the VESK_TRY macros a function of their own to return from, so an error
    // ends up in `saved`. Absorbed history files are removed only after the commit has succeeded,
    // since the journal must hold their runs first.
    auto saved = [&]() -> Result<void> {
        VESK_TRY_VOID(reservation.commit(journal, VESK_TRY(rollback::history_to_json(history))));
        return rollback::remove_absorbed_history_files(folder, journal);
    }();
    if (saved) return std::nullopt;
    return saved.error().display();
}

// The folders of the run, opened before its first file: from then on a folder that is
// unmounted, renamed or replaced can no longer redirect a file (see run_folder.h). A folder
// that cannot be opened now fails its files one by one, as a missing folder always did.
RunFolders open_run_folders(const RollbackRecord& run) {
    RunFolders folders;
    for (const RollbackEntry& entry : run.entries) {
        (void)folders.folder_of(entry.original_path);
        (void)folders.folder_of(entry.new_path);
    }
    return folders;
}

// Why the run cannot go on with this file: a folder it opened at the start is no longer where
// it was (a drive unmounted or pulled, a folder renamed or replaced). Nothing is done to a file
// of such a folder, nor to any later one: the run ends with every outcome recorded.
std::optional<std::string> folder_gone(const RollbackEntry& entry, RunFolders& folders) {
    auto target = folders.folder_of(entry.new_path);
    auto source = folders.folder_of(entry.original_path);
    const bool in_place = target && source && *target == *source;
    if (target && !(*target)->still_in_place())
        return std::string(in_place ? "the folder " : "the destination ") + path_text((*target)->path()) +
               " is no longer the folder the run started with";
    // Renamed in place: one folder, asked once.
    if (source && !in_place && !(*source)->still_in_place())
        return "the source folder " + path_text((*source)->path()) + " is no longer the folder the run started with";
    return std::nullopt;
}

}  // namespace

Result<ExecutionReport> execute_plan(const std::vector<PlanItem>& plan, Operation operation,
                                     const std::filesystem::path& given_folder,
                                     const ProgressCallback& progress) {
    auto lock = VESK_TRY(rollback::JournalLock::acquire(rollback::journal_path(given_folder)));
    return execute_plan(plan, operation, given_folder, progress, lock);
}

Result<ExecutionReport> execute_plan(const std::vector<PlanItem>& plan, Operation operation,
                                     const std::filesystem::path& given_folder, const ProgressCallback& progress,
                                     const rollback::JournalLock&) {
    const std::filesystem::path folder = rollback::journal_path(given_folder);
    std::vector<std::pair<std::filesystem::path, std::filesystem::path>> pairs;
    pairs.reserve(plan.size());
    for (const auto& item : plan) pairs.emplace_back(item.file->path, item.target);

    RollbackHistory history = VESK_TRY(rollback::load_history(folder));
    rollback::settle_interrupted_renames(history.runs);
    history.runs.push_back(rollback::planned_run(pairs, std::string(to_text(operation)), folder));
    VESK_TRY_VOID(rollback::check_new_run_fits(history.runs, folder / rollback::history_file_name));
    const std::uint64_t bound = rollback::journal_size_bound(history.runs, history.runs.size() - 1);
    auto reservation = VESK_TRY(rollback::JournalReservation::reserve(folder, bound));
    ExecutionReport report;
    report.operation = operation;
    report.rollback_path = VESK_TRY(rollback::save_history(folder, history));

    RollbackRecord& run = history.runs.back();
    RunFolders folders = open_run_folders(run);
    std::optional<std::string> stopped;
    const std::size_t total = run.entries.size();
    for (std::size_t k = 0; k < total; ++k) {
        RollbackEntry& entry = run.entries[k];
        const auto& source = entry.original_path;
        const auto& target = entry.new_path;
        const ByteProgress bytes = [&, k](std::uint64_t copied, std::uint64_t size) {
            if (progress && copied < size)
                progress(FileProgress{source, target, std::nullopt, k, total, true, copied, size});
        };
        if (!stopped) stopped = folder_gone(entry, folders);
        Result<void> outcome = stopped ? Result<void>(fail(Error(ErrorKind::Io, *stopped)))
                               : execute_file_operation(source, target, operation, bytes, folders);
        if (outcome) {
            entry.status = EntryStatus::Done;
            report.succeeded.emplace_back(source, target);
        } else {
            entry.status = EntryStatus::Failed;
            entry.error = outcome.error().payload();
            report.failed.emplace_back(source, *entry.error);
        }
        if (progress) progress(FileProgress{source, target, entry.error, k + 1, total});
        if (!stopped) rollback::pause_between_files();
    }
    report.stopped = stopped;

    report.journal_error = save_outcomes(reservation, folder, history);
    report.verification = rollback::verify(run);
    return report;
}

}  // namespace vesk
