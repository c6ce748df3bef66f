#pragma once
// What background threads tell the user-interface thread. Each message carries owned data only.
#include <cstdint>
#include <expected>
#include <string>
#include <variant>

#include "core/analysis/analysis.h"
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

}  // namespace job_events

struct JobEvent {
    using AnalysisProgress = job_events::AnalysisProgress;
    using AnalysisDone = job_events::AnalysisDone;
    // ProcessingProgress, ProcessingDone, RollbackDone and HistoryLoaded follow, in this order,
    // with the runs that send them.

    using Value = std::variant<AnalysisProgress, AnalysisDone>;

    template <typename T>
        requires std::is_constructible_v<Value, T&&>
    JobEvent(T&& v) : value(std::forward<T>(v)) {}

    Value value;
};

}  // namespace vesk
