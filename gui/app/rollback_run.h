#pragma once
// Undoing rename runs from the application: the Processed column's Rollback button, and the
// rollback dialog that a dropped folder with rename history opens before it is analysed.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <vector>

#include "gui/app/worker.h"
#include "gui/app/app_state.h"
#include "gui/app/event_channel.h"
#include "gui/app/job_event.h"
#include "gui/app/rollback_views.h"
#include "gui/app/state_cell.h"

namespace vesk {

// The folders that hold at least one recorded run, each with its runs as rename points and the
// oldest one picked. Folders whose history cannot be read are left out.
std::vector<RollbackFolderView> rollback_folder_views(const std::vector<std::filesystem::path>& folders);

// Starts the thread that undoes every run of that rollback file (newest first; entries already
// undone are skipped) and posts RollbackDone.
void start_rollback(EventSender sender, JobId job, std::filesystem::path rollback_file,
                    const ThreadStarter& start_thread = detached_thread_starter());

// A new job whose folders hold history: it waits in RollbackFound, its folders are recorded for
// the current project, and it gets the dialog, or a place in the queue of the open one.
void offer_rollback_dialog(AppState& state, JobId job, std::vector<RollbackFolderView> views);

struct TakenRollbackDialog {
    std::optional<RollbackDialog> dialog;  // the dialog that was open
    // Queued jobs whose folders hold no history any more when their turn came: they go on to
    // analysis as if their dialog had been continued.
    std::vector<JobId> analyse;
};

// Removes the open dialog and opens the one of the next queued job that still exists and still
// has history (the history files are read again).
TakenRollbackDialog take_rollback_dialog(AppState& state);

// Picks a rename point of one folder; absent means "Don't roll back".
void rollback_dialog_select(StateCell& cell, std::size_t folder, std::optional<std::size_t> point);

// Closes the dialog without undoing anything; the job is analysed with its current names.
void rollback_dialog_continue(StateCell& cell, const EventSender& sender,
                              const ThreadStarter& start_thread = detached_thread_starter());

// Closes the dialog and starts one thread that undoes each folder back to its picked point,
// posts RollbackDone with the counts, then analyses the job's folders again.
void rollback_dialog_rollback(StateCell& cell, const EventSender& sender,
                              const ThreadStarter& start_thread = detached_thread_starter());

// The reducer's rule: the job's message (and RolledBack unless it failed); the loaded history
// of the project in use is dropped so that it loads again.
void apply_rollback_done(AppState& state, JobEvent::RollbackDone& event);

}  // namespace vesk
