#pragma once
// Worker operations of the Sources column: creating, selecting and removing jobs. Each writes
// the state once; an id that names no job makes them do nothing.
#include <filesystem>
#include <vector>

#include "gui/app/worker.h"
#include "gui/app/event_channel.h"
#include "gui/app/state_cell.h"

namespace vesk {

// A new job for the folders (one, from the Sources column), selected, Analyzing 0 of 0. Once the
// state write is over a thread reads its folders' rollback files; the answer (applied by the
// reducer) offers the rollback dialog or starts the analysis. Nothing happens for an empty list.
void add_job(StateCell& cell, const EventSender& sender, std::vector<std::filesystem::path> folders,
             const ThreadStarter& start_thread = detached_thread_starter());

// Starts every run the state asks for, for the jobs that still exist; the event handler calls it
// after the writes.
void start_job_runs(StateCell& cell, const EventSender& sender,
                    const ThreadStarter& start_thread = detached_thread_starter());

void select_job(StateCell& cell, JobId id);

// Removes the job, keeping the others in order; a selected job leaves nothing selected. A job
// that is processing stays (its card offers no remove button). Its background thread is not
// stopped; its later messages find no job, and nothing waits for its rollback files any more.
void remove_job(StateCell& cell, JobId id);

}  // namespace vesk
