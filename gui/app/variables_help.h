#pragma once
// The variables-help dialog: the placeholders of the naming pattern, each with a line of
// explanation, and a working copy of the pattern that clicking a placeholder appends to. OK
// takes the copy over (and saves it with the project); Cancel drops it.
//
// The working copy is AppState::variables_help; the dialog is open while it is present. Every
// operation but open_variables_help does nothing while the dialog is closed.
#include <string>
#include <string_view>

namespace vesk {

struct AppState;

// Opens the dialog on a copy of the settings' pattern, replacing an earlier working copy.
void open_variables_help(AppState& state);
void variables_help_pattern(AppState& state, std::string text);
// Appends the text to the end of the working copy, nothing in between.
void variables_help_insert(AppState& state, std::string_view placeholder);
// The working copy becomes the pattern (also when empty) and is saved for the current project.
void variables_help_apply(AppState& state);
void variables_help_cancel(AppState& state);

}  // namespace vesk
