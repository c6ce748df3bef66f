#include "gui/app/projects_actions.h"

#include "gui/app/plain_actions.h"
#include "gui/app/project_dialog.h"
#include "gui/app/projects.h"

namespace vesk {

namespace {

// An action whose only argument is a project name.
void add_named(AppActions& table, std::string name, void (*operation)(StateCell&, std::string)) {
    table.add(std::move(name), [operation](AppContext& ctx, const ui::Message& m) {
        if (auto project = m.arg_string(0)) operation(ctx.cell, std::move(*project));
    });
}

// An input's text; a message without one leaves the field alone.
void add_text(AppActions& table, std::string name, void (*operation)(StateCell&, std::string)) {
    table.add(std::move(name), [operation](AppContext& ctx, const ui::Message& m) {
        if (m.value) operation(ctx.cell, *m.value);
    });
}

}  // namespace

void register_project_actions(AppActions& table) {
    add_plain(table, "open_project_dialog", open_project_dialog);
    add_plain(table, "close_project_dialog", close_project_dialog);
    add_named(table, "switch_project", switch_project);
    add_plain(table, "create_project", create_project);
    add_text(table, "project_dialog_new_name", project_dialog_new_name);
    // Enter in the name field creates with the text it carries: the page's Create button is
    // still disabled until the answer to the last keystroke arrives, so a name typed quickly
    // and followed by Enter would otherwise be dropped.
    table.add("project_dialog_new_name_key", [](AppContext& ctx, const ui::Message& m) {
        if (m.key != "Enter") return;
        if (m.value) project_dialog_new_name(ctx.cell, *m.value);
        create_project(ctx.cell);
    });
    add_text(table, "project_dialog_rename_value", project_dialog_rename_value);
    add_named(table, "project_dialog_start_reset", project_dialog_start_reset);
    add_plain(table, "project_dialog_cancel_reset", project_dialog_cancel_reset);
    add_named(table, "project_dialog_confirm_reset", project_dialog_confirm_reset);
    add_named(table, "project_dialog_start_delete", project_dialog_start_delete);
    add_plain(table, "project_dialog_cancel_delete", project_dialog_cancel_delete);
    add_named(table, "project_dialog_confirm_delete", project_dialog_confirm_delete);
    add_named(table, "project_dialog_start_rename", project_dialog_start_rename);
    add_plain(table, "project_dialog_cancel_rename", project_dialog_cancel_rename);
    add_plain(table, "project_dialog_confirm_rename", project_dialog_confirm_rename);
    // Enter saves and Escape cancels the rename; the field's text rides along with the key, so
    // a value typed just before Enter is not lost.
    table.add("project_dialog_rename_key", [](AppContext& ctx, const ui::Message& m) {
        if (m.key == "Enter") {
            if (m.value) project_dialog_rename_value(ctx.cell, *m.value);
            project_dialog_confirm_rename(ctx.cell);
        } else if (m.key == "Escape") {
            project_dialog_cancel_rename(ctx.cell);
        }
    });
}

}  // namespace vesk
