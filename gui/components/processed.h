#pragma once
// The Processed column: results and history of processing runs. Until processing runs exist it
// shows its empty state.
#include "gui/app/app_state.h"
#include "gui/ui/node.h"

namespace vesk::components {

ui::Node processed_column(const AppState& state);

}  // namespace vesk::components
