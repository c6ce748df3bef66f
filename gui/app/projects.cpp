#include "gui/app/projects.h"

#include "core/memory/memory_store.h"
#include "gui/app/settings_saves.h"
#include "gui/app/project_dialog.h"
#include "gui/app/setup_dialog.h"
#include "gui/app/text_trim.h"

namespace vesk {

namespace {

// Runs fn with a freshly opened store; a store that cannot be opened skips the step.
template <typename F>
void with_store(F&& fn) {
    auto store = open_project_memory();
    if (store) fn(*store);
}

// The stored row of a project; nothing when it has none or it cannot be read.
std::optional<ProjectSettings> stored_settings(const MemoryStore& store, std::string_view name) {
    auto row = store.get(name);
    return row ? *row : std::nullopt;
}

bool project_exists(const MemoryStore& store, std::string_view name) {
    if (auto projects = store.list_projects()) {
        for (const std::string& p : *projects) {
            if (p == name) return true;
        }
    }
    auto folders = store.list_folders(name);
    return folders && !folders->empty();
}

}  // namespace

bool same_project(const std::optional<std::string>& a, const std::optional<std::string>& b) { return a == b; }

std::string project_name(const AppState& state) {
    return state.current_project ? *state.current_project : std::string(kDefaultProject);
}

void load_startup_project(AppState& state) {
    with_store([&](MemoryStore& store) {
        if (auto defaults = stored_settings(store, kDefaultProject)) state.settings.apply_memory(*defaults);
        auto last = store.last_project();
        if (!last || !*last) return;
        if (!project_exists(store, **last)) return;
        state.current_project = **last;
    });
    // Outside the first store: apply_project_memory opens its own, as every step does.
    if (state.current_project) apply_project_memory(state, *state.current_project);
}

void apply_project_memory(AppState& state, std::string_view name) {
    auto store = open_project_memory();
    if (!store) return;
    auto row = store->get(name);
    if (row && *row) {
        state.settings.apply_memory(**row);
        return;
    }
    // A project without a row starts from the default project's naming, keeping the rest.
    ProjectSettings base = stored_settings(*store, kDefaultProject).value_or(ProjectSettings::defaults());
    state.settings.mode = base.mode;
    state.settings.pattern = base.pattern;
    state.settings.prefix = base.prefix;
    state.settings.convention = base.convention;
}

void set_current_project(AppState& state, std::optional<std::string> name) {
    if (same_project(state.current_project, name)) return;
    state.current_project = name;
    state.project_history.reset();
    if (name) apply_project_memory(state, *name);
    with_store([&](MemoryStore& store) {
        (void)store.set_last_project(name ? std::optional<std::string_view>(*name) : std::nullopt);
    });
}

void persist_settings(const AppState& state) { persist_settings_as(state, project_name(state)); }

void persist_settings_as(const AppState& state, std::string_view name) {
    settings_saves().save(std::string(name), state.settings.to_project_settings());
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
    if (name.empty()) return;
    cell.write([&](AppState& s) {
        s.project_dialog.reset();
        set_current_project(s, name);
        persist_settings_as(s, name);
        offer_setup_dialog(s, name);
    });
}

void offer_project_prompt(AppState& state, const std::function<bool()>& media_mismatch) {
    if (!state.prompt_project) return;
    if (state.slash_dialog || state.rollback_dialog || state.essence_dialog || state.wizard_dialog ||
        state.learn_dialog || state.project_dialog) {
        return;
    }
    ProjectDialog dialog;
    dialog.projects = stored_project_list();
    dialog.media_mismatch = media_mismatch && media_mismatch();
    state.project_dialog = std::move(dialog);
    state.prompt_project = false;
}

}  // namespace vesk
