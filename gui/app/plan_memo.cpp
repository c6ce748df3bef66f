#include "gui/app/plan_memo.h"

#include "gui/app/plan_view.h"

namespace vesk {

const PlanView* PlanMemo::view(const AppState& state) {
    const Job* job = state.selected_job();
    if (!job || !job->analysis) return nullptr;
    return &view(job->id, preview_key(*job, state.settings), *job->analysis, job->analysis.shared_grouped());
}

const PlanView& PlanMemo::view(std::uint64_t job, const PreviewKey& key, const Analysis& analysis,
                               std::shared_ptr<const GroupedAnalysis> grouped) {
    Inputs now{.job = job, .key = key};
    if (inputs_ && now == *inputs_) return view_;
    const std::pair<std::uint64_t, std::uint64_t> analysis_key{job, key.analysis_version};
    if (grouped_for_ != analysis_key) {
        grouped_ = std::move(grouped);
        grouped_for_ = analysis_key;
        rows_made_ = false;
        listings_ = FolderListings();
    }
    // Only the names, conflicts and row flags depend on the settings: they are written into the
    // rows the analysis gave, not into a new copy of every row.
    if (!rows_made_) view_ = plan_view_rows(analysis, *grouped_);
    rows_made_ = fill_plan_view(view_, *grouped_, key.settings, key.slash_choices, key.check, &listings_);
    inputs_ = std::move(now);
    ++computations_;
    return view_;
}

}  // namespace vesk
