/*
 * Carries out what the user does in the project dialog. Simple edits change the dialog's fields in
 * the state cell, while reset, delete and rename also hand a step to the database, which opens its
 * own store and sends its outcome back as a message. A step works on copies of the names and
 * settings, because the state can move on before it runs. When the current project is affected,
 * begin_project_change is called first and its ticket travels in the answer; for other projects
 * the ticket is 0.
 */
#include "gui/app/project_dialog.h"

#include <fmt/format.h>

#include "core/project_database/memory_store.h"
#include "gui/app/projects.h"
#include "gui/app/setup_dialog.h"
#include "gui/app/state_cell.h"
#include "gui/state/text_trim.h"

namespace vesk {

namespace {

// Changes the open dialog; nothing (and no state write) while it is closed.
template <typename F>
void with_dialog(StateCell& cell, F&& change) {
    if (!cell.read().project_dialog) return;
    // The second argument refers into the state, so a change that resets project_dialog must not
    // use it afterwards.
    cell.write([&](AppState& s) { change(s, *s.project_dialog); });
}

// The list after a change, into the answer; a list that cannot be read is said instead.
void add_project_list(const MemoryStore& store, AppEvent::ProjectLoaded& answer) {
    auto projects = store.list_projects();
    if (projects) {
        answer.projects = std::move(*projects);
    } else if (!answer.error) {
        // An earlier error is kept, since it tells why the user's own action failed; a list error
        // on top would hide that.
        answer.error = database_failure("Could not read the projects", projects.error());
    }
}

// Runs change on a freshly opened store; a store that cannot be opened fails the answer.
template <typename F>
AppEvent::ProjectLoaded with_store(std::uint64_t ticket, std::string_view what, F&& change) {
    // The ticket is set before the store is opened, so an answer that reports a failed open still
    // names the change it belongs to.
    AppEvent::ProjectLoaded answer{.ticket = ticket};
    auto store = MemoryStore::open();
    if (!store) {
        answer.error = database_failure(what, store.error());
        return answer;
    }
    // change runs before with_store returns, which is why callers can pass lambdas that capture
    // their locals by reference.
    change(*store, answer);
    return answer;
}

}  // namespace

AppEvent::ProjectListLoaded read_project_list() {
    AppEvent::ProjectListLoaded answer;
    auto store = MemoryStore::open();
    // The open error is put into the same Result type as the list, so both failures end in the one
    // error branch below.
    auto projects = store ? store->list_projects() : Result<std::vector<std::string>>(std::unexpected(store.error()));
    if (projects) {
        answer.projects = std::move(*projects);
    } else {
        answer.error = database_failure("Could not read the projects", projects.error());
    }
    return answer;
}

void refresh_project_list(AppState& state) {
    if (!state.project_dialog) return;
    state.project_dialog->loading = true;
    ask_database_to_read(state, [](const EventSender& sender) { sender.send(read_project_list()); });
}

void open_project_dialog(StateCell& cell) {
    cell.write([&](AppState& s) {
        // A new ProjectDialog drops whatever an earlier opening left typed or half confirmed. It
        // has to exist before refresh_project_list, which returns without reading when there is no
        // dialog.
        s.project_dialog = ProjectDialog{};
        refresh_project_list(s);
    });
}

void close_project_dialog(StateCell& cell) {
    with_dialog(cell, [](AppState& s, ProjectDialog&) { s.project_dialog.reset(); });
}

void project_dialog_new_name(StateCell& cell, std::string text) {
    with_dialog(cell, [&](AppState&, ProjectDialog& d) { d.new_name = std::move(text); });
}

void project_dialog_rename_value(StateCell& cell, std::string text) {
    with_dialog(cell, [&](AppState&, ProjectDialog& d) { d.rename_value = std::move(text); });
}

void project_dialog_start_reset(StateCell& cell, std::string name) {
    with_dialog(cell, [&](AppState&, ProjectDialog& d) {
        d.resetting = std::move(name);
        // Asking for a reset ends a rename or delete in progress. The text left in rename_value
        // does no harm, because starting a rename overwrites it.
        d.renaming.reset();
        d.deleting.reset();
    });
}

void project_dialog_cancel_reset(StateCell& cell) {
    with_dialog(cell, [](AppState&, ProjectDialog& d) { d.resetting.reset(); });
}

void project_dialog_confirm_reset(StateCell& cell, std::string name) {
    with_dialog(cell, [&](AppState& s, ProjectDialog& d) {
        d.resetting.reset();
        // The default project with no project current keeps the settings in use.
        bool current = s.current_project == name;
        // The project passed is the one already current: a reset changes its settings, not which
        // project is current.
        std::uint64_t ticket = current ? begin_project_change(s, s.current_project, false) : 0;
        // The settings in use are copied here, while the state is at hand; the step itself sees
        // only its captures and the store.
        ask_database(s, [ticket, name, current, in_use = s.settings.to_project_settings()](const EventSender& sender) {
            std::string what = fmt::format("Could not reset {}", project_label(name));
            sender.send(with_store(ticket, what, [&](MemoryStore& store, AppEvent::ProjectLoaded& answer) {
                auto reset = store.reset(name);
                if (!reset) {
                    answer.error = database_failure(what, reset.error());
                    return;
                }
                // In these cases the answer goes out with neither settings nor an error, so it
                // asks for no change to the settings in use.
                if (!*reset || !current) return;
                // The settings in use become the defaults the row now holds.
                auto memory = project_memory(store, name, in_use);
                if (memory) answer.settings = std::move(*memory);
                else answer.error = database_failure(what, memory.error());
            }));
        });
    });
}

void project_dialog_start_delete(StateCell& cell, std::string name) {
    with_dialog(cell, [&](AppState&, ProjectDialog& d) {
        d.deleting = std::move(name);
        d.renaming.reset();
    });
}

void project_dialog_cancel_delete(StateCell& cell) {
    with_dialog(cell, [](AppState&, ProjectDialog& d) { d.deleting.reset(); });
}

void project_dialog_confirm_delete(StateCell& cell, std::string name) {
    with_dialog(cell, [&](AppState& s, ProjectDialog& d) {
        d.deleting.reset();
        // Unlike a reset, a delete changes the list, so the dialog is marked as loading until the
        // step's answer brings a new one.
        d.loading = true;
        // Deleting the current project makes the default project current; its settings are
        // not reapplied.
        bool current = s.current_project == name;
        std::uint64_t ticket = current ? begin_project_change(s, std::nullopt, false) : 0;
        ask_database(s, [ticket, name, current](const EventSender& sender) {
            std::string what = fmt::format("Could not delete {}", project_label(name));
            sender.send(with_store(ticket, what, [&](MemoryStore& store, AppEvent::ProjectLoaded& answer) {
                auto deleted = store.delete_project(name);
                if (!deleted) {
                    answer.error = database_failure(what, deleted.error());
                } else if (*deleted && current) {
                    // Set only after delete_project returned true for the current project; a
                    // failed delete, or one that returned false, does not report a change of
                    // project.
                    answer.changes_current = true;
                    if (auto last = store.set_last_project(std::nullopt); !last)
                        answer.error = database_failure("Could not remember the default project", last.error());
                }
                // Reached after a failed delete too, so the dialog still gets the list as the
                // database holds it.
                add_project_list(store, answer);
            }));
        });
    });
}

void project_dialog_start_rename(StateCell& cell, std::string name) {
    with_dialog(cell, [&](AppState&, ProjectDialog& d) {
        // Copied before the next line moves name away; in the other order the field would be
        // filled from a moved-from string.
        d.rename_value = name;
        d.renaming = std::move(name);
        d.deleting.reset();
    });
}

void project_dialog_cancel_rename(StateCell& cell) {
    with_dialog(cell, [](AppState&, ProjectDialog& d) {
        d.renaming.reset();
        d.rename_value.clear();
    });
}

void project_dialog_confirm_rename(StateCell& cell) {
    const AppState& now = cell.read();
    if (!now.project_dialog || !now.project_dialog->renaming) return;
    // Both names are copied out of the state, because the write below clears the fields they come
    // from and the step needs them later.
    std::string old_name = *now.project_dialog->renaming;
    std::string new_name = trim_white_space(now.project_dialog->rename_value);
    // Nothing to do: the row stays in rename mode for another try.
    if (new_name.empty() || new_name == old_name) return;
    cell.write([&](AppState& s) {
        s.project_dialog->renaming.reset();
        s.project_dialog->rename_value.clear();
        s.project_dialog->loading = true;
        // The current project keeps being current under its new name.
        bool current = s.current_project == old_name;
        // The change begins under the new name before the row is renamed; only a rename that
        // returned true sets changes_current and current in the answer.
        std::uint64_t ticket = current ? begin_project_change(s, new_name, false) : 0;
        ask_database(s, [ticket, old_name, new_name, current](const EventSender& sender) {
            std::string what = fmt::format("Could not rename {}", project_label(old_name));
            sender.send(with_store(ticket, what, [&](MemoryStore& store, AppEvent::ProjectLoaded& answer) {
                // A name already taken leaves both projects as they are, without a word.
                auto renamed = store.rename(old_name, new_name);
                if (!renamed) {
                    answer.error = database_failure(what, renamed.error());
                } else if (*renamed && current) {
                    answer.changes_current = true;
                    answer.current = new_name;
                    // If this fails the rename still stands: the answer then carries the new
                    // current name together with the error, and add_project_list keeps that error.
                    if (auto last = store.set_last_project(new_name); !last)
                        answer.error = database_failure(
                            fmt::format("Could not remember {} as the last project", new_name), last.error());
                }
                add_project_list(store, answer);
            }));
        });
    });
}

void switch_project(StateCell& cell, std::string name) {
    cell.write([&](AppState& s) {
        s.project_dialog.reset();
        set_current_project(s, std::move(name));
    });
}

void create_project(StateCell& cell) {
    const AppState& now = cell.read();
    if (!now.project_dialog) return;
    std::string name = trim_white_space(now.project_dialog->new_name);
    // A blank name leaves the dialog open and the state unwritten.
    if (name.empty()) return;
    cell.write([&](AppState& s) {
        s.project_dialog.reset();
        // Creating the project that is already current only saves the present settings under its
        // name. While a project change is under way, even the same name takes the other branch and
        // is loaded.
        if (same_project(s.current_project, name) && !s.project_change) {
            persist_settings_as(s, name);
        } else {
            s.current_project = name;
            // The loaded history belongs to the project being left, so it is dropped together with
            // the switch.
            s.project_history.reset();
            // The row is created from the settings the project starts with, on the worker.
            load_project(s, name, true);
        }
        offer_setup_dialog(s, name);
    });
}

void offer_project_prompt(AppState& state, const std::function<std::string()>& signature) {
    if (!state.prompt_project) return;
    // prompt_project stays set when another dialog is open, so a later call can still make the
    // offer; it is cleared only once this dialog is shown.
    if (state.slash_dialog || state.rollback_dialog || state.essence_dialog || state.wizard_dialog ||
        state.learn_dialog || state.project_dialog) {
        return;
    }
    state.project_dialog = ProjectDialog{.loading = true};
    state.prompt_project = false;
    // signature is called here, before the step is handed over, and only after the early returns
    // above, so its work is spared when nothing is offered. A missing function gives an empty
    // text, which skips the comparison below.
    ask_database_to_read(state, [media = signature ? signature() : std::string()](const EventSender& sender) {
        AppEvent::ProjectListLoaded answer = read_project_list();
        if (!answer.error && !media.empty()) {
            auto store = MemoryStore::open();
            auto stored = store ? store->media_signature(kDefaultProject)
                                : Result<std::optional<std::string>>(std::unexpected(store.error()));
            // The Result tells whether the read worked, and the optional inside it whether a
            // signature was stored. With nothing stored there is no mismatch; with "a" stored and
            // "b" in media there is one.
            if (!stored)
                answer.error = database_failure("Could not read what Default processed before", stored.error());
            else
                answer.media_mismatch = *stored && **stored != media;
        }
        sender.send(std::move(answer));
    });
}

}  // namespace vesk
