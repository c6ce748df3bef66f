#include "gui/app/shell_dialog_actions.h"

#include <optional>

#include "gui/app/essence_dialog.h"
#include "gui/app/plain_actions.h"
#include "gui/app/setup_dialog.h"
#include "gui/app/variables_help.h"

namespace vesk {

namespace {

// A checkbox's new state, or the value a clicked row asks for (its first argument).
std::optional<bool> flag_of(const ui::Message& m) {
    if (m.checked) return m.checked;
    if (!m.args.empty() && m.args[0].is_boolean()) return m.args[0].get<bool>();
    return std::nullopt;
}

void add_flag(AppActions& table, std::string name, void (*operation)(AppState&, bool)) {
    table.add(std::move(name), [operation](AppContext& ctx, const ui::Message& m) {
        if (auto value = flag_of(m)) ctx.cell.write([&](AppState& s) { operation(s, *value); });
    });
}

}  // namespace

void register_shell_dialog_actions(AppActions& table) {
    add_flag(table, "setup_set_wizard", setup_set_wizard);
    add_flag(table, "setup_set_learn", setup_set_learn);
    // A setup option's checkbox binds its click here so that the click stays with the checkbox
    // (its change sets the option) and never reaches the row, which would switch it over again.
    table.add("setup_checkbox_click", [](AppContext&, const ui::Message&) {});
    add_plain(table, "setup_skip", setup_skip);
    add_plain(table, "setup_continue", setup_continue);

    add_plain(table, "essence_dialog_ok", essence_dialog_ok);

    add_plain(table, "open_variables_help", open_variables_help);
    table.add("variables_help_pattern", [](AppContext& ctx, const ui::Message& m) {
        if (m.value) ctx.cell.write([&](AppState& s) { variables_help_pattern(s, *m.value); });
    });
    table.add("variables_help_insert", [](AppContext& ctx, const ui::Message& m) {
        if (auto placeholder = m.arg_string(0)) ctx.cell.write([&](AppState& s) { variables_help_insert(s, *placeholder); });
    });
    add_plain(table, "variables_help_apply", variables_help_apply);
    add_plain(table, "variables_help_cancel", variables_help_cancel);
}

}  // namespace vesk
