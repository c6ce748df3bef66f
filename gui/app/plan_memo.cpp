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
    // Whether the destination can be written is asked once per destination and analysis, not on
    // every keystroke: on drives without unnamed files the probe changes the folder's times,
    // which would make every kept listing be read again.
    const auto destination = key.settings.in_place ? std::nullopt : key.settings.destination;
    if (!key.check) {
        view_.unwritable_destination.reset();
    } else if (!destination_checked_ || destination_checked_->first != destination ||
               destination_checked_->second != analysis_key) {
        destination_checked_.emplace(destination, analysis_key);
        destination_unwritable_ = unwritable_destination(key.settings);
        view_.unwritable_destination = destination_unwritable_;
    } else {
        view_.unwritable_destination = destination_unwritable_;
    }
    inputs_ = std::move(now);
    ++computations_;
    return view_;
}

}  // namespace vesk
