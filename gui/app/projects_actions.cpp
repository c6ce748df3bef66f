#include "gui/app/projects_actions.h"

#include "gui/app/action_adaptors.h"
#include "gui/app/project_dialog.h"
#include "gui/app/projects.h"

namespace vesk {

void register_project_actions(AppActions& table) {
    add_plain(table, "open_project_dialog", open_project_dialog);
    add_plain(table, "close_project_dialog", close_project_dialog);
    add_action(table, "switch_project", first_text, switch_project);
    add_plain(table, "create_project", create_project);
    add_action(table, "project_dialog_new_name", message_value, project_dialog_new_name);
    // Enter in the name field creates with the text it carries: the page's Create button is
    // still disabled until the answer to the last keystroke arrives, so a name typed quickly
    // and followed by Enter would otherwise be dropped.
    table.add("project_dialog_new_name_key", [](AppContext& ctx, const ui::Message& m) {
        if (m.key != "Enter") return;
        if (m.value) project_dialog_new_name(ctx.cell, *m.value);
        create_project(ctx.cell);
    });
    add_action(table, "project_dialog_rename_value", message_value, project_dialog_rename_value);
    add_action(table, "project_dialog_start_reset", first_text, project_dialog_start_reset);
    add_plain(table, "project_dialog_cancel_reset", project_dialog_cancel_reset);
    add_action(table, "project_dialog_confirm_reset", first_text, project_dialog_confirm_reset);
    add_action(table, "project_dialog_start_delete", first_text, project_dialog_start_delete);
    add_plain(table, "project_dialog_cancel_delete", project_dialog_cancel_delete);
    add_action(table, "project_dialog_confirm_delete", first_text, project_dialog_confirm_delete);
    add_action(table, "project_dialog_start_rename", first_text, project_dialog_start_rename);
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
