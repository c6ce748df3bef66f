/*
 * Draws the learn dialog from the LearnDialog held in the state. learn_dialog_view stacks the
 * progress bar, the page of the camera at dialog.index and the button row, then wraps them in the
 * shared modal frame. Edits and page changes leave as named actions, and the next drawing reads
 * the outcome back from the state. The index is what ties the parts together: it sets the
 * progress, picks the page and decides between the next and apply buttons.
 */
#include "gui/components/learn_dialog.h"
#include "gui/components/modal.h"

#include <algorithm>

#include <fmt/format.h>

namespace vesk::components {

using ui::el;

std::string learn_progress_style(const LearnDialog& dialog) {
    // At least one page is assumed, so an empty camera list does not divide by zero. With four
    // cameras and index 1 the result is 2 / 4, a width of 50%.
    double pages = static_cast<double>(std::max<std::size_t>(dialog.cameras.size(), 1));
    double percent = static_cast<double>(dialog.index + 1) / pages * 100.0;
    return fmt::format("width: {}%", percent);
}

namespace {

ui::Node progress(const LearnDialog& dialog) {
    return el("div")
        .cls("modal-learn-progress")
        .add(el("div")
                 .cls("modal-learn-progress-track")
                 .add(el("div").cls("modal-learn-progress-fill").style(learn_progress_style(dialog))))
        .add(el("span")
                 .cls("modal-learn-progress-label")
                 .text(fmt::format("Camera {} of {}", dialog.index + 1, dialog.cameras.size())));
}

// The bare input shared by the camera key and the channel labels; callers chain their own input
// action onto it. Spell checking and autocompletion are off because the values are identifiers and
// short labels.
ui::Node text_field(std::string value) {
    return el("input").attr("type", "text").attr("value", std::move(value)).attr("spellcheck", "false").attr(
        "autocomplete", "off");
}

ui::Node channel_table(const LearnCamera& camera) {
    ui::Node table = el("div").cls("learn-channels").add(el("div")
                                                             .cls("learn-channels-head")
                                                             .add(el("span").text("Channel"))
                                                             .add(el("span").text("Label")));
    // The row's position goes out as the action's argument, so it must stay the channel's index in
    // camera.channels: filtering or sorting the rows here would send a label to the wrong channel.
    for (std::size_t i = 0; i < camera.channels.size(); ++i) {
        const LearnChannel& channel = camera.channels[i];
        table.add(el("div")
                      .cls("learn-channel-row")
                      .add(el("span").cls("learn-channel-id").text(channel.id))
                      .add(text_field(channel.label)
                               .attr("placeholder", "e.g. MixL")
                               .on("input", "learn_channel_label", {i})
                               .attr("aria-label", "Label for " + channel.id)));
    }
    return table;
}

ui::Node page_body(const LearnDialog& dialog, const LearnCamera& camera) {
    return el("div")
        .cls("modal-learn-body")
        .add(el("label")
                 .cls("learn-field")
                 .add(el("span").text("Camera identifier"))
                 .add(text_field(camera.key).on("input", "learn_camera_key"))
                 .add(el("span").cls("learn-hint").text("Auto-detected: " + camera.id)))
        .add(channel_table(camera))
        .add(el("label")
                 .cls("learn-toggle")
                 .add(el("input")
                          .attr("type", "checkbox")
                          .flag("checked", dialog.use_labels)
                          .on("change", "learn_set_use_labels"))
                 .add(ui::text("Use learned labels in filenames")));
}

ui::Node actions(const LearnDialog& dialog) {
    // Written as an addition because the size is unsigned: size() - 1 would wrap on an empty list.
    // With three cameras, index 2 gives 3 >= 3 and Apply takes the place of Next camera.
    bool last = dialog.index + 1 >= dialog.cameras.size();
    ui::Node row = modal_actions().add(el("button")
                                                          .cls("btn")
                                                          .flag("disabled", dialog.index == 0)
                                                          .on("click", "learn_prev_camera")
                                                          .text("Previous"));
    // Distinct ids keep the page from morphing one into the other: the button just clicked has
    // the focus, and the morph leaves a focused element's content as it was.
    if (last) {
        row.add(el("button")
                    .id("learn-apply")
                    .cls("btn primary")
                    .on("click", "learn_apply")
                    .attr("data-dialog-key", "Enter")
                    .text("Apply"));
    } else {
        row.add(el("button")
                    .id("learn-next")
                    .cls("btn primary")
                    .on("click", "learn_next_camera")
                    .attr("data-dialog-key", "Enter")
                    .text("Next camera"));
    }
    // Cancel stays available on whichever page is shown, and carries the Escape key as the primary
    // button carries Enter.
    return row.add(
        el("button").cls("btn").on("click", "close_learn_dialog").attr("data-dialog-key", "Escape").text("Cancel"));
}

}  // namespace

ui::Node learn_dialog_view(const AppState& state) {
    const LearnDialog& dialog = *state.learn_dialog;
    ui::Node modal = modal_box("modal-learn", "Learn audio channels")
                         .add(el("p").cls("modal-sub").text(
                             "Assign a label to each audio channel per camera/angle. Vesk remembers these for this "
                             "project."))
                         .add(progress(dialog));
    // The bounds test covers an empty list or an index past the end; the dialog is then drawn
    // without a page but keeps its buttons.
    if (dialog.index < dialog.cameras.size()) modal.add(page_body(dialog, dialog.cameras[dialog.index]));
    modal.add(actions(dialog));
    return modal_overlay(std::move(modal));
}

}  // namespace vesk::components
