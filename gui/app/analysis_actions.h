#pragma once
// Worker operations of the Analysis column: the settings bar (each change saved for the
// current project at once, so the plan view follows), the destination chooser and Process.
#include <functional>

#include "gui/app/app_actions.h"
#include "gui/app/app_context.h"
#include "gui/state/settings.h"
#include "gui/app/state_cell.h"

namespace vesk {

// One write: the change to the settings in force, then the settings saved for the current
// project.
void change_settings(StateCell& cell, const std::function<void(Settings&)>& change);

// The desktop's single-folder chooser; a chosen folder becomes the destination (never saved
// with the project), a cancel changes nothing.
void choose_destination(AppContext& context);

// Starts processing the selected job when its fresh plan is non-empty and conflict-free; every
// other case is a silent no-op (the column's reason line already says why).
void process_selected_job(AppContext& context);

// The settings bar's and Process's actions.
void register_analysis_actions(AppActions& table);

}  // namespace vesk
