#pragma once
// The Processed column's History: every run recorded in the current project's folders, loaded
// when the section is first expanded (the folders from the database worker, their rollback
// files on a thread of their own) and kept until a run or rollback of the project finishes or
// the project changes. A history that could not be read says why, and is read again when the
// section is opened again.
#include <filesystem>
#include <string>
#include <vector>

#include "gui/app/worker.h"
#include "gui/state/app_state.h"
#include "gui/app/event_channel.h"
#include "gui/state/history_entry.h"
#include "gui/app/app_event.h"
#include "gui/app/state_cell.h"

namespace vesk {

// Every run of every folder, newest first (time stamps compared as texts; equal stamps keep
// folder and run order). Folders whose history cannot be read are skipped.
std::vector<ProcessedHistoryEntry> build_history_entries(const std::vector<std::filesystem::path>& folders);

// Asks the database worker for the project's folders, then starts the thread that builds the
// entries, and posts HistoryLoaded; a database that cannot be read gives the failure's text.
void load_project_history(EventSender sender, std::string project,
                          const ThreadStarter& start_thread = detached_thread_starter());


// The reducer's rule: the entries are kept only for the current named project.
void apply_history_loaded(AppState& state, AppEvent::HistoryLoaded& event);

// The loading trigger, run whenever the column's inputs change: with the section expanded, a
// named project current, its history not loaded and no load under way, starts a load. The
// default project never loads one.
void load_history_when_needed(StateCell& cell, const EventSender& sender, bool history_expanded,
                              const ThreadStarter& start_thread = detached_thread_starter());

}  // namespace vesk
