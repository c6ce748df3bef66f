/*
 * Computes a job's title on each call instead of storing it.
 */
#include "gui/app/job.h"

#include "gui/app/job_title.h"

namespace vesk {

std::string Job::title() const {
    if (folders.empty()) return "Job";
    return job_title(folders.front());
}

}  // namespace vesk
