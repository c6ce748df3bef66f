/*
 * Changes the job list through the state cell and starts the background work that jobs need.
 * add_job starts its own read of the rollback files, while other work waits as requests in
 * job_runs until start_job_runs takes them out. Each request is checked against the job as it is
 * by then, so one that no longer fits is dropped.
 */
#include "gui/app/jobs.h"

#include <algorithm>
#include <utility>

#include "gui/app/analysis_run.h"
#include "gui/app/processing.h"
#include "gui/app/rollback_run.h"

namespace vesk {

void add_job(StateCell& cell, const EventSender& sender, std::vector<std::filesystem::path> folders,
             const ThreadStarter& start_thread) {
    if (folders.empty()) return;
    JobId id = cell.write([&](AppState& s) {
        JobId new_id = s.next_job_id++;
        Job job;
        job.folders = folders;
        job.state = JobState::Analyzing{0, 0};
        job.id = new_id;
        s.jobs.push_back(std::move(job));
        s.selected = new_id;
        // Folders renamed before: the rollback dialog decides before anything is analysed.
        s.history_checks.push_back({new_id});
        return new_id;
    });
    // Started after the write, so the job is already in the state when the answer arrives. The
    // write copied the folders because they are still needed here.
    start_rollback_read(sender, id, std::move(folders), start_thread);
}


namespace {

// The checked plan of a job the reducer moved to Processing, run into the folder the settings
// name now: the job's own folder in place, else the destination.
void start_checked_run(StateCell& cell, const EventSender& sender, const Job& job, const ThreadStarter& start_thread) {
    auto plan = job.preview.process_plan;
    // Without a plan, or once the job has left Processing, the request lapses.
    if (!plan || !job.state.is<JobState::Processing>()) return;
    const Settings& settings = cell.read().settings;
    std::filesystem::path folder;
    if (settings.in_place && !job.folders.empty()) folder = job.folders.front();
    else if (!settings.in_place && settings.destination) folder = *settings.destination;
    const JobId id = job.id;
    // In place with no folder, or no destination set: the job returns to Ready, as no run would
    // ever end its Processing state.
    if (folder.empty()) {
        cell.write([&](AppState& s) {
            if (Job* j = s.find_job(id)) j->state = JobState::Ready{};
        });
        return;
    }
    start_processing(sender, id, *plan, run_operation(settings), std::move(folder), start_thread);
    // The plan is used up once its run has started, so a repeated request finds none and stops at
    // the check above.
    cell.write([&](AppState& s) {
        if (Job* j = s.find_job(id)) j->preview.process_plan.reset();
    });
}

}  // namespace

void start_job_runs(StateCell& cell, const EventSender& sender, const ThreadStarter& start_thread) {
    start_undone_checks(cell, sender, start_thread);
    if (cell.read().job_runs.empty()) return;
    // Taking the whole list in one write starts each request once; requests added during the loop
    // wait for the next call.
    std::vector<JobRun> runs = cell.write([](AppState& s) { return std::exchange(s.job_runs, {}); });
    for (const JobRun& run : runs) {
        // Looked up afresh for each request, since starting an earlier one may have written the
        // state.
        const Job* job = cell.read().find_job(run.job);
        if (!job) continue;
        if (run.kind == JobRun::Kind::Analyse) {
            start_analysis(sender, run.job, job->folders, start_thread);
        } else if (run.kind == JobRun::Kind::DialogRollback) {
            const auto& dialog = cell.read().rollback_dialog;
            // The dialog may have closed or moved on to another job since the request was made.
            if (dialog && dialog->job == run.job) rollback_dialog_rollback(cell, sender, start_thread);
        } else if (run.kind == JobRun::Kind::Process) {
            start_checked_run(cell, sender, *job, start_thread);
        } else if (run.kind == JobRun::Kind::Rollback) {
            // The rollback path comes from the report, so only a Done job that has one can be
            // undone.
            if (job->report && job->state.is<JobState::Done>())
                start_rollback(sender, run.job, job->report->rollback_path, start_thread);
        } else {
            start_rollback_read(sender, run.job, job->folders, start_thread);
        }
    }
}

void select_job(StateCell& cell, JobId id) {
    if (!cell.read().find_job(id)) return;
    cell.write([&](AppState& s) { s.selected = id; });
}

void remove_job(StateCell& cell, JobId id) {
    const Job* job = cell.read().find_job(id);
    if (!job || job->state.is<JobState::Processing>()) return;
    cell.write([&](AppState& s) {
        std::erase_if(s.jobs, [&](const Job& j) { return j.id == id; });
        if (s.selected == id) s.selected.reset();
        forget_rollback_waits(s, id);
    });
}

}  // namespace vesk
