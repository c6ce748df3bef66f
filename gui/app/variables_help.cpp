/*
 * Edits the naming pattern on a working copy held in the state, whose presence also means that the
 * dialog is open. Opening copies the pattern, the edits touch just that copy, and applying moves
 * it back into the settings before they are persisted.
 */
#include "gui/app/variables_help.h"

#include "gui/state/app_state.h"
#include "gui/app/projects.h"

namespace vesk {

void open_variables_help(AppState& state) { state.variables_help = state.settings.pattern; }

void variables_help_pattern(AppState& state, std::string text) {
    if (state.variables_help) *state.variables_help = std::move(text);
}

void variables_help_insert(AppState& state, std::string_view placeholder) {
    if (state.variables_help) state.variables_help->append(placeholder);
}

void variables_help_apply(AppState& state) {
    if (!state.variables_help) return;
    state.settings.pattern = std::move(*state.variables_help);
    state.variables_help.reset();
    persist_settings(state);
}

void variables_help_cancel(AppState& state) { state.variables_help.reset(); }

}  // namespace vesk
