#pragma once
// Undoing rename runs from the application: the Processed column's Rollback button, and the
// rollback dialog that a dropped folder with rename history opens before it is analysed.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <vector>

#include "gui/app/worker.h"
#include "gui/state/app_state.h"
#include "gui/app/event_channel.h"
#include "gui/app/app_event.h"
#include "gui/state/rollback_views.h"
#include "gui/app/state_cell.h"

namespace vesk {

// The folders that hold at least one recorded run, each with its runs as rename points and the
// oldest one picked. Folders whose history cannot be read are left out. Reads every folder's
// rollback file (which may be large, or on a slow volume): never on the window's thread.
std::vector<RollbackFolderView> rollback_folder_views(const std::vector<std::filesystem::path>& folders);

// Starts the thread that builds the job's folder views and posts RollbackViewsRead. When no
// thread can be started the answer is that no history was found, so the job goes on (its
// analysis then fails with the system's text).
void start_rollback_read(EventSender sender, JobId job, std::vector<std::filesystem::path> folders,
                         const ThreadStarter& start_thread = detached_thread_starter());

// The reducer's rule for RollbackViewsRead. A new job without history is analysed at once (and
// arms the project prompt in the default project); one with history is offered the dialog, in
// the order the jobs were added. A dialog waiting for its job's folders gets them, or, when that
// history went away meanwhile, the job is analysed and the next waiting job takes its turn. An
// answer that nothing waits for (its job was removed, its dialog continued) changes nothing.
void apply_rollback_views_read(AppState& state, AppEvent::RollbackViewsRead& event);

// A job that is removed is waited for no longer: its check is dropped (later jobs' answers go on)
// and a dialog waiting for its folders gives the turn to the next job.
void forget_rollback_waits(AppState& state, JobId job);

// Starts the thread that undoes every run of that rollback file (newest first; entries already
// undone are skipped) and posts RollbackDone.
void start_rollback(EventSender sender, JobId job, std::filesystem::path rollback_file,
                    const ThreadStarter& start_thread = detached_thread_starter());

// A new job whose folders hold history: it waits in RollbackFound, its folders are recorded for
// the current project, and it gets the dialog, or a place in the queue of the open one.
void offer_rollback_dialog(AppState& state, JobId job, std::vector<RollbackFolderView> views);

// Removes the open dialog and returns it. The next queued job that still exists gets the dialog
// at once, waiting for its folders: its history files are read again (a job whose history went
// away meanwhile is then analysed, as if its dialog had been continued).
std::optional<RollbackDialog> take_rollback_dialog(AppState& state);

// Picks a rename point of one folder; absent means "Don't roll back".
void rollback_dialog_select(StateCell& cell, std::size_t folder, std::optional<std::size_t> point);

// Closes the dialog without undoing anything; the job's analysis (and the next dialog job's read
// of its folders) is asked for, and started by the event handler.
void rollback_dialog_continue(StateCell& cell);

// Closes the dialog and starts one thread that undoes each folder back to its picked point,
// posts RollbackDone with the counts, then analyses the job's folders again.
void rollback_dialog_rollback(StateCell& cell, const EventSender& sender,
                              const ThreadStarter& start_thread = detached_thread_starter());

// The reducer's rule for RollbackProgress: the job's card shows how far its rollback has got.
void apply_rollback_progress(AppState& state, const AppEvent::RollbackProgress& event);

// The reducer's rule: the job's progress ends, its message (and RolledBack unless it failed), a read of the processed
// jobs' rollback files asked for (UndoneJobsRead answers it); the loaded history
// of the project in use is dropped so that it loads again.
void apply_rollback_done(AppState& state, AppEvent::RollbackDone& event);

// Starts, for every finished rollback the state asks about, the thread that reads the processed
// jobs' rollback files and posts UndoneJobsRead; the event handler calls it after the writes.
void start_undone_checks(StateCell& cell, const EventSender& sender,
                         const ThreadStarter& start_thread = detached_thread_starter());

// The reducer's rule for UndoneJobsRead: the processed jobs whose run it found undone say so.
void apply_undone_jobs_read(AppState& state, AppEvent::UndoneJobsRead& event);

}  // namespace vesk
