#pragma once
// The current project: which show's settings are in use, loading them, and saving every change
// back at once. The project database is opened for each step and closed again; when it cannot
// be used the step is skipped without a word (the application keeps working on the settings it
// has).
//
//   cell.write([&](AppState& s) { s.settings.prefix = text; persist_settings(s); });
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "gui/app/app_state.h"
#include "gui/app/state_cell.h"

namespace vesk {

inline constexpr std::string_view kDefaultProject = "_default";

// The current project's stored name: "_default" when none is current.
std::string project_name(const AppState& state);

// Start-up: the default project's stored settings, then the last project, when it still
// exists (a row, or at least one recorded folder), becomes current with its settings.
void load_startup_project(AppState& state);

// Makes the name current (absent: the default project): drops the loaded history, loads the
// named project's settings and remembers it as the last project. The project that is already
// current is left alone (its settings are not reloaded).
void set_current_project(AppState& state, std::optional<std::string> name);

// The project's stored settings replace the ones in use. A project without a row takes only
// mode, pattern, prefix and convention from "_default" (or the built-in defaults); everything
// else in use stays.
void apply_project_memory(AppState& state, std::string_view name);

// Saves the settings in use to the current project ("_default" when none is current).
void persist_settings(const AppState& state);
void persist_settings_as(const AppState& state, std::string_view name);

// Closes the project dialog and makes the name current.
void switch_project(StateCell& cell, std::string name);

// Creates a project from the dialog's trimmed new name and makes it current. A blank name, or
// no open dialog, does nothing.
void create_project(StateCell& cell);

// After a finished analysis: when the prompt is pending and no dialog is open, opens the
// project dialog (noting when the media differ from what the default project processed) and
// clears the prompt. media_mismatch is asked only then: whether the analysed media differ from
// what the default project processed before.
void offer_project_prompt(AppState& state, const std::function<bool()>& media_mismatch);

// Both absent, or both present and byte-equal.
bool same_project(const std::optional<std::string>& a, const std::optional<std::string>& b);

}  // namespace vesk
