#pragma once
// The question before any rollback: what it will undo, whose runs those are, and how many files
// go back or are deleted. Enter rolls back, Escape cancels.
#include "gui/state/app_state.h"
#include "gui/ui/node.h"

namespace vesk::components {

// Drawn while state.rollback_confirmation is present.
ui::Node rollback_confirm_dialog_view(const AppState& state);

}  // namespace vesk::components
