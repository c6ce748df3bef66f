#pragma once
// The new-project setup dialog: two options (wizard, audio labels), Continue and Skip.
#include "gui/state/app_state.h"
#include "gui/ui/node.h"

namespace vesk::components {

// The dialog of the state; call only while it is open.
ui::Node setup_dialog_view(const AppState& state);

}  // namespace vesk::components
