#pragma once
// What background threads tell the user-interface thread. Each message carries owned data only.
#include <cstdint>
#include <expected>
#include <string>
#include <variant>
#include <vector>

#include "core/analysis/analysis.h"
#include "gui/app/history_entry.h"
#include "gui/app/job.h"

namespace vesk {

// The variants of JobEvent (named JobEvent::AnalysisProgress and so on).
namespace job_events {

// Sent once per file after its header was read or failed.
struct AnalysisProgress {
    JobId job = 0;
    std::uint64_t done = 0;
    std::uint64_t total = 0;
};
// Sent once at the end of a run; the error form carries a display text.
struct AnalysisDone {
    JobId job = 0;
    std::expected<Analysis, std::string> result;
};
// Sent once per plan item after its file operation, and while a large file is copied.
struct ProcessingProgress {
    JobId job = 0;
    std::uint64_t done = 0;
    std::uint64_t total = 0;
    std::optional<job_states::FileCopy> copying;
};
// Sent once at the end of a processing run; the error form carries a display text.
struct ProcessingDone {
    JobId job = 0;
    std::expected<ExecutionReport, std::string> result;
};

// Sent by the rollback threads: the outcome of undoing runs, for the job's message.
struct RollbackDone {
    JobId job = 0;
    bool failed = false;
    std::string message;
};
// Sent by the history thread: every recorded run of the project's folders, newest first.
struct HistoryLoaded {
    std::string project;
    std::vector<ProcessedHistoryEntry> entries;
};

}  // namespace job_events

struct JobEvent {
    using AnalysisProgress = job_events::AnalysisProgress;
    using AnalysisDone = job_events::AnalysisDone;
    using ProcessingProgress = job_events::ProcessingProgress;
    using ProcessingDone = job_events::ProcessingDone;
    using RollbackDone = job_events::RollbackDone;
    using HistoryLoaded = job_events::HistoryLoaded;

    using Value = std::variant<AnalysisProgress, AnalysisDone, ProcessingProgress, ProcessingDone, RollbackDone,
                               HistoryLoaded>;

    template <typename T>
        requires std::is_constructible_v<Value, T&&>
    JobEvent(T&& v) : value(std::forward<T>(v)) {}

    Value value;
};

}  // namespace vesk
