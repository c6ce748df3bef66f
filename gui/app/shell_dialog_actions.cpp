#include "gui/app/shell_dialog_actions.h"

#include "gui/app/essence_dialog.h"
#include "gui/app/info_window.h"
#include "gui/app/action_adaptors.h"
#include "gui/app/setup_dialog.h"
#include "gui/app/variables_help.h"

namespace vesk {

void register_shell_dialog_actions(AppActions& table) {
    add_action(table, "setup_set_wizard", checked_or_first_flag, setup_set_wizard);
    add_action(table, "setup_set_learn", checked_or_first_flag, setup_set_learn);
    // A setup option's checkbox binds its click here so that the click stays with the checkbox
    // (its change sets the option) and never reaches the row, which would switch it over again.
    table.add("setup_checkbox_click", [](AppContext&, const ui::Message&) {});
    add_plain(table, "setup_skip", setup_skip);
    add_plain(table, "setup_continue", setup_continue);

    add_plain(table, "essence_dialog_ok", essence_dialog_ok);

    add_plain(table, "open_variables_help", open_variables_help);
    add_action(table, "variables_help_pattern", message_value, variables_help_pattern);
    add_action(table, "variables_help_insert", first_text, variables_help_insert);
    add_plain(table, "variables_help_apply", variables_help_apply);
    add_plain(table, "variables_help_cancel", variables_help_cancel);

    add_plain(table, "open_about", open_about);
    add_plain(table, "open_shortcuts", open_shortcuts);
    add_plain(table, "close_info_window", close_info_window);
}

}  // namespace vesk
