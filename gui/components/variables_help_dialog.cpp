/*
 * Builds the variables-help modal, where the user edits a working copy of the naming pattern and
 * appends placeholders to it. The field shows the pattern held in the state and reports edits as
 * input events, while an Insert button sends its placeholder as an action. Both routes meet in the
 * state, and the next build of this view shows the result. The OK and Cancel buttons send separate
 * actions to end the edit.
 */
#include "gui/components/variables_help_dialog.h"

#include "core/naming/placeholders.h"
#include "gui/components/modal.h"

namespace vesk::components {

using ui::el;

namespace {

ui::Node placeholder_row(const Placeholder& entry) {
    // One owned string serves three uses that must agree: the code shown, the argument of the
    // insert action and the spoken label. The argument is the placeholder exactly as listed, so it
    // can go into the pattern unchanged.
    std::string placeholder(entry.text);
    return el("div")
        .cls("learn-channel-row")
        .add(el("code").text(placeholder))
        .add(el("span").cls("learn-hint").text(std::string(entry.description)))
        // Fifteen buttons all read "Insert"; each says which placeholder it inserts.
        .add(el("button")
                 .cls("btn")
                 .on("click", "variables_help_insert", {placeholder})
                 .attr("aria-label", "Insert " + placeholder)
                 .text("Insert"));
}

}  // namespace

ui::Node variables_help_dialog_view(const AppState& state) {
    ui::Node list = el("div").cls("learn-channels-list");
    // The rows follow the order of listed_placeholders(), so the list is changed there and not
    // here.
    for (const Placeholder& entry : listed_placeholders()) list.add(placeholder_row(entry));
    // The pattern is dereferenced below without a check, because it exists only while the dialog
    // is open. An empty pattern is still an open dialog and gives an empty field.
    ui::Node modal = modal_box("modal-learn", "Variables help")
                         .add(el("p").cls("modal-sub").text("Click a placeholder to append it to the pattern."))
                         .add(el("label")
                                  .cls("learn-field")
                                  .add(el("span").text("Pattern"))
                                  .add(el("input")
                                           .id("variables-help-pattern")
                                           .attr("type", "text")
                                           .attr("value", *state.variables_help)
                                           .attr("spellcheck", "false")
                                           .attr("autocomplete", "off")
                                           .on("input", "variables_help_pattern")))
                         .add(std::move(list))
                         .add(modal_actions()
                                  .add(el("button")
                                           .cls("btn primary")
                                           .on("click", "variables_help_apply")
                                           .attr("data-dialog-key", "Enter")
                                           .text("OK"))
                                  .add(el("button")
                                           .cls("btn")
                                           .on("click", "variables_help_cancel")
                                           .attr("data-dialog-key", "Escape")
                                           .text("Cancel")));
    return modal_overlay(std::move(modal));
}

}  // namespace vesk::components
