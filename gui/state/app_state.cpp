#include "gui/state/app_state.h"

#include <algorithm>

namespace vesk {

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

}  // namespace vesk
