#pragma once
// The incomplete-packages warning: after an analysis finds packages that reference essence
// files that were not dropped, one job's gaps are shown at a time; further jobs wait in a
// queue and OK steps to the next one that still has gaps.
#include <vector>

#include "gui/state/job.h"
#include "gui/state/essence_dialog.h"

namespace vesk {

struct AppState;

// After the job's analysis was stored: a job with gaps opens the dialog, or joins its queue
// unless it is already shown or queued.
void note_essence_gaps(AppState& state, JobId job);

// Shows the first queued job that still exists and still has gaps (it leaves the queue; the
// ones passed over stay queued), or closes the dialog when none does.
void essence_dialog_ok(AppState& state);

}  // namespace vesk
