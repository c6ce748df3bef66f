#include "gui/app/plan_memo.h"

#include "gui/app/plan_view.h"

namespace vesk {

PlanMemo::Inputs PlanMemo::inputs_of(const Job& job, const Settings& settings) {
    return Inputs{
        .job = job.id,
        .analysis_version = job.analysis.version(),
        // Conflicts are looked for only while the job waits to be processed.
        .check = job.state.is<JobState::Ready>(),
        .settings = settings,
        .slash_choices = job.slash_choices,
    };
}

const PlanView* PlanMemo::view(const AppState& state) {
    const Job* job = state.selected_job();
    if (!job || !job->analysis) return nullptr;
    Inputs now = inputs_of(*job, state.settings);
    if (inputs_ && now == *inputs_) return &view_;
    const std::pair<JobId, std::uint64_t> analysis_key{now.job, now.analysis_version};
    if (grouped_for_ != analysis_key) {
        grouped_ = job->analysis.shared_grouped();
        grouped_for_ = analysis_key;
        rows_made_ = false;
        listings_ = FolderListings();
    }
    // Only the names, conflicts and row flags depend on the settings: they are written into the
    // rows the analysis gave, not into a new copy of every row.
    if (!rows_made_) view_ = plan_view_rows(*job->analysis, *grouped_);
    rows_made_ = fill_plan_view(view_, *grouped_, state.settings, job->slash_choices, now.check, &listings_);
    inputs_ = std::move(now);
    ++computations_;
    return &view_;
}

PlanMemo& analysis_plan_memo() {
    static PlanMemo memo;
    return memo;
}

}  // namespace vesk
