#include "core/rollback/execute_plan.h"

#include "core/rollback/file_operation.h"
#include "core/rollback/history_file.h"
#include "core/rollback/history_json.h"
#include "core/rollback/journal_lock.h"
#include "core/rollback/journal_reservation.h"
#include "core/rollback/path_text.h"
#include "core/rollback/test_pause.h"
#include "core/rollback/undo.h"

namespace vesk {

namespace {

// The outcomes of the run written into the reserved room; the text of the error, if any.
std::optional<std::string> save_outcomes(rollback::JournalReservation& reservation,
                                         const std::filesystem::path& folder, const RollbackHistory& history) {
    const auto journal = folder / rollback::history_file_name;
    auto saved = [&]() -> Result<void> {
        VESK_TRY_VOID(reservation.commit(journal, VESK_TRY(rollback::history_to_json(history))));
        return rollback::remove_absorbed_history_files(folder, journal);
    }();
    if (saved) return std::nullopt;
    return saved.error().display();
}

}  // namespace

Result<ExecutionReport> execute_plan(const std::vector<PlanItem>& plan, Operation operation,
                                     const std::filesystem::path& given_folder,
                                     const ProgressCallback& progress) {
    const std::filesystem::path folder = rollback::journal_path(given_folder);
    std::vector<std::pair<std::filesystem::path, std::filesystem::path>> pairs;
    pairs.reserve(plan.size());
    for (const auto& item : plan) pairs.emplace_back(item.file->path, item.target);

    auto lock = VESK_TRY(rollback::JournalLock::acquire(folder));
    RollbackHistory history = VESK_TRY(rollback::load_history(folder));
    history.runs.push_back(rollback::planned_run(pairs, std::string(to_text(operation)), folder));
    VESK_TRY_VOID(rollback::check_new_run_fits(history.runs, folder / rollback::history_file_name));
    const std::uint64_t bound = rollback::journal_size_bound(history.runs, history.runs.size() - 1);
    auto reservation = VESK_TRY(rollback::JournalReservation::reserve(folder, bound));
    ExecutionReport report;
    report.operation = operation;
    report.rollback_path = VESK_TRY(rollback::save_history(folder, history));

    RollbackRecord& run = history.runs.back();
    const std::size_t total = run.entries.size();
    for (std::size_t k = 0; k < total; ++k) {
        RollbackEntry& entry = run.entries[k];
        const auto& source = entry.original_path;
        const auto& target = entry.new_path;
        const ByteProgress bytes = [&, k](std::uint64_t copied, std::uint64_t size) {
            if (progress && copied < size)
                progress(FileProgress{source, target, std::nullopt, k, total, true, copied, size});
        };
        auto outcome = execute_file_operation(source, target, operation, bytes);
        if (outcome) {
            entry.status = EntryStatus::Done;
            report.succeeded.emplace_back(source, target);
        } else {
            entry.status = EntryStatus::Failed;
            entry.error = outcome.error();
            report.failed.emplace_back(source, outcome.error());
        }
        if (progress) progress(FileProgress{source, target, entry.error, k + 1, total});
        rollback::pause_between_files();
    }

    report.journal_error = save_outcomes(reservation, folder, history);
    report.verification = rollback::verify(run);
    return report;
}

}  // namespace vesk
