#include "core/rollback/execute_plan.h"

#include <cerrno>

#include "core/rollback/file_operation.h"
#include "core/rollback/history_file.h"
#include "core/rollback/undo.h"

namespace vesk {

Result<ExecutionReport> execute_plan(const std::vector<PlanItem>& plan, Operation operation,
                                     const std::filesystem::path& folder,
                                     const ProgressCallback& progress) {
    std::vector<std::pair<std::filesystem::path, std::filesystem::path>> pairs;
    pairs.reserve(plan.size());
    for (const auto& item : plan) pairs.emplace_back(item.file->path, item.target);
    ExecutionReport report;
    report.operation = operation;
    report.rollback_path = VESK_TRY(rollback::append_run(folder, pairs, std::string(to_text(operation))));

    // Read back rather than rebuilt, so the run worked on is exactly the one on disk.
    RollbackHistory history = VESK_TRY(rollback::load_history(folder));
    if (history.runs.empty()) return fail(Error::io(ENOENT, report.rollback_path));  // the file vanished under us
    RollbackRecord& run = history.runs.back();
    const rollback::EntryIndex index(run);

    const std::size_t total = plan.size();
    for (std::size_t k = 0; k < total; ++k) {
        const auto& [source, target] = pairs[k];
        const ByteProgress bytes = [&, k](std::uint64_t copied, std::uint64_t size) {
            if (progress && copied < size)
                progress(FileProgress{source, target, std::nullopt, k, total, true, copied, size});
        };
        auto outcome = execute_file_operation(source, target, operation, bytes);
        std::optional<std::string> error;
        if (outcome) {
            report.succeeded.emplace_back(source, target);
        } else {
            error = outcome.error();
            report.failed.emplace_back(source, *error);
        }
        rollback::record_result(run, index, source, target, error);
        if (progress) progress(FileProgress{source, target, error, k + 1, total});
    }

    VESK_TRY(rollback::save_history(folder, history));
    report.verification = rollback::verify(run);
    return report;
}

}  // namespace vesk
