#pragma once
// The Sources column ("Jobs"): the drop zone and one card per job.
#include <string>

#include "gui/state/app_state.h"
#include "gui/ui/node.h"

namespace vesk::components {

// "12 files", or "12 files · 2 folders" for a job of several folders.
std::string job_sub_line(const Job& job);

ui::Node job_card(const Job& job, bool selected);
ui::Node sources_column(const AppState& state);

}  // namespace vesk::components
