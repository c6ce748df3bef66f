#pragma once
// The starting state and the reducer that applies background results, one event at a time.
#include "gui/state/app_state.h"
#include "gui/app/app_event.h"

namespace vesk {

// Default settings, no jobs, nothing selected, no dialogs, job ids from 0.
AppState initial_state();

// A message for a job that is gone changes nothing for that job.
void apply_event(AppState& state, AppEvent event);

}  // namespace vesk
