#pragma once
// The learn dialog: one page per camera with its key, a label per audio channel, and the
// switch that puts the labels into file names.
#include "gui/state/app_state.h"
#include "gui/ui/node.h"

namespace vesk::components {

// "width: {p}%" of the progress bar: pages reached so far out of all pages (full with one).
std::string learn_progress_style(const LearnDialog& dialog);

// The dialog of the state; call only while it is open.
ui::Node learn_dialog_view(const AppState& state);

}  // namespace vesk::components
