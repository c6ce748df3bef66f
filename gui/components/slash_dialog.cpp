/*
 * Builds the modal that asks how to turn a package name containing '/' into a usable one. It shows
 * the raw name, three options with previews already computed in the dialog state, and the buttons
 * that settle the choice. Picking an option sends its mode as an action, and the highlight follows
 * dialog.choice when the view is next built. Nothing is decided or computed here.
 */
#include "gui/components/slash_dialog.h"
#include "gui/components/modal.h"

#include <fmt/format.h>

namespace vesk::components {

using ui::el;

namespace {

// The whole row picks the option; its button does the same on its own.
ui::Node option_row(const SlashDialog& dialog, SlashMode mode, const char* label, const std::string& preview) {
    const bool chosen = dialog.choice.mode == mode;
    // The action carries the mode's own text rather than a toggle, so row and button ask for the
    // same thing and picking the chosen option again asks for no change. Whatever reads the action
    // has to understand the text to_text gives.
    const std::string text(to_text(mode));
    return el("div")
        .cls(chosen ? "slash-option selected" : "slash-option")
        .on("click", "slash_dialog_choose", {text})
        .add(el("button")
                 .cls("btn option")
                 .on("click", "slash_dialog_choose", {text})
                 .attr("aria-pressed", chosen ? "true" : "false")
                 .text(label))
        .add(el("span").cls("slash-preview").text(preview));
}

}  // namespace

ui::Node slash_dialog_view(const AppState& state) {
    const SlashDialog& dialog = *state.slash_dialog;
    ui::Node modal = modal_box("slash-modal", "'/' found in package name")
                         .add(el("div").cls("slash-name").text(dialog.name))
                         .add(option_row(dialog, SlashMode::Left, "Take Left", dialog.left_preview))
                         .add(option_row(dialog, SlashMode::Right, "Take Right", dialog.right_preview))
                         .add(option_row(dialog, SlashMode::Combine, "Combine", dialog.combine_preview));
    // The note counts the names still waiting: with 3 in the list it starts "3 more package
    // name(s)", and with an empty list it is left out, as there is nothing to step through.
    if (!dialog.names.empty()) {
        modal.add(el("div").cls("modal-note").text(fmt::format(
            "{} more package name(s) with '/' after this one — OK steps through them, Apply to All uses this choice "
            "for everything, Remember also saves it as this show's default.",
            dialog.names.size())));
    }
    modal.add(modal_actions()
                  // No Escape: every way out of this dialog decides the name.
                  .add(el("button").cls("btn primary").on("click", "slash_dialog_ok").attr("data-dialog-key", "Enter").text("OK"))
                  .add(el("button").cls("btn primary").on("click", "slash_dialog_apply_all").text("Apply to All"))
                  .add(el("button")
                           .cls("btn primary")
                           .title("Use for all '/' names in this job and remember as this show's default (VSK-0014)")
                           .on("click", "slash_dialog_remember")
                           .text("Remember")));
    return modal_overlay(std::move(modal));
}

}  // namespace vesk::components
