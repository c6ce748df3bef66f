/*
 * Keeps the settings in use in step with the current project. A change records a ProjectChange
 * under a fresh ticket and queues a step in the state; post_database_steps hands the queue to the
 * worker, where the step opens its own store and sends an event back. apply_project_loaded accepts
 * that event only while its ticket matches the pending change, then merges the loaded settings
 * with what was edited meanwhile. While a change is pending, persist_settings writes nothing, so
 * the settings of one project do not land in the row of another.
 */
#include "gui/app/projects.h"

#include <fmt/format.h>

#include <utility>

#include "gui/app/project_database_worker.h"
#include "gui/state/text_trim.h"

namespace vesk {

namespace {

// A project can have recorded folders but no settings row, so the folders are asked for when no
// listed name is byte-equal. A failed read is passed on as an error instead of counting as "does
// not exist".
Result<bool> project_exists(const MemoryStore& store, std::string_view name) {
    auto projects = VESK_TRY(store.list_projects());
    for (const std::string& p : projects) {
        if (p == name) return true;
    }
    auto folders = VESK_TRY(store.list_folders(name));
    return !folders.empty();
}

// The answer to start-up, on the worker: "_default"'s row over the built-in settings, then the
// last project when it still exists.
AppEvent::ProjectLoaded startup_answer(std::uint64_t ticket, ProjectSettings settings) {
    AppEvent::ProjectLoaded answer{.ticket = ticket};
    // The settings are put into the answer only at the very end, so a failure carries an error and
    // no settings, which apply_project_loaded treats as a failed load.
    auto fail = [&](const Error& error) {
        answer.error = database_failure("Could not load the remembered settings", error);
        return std::move(answer);
    };
    auto store = MemoryStore::open();
    if (!store) return fail(store.error());
    auto defaults = store->get(kDefaultProject);
    if (!defaults) return fail(defaults.error());
    // Later sources win: the settings passed in, then the default project's row if there is one,
    // then the memory of the last project.
    if (*defaults) settings = **defaults;
    auto last = store->last_project();
    if (!last) return fail(last.error());
    if (*last) {
        auto exists = project_exists(*store, **last);
        if (!exists) return fail(exists.error());
        // A remembered project that is gone is no error: the answer then brings the default
        // project's settings and names no project to make current.
        if (*exists) {
            auto memory = project_memory(*store, **last, settings);
            if (!memory) return fail(memory.error());
            settings = std::move(*memory);
            answer.changes_current = true;
            answer.current = **last;
        }
    }
    answer.settings = std::move(settings);
    return answer;
}

// The answer to a switch, on the worker: the project's settings, remembered as the last
// project; a new project's row is created from them.
AppEvent::ProjectLoaded switch_answer(std::uint64_t ticket, const std::string& name, ProjectSettings in_use,
                                      bool create_row) {
    AppEvent::ProjectLoaded answer{.ticket = ticket};
    auto fail = [&](const Error& error) {
        answer.error = database_failure(fmt::format("Could not load the settings of {}", project_label(name)), error);
        return std::move(answer);
    };
    auto store = MemoryStore::open();
    if (!store) return fail(store.error());
    auto memory = project_memory(*store, name, std::move(in_use));
    if (!memory) return fail(memory.error());
    // The row is created before the project is remembered as the last one, so a failed save leaves
    // the remembered project as it was.
    if (create_row) {
        if (auto saved = store->save(name, *memory); !saved) return fail(saved.error());
    }
    // Set before the last project is remembered: if that write fails, the answer holds both
    // settings and an error, and the reducer applies the settings while still showing the error.
    answer.settings = std::move(*memory);
    if (auto last = store->set_last_project(name); !last)
        answer.error = database_failure(fmt::format("Could not remember {} as the last project", project_label(name)),
                                        last.error());
    return answer;
}

}  // namespace

bool same_project(const std::optional<std::string>& a, const std::optional<std::string>& b) { return a == b; }

std::string database_failure(std::string_view what, const Error& error) {
    return fmt::format("{}: {}", what, error.display());
}

// Replaces a change that is still pending, whose answer then no longer matches. The settings of
// this moment are kept as the baseline against which later edits are recognised.
std::uint64_t begin_project_change(AppState& state, std::optional<std::string> project, bool loads_settings) {
    // Raised before use: with the counter at 4 this change gets 5, and an answer still carrying 4
    // is ignored.
    std::uint64_t ticket = ++state.project_tickets;
    state.project_change = ProjectChange{.ticket = ticket,
                                         .project = std::move(project),
                                         .before = state.settings.to_project_settings(),
                                         .loads_settings = loads_settings};
    return ticket;
}

void ask_database(AppState& state, std::function<void(const EventSender&)> step) {
    state.database_steps.push_back({std::move(step), false});
}

void ask_database_to_read(AppState& state, std::function<void(const EventSender&)> step) {
    state.database_steps.push_back({std::move(step), true});
}

void post_database_steps(StateCell& cell, const EventSender& sender) {
    if (cell.read().database_steps.empty()) return;
    // Taking the steps and emptying the list in one write keeps a step from being posted twice.
    // They are posted in the order they were asked for.
    std::vector<DatabaseStep> steps = cell.write([](AppState& s) { return std::exchange(s.database_steps, {}); });
    for (DatabaseStep& step : steps) {
        project_database().post([run = std::move(step.run), sender] { run(sender); },
                              step.only_reads ? ProjectDatabaseWorker::Step::OnlyReads : ProjectDatabaseWorker::Step::Writes);
    }
}

Result<ProjectSettings> project_memory(const MemoryStore& store, std::string_view name, ProjectSettings in_use) {
    auto row = VESK_TRY(store.get(name));
    if (row) return std::move(*row);
    // A project without a row starts from the default project's naming, keeping the rest.
    auto stored_default = VESK_TRY(store.get(kDefaultProject));
    ProjectSettings base = stored_default.value_or(ProjectSettings::defaults());
    // With prefix "A" and marker "X" in use, and prefix "B" and marker "Y" in the default
    // project's row, the result has prefix "B" and marker "X".
    in_use.mode = base.mode;
    in_use.pattern = std::move(base.pattern);
    in_use.prefix = std::move(base.prefix);
    in_use.convention = std::move(base.convention);
    return in_use;
}

// A three-way merge. If the prefix was "A" before and "B" was loaded, a present value of "A" gives
// "B", while a present value of "C" gives "C". A field added to ProjectSettings needs its own line
// here, or an edit made to it during a load is lost to the loaded value.
ProjectSettings keep_edits(const ProjectSettings& loaded, const ProjectSettings& before, const ProjectSettings& now) {
    ProjectSettings out = loaded;
    auto keep = [](auto& field, const auto& was, const auto& is) {
        if (is != was) field = is;
    };
    keep(out.mode, before.mode, now.mode);
    keep(out.pattern, before.pattern, now.pattern);
    keep(out.prefix, before.prefix, now.prefix);
    keep(out.res_marker, before.res_marker, now.res_marker);
    keep(out.in_place, before.in_place, now.in_place);
    keep(out.operation, before.operation, now.operation);
    keep(out.slash_mode, before.slash_mode, now.slash_mode);
    keep(out.slash_separator, before.slash_separator, now.slash_separator);
    keep(out.slash_remembered, before.slash_remembered, now.slash_remembered);
    keep(out.convention, before.convention, now.convention);
    keep(out.audio_labels, before.audio_labels, now.audio_labels);
    keep(out.audio_camera_keys, before.audio_camera_keys, now.audio_camera_keys);
    keep(out.use_audio_labels, before.use_audio_labels, now.use_audio_labels);
    return out;
}

void load_startup_project(AppState& state) {
    std::uint64_t ticket = begin_project_change(state, std::nullopt, true);
    // The settings are copied into the step because it runs on the worker, away from the state.
    // They equal the baseline just recorded.
    ask_database(state, [ticket, in_use = state.settings.to_project_settings()](const EventSender& sender) {
        sender.send(startup_answer(ticket, in_use));
    });
}

void load_project(AppState& state, std::string name, bool create_row) {
    // The name is copied here and moved only into the step below, so this call has to come first.
    // current_project is not touched: set_current_project sets it before calling.
    std::uint64_t ticket = begin_project_change(state, name, true);
    ask_database(state, [ticket, name = std::move(name), in_use = state.settings.to_project_settings(),
                          create_row](const EventSender& sender) {
        sender.send(switch_answer(ticket, name, in_use, create_row));
    });
}

namespace {

// The project's settings failed to load and the user chooses it again.
bool retrying(const AppState& state, const std::optional<std::string>& name) {
    // The error is still there to find because apply_project_loaded puts a failed change back into
    // the state.
    return name && state.project_change && state.project_change->error && state.project_change->project == name;
}

}  // namespace

void set_current_project(AppState& state, std::optional<std::string> name) {
    if (same_project(state.current_project, name) && !retrying(state, name)) return;
    state.current_project = name;
    state.project_history.reset();
    if (name) {
        load_project(state, std::move(*name), false);
        return;
    }
    // The default project keeps the settings in use: nothing to load, and a pending load of
    // another project is answered too late to matter.
    state.project_change.reset();
    // Only a failure sends an event. No ProjectChange is pending for this step, so success has
    // nothing to report.
    ask_database(state, [](const EventSender& sender) {
        auto store = MemoryStore::open();
        Result<void> forgotten = store ? store->set_last_project(std::nullopt) : Result<void>(std::unexpected(store.error()));
        if (!forgotten)
            sender.send(AppEvent::DatabaseFailed{database_failure("Could not remember the default project", forgotten.error())});
    });
}

void persist_settings(const AppState& state) {
    // Right after a switch the current name is already the new project's while the settings are
    // still the previous one's; saving now would overwrite the new project's row with them.
    if (state.project_change) return;
    persist_settings_as(state, project_name(state));
}

// Does not look at a pending change, so the caller must be sure that the settings in use belong
// under this name.
void persist_settings_as(const AppState& state, std::string_view name) {
    project_database().save(std::string(name), state.settings.to_project_settings());
}

void apply_project_loaded(AppState& state, AppEvent::ProjectLoaded& event) {
    // Applied before the ticket is checked, so even a late answer refreshes the list of an open
    // dialog.
    if (event.projects && state.project_dialog) {
        state.project_dialog->projects = std::move(*event.projects);
        state.project_dialog->loading = false;
    }
    // Ticket 0 stands for an answer tied to no change: apart from the list, only its error counts.
    if (event.ticket == 0) {
        if (event.error) state.database_error = std::move(event.error);
        return;
    }
    // A newer change (or a switch to the default project) took its place.
    if (!state.project_change || state.project_change->ticket != event.ticket) return;
    // Taken out of the state so that a failed load can put it back with its error. It then stays
    // pending, which keeps saving off and lets the user choose the same project again.
    ProjectChange change = std::move(*state.project_change);
    if (event.error && change.loads_settings && !event.settings) {
        // The settings in use are not the project's: they stay unsaved until it loads.
        change.error = std::move(event.error);
        state.project_change = std::move(change);
        return;
    }
    // Cleared before persist_settings below, which does nothing while a change is pending.
    state.project_change.reset();
    if (event.changes_current && !same_project(state.current_project, event.current)) {
        state.current_project = std::move(event.current);
        state.project_history.reset();
        // Jobs added while the remembered project was loading were added in it, not in the
        // default project: nothing to prompt for.
        const bool startup = !change.project && change.loads_settings;
        if (startup && state.current_project) state.prompt_project = false;
    }
    // What the database is known to hold. If it answered prefix "A" and the user typed "B"
    // meanwhile, the merged settings differ from this and are saved. Without loaded settings the
    // baseline takes its place, so edits are still noticed.
    const ProjectSettings& loaded = event.settings ? *event.settings : change.before;
    if (event.settings) state.settings.apply_memory(keep_edits(*event.settings, change.before, state.settings));
    // Assigned even when the answer has no error, so a success clears an earlier message.
    state.database_error = std::move(event.error);
    // What was edited while the answer came was not saved yet.
    if (state.settings.to_project_settings() != loaded) persist_settings(state);
}

void apply_project_list_loaded(AppState& state, AppEvent::ProjectListLoaded& event) {
    // Recorded even if the dialog was closed meanwhile; an earlier error is cleared further down
    // only when the dialog is open.
    if (event.error) state.database_error = event.error;
    if (!state.project_dialog) return;
    ProjectDialog& dialog = *state.project_dialog;
    dialog.loading = false;
    dialog.projects = std::move(event.projects);
    dialog.media_mismatch = event.media_mismatch;
    if (!event.error) state.database_error.reset();
}

void apply_database_failed(AppState& state, AppEvent::DatabaseFailed& event) {
    state.database_error = std::move(event.error);
}

}  // namespace vesk
