#pragma once
// Asking before any rollback. The Processed card's Rollback and the rollback dialog's Roll Back
// first open a confirmation that lists what will be undone (read from the journals); only its
// Roll Back starts the rollback. A rollback with nothing left to undo asks nothing.
#include "gui/app/worker.h"
#include "gui/app/event_channel.h"
#include "gui/app/app_event.h"
#include "gui/app/state_cell.h"

namespace vesk {

// The card's Rollback: the confirmation of undoing every run of the job's journal. It opens at
// once, reading the rename history, while a thread reads the journal; RollbackPreviewRead
// answers. When nothing in it is left to undo, the job is marked rolled back instead and says so.
void request_job_rollback(StateCell& cell, JobId job, const EventSender& sender,
                          const ThreadStarter& start_thread = detached_thread_starter());

// The reducer's rule for RollbackPreviewRead: the confirmation waiting for it shows what will be
// undone. With nothing left to undo the card says so instead, and the dialog goes on with its
// Roll Back. A card's journal that cannot be read closes it and starts the rollback, which
// reports why. An answer nothing waits for (the confirmation was cancelled) changes nothing.
void apply_rollback_preview_read(AppState& state, AppEvent::RollbackPreviewRead& event);

// The dialog's Roll Back: the confirmation of undoing each folder back to its picked point,
// opened at once while a thread reads the journals (RollbackPreviewRead answers); when nothing
// would be undone the confirmation closes and the dialog goes on as its Roll Back always did.
void request_dialog_rollback(StateCell& cell, const EventSender& sender,
                             const ThreadStarter& start_thread = detached_thread_starter());

// The confirmation's Roll Back: closes it and starts the rollback it stands for.
void confirm_rollback(StateCell& cell, const EventSender& sender,
                      const ThreadStarter& start_thread = detached_thread_starter());

// The confirmation's Cancel: closes it; a rollback dialog under it stays open.
void cancel_rollback_confirmation(StateCell& cell);

}  // namespace vesk
