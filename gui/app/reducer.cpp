#include "gui/app/reducer.h"

#include <memory>
#include <utility>

#include "core/analysis/file_group.h"
#include "gui/app/essence_dialog.h"
#include "gui/app/history.h"
#include "gui/app/plan_view.h"
#include "gui/app/preview.h"
#include "gui/app/processing.h"
#include "gui/app/project_dialog.h"
#include "gui/app/projects.h"
#include "gui/app/rollback_confirmation.h"
#include "gui/app/rollback_run.h"
#include "gui/app/slash_dialog.h"
#include "gui/app/wizard_dialog.h"

namespace vesk {

namespace {

void analysis_progress(AppState& state, const AppEvent::AnalysisProgress& e) {
    if (Job* job = state.find_job(e.job)) job->state = JobState::Analyzing{e.done, e.total};
}

std::vector<EssenceGapView> essence_gap_views(const std::vector<EssenceGap>& gaps) {
    std::vector<EssenceGapView> views;
    for (const EssenceGap& gap : gaps) views.push_back(EssenceGapView::from(gap));
    return views;
}

void analysis_done(AppState& state, AppEvent::AnalysisDone& e) {
    Job* job = state.find_job(e.job);
    if (!job) return;
    if (!e.result) {
        // The previous analysis and gaps stay: they still describe the files on disk.
        job->state = JobState::Failed{std::move(e.result.error())};
        return;
    }
    // The '/' dialog, the incomplete-packages dialog, the wizard and the project prompt are
    // opened here, in that order, by the screens that own them. The '/' names are looked for
    // (in the package-name mode only) in the files before they move into the job.
    std::vector<std::string> slash_names = slash_names_for_analysis(state.settings, e.result->files);
    std::shared_ptr<const GroupedAnalysis> grouped =
        e.grouped ? std::move(e.grouped) : std::make_shared<const GroupedAnalysis>(group_analysis(*e.result));
    job->essence_gaps = essence_gap_views(grouped->gaps);
    job->analysis = JobAnalysis(std::move(*e.result), std::move(grouped));
    job->unwritable = std::move(e.unwritable);
    job->state = JobState::Ready{};
    // The '/' dialog, unless the show remembers its choice.
    open_slash_after_analysis(state, job->id, std::move(slash_names));
    // The incomplete-packages warning, or this job queued behind the one it shows.
    note_essence_gaps(state, job->id);
    // The wizard, in the variables mode, for names nothing understands.
    open_wizard_after_analysis(state, job->id);
    // The project prompt, once no other dialog is in the way.
    offer_project_prompt(state, [&] { return media_signature(std::as_const(job->analysis).grouped().groups); });
}

}  // namespace

AppState initial_state() { return AppState{}; }

void apply_event(AppState& state, AppEvent event) {
    std::visit(
        [&](auto& e) {
            using T = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<T, AppEvent::AnalysisProgress>) analysis_progress(state, e);
            else if constexpr (std::is_same_v<T, AppEvent::AnalysisDone>) analysis_done(state, e);
            else if constexpr (std::is_same_v<T, AppEvent::ProcessingProgress>) apply_processing_progress(state, e);
            else if constexpr (std::is_same_v<T, AppEvent::ProcessingDone>) apply_processing_done(state, e);
            else if constexpr (std::is_same_v<T, AppEvent::PreviewReady>) apply_preview_ready(state, e);
            else if constexpr (std::is_same_v<T, AppEvent::RollbackDone>) apply_rollback_done(state, e);
            else if constexpr (std::is_same_v<T, AppEvent::RollbackProgress>) apply_rollback_progress(state, e);
            else if constexpr (std::is_same_v<T, AppEvent::RollbackViewsRead>) apply_rollback_views_read(state, e);
            else if constexpr (std::is_same_v<T, AppEvent::UndoneJobsRead>) apply_undone_jobs_read(state, e);
            else if constexpr (std::is_same_v<T, AppEvent::RollbackPreviewRead>) apply_rollback_preview_read(state, e);
            else if constexpr (std::is_same_v<T, AppEvent::HistoryLoaded>) apply_history_loaded(state, e);
            else if constexpr (std::is_same_v<T, AppEvent::ProjectLoaded>) apply_project_loaded(state, e);
            else if constexpr (std::is_same_v<T, AppEvent::ProjectListLoaded>) apply_project_list_loaded(state, e);
            else if constexpr (std::is_same_v<T, AppEvent::DatabaseFailed>) apply_database_failed(state, e);
            else if constexpr (std::is_same_v<T, AppEvent::DatabaseRecovered>) state.database_error.reset();
        },
        event.value);
}

}  // namespace vesk
