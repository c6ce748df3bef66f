/*
 * Edits a working copy of the naming pattern and checks patterns against a fixed table of
 * placeholders. Opening copies the pattern out of the settings, typing and inserting change only
 * that copy, and applying moves it back and persists it. The same table feeds the dialog's list
 * and the check for unknown placeholders.
 */
#include "gui/app/variables_help.h"

#include <array>

#include <fmt/format.h>

#include "gui/app/app_state.h"
#include "gui/app/projects.h"

namespace vesk {

namespace {

// A placeholder left out of this table is reported as unknown by pattern_problems. The array size
// must be kept equal to the number of rows: a larger one would add blank entries to the list.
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

std::vector<std::string> pattern_problems(std::string_view pattern) {
    std::vector<std::string> problems;
    // The match is exact, braces and letter case included, so "{Take}" is unknown.
    auto known = [](std::string_view token) {
        for (const VariablePlaceholder& p : kPlaceholders)
            if (p.placeholder == token) return true;
        return false;
    };
    std::size_t at = 0;
    while ((at = pattern.find('{', at)) != std::string_view::npos) {
        std::size_t close = pattern.find('}', at + 1);
        std::size_t reopen = pattern.find('{', at + 1);
        // A second '{' before the next '}' means the first was never closed. In "{date_{take}" the
        // braces open at 0 and 6 and close at 11, so "{date_" is reported and the scan resumes at
        // 6, where "{take}" is recognised.
        if (close == std::string_view::npos || (reopen != std::string_view::npos && reopen < close)) {
            problems.push_back(fmt::format("Unclosed brace: \"{}\" has no closing '}}' — it stays in the names as written",
                                           pattern.substr(at, (reopen == std::string_view::npos ? pattern.size() : reopen) - at)));
            at = reopen == std::string_view::npos ? pattern.size() : reopen;
            continue;
        }
        std::string_view token = pattern.substr(at, close - at + 1);
        if (!known(token))
            problems.push_back(fmt::format("Unknown placeholder {} — it stays in the names as written", token));
        // The scan only looks for '{', so a '}' without an opening brace is not reported.
        at = close + 1;
    }
    return problems;
}

void open_variables_help(AppState& state) { state.variables_help = state.settings.pattern; }

void variables_help_pattern(AppState& state, std::string text) {
    if (state.variables_help) *state.variables_help = std::move(text);
}

void variables_help_insert(AppState& state, std::string_view placeholder) {
    if (state.variables_help) state.variables_help->append(placeholder);
}

void variables_help_apply(AppState& state) {
    if (!state.variables_help) return;
    // The move leaves the optional engaged, so the reset is still needed to close the dialog.
    state.settings.pattern = std::move(*state.variables_help);
    state.variables_help.reset();
    persist_settings(state);
}

void variables_help_cancel(AppState& state) { state.variables_help.reset(); }

}  // namespace vesk
