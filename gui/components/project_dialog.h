#pragma once
// The project dialog: one row per project (switch, reset, rename, delete) and the line that
// creates a new one.
#include "gui/state/app_state.h"
#include "gui/ui/node.h"

namespace vesk::components {

// The dialog of the state; call only while it is open.
ui::Node project_dialog_view(const AppState& state);

}  // namespace vesk::components
