/*
 * Connects the wizard's named user-interface messages to the operations on the state. Each handler
 * checks that its message carries the value it needs and then runs the operation inside one state
 * write.
 */
#include "gui/app/wizard_actions.h"

#include "gui/app/plain_actions.h"
#include "gui/app/wizard_dialog.h"

namespace vesk {

namespace {

// An action whose first argument is a position in one of the wizard's lists.
void add_indexed(AppActions& table, std::string name, void (*operation)(AppState&, std::size_t)) {
    table.add(std::move(name), [operation](AppContext& ctx, const ui::Message& m) {
        // A message without an index causes no write and so no re-render. The range is not checked
        // here, because the operations themselves ignore an index past the end.
        if (auto index = m.arg_u64(0)) ctx.cell.write([&](AppState& s) { operation(s, *index); });
    });
}

}  // namespace

void register_wizard_actions(AppActions& table) {
    add_plain(table, "open_wizard", open_wizard);
    add_indexed(table, "wizard_cycle_role", wizard_cycle_role);
    add_indexed(table, "wizard_toggle_angle", wizard_toggle_angle);
    add_plain(table, "wizard_confirm_selection", wizard_confirm_selection);
    add_plain(table, "wizard_dialog_ok", wizard_dialog_ok);
    add_plain(table, "wizard_dialog_skip", wizard_dialog_skip);
    table.add("wizard_set_remember", [](AppContext& ctx, const ui::Message& m) {
        if (m.checked) ctx.cell.write([&](AppState& s) { wizard_set_remember(s, *m.checked); });
    });
}

}  // namespace vesk
