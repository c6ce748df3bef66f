/*
 * Answers questions about the window's state without changing it: which job an id means, how a
 * project is named, and what the header reports.
 */
#include "gui/state/app_state.h"

#include <algorithm>

#include <fmt/format.h>

namespace vesk {

// The pointer goes into the jobs vector, so adding or removing a job can invalidate it.
Job* AppState::find_job(JobId id) {
    auto it = std::ranges::find(jobs, id, &Job::id);
    return it == jobs.end() ? nullptr : &*it;
}

const Job* AppState::find_job(JobId id) const { return const_cast<AppState*>(this)->find_job(id); }

const Job* AppState::selected_job() const { return selected ? find_job(*selected) : nullptr; }

std::string project_label(const std::optional<std::string>& name) {
    if (!name || *name == "_default") return "Default";
    return *name;
}

std::string project_name(const AppState& state) {
    return state.current_project ? *state.current_project : std::string(kDefaultProject);
}

std::optional<std::string> project_status(const AppState& state) {
    // A pending change hides database_error, and its own error outranks the loading and saving
    // texts.
    if (state.project_change) {
        if (state.project_change->error)
            return fmt::format("{}. Changes are not saved to {} until they load: choose it again to retry.",
                               *state.project_change->error, project_label(state.project_change->project));
        if (state.project_change->loads_settings) return std::string("Loading project settings…");
        return std::string("Saving project…");
    }
    return state.database_error;
}

bool history_of_current_project(const AppState& state) {
    // With no current project, only a history loaded for "_default" matches.
    return state.project_history && state.project_history->project == project_name(state);
}

}  // namespace vesk
