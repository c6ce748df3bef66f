#pragma once
// The incomplete-packages dialog: the shown job's incomplete packages and how many jobs wait.
#include "gui/state/app_state.h"
#include "gui/ui/node.h"

namespace vesk::components {

// The dialog of the state; call only while it is open.
ui::Node essence_dialog_view(const AppState& state);

}  // namespace vesk::components
