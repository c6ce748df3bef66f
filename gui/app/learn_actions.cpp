/*
 * Binds the learn dialog's action names to the functions that change its state. Most go through
 * shared adaptors; the channel label needs two inputs, so it has a handler of its own.
 */
#include "gui/app/learn_actions.h"

#include "gui/app/learn_dialog.h"
#include "gui/app/action_adaptors.h"

namespace vesk {

void register_learn_actions(AppActions& table) {
    // The header's Learn button.
    add_plain(table, "open_learn", open_learn_dialog);
    add_plain(table, "learn_next_camera", learn_next_camera);
    add_plain(table, "learn_prev_camera", learn_prev_camera);
    add_plain(table, "learn_apply", learn_apply);
    add_plain(table, "close_learn_dialog", close_learn_dialog);
    add_action(table, "learn_camera_key", message_value, learn_camera_key);
    // The row's position rides along as the first argument.
    table.add("learn_channel_label", [](AppContext& ctx, const ui::Message& m) {
        // A message lacking the position or the text writes nothing; a position past the page's
        // last channel is ignored by learn_channel_label.
        auto position = m.arg_u64(0);
        if (position && m.value) ctx.cell.write([&](AppState& s) { learn_channel_label(s, *position, *m.value); });
    });
    add_action(table, "learn_set_use_labels", message_checked, learn_set_use_labels);
}

}  // namespace vesk
