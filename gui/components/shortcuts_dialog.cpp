/*
 * Renders the shortcut table as a modal: the groups become sections with a heading, and their
 * entries become term and description pairs in a definition list. The content comes wholly from
 * shortcut_groups(), so a new entry there appears here without a change. The state is not read.
 */
#include "gui/components/shortcuts_dialog.h"

#include "gui/components/modal.h"
#include "gui/components/shortcut_list.h"

namespace vesk::components {

using ui::el;

namespace {

ui::Node shortcut_row(const Shortcut& shortcut) {
    return el("div")
        .cls("learn-channel-row shortcut-row")
        .add(el("dt").add(el("kbd").text(std::string(shortcut.keys))))
        .add(el("dd").cls("learn-hint").text(std::string(shortcut.what)));
}

// A heading per group, so a screen reader can step from group to group.
ui::Node shortcut_group(const ShortcutGroup& group) {
    ui::Node list = el("dl").cls("learn-channels-list");
    for (const Shortcut& shortcut : group.shortcuts) list.add(shortcut_row(shortcut));
    return el("section").cls("shortcut-group").add(el("h4").text(std::string(group.title))).add(std::move(list));
}

}  // namespace

ui::Node shortcuts_dialog_view(const AppState&) {
    ui::Node modal = modal_box("shortcuts-modal", "Keyboard shortcuts");
    for (const ShortcutGroup& group : shortcut_groups()) modal.add(shortcut_group(group));
    // There is nothing to confirm or cancel here, so the one button takes both keys: Enter and
    // Escape are listed in the same attribute, separated by a space.
    modal.add(modal_actions().add(el("button")
                                      .cls("btn primary")
                                      .on("click", "close_info_window")
                                      .attr("data-dialog-key", "Enter Escape")
                                      .text("Close")));
    return modal_overlay(std::move(modal));
}

}  // namespace vesk::components
