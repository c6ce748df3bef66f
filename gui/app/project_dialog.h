#pragma once
// The project dialog: every project with its reset, rename and delete modes, and the line that
// creates a new one. Every operation does nothing while the dialog is closed. The list and every
// change to a project are asked of the database worker; the dialog shows the answer when it
// comes.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gui/app/app_event.h"
#include "gui/state/project_dialog.h"

namespace vesk {

struct AppState;
class StateCell;

// On the database worker: the projects of the database, or why they cannot be read.
AppEvent::ProjectListLoaded read_project_list();

// Opens (or replaces) the dialog with the current project list and nothing in progress.
void open_project_dialog(StateCell& cell);
void close_project_dialog(StateCell& cell);
// Reloads the list of the open dialog.
void refresh_project_list(AppState& state);

void project_dialog_new_name(StateCell& cell, std::string text);
void project_dialog_rename_value(StateCell& cell, std::string text);

void project_dialog_start_reset(StateCell& cell, std::string name);
void project_dialog_cancel_reset(StateCell& cell);
void project_dialog_confirm_reset(StateCell& cell, std::string name);

void project_dialog_start_delete(StateCell& cell, std::string name);
void project_dialog_cancel_delete(StateCell& cell);
void project_dialog_confirm_delete(StateCell& cell, std::string name);

void project_dialog_start_rename(StateCell& cell, std::string name);
void project_dialog_cancel_rename(StateCell& cell);
// Renames the project in rename mode to the trimmed rename value.
void project_dialog_confirm_rename(StateCell& cell);

// Closes the project dialog and makes the name current.
void switch_project(StateCell& cell, std::string name);

// Creates a project from the dialog's trimmed new name and makes it current. A blank name, or
// no open dialog, does nothing.
void create_project(StateCell& cell);

// After a finished analysis: when the prompt is pending and no dialog is open, opens the
// project dialog (its list and the note that the media differ from what the default project
// processed come from the database) and clears the prompt. signature is asked only then.
void offer_project_prompt(AppState& state, const std::function<std::string()>& signature);

}  // namespace vesk
