/*
 * Builds the new-project setup modal from the open setup dialog in the state and returns it
 * wrapped in the overlay. It only reads the state: the ticks come from the dialog's wizard and
 * learn flags, and a click leaves as a named action for code elsewhere to carry out. A changed
 * tick therefore shows once the view is built again from the updated state. Both options share one
 * row builder, while Continue and Skip also carry the key that stands for them.
 */
#include "gui/components/setup_dialog.h"
#include "gui/components/modal.h"

#include <fmt/format.h>

namespace vesk::components {

using ui::el;

namespace {

// Clicking the row switches the option over; the checkbox sets it to its own new state and
// keeps its click from the row (both say the same absolute value, so either alone is right).
ui::Node option_row(bool ticked, const std::string& action, const char* name, const char* sub) {
    // The argument is the opposite of the state the row was drawn with: drawn ticked it sends
    // false, drawn unticked it sends true. A second click on the same drawing repeats that value
    // and does not flip the option back.
    return el("div")
        .cls(ticked ? "slash-option selected" : "slash-option")
        .on("click", action, {!ticked})
        .add(el("label")
                 .cls("wizard-angle-row")
                 .add(el("input")
                          .attr("type", "checkbox")
                          .flag("checked", ticked)
                          .on("change", action)
                          .on("click", "setup_checkbox_click"))
                 .add(el("div")
                          .cls("setup-option-text")
                          .add(el("div").cls("project-option-name").text(name))
                          .add(el("div").cls("setup-option-sub").text(sub))));
}

}  // namespace

ui::Node setup_dialog_view(const AppState& state) {
    const SetupDialog& dialog = *state.setup_dialog;
    ui::Node modal =
        modal_box("setup-modal", fmt::format("Set up {}", dialog.project))
            .add(el("p").cls("modal-sub").text(
                "New project created. Set it up now, or skip and do it later from the header."))
            .add(option_row(dialog.wizard, "setup_set_wizard", "Set up Metadata Wizard",
                            "Work out the naming convention from your files — one camera angle is enough."))
            .add(option_row(dialog.learn, "setup_set_learn", "Set up Audio Labels",
                            "Label each camera's audio channels (Mix, Iso, …) for naming."))
            .add(modal_actions()
                     .add(el("button")
                              .cls("btn primary")
                              .on("click", "setup_continue")
                              .attr("data-dialog-key", "Enter")
                              .text("Continue"))
                     .add(el("button").cls("btn").on("click", "setup_skip").attr("data-dialog-key", "Escape").text("Skip")));
    return modal_overlay(std::move(modal));
}

}  // namespace vesk::components
