#include "gui/app/preview.h"

#include <utility>

#include "gui/app/projects.h"

namespace vesk {

namespace {

PreviewRequest request_for(const Job& job, PreviewKey key, bool for_process) {
    return PreviewRequest{.job = job.id,
                          .key = std::move(key),
                          .analysis = job.analysis.shared(),
                          .grouped = job.analysis.shared_grouped(),
                          .for_process = for_process};
}

}  // namespace

void request_previews(StateCell& cell, const EventSender& sender, PreviewWorker& worker) {
    const AppState& state = cell.read();
    std::vector<PreviewRequest> requests;
    for (const Job& job : state.jobs) {
        if (!job.analysis) continue;
        const bool selected = state.selected == job.id;
        const bool processing = job.preview.process_asked;
        if (!selected && !processing) continue;
        PreviewKey now = preview_key(job, state.settings);
        if (job.preview.asked == now) continue;
        requests.push_back(request_for(job, std::move(now), processing));
    }
    if (requests.empty()) return;
    cell.write([&](AppState& s) {
        for (const PreviewRequest& r : requests)
            if (Job* job = s.find_job(r.job)) job->preview.asked = r.key;
    });
    for (PreviewRequest& r : requests) worker.ask(std::move(r), sender);
}

void ask_process(AppState& state) {
    if (!state.selected) return;
    Job* job = state.find_job(*state.selected);
    // Only a job waiting to be processed: a second press that arrives before the page has
    // disabled the button must not start a second run over the same files and journal.
    if (!job || !job->analysis || !job->state.is<JobState::Ready>() || job->preview.process_asked) return;
    job->preview.process_asked = true;
    job->preview.process_plan.reset();
    job->preview.asked.reset();  // the same inputs are checked again, against the disk as it is now
}

void apply_preview_ready(AppState& state, AppEvent::PreviewReady& event) {
    Job* job = state.find_job(event.job);
    if (!job) return;
    JobPreview& preview = job->preview;
    // An answer to an older request is left alone: a newer one is on its way.
    if (preview.asked != event.key) return;
    if (preview.process_asked && !event.for_process) return;
    preview.key = std::move(event.key);
    preview.view = std::move(event.view);
    if (!event.for_process) return;
    preview.process_asked = false;
    if (!event.plan || !job->state.is<JobState::Ready>() || !preview_current(*job, state.settings)) return;
    preview.process_plan = std::move(event.plan);
    job->state = JobState::Processing{0, preview.process_plan->size()};
    state.job_runs.push_back(JobRun{JobRun::Kind::Process, job->id});
    persist_settings(state);
}

}  // namespace vesk
