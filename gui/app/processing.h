#pragma once
// The processing run: one job's checked plan executed on a thread of its own, reporting through
// the event channel, and the reducer rules of its two messages.
#include <filesystem>
#include <string>
#include <vector>

#include "core/naming/naming_modes.h"
#include "core/naming/plan_item.h"
#include "gui/app/worker.h"
#include "gui/state/app_state.h"
#include "gui/app/event_channel.h"
#include "gui/app/app_event.h"

namespace vesk {

// Spawns the thread that runs execute_plan(plan, operation, destination), sending
// ProcessingProgress after every plan item and ProcessingDone at the end (an error as its
// display text). destination is the folder whose rollback file records the run. When no
// thread can be started the job fails with the system's text.
void start_processing(EventSender sender, JobId job, std::vector<PlanItem> plan, Operation operation,
                      std::filesystem::path destination,
                      const ThreadStarter& start_thread = detached_thread_starter());

// The job (when it still exists) shows the run's counts.
void apply_processing_progress(AppState& state, const AppEvent::ProcessingProgress& event);

// An error fails the job and keeps its earlier report. A report is remembered for the current
// project (the rollback file's folder and the media signature; database failures ignored),
// then lands on the job, which is Done.
void apply_processing_done(AppState& state, AppEvent::ProcessingDone& event);

}  // namespace vesk
