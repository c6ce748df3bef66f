/*
 * Builds the window header from the application state: the brand row with the project button
 * first, then the action buttons. header_view puts the pieces together and asks wizard_enabled and
 * learn_enabled whether their buttons may be used. Both are plain functions of the state, so the
 * header follows the selected job as soon as it is drawn again. Clicks are attached as action
 * names; nothing here changes the state.
 */
#include "gui/components/header.h"

#include "gui/assets/assets.h"
#include "gui/components/icons.h"
#include "gui/components/shortcut_list.h"

namespace vesk::components {

using ui::el;

// Evaluated left to right: selected_job may yield null, so the pointer test has to stay ahead of
// the analysis test.
bool learn_enabled(const AppState& state) {
    const Job* job = state.selected_job();
    return job && job->analysis && job->state.is<JobState::Ready>();
}

// Builds on learn_enabled, so a tightened rule there also narrows when the wizard is offered.
bool wizard_enabled(const AppState& state) { return learn_enabled(state) && state.settings.mode == NamingMode::Variables; }

namespace {

ui::Node brand_row(const AppState& state) {
    // The application's name is the page's one top-level heading, which is where a screen
    // reader's heading navigation starts.
    ui::Node row = el("div")
        .cls("brand-row")
        .add(el("h1")
                 .cls("brand-name")
                 .add(el("span").cls("brand-quorel").text("Quorel"))
                 .add(el("span").cls("brand-separator").text("|"))
                 .add(el("span").cls("brand-app").text("Vesk")))
        .add(el("span").cls("brand-separator").text("|"))
        .add(el("button")
                 .cls("project-display")
                 .title("Switch project")
                 .on("click", "open_project_dialog")
                 .text(project_label(state.current_project))
                 .add(icon("expand_more", 13).cls("project-caret")));
    // The project database answering late or failing is said beside the project's name.
    if (auto status = project_status(state)) row.add(el("span").cls("project-status").attr("role", "status").title(*status).text(*status));
    return row;
}

// The action is attached whether or not the button is enabled; it is the disabled attribute that
// stops the click, so the two must stay together.
ui::Node header_button(const char* title, const char* icon_name, const char* label, const char* action,
                       bool enabled) {
    return el("button")
        .cls("header-btn")
        .title(title)
        .flag("disabled", !enabled)
        .on("click", action)
        .add(icon(icon_name, 18))
        .add(el("span").text(label));
}

// A header button with an icon alone; its accessible name is the title.
ui::Node icon_button(const char* title, const char* icon_name, const char* action) {
    return el("button")
        .cls("header-btn icon-only")
        .title(title)
        .attr("aria-label", title)
        .on("click", action)
        .add(icon(icon_name, 18));
}

}  // namespace

// Each helper returns a plain node, so a button needing more, like the shortcut one, gets its
// extra attribute chained here.
ui::Node header_view(const AppState& state) {
    return el("header")
        .id("header")
        .cls("header")
        .add(el("img").attr("src", assets::icon_data_url()).attr("alt", "Vesk"))
        .add(brand_row(state))
        .add(el("div")
                 .cls("header-actions")
                 .add(header_button("Naming convention wizard", "auto_fix_high", "Wizard", "open_wizard",
                                    wizard_enabled(state)))
                 .add(header_button("Learn audio channel labels", "audio_file", "Learn", "open_learn",
                                    learn_enabled(state)))
                 .add(icon_button("Keyboard shortcuts", "keyboard", "open_shortcuts")
                          .attr("data-shortcut", std::string(kShortcutsKeys)))
                 .add(icon_button("About Vesk", "info", "open_about")));
}

}  // namespace vesk::components
