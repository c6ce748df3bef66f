#pragma once
// The window header: icon, brand row with the project button, and the Wizard and Learn buttons.
#include "gui/state/app_state.h"
#include "gui/ui/node.h"

namespace vesk::components {

// The selected job exists, has an analysis, is Ready, and the naming mode is "variables".
bool wizard_enabled(const AppState& state);
// The selected job exists, has an analysis and is Ready.
bool learn_enabled(const AppState& state);

ui::Node header_view(const AppState& state);

}  // namespace vesk::components
