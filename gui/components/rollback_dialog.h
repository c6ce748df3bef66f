#pragma once
// The rollback dialog: for each dropped folder with rename history, the rename points to
// restore (newest first) or "Don't roll back".
#include "gui/state/app_state.h"
#include "gui/ui/node.h"

namespace vesk::components {

// The dialog of the state; call only while it is open.
ui::Node rollback_dialog_view(const AppState& state);

}  // namespace vesk::components
