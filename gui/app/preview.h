#pragma once
// The preview of the selected job: asked for after every change of what it is made of, computed
// on the preview worker, and stored when it comes back (if it is still what the job needs).
// Process asks for a fresh check of the same plan and runs it only when the check is clean;
// otherwise the conflicts it found are the preview, and Process says why it cannot run.
//
//   request_previews(cell, sender, plan_previews());   // after every event and message
//   apply_preview_ready(state, event);                  // in the reducer
#include "gui/state/app_state.h"
#include "gui/app/event_channel.h"
#include "gui/app/app_event.h"
#include "gui/app/preview_worker.h"
#include "gui/app/state_cell.h"

namespace vesk {

// The selected job's preview (and any job's Process check) asked of the worker when the job's
// inputs are not the ones asked for last. Writes only when it asks.
void request_previews(StateCell& cell, const EventSender& sender, PreviewWorker& worker);

// Process pressed for the selected job: a fresh check is asked for; nothing runs yet.
void ask_process(AppState& state);

// A computed preview lands on its job when it answers the newest request; a Process check that
// found the plan clean queues the run.
void apply_preview_ready(AppState& state, AppEvent::PreviewReady& event);

}  // namespace vesk
