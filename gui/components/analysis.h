#pragma once
// The Analysis column: the selected job's settings, proposed names and Process button. Until the
// plan view is built it shows its empty state.
#include "gui/app/app_state.h"
#include "gui/ui/node.h"

namespace vesk::components {

ui::Node analysis_column(const AppState& state);

}  // namespace vesk::components
