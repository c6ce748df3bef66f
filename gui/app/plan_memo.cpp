#include "gui/app/plan_memo.h"

#include "gui/app/plan_view.h"

namespace vesk {

PlanMemo::Inputs PlanMemo::inputs_of(const Job& job, const Settings& settings) {
    const Analysis& analysis = *job.analysis;
    return Inputs{
        .job = job.id,
        // Conflicts are looked for only while the job waits to be processed.
        .check = job.state.is<JobState::Ready>(),
        .settings = settings,
        .slash_choices = job.slash_choices,
        .files_data = analysis.files.data(),
        .files_size = analysis.files.size(),
        .failures_data = analysis.failures.data(),
        .failures_size = analysis.failures.size(),
    };
}

bool PlanMemo::same_analysis(const Inputs& now, const Analysis& analysis) const {
    if (!inputs_ || !analysis_) return false;
    const Inputs& was = *inputs_;
    if (now.job != was.job || now.files_data != was.files_data || now.files_size != was.files_size ||
        now.failures_data != was.failures_data || now.failures_size != was.failures_size)
        return false;
    return analysis == *analysis_;
}

const PlanView* PlanMemo::view(const AppState& state) {
    const Job* job = state.selected_job();
    if (!job || !job->analysis) return nullptr;
    Inputs now = inputs_of(*job, state.settings);
    bool analysis_same = same_analysis(now, *job->analysis);
    if (analysis_same && now.check == inputs_->check && now.settings == inputs_->settings &&
        now.slash_choices == inputs_->slash_choices)
        return &view_;
    view_ = compute_plan_view(*job->analysis, state.settings, job->slash_choices, now.check);
    if (!analysis_same) analysis_ = *job->analysis;
    inputs_ = std::move(now);
    ++computations_;
    return &view_;
}

PlanMemo& analysis_plan_memo() {
    static PlanMemo memo;
    return memo;
}

}  // namespace vesk
