/*
 * Binds the wizard's action names to the functions that change its state. The adaptors supply the
 * index or flag a function takes; an index is checked against its list in wizard_dialog, not here.
 */
#include "gui/app/wizard_actions.h"

#include "gui/app/action_adaptors.h"
#include "gui/app/wizard_dialog.h"

namespace vesk {

void register_wizard_actions(AppActions& table) {
    add_plain(table, "open_wizard", open_wizard);
    add_action(table, "wizard_cycle_role", first_index, wizard_cycle_role);
    add_action(table, "wizard_toggle_angle", first_index, wizard_toggle_angle);
    add_plain(table, "wizard_confirm_selection", wizard_confirm_selection);
    add_plain(table, "wizard_dialog_ok", wizard_dialog_ok);
    add_plain(table, "wizard_dialog_skip", wizard_dialog_skip);
    add_action(table, "wizard_set_remember", message_checked, wizard_set_remember);
}

}  // namespace vesk
