#pragma once
// One dropped folder on its way from analysis to renamed media.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/analysis/analysis.h"
#include "core/rollback/execute_plan.h"
#include "gui/state/job_analysis.h"
#include "gui/state/job_preview.h"
#include "gui/state/job_state.h"
#include "gui/state/undo_progress.h"
#include "core/naming/slash_choice.h"
#include "gui/state/view_records.h"

namespace vesk {

using JobId = std::uint64_t;

struct Job {
    std::vector<std::filesystem::path> folders;  // created with exactly one
    JobState state;
    JobAnalysis analysis;  // the last successful analysis
    std::optional<ExecutionReport> report;  // the last successful processing run
    std::optional<std::string> message;  // last rollback outcome shown for the job
    std::optional<UndoProgressView> undo_progress;  // while a rollback of the job runs
    // Why the last Process ran nothing although it started (its card in the Jobs column says so
    // until the next run starts).
    std::optional<std::string> notice;
    SlashChoices slash_choices;  // per-package '/' overrides from the slash dialog
    std::vector<EssenceGapView> essence_gaps;
    JobPreview preview;  // the proposed names the Analysis column shows
    // Set by the analysis when a folder of the job takes no new files (a write-protected card):
    // renaming there cannot even start its journal. "/media/CARD_A cannot be written: …"
    std::optional<std::string> unwritable;
    JobId id = 0;

    // job_title of the first folder; "Job" when there is none.
    std::string title() const;
};

// What the job's preview is to be computed from now.
PreviewKey preview_key(const Job& job, const Settings& settings);

// The job's preview was computed from what the job and the settings are now.
bool preview_current(const Job& job, const Settings& settings);

}  // namespace vesk
