/*
 * Finds package names that hold '/', asks about them one at a time and stores the answers in the
 * job's slash_choices. slash_names_for_analysis collects the names, open_slash_after_analysis
 * shows the first and queues the rest, and slash_dialog_ok rebuilds the dialog for the next name
 * until the queue is empty. Apply to All and Remember share close_applying_to_all, which answers
 * the whole queue at once. The dialog keeps the job's id rather than a pointer, so the job is
 * looked up again at each step and may have gone by then.
 */
#include "gui/app/slash_dialog.h"

#include <algorithm>
#include <unordered_set>

#include "core/analysis/file_group.h"
#include "gui/state/app_state.h"
#include "gui/app/plan_view.h"
#include "gui/app/projects.h"

namespace vesk {

namespace {

// Records the choice for every name on the job, replacing earlier entries; a job that has gone
// records nothing.
void record_choice(AppState& state, JobId id, const std::vector<std::string>& names, const SlashChoice& choice) {
    Job* job = state.find_job(id);
    if (!job) return;
    for (const std::string& name : names) job->slash_choices.insert_or_assign(name, choice);
}

// Takes the dialog out of the state and records its choice for its name and every queued one.
std::optional<SlashDialog> close_applying_to_all(AppState& state) {
    if (!state.slash_dialog) return std::nullopt;
    SlashDialog dialog = std::move(*state.slash_dialog);
    state.slash_dialog.reset();
    std::vector<std::string> names = dialog.names;
    // The name on show is not part of the queue, so it is put in front: with "A/B" on show and
    // "C/D" queued, both get the choice.
    names.insert(names.begin(), dialog.name);
    record_choice(state, dialog.job, names, dialog.choice);
    return dialog;
}

}  // namespace

std::vector<std::string> slash_package_names(const std::vector<MxfFile>& files) {
    std::vector<std::string> names;
    // The views point into the files' own metadata, which stays in place during the call, so
    // testing for repeats copies no name.
    std::unordered_set<std::string_view> seen;
    for (const MxfFile& file : files) {
        const std::string& name = file.metadata.package_name;
        if (name.find('/') != std::string::npos && seen.insert(name).second) names.push_back(name);
    }
    return names;
}

SlashDialog make_slash_dialog(JobId job, const std::vector<MxfFile>& files, const Settings& settings,
                              std::vector<std::string> names, std::optional<SlashChoice> previous) {
    return make_slash_dialog(job, group_files(files, kGroupingThresholdMbps), settings, std::move(names),
                             std::move(previous));
}

SlashDialog make_slash_dialog(JobId job, const std::vector<FileGroup>& groups, const Settings& settings,
                              std::vector<std::string> names, std::optional<SlashChoice> previous) {
    SlashDialog dialog;
    dialog.job = job;
    // Moved out and then erased, so the queue holds just the names still to come.
    if (!names.empty()) {
        dialog.name = std::move(names.front());
        names.erase(names.begin());
    }
    dialog.names = std::move(names);
    dialog.choice = previous ? std::move(*previous) : SlashChoice{settings.slash_mode, settings.slash_separator};
    dialog.left_preview = slash_preview(groups, settings, dialog.name, SlashMode::Left);
    dialog.right_preview = slash_preview(groups, settings, dialog.name, SlashMode::Right);
    dialog.combine_preview = slash_preview(groups, settings, dialog.name, SlashMode::Combine);
    return dialog;
}

std::string slash_preview(const std::vector<MxfFile>& files, const Settings& settings, std::string_view name,
                          SlashMode mode) {
    return slash_preview(group_files(files, kGroupingThresholdMbps), settings, name, mode);
}

std::string slash_preview(const std::vector<FileGroup>& groups, const Settings& settings, std::string_view name,
                          SlashMode mode) {
    auto group = std::ranges::find(groups, name, &FileGroup::package_name);
    // A group without files counts as not found, because files.front() below needs one.
    if (group == groups.end() || group->files.empty()) return {};
    // The mode is tried on a copy, which leaves the settings in force alone while
    // make_slash_dialog asks for all three previews.
    Settings trial = settings;
    trial.slash_mode = mode;
    auto engine = make_naming_engine(trial);
    if (!engine) return std::string(name);
    auto file_name = engine->generate_filename(group->files.front(), group->resolution);
    return file_name ? *file_name : std::string(name);
}

void slash_dialog_choose(AppState& state, SlashMode mode) {
    if (state.slash_dialog) state.slash_dialog->choice.mode = mode;
}

void slash_dialog_ok(AppState& state) {
    if (!state.slash_dialog) return;
    // The dialog leaves the state first, so each early return below means closed. With "A/B" on
    // show and "C/D" queued, the first OK records "A/B" and opens "C/D" with an empty queue; the
    // second records "C/D" and opens nothing.
    SlashDialog dialog = std::move(*state.slash_dialog);
    state.slash_dialog.reset();
    record_choice(state, dialog.job, {dialog.name}, dialog.choice);
    const Job* job = state.find_job(dialog.job);
    if (dialog.names.empty() || !job || !job->analysis) return;
    state.slash_dialog =
        make_slash_dialog(dialog.job, job->analysis.grouped().groups, state.settings, std::move(dialog.names), dialog.choice);
}

void slash_dialog_apply_all(AppState& state) { close_applying_to_all(state); }

void slash_dialog_remember(AppState& state) {
    auto dialog = close_applying_to_all(state);
    if (!dialog) return;
    // All three fields are set before persist_settings, which is handed nothing but the state.
    // slash_remembered is what keeps open_slash_after_analysis from asking again.
    state.settings.slash_mode = dialog->choice.mode;
    state.settings.slash_separator = dialog->choice.separator;
    state.settings.slash_remembered = true;
    persist_settings(state);
}

std::vector<std::string> slash_names_for_analysis(const Settings& settings, const std::vector<MxfFile>& files) {
    if (settings.mode != NamingMode::PackageName) return {};
    return slash_package_names(files);
}

void open_slash_after_analysis(AppState& state, JobId id, std::vector<std::string> names) {
    if (names.empty() || state.settings.slash_remembered) return;
    const Job* job = state.find_job(id);
    // A dialog still open is closed here when the job cannot supply groups for previews.
    if (!job || !job->analysis) {
        state.slash_dialog.reset();
        return;
    }
    state.slash_dialog =
        make_slash_dialog(id, job->analysis.grouped().groups, state.settings, std::move(names), std::nullopt);
}

}  // namespace vesk
