#include "gui/app/project_dialog.h"

#include "core/memory/memory_store.h"
#include "gui/app/settings_saves.h"
#include "gui/app/projects.h"
#include "gui/app/state_cell.h"
#include "gui/app/text_trim.h"

namespace vesk {

namespace {

// Changes the open dialog; nothing (and no state write) while it is closed.
template <typename F>
void with_dialog(StateCell& cell, F&& change) {
    if (!cell.read().project_dialog) return;
    cell.write([&](AppState& s) { change(s, *s.project_dialog); });
}

}  // namespace

std::vector<std::string> stored_project_list() {
    auto store = open_project_memory();
    if (!store) return {};
    auto projects = store->list_projects();
    return projects ? std::move(*projects) : std::vector<std::string>{};
}

void open_project_dialog(StateCell& cell) {
    ProjectDialog dialog;
    dialog.projects = stored_project_list();
    cell.write([&](AppState& s) { s.project_dialog = std::move(dialog); });
}

void close_project_dialog(StateCell& cell) {
    with_dialog(cell, [](AppState& s, ProjectDialog&) { s.project_dialog.reset(); });
}

void refresh_project_list(AppState& state) {
    if (state.project_dialog) state.project_dialog->projects = stored_project_list();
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
        d.renaming.reset();
        d.deleting.reset();
    });
}

void project_dialog_cancel_reset(StateCell& cell) {
    with_dialog(cell, [](AppState&, ProjectDialog& d) { d.resetting.reset(); });
}

void project_dialog_confirm_reset(StateCell& cell, std::string name) {
    with_dialog(cell, [&](AppState& s, ProjectDialog& d) {
        bool existed = false;
        if (auto store = open_project_memory()) {
            auto reset = store->reset(name);
            existed = reset && *reset;
        }
        // The default project with no project current keeps the settings in use.
        if (existed && s.current_project == name) apply_project_memory(s, name);
        d.resetting.reset();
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
    with_dialog(cell, [&](AppState& s, ProjectDialog&) {
        bool deleted = false;
        if (auto store = open_project_memory()) {
            auto result = store->delete_project(name);
            deleted = result && *result;
        }
        if (deleted) {
            // The default project becomes current; the settings in use stay as they are.
            if (s.current_project == name) set_current_project(s, std::nullopt);
            refresh_project_list(s);
        }
        s.project_dialog->deleting.reset();
    });
}

void project_dialog_start_rename(StateCell& cell, std::string name) {
    with_dialog(cell, [&](AppState&, ProjectDialog& d) {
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
    std::string old_name = *now.project_dialog->renaming;
    std::string new_name = trim_white_space(now.project_dialog->rename_value);
    // Nothing to do: the row stays in rename mode for another try.
    if (new_name.empty() || new_name == old_name) return;
    cell.write([&](AppState& s) {
        bool renamed = false;
        if (auto store = open_project_memory()) {
            auto result = store->rename(old_name, new_name);
            renamed = result && *result;
        }
        if (renamed) {
            if (s.current_project == old_name) set_current_project(s, new_name);
            refresh_project_list(s);
        }
        s.project_dialog->renaming.reset();
        s.project_dialog->rename_value.clear();
    });
}

}  // namespace vesk
