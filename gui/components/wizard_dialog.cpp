/*
 * Builds the naming wizard's modal in one of two forms, chosen by the dialog state: first a choice
 * of camera angles, then a breakdown of one sample name into segments with a role each. Rows send
 * their index back with an action, so the position in the state's vector is what identifies an
 * angle or a segment. The view keeps no state of its own; ticks, roles and preview change only
 * when it is built again from a changed dialog. Both forms use the same modal class and differ in
 * their content and button ids.
 */
#include "gui/components/wizard_dialog.h"
#include "gui/components/modal.h"

#include <algorithm>

#include <fmt/format.h>

namespace vesk::components {

using ui::el;

std::string_view role_label(SegmentRole role) {
    switch (role) {
        case SegmentRole::Project: return "Project";
        case SegmentRole::Series: return "Series";
        case SegmentRole::Date: return "Date";
        case SegmentRole::Camera: return "Camera";
        case SegmentRole::Rx: return "RX/EP";
        case SegmentRole::Timecode: return "Timecode";
        case SegmentRole::Take: return "Take";
        case SegmentRole::Ignore: return "Ignore";
    }
    // Reached only when the role matches none of the cases above. The switch has no default, so a
    // compiler with the usual warnings can point out a role added without a label.
    return "Ignore";
}

namespace {

// The whole row flips the angle, its check box included: the box has no binding of its own, so
// its click reaches the row and flips it exactly once.
ui::Node angle_row(const WizardAngle& angle, std::size_t index) {
    // The index must be the angle's position in dialog.angles, since it is all the action carries.
    // Unlike the setup dialog's rows, this one asks for a flip and not for a fixed value, so
    // handling one click twice would undo it.
    return el("div")
        .cls(angle.selected ? "slash-option selected" : "slash-option")
        .on("click", "wizard_toggle_angle", {index})
        .add(el("div")
                 .cls("wizard-angle-row")
                 .add(el("input")
                          .attr("type", "checkbox")
                          .flag("checked", angle.selected)
                          .attr("aria-label", fmt::format("Camera {}", angle.label)))
                 .add(el("span").cls("project-option-name").text(fmt::format("Camera {}", angle.label)))
                 .add(el("span").cls("wizard-angle-count").text(fmt::format("{} name(s)", angle.names.size()))));
}

ui::Node angle_step(const WizardDialog& dialog) {
    // The angles are optional in the state and are dereferenced unchecked; wizard_dialog_view
    // comes here only when in_angle_step() holds.
    const std::vector<WizardAngle>& angles = *dialog.angles;
    ui::Node modal = modal_box("wizard-modal", "Project Wizard — files to analyse")
                         .add(el("p").text("Choose which camera angles the wizard should look at. One angle is usually "
                                           "enough to work out the naming — the convention applies to the whole "
                                           "project."));
    ui::Node list = el("div").cls("wizard-angles");
    for (std::size_t i = 0; i < angles.size(); ++i) list.add(angle_row(angles[i], i));
    modal.add(std::move(list));
    // Continue needs at least one selected angle. With no angles at all any_of gives false, so the
    // button is disabled then too and Cancel is the way out.
    bool any = std::ranges::any_of(angles, &WizardAngle::selected);
    // Cancel here and Skip in the naming step send the same action, wizard_dialog_skip, so the
    // action alone does not tell which step it came from.
    modal.add(modal_actions()
                  .add(el("button")
                           .id("wizard-continue")
                           .cls("btn primary")
                           .flag("disabled", !any)
                           .on("click", "wizard_confirm_selection")
                           .attr("data-dialog-key", "Enter")
                           .text("Continue"))
                  .add(el("button")
                           .id("wizard-cancel")
                           .cls("btn")
                           .on("click", "wizard_dialog_skip")
                           .attr("data-dialog-key", "Escape")
                           .text("Cancel")));
    return modal_overlay(std::move(modal));
}

// The page leaves a focused element's content alone while it morphs (so typing is never
// disturbed); a role button therefore carries its role in its id, and a clicked button whose role
// changed is replaced rather than left showing the old label. The step buttons are keyed the same
// way, so Continue never turns into an OK that still reads "Continue".
ui::Node segment_row(const WizardSegment& segment, std::size_t index) {
    // The id joins position and role, so cycling the role of segment 2 gives its button a new id,
    // while the untouched segments keep theirs. The index keeps ids apart when two segments have
    // the same role.
    return el("div")
        .cls("wizard-segment")
        .add(el("button")
                 .id(fmt::format("wizard-role-{}-{}", index, segment.role.name()))
                 .cls("btn option wizard-role")
                 .title("Click to change what this part means")
                 .on("click", "wizard_cycle_role", {index})
                 .text(std::string(role_label(segment.role))))
        .add(el("span").cls("slash-preview").text(segment.text));
}

ui::Node naming_step(const WizardDialog& dialog) {
    ui::Node modal = modal_box("wizard-modal", "New naming convention")
                         .add(el("p").text("Vesk can't read this package name. Confirm what each part means — click a "
                                           "part's label to change it."))
                         .add(el("div").cls("wizard-sample").text(dialog.sample));
    ui::Node segments = el("div").cls("wizard-segments");
    for (std::size_t i = 0; i < dialog.segments.size(); ++i) segments.add(segment_row(dialog.segments[i], i));
    modal.add(std::move(segments));
    modal.add(el("div").cls("wizard-preview").text(fmt::format("Preview: {}", dialog.preview)));
    // Only names after the current sample are counted: 4 waiting gives "4 more unreadable package
    // name(s)", and none waiting drops the note.
    if (!dialog.names.empty()) {
        modal.add(el("div").cls("modal-note").text(
            fmt::format("{} more unreadable package name(s) after this one — OK steps through them, Skip leaves this "
                        "one as-is.",
                        dialog.names.size())));
    }
    modal.add(el("label")
                  .cls("wizard-remember")
                  .add(el("input")
                           .attr("type", "checkbox")
                           .flag("checked", dialog.remember)
                           .on("change", "wizard_set_remember"))
                  .add(ui::text("Remember for this show")));
    modal.add(modal_actions()
                  .add(el("button")
                           .id("wizard-ok")
                           .cls("btn primary")
                           .on("click", "wizard_dialog_ok")
                           .attr("data-dialog-key", "Enter")
                           .text("OK"))
                  .add(el("button")
                           .id("wizard-skip")
                           .cls("btn")
                           .on("click", "wizard_dialog_skip")
                           .attr("data-dialog-key", "Escape")
                           .text("Skip")));
    return modal_overlay(std::move(modal));
}

}  // namespace

ui::Node wizard_dialog_view(const AppState& state) {
    const WizardDialog& dialog = *state.wizard_dialog;
    // The step is read from the state at each build, so moving from angles to naming needs a state
    // change and no call to this file.
    return dialog.in_angle_step() ? angle_step(dialog) : naming_step(dialog);
}

}  // namespace vesk::components
