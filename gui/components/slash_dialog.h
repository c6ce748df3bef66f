#pragma once
// The '/' dialog's modal: the raw name, the three options with their previews, OK, Apply to All
// and Remember.
#include "gui/state/app_state.h"
#include "gui/ui/node.h"

namespace vesk::components {

// The dialog of the state; call only while it is open.
ui::Node slash_dialog_view(const AppState& state);

}  // namespace vesk::components
