#include "gui/app/slash_actions.h"

#include "gui/app/action_adaptors.h"
#include "gui/app/slash_dialog.h"

namespace vesk {

void register_slash_actions(AppActions& table) {
    // The option buttons carry their mode's text; any other text is ignored.
    table.add("slash_dialog_choose", [](AppContext& ctx, const ui::Message& m) {
        auto text = m.arg_string(0);
        if (!text) return;
        if (auto mode = slash_mode_from_text(*text))
            ctx.cell.write([&](AppState& s) { slash_dialog_choose(s, *mode); });
    });
    add_plain(table, "slash_dialog_ok", slash_dialog_ok);
    add_plain(table, "slash_dialog_apply_all", slash_dialog_apply_all);
    add_plain(table, "slash_dialog_remember", slash_dialog_remember);
}

}  // namespace vesk
