/*
 * Overrides the state's chip when a Ready job's analysis came back empty.
 */
#include "gui/state/job_chip.h"

namespace vesk {

bool analysis_found_nothing(const Job& job) {
    // One failure is enough to count as found, so unreadable files never show as "No media".
    return job.analysis && job.analysis->files.empty() && job.analysis->failures.empty();
}

bool holds_no_media(const Job& job) { return job.state.is<JobState::Ready>() && analysis_found_nothing(job); }

Chip job_chip(const Job& job) {
    if (holds_no_media(job)) return Chip{"empty", "No media"};
    return job.state.chip();
}

}  // namespace vesk
