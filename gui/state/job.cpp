/*
 * Builds the key of a job's preview inputs and compares it with the one kept beside the last
 * result.
 */
#include "gui/state/job.h"

#include "gui/state/job_title.h"

namespace vesk {

std::string Job::title() const {
    if (folders.empty()) return "Job";
    return job_title(folders.front());
}

PreviewKey preview_key(const Job& job, const Settings& settings) {
    return PreviewKey{
        .analysis_version = job.analysis.version(),
        .check = job.state.is<JobState::Ready>(),
        .settings = settings,
        .slash_choices = job.slash_choices,
    };
}

bool preview_current(const Job& job, const Settings& settings) {
    // A key without a view is not enough, and a result whose inputs have since changed does not
    // count.
    return job.preview.view && job.preview.key == preview_key(job, settings);
}

}  // namespace vesk
