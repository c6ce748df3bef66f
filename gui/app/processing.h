#pragma once
// The processing run: one job's checked plan executed on a thread of its own, reporting through
// the event channel, and the reducer rules of its two messages.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/naming/naming_modes.h"
#include "core/naming/plan_item.h"
#include "gui/app/worker.h"
#include "gui/state/app_state.h"
#include "gui/app/event_channel.h"
#include "gui/app/app_event.h"

namespace vesk {
// What the job says when files of its plan were renamed or moved before the run could start
// (most often by another run it waited for).
inline constexpr std::string_view folder_changed_text =
    "Files of this plan were renamed or moved before it could start (by another run or another "
    "program): nothing was renamed. The folder was read again; check the new names and press "
    "Process again.";


// Spawns the thread that runs execute_plan(plan, operation, destination), sending
// ProcessingProgress after every plan item and ProcessingDone at the end (an error as its
// display text). destination is the folder whose rollback file records the run. When no
// thread can be started the job fails with the system's text.
void start_processing(EventSender sender, JobId job, std::vector<PlanItem> plan, Operation operation,
                      std::filesystem::path destination,
                      const ThreadStarter& start_thread = detached_thread_starter());

// The job (when it still exists) shows the run's counts; a notice of an earlier try is over.
void apply_processing_progress(AppState& state, const AppEvent::ProcessingProgress& event);

// A run that found its plan stale (folder_changed) ran nothing: the job says so in its notice and
// is analysed again. An error fails the job and keeps its earlier report. A report is remembered for the current
// project (the rollback file's folder and the media signature; database failures ignored),
// then lands on the job, which is Done.
void apply_processing_done(AppState& state, AppEvent::ProcessingDone& event);

}  // namespace vesk
