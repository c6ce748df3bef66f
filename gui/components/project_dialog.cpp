#include "gui/components/project_dialog.h"

#include "gui/state/text_trim.h"
#include "gui/components/icons.h"
#include "gui/components/modal.h"

namespace vesk::components {

using ui::el;

namespace {

ui::Node rename_row(const ProjectDialog& dialog) {
    // Trimmed before the test, so a name of spaces alone also disables the save button; the field
    // itself keeps the value exactly as typed.
    bool blank = trim_white_space(dialog.rename_value).empty();
    return el("div")
        .cls("project-rename-row")
        .add(el("input")
                 .attr("type", "text")
                 .attr("value", dialog.rename_value)
                 .attr("data-keys", "Enter,Escape")
                 .on("input", "project_dialog_rename_value")
                 .on("keydown", "project_dialog_rename_key")
                 .attr("aria-label", "Project name")
                 .attr("data-autofocus", ""))
        .add(el("button")
                 .cls("btn icon success")
                 .title("Save rename")
                 .flag("disabled", blank)
                 .on("click", "project_dialog_confirm_rename")
                 .attr("aria-label", "Save rename")
                 .text("✓"))
        .add(el("button")
                 .cls("btn icon")
                 .title("Cancel rename")
                 .on("click", "project_dialog_cancel_rename")
                 .attr("aria-label", "Cancel rename")
                 .text("✕"));
}

// Shared by delete and reset, which differ only in wording and actions. The confirming action
// carries the project's name, so it does not depend on which project is current; cancelling
// carries no name.
ui::Node confirm_row(std::string question, const char* confirm_label, std::string confirm_action,
                     const std::string& name, std::string cancel_action) {
    return el("div")
        .cls("project-delete-row")
        .add(el("span").cls("project-delete-label").text(std::move(question)))
        .add(el("button").cls("btn danger small").on("click", std::move(confirm_action), {name}).text(confirm_label))
        // The question takes the focus on its safe answer, which Escape also presses.
        .add(el("button")
                 .cls("btn small")
                 .on("click", std::move(cancel_action))
                 .attr("data-dialog-key", "Escape")
                 .attr("data-autofocus", "")
                 .text("Cancel"));
}

// The plain row: the project's name is the button that switches to it (its click area
// stretched over the row by the style sheet), with the row's other buttons beside it rather
// than inside it. Every button says which project it acts on.
ui::Node option_row(const std::string& name, bool current) {
    const std::string label = project_label(name);
    // The hover text says what a symbol does; the name a screen reader reads says to which project.
    auto symbol_button = [&](const char* classes, const char* title, std::string name_read, const char* action) {
        return el("button").cls(classes).title(title).on("click", action, {name}).attr("aria-label", std::move(name_read));
    };
    ui::Node actions = el("div").cls("project-actions").add(
        symbol_button("btn icon", "Reset settings to defaults", "Reset " + label + " to defaults",
                      "project_dialog_start_reset")
            .text("↺"));
    if (name != "_default") {
        actions.add(symbol_button("btn icon", "Rename project", "Rename project " + label, "project_dialog_start_rename")
                        .text("✎"));
        // The icon font, not an emoji: a machine without an emoji font would show an empty box.
        actions.add(symbol_button("btn icon danger", "Delete project", "Delete project " + label,
                                  "project_dialog_start_delete")
                        .add(icon("delete", 16)));
    }
    return el("div")
        .cls("project-option-row")
        .add(el("button")
                 .cls("project-switch")
                 .on("click", "switch_project", {name})
                 .attr("aria-pressed", current ? "true" : "false")
                 .add(el("span").cls("project-option-name").text(label)))
        .add(std::move(actions));
}

ui::Node project_row(const AppState& state, const ProjectDialog& dialog, const std::string& name) {
    bool current = state.current_project ? *state.current_project == name : name == "_default";
    ui::Node row = el("div").cls(current ? "slash-option project-option selected" : "slash-option project-option");
    std::string label = project_label(name);
    if (dialog.renaming == name) return row.add(rename_row(dialog));
    // Switching happens from the plain row only: the mode rows hold their own controls.
    if (dialog.deleting == name) {
        return row.add(confirm_row("Delete " + label + "?", "Delete", "project_dialog_confirm_delete", name,
                                   "project_dialog_cancel_delete"));
    }
    if (dialog.resetting == name) {
        return row.add(confirm_row("Reset " + label + " to defaults?", "Reset", "project_dialog_confirm_reset", name,
                                   "project_dialog_cancel_reset"));
    }
    return row.add(option_row(name, current));
}

}  // namespace

ui::Node project_dialog_view(const AppState& state) {
    const ProjectDialog& dialog = *state.project_dialog;
    ui::Node modal = modal_box("project-modal", "Project")
                         .add(el("p").text("Each project remembers its naming settings — '/' side, variables pattern and "
                                           "prefix. Settings changes save to the current project automatically."));
    if (dialog.media_mismatch) {
        modal.add(el("div").cls("modal-note").text(
            "These files look different from what Default has processed before. Create a new project to keep its "
            "naming settings separate."));
    }
    if (state.database_error) modal.add(el("div").cls("modal-note project-error").text(*state.database_error));
    ui::Node list = el("div").cls("project-list");
    // A list already shown stays where it is while it is read again: a note above it would move
    // every row under the pointer just as the answer arrives, and a click meant for one row's
    // button would land on another's.
    if (dialog.loading) {
        list.attr("aria-busy", "true");
        if (dialog.projects.empty()) list.add(el("div").cls("summary-line").text("Loading projects…"));
    }
    for (const std::string& name : dialog.projects) list.add(project_row(state, dialog, name));
    modal.add(std::move(list));
    modal.add(el("div")
                  .cls("project-new")
                  .add(el("input")
                           .attr("type", "text")
                           .attr("placeholder", "New project name…")
                           .attr("value", dialog.new_name)
                           .attr("data-keys", "Enter")
                           .on("input", "project_dialog_new_name")
                           .on("keydown", "project_dialog_new_name_key")
                           .attr("aria-label", "New project name"))
                  .add(el("button")
                           .cls("btn primary")
                           .flag("disabled", trim_white_space(dialog.new_name).empty())
                           .on("click", "create_project")
                           .attr("data-dialog-key", "Enter")
                           .text("Create")));
    modal.add(modal_actions().add(el("button")
                                                     .cls("btn danger")
                                                     .on("click", "close_project_dialog")
                                                     .attr("data-dialog-key", "Escape")
                                                     .text("Close")));
    return modal_overlay(std::move(modal));
}

}  // namespace vesk::components
