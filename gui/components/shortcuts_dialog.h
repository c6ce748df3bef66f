#pragma once
// The keyboard-shortcuts window: the keys the window answers, group by group.
#include "gui/state/app_state.h"
#include "gui/ui/node.h"

namespace vesk::components {

ui::Node shortcuts_dialog_view(const AppState& state);

}  // namespace vesk::components
