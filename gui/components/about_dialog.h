#pragma once
// The About window: the program's name and version, its licence, and the credits.
#include "gui/state/app_state.h"
#include "gui/ui/node.h"

namespace vesk::components {

ui::Node about_dialog_view(const AppState& state);

}  // namespace vesk::components
