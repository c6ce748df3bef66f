#pragma once
// The variables-help dialog: the working copy of the pattern and the placeholders to append.
#include "gui/state/app_state.h"
#include "gui/ui/node.h"

namespace vesk::components {

// The dialog of the state; call only while it is open.
ui::Node variables_help_dialog_view(const AppState& state);

}  // namespace vesk::components
