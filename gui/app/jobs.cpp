#include "gui/app/jobs.h"

#include <algorithm>

#include "gui/app/analysis_run.h"
#include "gui/app/projects.h"
#include "gui/app/rollback_run.h"

namespace vesk {

void add_job(StateCell& cell, const EventSender& sender, std::vector<std::filesystem::path> folders,
             const ThreadStarter& start_thread) {
    if (folders.empty()) return;
    // Folders renamed before: the rollback dialog decides before anything is analysed.
    std::vector<RollbackFolderView> history = rollback_folder_views(folders);
    bool has_history = !history.empty();
    JobId id = cell.write([&](AppState& s) {
        JobId new_id = s.next_job_id++;
        Job job;
        job.folders = folders;
        job.state = JobState::Analyzing{0, 0};
        job.id = new_id;
        s.jobs.push_back(std::move(job));
        s.selected = new_id;
        if (has_history) {
            offer_rollback_dialog(s, new_id, std::move(history));
        } else if (project_name(s) == kDefaultProject) {
            s.prompt_project = true;
        }
        return new_id;
    });
    if (!has_history) start_analysis(sender, id, std::move(folders), start_thread);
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
    });
}

}  // namespace vesk
