#include "gui/app/variables_help.h"

#include <array>

#include "gui/app/app_state.h"
#include "gui/app/projects.h"

namespace vesk {

namespace {

constexpr std::array<VariablePlaceholder, 15> kPlaceholders{{
    {"{prefix}", "Static prefix typed above"},
    {"{date}", "Encoded date or package date"},
    {"{timecode_in}", "Start timecode"},
    {"{camera}", "Camera / angle identifier"},
    {"{project}", "Project segment from Wizard"},
    {"{series}", "Series segment from Wizard"},
    {"{rx}", "Record / episode segment from Wizard"},
    {"{group}", "Group from package regex"},
    {"{package_prefix}", "Project, regex prefix, or EVS prefix"},
    {"{take}", "Take from Wizard or EVS"},
    {"{original_8}", "Legacy prefix_camera identifier"},
    {"{resolution}", "HiRes / LoRes / etc."},
    {"{track}", "Track identifier, e.g. V01 / A01"},
    {"{package_name}", "Package name after the '/' rule"},
    {"{uuid}", "Hexadecimal identifier ending the file name"},
}};

}  // namespace

std::span<const VariablePlaceholder> variable_placeholders() { return kPlaceholders; }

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
