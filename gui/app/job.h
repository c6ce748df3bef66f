#pragma once
// One dropped folder on its way from analysis to renamed media.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/analysis/analysis.h"
#include "core/rollback/execute_plan.h"
#include "gui/app/job_analysis.h"
#include "gui/app/job_state.h"
#include "gui/app/slash_choice.h"
#include "gui/app/view_records.h"

namespace vesk {

using JobId = std::uint64_t;

struct Job {
    std::vector<std::filesystem::path> folders;  // created with exactly one
    JobState state;
    JobAnalysis analysis;  // the last successful analysis
    std::optional<ExecutionReport> report;  // the last successful processing run
    std::optional<std::string> message;  // last rollback outcome shown for the job
    SlashChoices slash_choices;  // per-package '/' overrides from the slash dialog
    std::vector<EssenceGapView> essence_gaps;
    JobId id = 0;

    // job_title of the first folder; "Job" when there is none.
    std::string title() const;
};

}  // namespace vesk
