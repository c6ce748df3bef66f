#pragma once
// The progress of a rollback thread, sent to the window as RollbackProgress. The undo reports
// after every chunk of a copy it compares; the window needs no more than a few updates a second,
// so chunks in between are dropped while each new file, and the end of each compare, is sent.
#include "core/rollback/undo.h"
#include "gui/app/event_channel.h"
#include "gui/state/job.h"

namespace vesk {

rollback::UndoEvents undo_progress_events(const EventSender& sender, JobId job);

}  // namespace vesk
