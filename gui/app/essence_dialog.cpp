#include "gui/app/essence_dialog.h"

#include <algorithm>

#include "gui/state/app_state.h"

namespace vesk {

namespace {

bool has_gaps(const AppState& state, JobId id) {
    const Job* job = state.find_job(id);
    return job && !job->essence_gaps.empty();
}

}  // namespace

void note_essence_gaps(AppState& state, JobId job) {
    if (!has_gaps(state, job)) return;
    if (!state.essence_dialog) {
        state.essence_dialog = EssenceDialog{.job = job, .pending_jobs = {}};
        return;
    }
    EssenceDialog& dialog = *state.essence_dialog;
    // A job shown or queued already (a re-analysis after a rollback) is not queued twice.
    if (dialog.job == job || std::ranges::find(dialog.pending_jobs, job) != dialog.pending_jobs.end()) return;
    dialog.pending_jobs.push_back(job);
}

void essence_dialog_ok(AppState& state) {
    if (!state.essence_dialog) return;
    std::vector<JobId> pending = std::move(state.essence_dialog->pending_jobs);
    state.essence_dialog.reset();
    // Ids passed over (removed jobs, jobs whose gaps are gone) stay queued.
    auto next = std::ranges::find_if(pending, [&](JobId id) { return has_gaps(state, id); });
    if (next == pending.end()) return;
    JobId job = *next;
    std::erase(pending, job);
    state.essence_dialog = EssenceDialog{.job = job, .pending_jobs = std::move(pending)};
}

}  // namespace vesk
