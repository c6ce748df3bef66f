#pragma once
// The essence dialog's state, as AppState holds it while the dialog is open; what the
// dialog does is gui/app/essence_dialog.h.
#include <vector>
#include "gui/state/job.h"

namespace vesk {

struct EssenceDialog {
    JobId job = 0;                     // whose gaps are shown now
    std::vector<JobId> pending_jobs;   // arrival order, no repeats, never `job`

    bool operator==(const EssenceDialog&) const = default;
};

}  // namespace vesk
