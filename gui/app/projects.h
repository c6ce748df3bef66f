#pragma once
// The current project: which show's settings are in use, loading them, and saving every change
// back at once. The project database is read and written on its worker (project_database_worker.h): a
// step that changes the current project or its settings records a ProjectChange, asks for a
// database step, and the answer (ProjectLoaded) is applied by the reducer. A database that
// cannot be used is said in the window (project_status); the settings in use stay as they are.
//
//   cell.write([&](AppState& s) { s.settings.prefix = text; persist_settings(s); });
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/project_database/memory_store.h"
#include "gui/state/app_state.h"
#include "gui/app/event_channel.h"
#include "gui/app/app_event.h"
#include "gui/app/state_cell.h"

namespace vesk {

// Start-up: the default project's stored settings, then the last project, when it still
// exists (a row, or at least one recorded folder), becomes current with its settings. Asked of
// the database; the answer applies them.
void load_startup_project(AppState& state);

// Makes the name current (absent: the default project): drops the loaded history, loads the
// named project's settings and remembers it as the last project. The project that is already
// current is left alone (its settings are not reloaded), unless loading them failed.
void set_current_project(AppState& state, std::optional<std::string> name);

// Makes the name current and loads its settings on the database worker; create_row: a new
// project, whose row is made from the settings in use.
void load_project(AppState& state, std::string name, bool create_row);

// Saves the settings in use to the current project ("_default" when none is current). Nothing
// is saved while a change of project is answered: the change saves what was edited meanwhile.
void persist_settings(const AppState& state);
void persist_settings_as(const AppState& state, std::string_view name);

// Both absent, or both present and byte-equal.
bool same_project(const std::optional<std::string>& a, const std::optional<std::string>& b);

// ---- the database steps and their answers ----

// Records a change of the current project (or of its settings) and returns its ticket; an
// answer with another ticket is late and changes nothing.
std::uint64_t begin_project_change(AppState& state, std::optional<std::string> project, bool loads_settings);

// Asks for a step on the database worker; the event handler posts it after the write.
void ask_database(AppState& state, std::function<void(const EventSender&)> step);
// The same for a step that only reads what the window shows.
void ask_database_to_read(AppState& state, std::function<void(const EventSender&)> step);

// Hands every step the state asks for to the database worker, answering through sender.
void post_database_steps(StateCell& cell, const EventSender& sender);

// On the worker: the settings to use for the project, from the settings in use. A project
// without a row takes only mode, pattern, prefix and convention from "_default" (or the
// built-in defaults); everything else stays.
Result<ProjectSettings> project_memory(const MemoryStore& store, std::string_view name, ProjectSettings in_use);

// Field by field: the value changed from `before` to `now` by the user, else the loaded one.
ProjectSettings keep_edits(const ProjectSettings& loaded, const ProjectSettings& before, const ProjectSettings& now);

// The reducer's rules for the database worker's answers.
void apply_project_loaded(AppState& state, AppEvent::ProjectLoaded& event);
void apply_project_list_loaded(AppState& state, AppEvent::ProjectListLoaded& event);
void apply_database_failed(AppState& state, AppEvent::DatabaseFailed& event);


// "Could not load the settings of Show: Project memory database error: database is locked"
std::string database_failure(std::string_view what, const Error& error);

}  // namespace vesk
